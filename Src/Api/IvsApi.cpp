/*
 * Checks the block, wraps it and the caller's callback, and passes both to the parser that the
 * parse type selects. The parser's result goes back unchanged. Bad input and unknown parse types
 * are logged and answered with an error code.
 */
#include "IVSParser/IVSParser.h"
#include "Records/Codes.h"
#include "Tools/Log.h"

#include <new>

namespace Tovra::Vexil {

// The try block covers the whole body, since no exception may leave through the C interface.
extern "C" VX_API int VX_ParseIVS(const uint8_t* block, int length, int parseType, VX_IVS_CALLBACK callback, void* user)
try {
    if (block == nullptr || length <= 0) {
        VX_LOG(kLogError, "[VX_ParseIVS] input param buffer %p,len %d is invailed! \n", static_cast<const void*>(block),
               length);
        return kErrBadParameter;
    }

    // The length is above 0 here, so the cast keeps its value.
    const ByteSpan bytes(block, static_cast<size_t>(length));
    const IVSSink sink{callback, user};
    switch (parseType) {
    case VX_IVS_PARSE_TRACK:
        return ParseIVSTrack(bytes, sink);
    case VX_IVS_PARSE_TRACK_EX:
        return ParseIVSTrackEx(bytes, sink);
    case VX_IVS_PARSE_SEGMENTS:
        return ParseIVSTrackEx2(bytes, sink);
    case VX_IVS_PARSE_SCENES:
        return ParseIVSTrackEx3(bytes, sink);
    case VX_IVS_PARSE_TRAFFIC:
        return ParseIVSTrackEx15(bytes, sink);
    default:
        VX_LOG(kLogError, "[VX_ParseIVS] ivs parsetype %d is invailed \n", parseType);
        return kErrIvsParseType;
    }
} catch (const std::bad_alloc&) {
    return kErrOutOfMemory;
} catch (...) {
    // Only the caller's own callback can throw anything else.
    return kErrBadParameter;
}

} // namespace Tovra::Vexil
