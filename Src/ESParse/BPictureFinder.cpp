/*
 * Refines P frames to B by reading the first slice header with a parser that is kept from frame to
 * frame.
 */
#include "ESParse/BPictureFinder.h"

#include "ESParse/CodecProbe.h"

#include <algorithm>

namespace Tovra::Vexil {

bool CBPictureFinder::MayBeB(const FrameInfo& frame)
{
    return frame.frametype == kFrameVideo && frame.framesubtype == kSubtypeP &&
           (frame.encodetype == kEncodeH264 || frame.encodetype == kEncodeH265);
}

void CBPictureFinder::Mark(FrameInfo& frame, ByteSpan head, ByteSpan parameterSets)
{
    if (!MayBeB(frame))
        return;
    if (!m_parser || m_parser->GetEncodeType() != frame.encodetype) {
        m_parser = CreateESParser(frame.encodetype);
        if (!m_parser)
            return;
        // Called only to let the new parser pick up the sets; the type it returns means nothing
        // here.
        m_parser->GetFrameType(parameterSets);
    }
    if (m_parser->GetFrameType(head.first(std::min(head.size(), kHeadSize))) == kSubtypeB)
        frame.framesubtype = kSubtypeB;
}

} // namespace Tovra::Vexil
