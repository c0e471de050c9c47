/* A storage adapter for the tests. The host of an address names the local folder that it serves. */
#pragma once

#define XRS_USER "operator"
#define XRS_PASSWORD "s3:cr@t"

/** The port chooses how the server behaves. */
enum XrsPort {
    XRS_PORT_SOUND = 9000,
    XRS_PORT_SLOW,   /**< Has no data for two reads in three, and then 100 bytes at most. */
    XRS_PORT_STALLS, /**< These three answer 0, -1 and -2 from XRS_TROUBLE_OFFSET on. */
    XRS_PORT_LOSES_FILE,
    XRS_PORT_FAILS
};

enum { XRS_TROUBLE_OFFSET = 300 };
