#pragma once

#include "Pipeline/IndexedFile.h"
#include "StreamAnalzyer/MPEG-2/PSPackParser.h"

namespace Tovra::Vexil {

/// MPEG-2 program stream files. A frame's `framedata` is its PES packets; these lie scattered, so the index records
/// have no offsets, and two frames may share a packet. No file summary is sent.
///
/// The file is taken in spans of whole packs, about 16 KiB each unless a pack is larger. The first packet of a span
/// takes the headers before it into its `framedata`, and a slice ends with the last span that it holds in full.
class CPSFile final : public CIndexedFile, private CPSPackParser::ISink {
public:
    int ParseFile(const FilePtr& file, IIndexCallBack& sink) override;
    int ParseSlice(const FilePtr& file, IIndexCallBack& sink, int64_t start, int64_t length) override;

private:
    static constexpr int64_t kSpanBlockSize = 16 * 1024;

    int FeedBlocks(IFileManipulate& file);
    int WalkPacks(bool atEnd);
    int64_t KeptFrameStart(int64_t keepFrom) const;
    void TakePack(const PSPack& pack, bool isLast);
    bool IsLastHeaderOfBlock(const PSPack& pack) const;
    void ParseWaitingPacks();
    void OnPSFrame(FrameInfo& frame, PosRanges ranges, size_t lead) override;
    int GatherFrameData(FrameInfo& frame, PosRanges ranges);
    int AddEntry(IndexInfo& index, const FrameInfo& frame, PosRanges ranges, size_t lead);

    int LoadFrame(const IndexInfo& index, FrameInfo& frame, CBlockList& copies) override;

    // The walk. Its offsets count from the start of the slice.
    IIndexCallBack* m_pIndexCallBack = nullptr;
    int64_t m_nSliceStart = 0;
    int64_t m_nSliceLength = 0;
    int64_t m_nProgressTotal = 0;
    int64_t m_nSafeEnd = 0; ///< Packs up to here need not wait for the end of their span.
    bool m_bSliceEnded = false;
    CLogicData m_view;
    CPSPackScanner m_scanner{kSpanBlockSize};
    CPSPackParser m_parser{kDialectFile, *this};
    std::vector<PSPack> m_waiting;        ///< Of a span that the slice may not hold in full.
    std::optional<int64_t> m_nSpanOrigin; ///< Where the span before this one ended.
    CByteBuffer m_frameData;

    // Under m_readMutex.
    std::vector<VX_POSRANGE> m_ranges;    ///< Of all entries, as file offsets.
    std::vector<size_t> m_rangeBounds{0}; ///< Entry n has the ranges from bound n up to bound n + 1.
    /// Of entry n, the bytes of its first payload that belong to the frame before.
    std::vector<uint32_t> m_leads;
};

} // namespace Tovra::Vexil
