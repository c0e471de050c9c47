#pragma once

#include "Pipeline/FileParseBase.h"
#include "StreamAnalzyer/Native/KXOldStream.h"

namespace Tovra::Vexil {

class CKXOldFile : public CStreamFile<CKXOldStream> {
public:
    int OnFrame(FrameInfo& frame, const ExtKXAVIFrameInfo* /*ext*/) override
    {
        // An HB picture is spread over many blocks, so no index entry could find it again.
        if (frame.streamtype == kStreamHB) {
            Stop();
            return kOk;
        }
        // The summary leaves out the audio that comes before the sub-format is known.
        if (Analyzer().GetStreamType() == kStreamUnknown)
            return ReportFrame(IndexAtMarks(), frame, nullptr);
        return CStreamFile::OnFrame(frame, nullptr);
    }
};

} // namespace Tovra::Vexil
