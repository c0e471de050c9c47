/* Marks the functions that the library exports. Include Vexil.h rather than this file. */
#ifndef VEXIL_EXPORT_H
#define VEXIL_EXPORT_H

#define VX_API __attribute__((visibility("default")))

#endif /* VEXIL_EXPORT_H */
