#pragma once

#include "Pipeline/FileParseBase.h"
#include "StreamAnalzyer/MPEG-2/KXPSStream.h"

namespace Tovra::Vexil {

/// KXPS files. A frame read by index is its payload alone, as `framedata` too.
class CKXPSFile final : public CStreamFile<CKXPSStream> {
private:
    int LoadFrame(const IndexInfo& index, FrameInfo& frame, CBlockList& copies) override
    {
        int result = ReadFrameData(index, frame, copies);
        if (result == kOk)
            result = CKXPSStream::ExtractPesPayload(frame.Data(), frame, copies);
        frame.SetData(frame.Body());
        return result;
    }
};

} // namespace Tovra::Vexil
