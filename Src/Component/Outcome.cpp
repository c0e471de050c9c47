/*
 * Turns the library's internal result codes into the component interface's error codes and hands
 * them to the framework as its last error. The bool results let an interface method return the
 * report directly as its own answer.
 */
#include "Component/Outcome.h"

#include "Driver/FormatTable.h"

namespace Tovra::Vexil {

int ToComponentError(int result)
{
    switch (result) {
    case kErrInvalidHandle:
        return kComponentInvalidHandle;
    case kErrFileUnsupported:
    case kErrStreamUnsupported:
    case kErrUnknownFormat:
        return kComponentUnsupported;
    case kErrCreateThread:
    case kErrCloseThread:
        return kComponentThread;
    case kErrBadParameter:
    case kErrOutOfRange:
        return kComponentBadParameter;
    case kErrFileOpen:
        return kComponentFileOpen;
    case kErrFileEmpty:
    case kErrFileRead:
        return kComponentFileRead;
    case kErrBadFormat:
        return kComponentBadFormat;
    case kErrBufferOverflow:
        return kComponentBufferOverflow;
    case kErrOutOfMemory:
        return kComponentOutOfMemory;
    case kErrListEmpty:
        return kComponentListEmpty;
    default:
        return kComponentOk;
    }
}

bool Report(int result)
{
    Fundo::setLastError(ToComponentError(result));
    return ResultToBool(result);
}

bool Fail(ComponentError error)
{
    Fundo::setLastError(error);
    return false;
}

bool ReportParseType(int streamType, int& parseType)
{
    // The output is written even for an unknown stream type. Only that case sets the last error; a
    // success leaves the earlier one in place.
    parseType = GetParseTypeByStreamType(streamType);
    return streamType != kStreamUnknown || Fail(kComponentTypeUnknown);
}

int KeyTypeFromName(std::string_view name)
{
    // Whole names are compared, so encryptkey_aes256 does not pass for its prefix encryptkey_aes.
    if (name == "encryptkey_aes")
        return kEncryptAES;
    return name == "encryptkey_aes256" ? kEncryptAES256 : kEncryptNone;
}

} // namespace Tovra::Vexil
