#pragma once

#include "Pipeline/FrameHelper.h"
#include "Pipeline/FrameOutcome.h"
#include "Pipeline/ScanLoop.h"
#include "Pipeline/StreamAnalzyer.h"
#include "Tools/Time.h"

#include <vector>

namespace Tovra::Vexil {

/// Hik private recordings: groups of up to six blocks, each block one frame, with media information between groups.
class CHikPrivateStream : public IStreamAnalzyer {
public:
    /// The first four bytes of a group header, as LoadBE32 reads them.
    static constexpr uint32_t kGroupWord = 0x01000000;
    static constexpr int kGroupHeaderSize = 48;
    static constexpr int kBlockHeaderSize = 20;

    using GroupHeader = std::span<const uint8_t, kGroupHeaderSize>;
    using BlockHeader = std::span<const uint8_t, kBlockHeaderSize>;

    /// What a "4HKH" or "4MSH" block says about the resolution codes of the groups behind it.
    struct MediaInfo {
        uint32_t version;
        uint16_t videoStandard;
        uint32_t resolution;
    };

    /// Writes the picture size if the header states one. A resolution code states one only together with `media`.
    static bool CheckGroupHeader(GroupHeader header, int& width, int& height, const MediaInfo* media = nullptr);
    static bool CheckBlockHeader(BlockHeader header, int width, int height);

    int ParseData(CLogicData& view, IFrameCallBack& sink) override { return Scan(view, sink, false); }
    int FlushBuffer(CLogicData& view, IFrameCallBack& sink) override { return Scan(view, sink, true); }
    int GetStreamType() const override { return kStreamHikPrivate; }
    void OnClear() override;

    /// Describes the video block in `frame.Data()`, which may follow its group header. The body is the block with its
    /// header. kErrBadParameter, with the record unchanged, when the bytes are no such block.
    int ParseFrameInfo(FrameInfo& frame);

private:
    /// What holds for all blocks of a group.
    struct Group {
        int width = 0;
        int height = 0;
        int rate = 0;
        uint8_t mark = 0;
        uint32_t packedTime = 0;
        TimeInfo date = PackedTimeToDate(0); ///< Of `packedTime`.
    };

    struct PictureSize {
        int width;
        int height;
    };

    /// A block of the open group that was found whole.
    struct BlockPlace {
        int pos;
        int size; ///< With its header.
    };

    /// Where a run of blocks and groups ends, and what the block there came to.
    struct RunEnd {
        int pos;
        FrameOutcome block;
    };

    struct AudioFormat {
        int encodeType;
        int channels;
        int bitsPerSample;
        int samplesPerSec;
        int bitsPerSec;
    };

    int Scan(CLogicData& view, IFrameCallBack& sink, bool flushing);
    std::optional<int> FindCandidate(CLogicData& view, int from) const;
    /// What stands at a position that looked like the start of something.
    FrameOutcome TakeCandidate(CLogicData& view, int pos, IFrameCallBack& sink, bool flushing);
    FrameOutcome ParseMediaInfo(ByteSpan block);
    FrameOutcome TakeGroupHeader(CLogicData& view, int pos, IFrameCallBack& sink, bool flushing);
    void OpenGroup(CLogicData& view, GroupHeader header, PictureSize size, IFrameCallBack& sink);
    /// Takes the blocks and groups that follow from `pos` on without a gap, as the scan would find them. In a sound
    /// stream they go as far as the input; the scan takes over at damage.
    RunEnd TakeRun(CLogicData& view, int pos, IFrameCallBack& sink, bool flushing);
    FrameOutcome TakeBlock(CLogicData& view, int pos, IFrameCallBack& sink, bool flushing);
    void SetAudioCodec(uint16_t code);
    /// Empty for bytes that are no group header. A group that states no picture size has that of the group before.
    std::optional<PictureSize> CheckGroup(GroupHeader header) const;
    /// Makes the group of `header`, which CheckGroup found to be of `size`, the one whose blocks are delivered.
    void SetGroup(GroupHeader header, PictureSize size);
    void DeliverBlocks(CLogicData& view, IFrameCallBack& sink);
    bool BuildFrame(ByteSpan block, FrameInfo& frame);
    void DescribePicture(ByteSpan block, FrameInfo& frame) const;

    CFrameHelper m_helper;
    MediaInfo m_mediaInfo{};
    AudioFormat m_audio{};
    int m_nVideoEncodeType = kEncodeHikPrivate;
    Group m_group{};
    int m_nBlocksLeft = 0;            ///< Announced by the open group and not found yet.
    std::vector<BlockPlace> m_blocks; ///< Found, and waiting for the rest of their group.
    int m_nScanPos = 0;
    int m_nWaitEnd = 0; ///< The view size that the block at m_nScanPos waits for; 0 when it waits for nothing.
};

/// What an "HKH4" frame of another container holds: kStreamHikPrivate, kStreamHikPS or kStreamUnknown.
int ProbeHikFrame(ByteSpan frame);

} // namespace Tovra::Vexil
