#pragma once

#include "StreamAnalzyer/Native/KXOldSubStream.h"

#include <memory>
#include <vector>

namespace Tovra::Vexil {

/// KXOld is really one of KXPT, HB and New. This finds out which from the first video heads, commits to its analyzer
/// and hands everything on to it. Until video shows up it delivers the audio frames itself.
class CKXOldStream final : public IStreamAnalzyer {
public:
    int ParseData(CLogicData& view, IFrameCallBack& sink) override;
    int FlushBuffer(CLogicData& view, IFrameCallBack& sink) override;
    void OnClear() override;
    /// That of the sub-format; kStreamUnknown until the commit.
    int GetStreamType() const override { return m_inner ? m_inner->GetStreamType() : kStreamUnknown; }

private:
    struct KXOldPureAudoFrame {
        FrameInfo frame;
        int pos;
    };

    /// Offsets count from the start of the stream.
    struct Sniffing {
        int64_t scanOffset = 0;
        std::optional<int64_t> undecided; ///< From here on the bytes are kept for the analyzer to come.
        int64_t abandonedEnd = 0;         ///< The heads before this decided nothing in time.
        int blockHeads = 0;
        std::vector<int64_t> kxptEnds; ///< Where the last few KXPT heads say that their frames end.
    };

    int Sniff(CLogicData& view, IFrameCallBack& sink, bool atEnd);
    void Scan(CLogicData& view, bool atEnd);
    std::optional<int> TakeAudio(CLogicData& view, int pos, bool atEnd);
    std::optional<int> SniffHead(CLogicData& view, int pos, uint32_t head, bool atEnd);
    int MaxUndecidedBytes() const;
    void CommitAtEnd(int64_t end);
    void DeliverQueue(CLogicData& view, IFrameCallBack& sink);

    std::unique_ptr<CKXOldSubStream> m_inner;
    Sniffing m_sniffing;
    std::vector<KXOldPureAudoFrame> m_queue; ///< Of this call; a commit leaves them to the inner analyzer.
    std::optional<uint32_t> m_audioHeaderSize;
    uint32_t m_audioCount = 0;
};

} // namespace Tovra::Vexil
