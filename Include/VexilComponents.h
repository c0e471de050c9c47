// The object interfaces of Vexil, for hosts of the Fundo component framework. See Docs/Components.md.
#pragma once

#include "Fundo/Error.h"
#include "IFileParser.h"
#include "IVexil.h"

namespace Tovra::Vexil {

/// What Fundo::getLastError gives after an operation of a component. The first ten have texts, in GBK.
enum ComponentError {
    kComponentOk = 0, ///< Also after the one failure that has no code: an entry number outside the index.
    kComponentInvalidHandle = 1,
    kComponentUnsupported = 2,
    kComponentThread = 3,
    kComponentBadParameter = 4,
    kComponentFileOpen = 5,
    kComponentFileRead = 6,
    kComponentBadFormat = 7,
    kComponentBufferOverflow = 8,
    kComponentOutOfMemory = 9,
    kComponentListEmpty = 10,
    kComponentTypeUnknown = 11,
    kComponentNotProvided = 0x10030010, ///< From the reserved operations.
};

} // namespace Tovra::Vexil

extern "C" {

/// Registers the components "Vexil" and "FileParser" and the error texts. May be called again, from any thread.
VX_API void initVexilComponentLibrary();

/// The version, as static text.
VX_API const char* GetVexilComponentLibraryVersion();
}
