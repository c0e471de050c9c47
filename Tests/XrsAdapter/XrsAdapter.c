/*
 * Acts as a storage server whose files are local ones, with faults chosen by port number. A login
 * gives a Server, which opens File objects that are then read, moved and closed. Each File points
 * back to its Server to learn the port, so the Server must be closed last.
 */
#include "XrsAdapter.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define XRS_API __attribute__((visibility("default")))

/* The layout has to match what the caller passes. Both zero fields are compared in xrsCreate, so a
   caller that leaves them uncleared gets no server. */
typedef struct {
    const char* host;
    int32_t port;
    int32_t zero;
    const char* user;
    const char* password;
    uint8_t zeros[120];
} Login;

typedef struct {
    char folder[1024];
    int port;
} Server;

typedef struct {
    FILE* stream;
    const Server* server;
    int reads;
} File;

XRS_API Server* xrsCreate(const Login* login)
{
    static const uint8_t zeros[sizeof login->zeros];
    if (strcmp(login->user, XRS_USER) != 0 || strcmp(login->password, XRS_PASSWORD) != 0 || login->zero != 0 ||
        memcmp(login->zeros, zeros, sizeof zeros) != 0)
        return NULL;

    Server* server = malloc(sizeof *server);
    /* The host is copied, so the login may go away after the call; 1023 characters fit. */
    snprintf(server->folder, sizeof server->folder, "%s", login->host);
    server->port = login->port;
    return server;
}

XRS_API void xrsClose(Server* server)
{
    free(server);
}

XRS_API int isXRSHandleValid(const Server* server)
{
    return server != NULL;
}

XRS_API File* xrsOpenFile(const Server* server, const char* path, int mode)
{
    char name[2048];
    snprintf(name, sizeof name, "%s/%s", server->folder, path);
    /* Mode 1 means reading here; any other mode gives no file. */
    FILE* stream = mode == 1 ? fopen(name, "rb") : NULL;
    if (!stream)
        return NULL;

    File* file = malloc(sizeof *file);
    *file = (File){stream, server, 0};
    return file;
}

XRS_API void xrsCloseFile(File* file)
{
    fclose(file->stream);
    free(file);
}

/* Stays true after xrsRead has answered -1, so the loss shows in that answer. */
XRS_API int isXRSFileHandleValid(const File* file)
{
    return file != NULL;
}

XRS_API int xrsRead(File* file, void* buffer, uint32_t length)
{
    const int port = file->server->port;
    long available = length;
    if (port == XRS_PORT_SLOW) {
        /* Calls 1 and 2 give nothing, call 3 up to 100 bytes, and so on. */
        available = ++file->reads % 3 == 0 ? 100 : 0;
    } else if (port >= XRS_PORT_STALLS) {
        /* At offset 250 there are 50 bytes left to give. From 300 on, the subtraction below turns
           the three ports into 0, -1 and -2. */
        available = XRS_TROUBLE_OFFSET - ftell(file->stream);
        if (available <= 0)
            return XRS_PORT_STALLS - port;
    }
    return (int)fread(buffer, 1, available < length ? available : length, file->stream);
}

/* Answers 1 for success, the reverse of fseek, and 0 for an unknown origin. */
XRS_API int xrsSeek(File* file, int64_t offset, int whence)
{
    static const int origins[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    return whence >= 0 && whence <= 2 && fseek(file->stream, offset, origins[whence]) == 0;
}

XRS_API int64_t xrsTell(File* file)
{
    return ftell(file->stream);
}

/* Reports no error even after a failed read. */
XRS_API int xrsGetLastError(void)
{
    return 0;
}

XRS_API const char* xrsGetErrorMsg(void)
{
    return "";
}
