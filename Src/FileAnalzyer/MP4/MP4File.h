#pragma once

#include "AVTool/Adts.h"
#include "ESParse/BPictureFinder.h"
#include "ESParse/ESParser.h"
#include "FileAnalzyer/MP4/MoovBox.h"
#include "FileAnalzyer/MP4/ReadAhead.h"
#include "Pipeline/IndexedFile.h"
#include "Tools/FileWindow.h"

namespace Tovra::Vexil {

/// An MP4, MOV or 3GP file that is not fragmented. Its samples are made ready for a decoder: NAL units get start
/// codes, key frames the codec configuration, AAC frames an ADTS header. The index is the movie's frame table.
class CMP4File final : public CIndexedFile {
public:
    int ParseFile(const FilePtr& file, IIndexCallBack& sink) override;
    int GetOneIndex(int n, IndexInfo& index, FrameInfo& frame, ExtKXAVIFrameInfo* ext) override;
    /// kMaskAll takes in the frames that are announced but not yet delivered; their records are blank.
    int GetIndexCount(int mask, int& count) const override;
    int GetAllIndex(int mask, IndexInfo* indexes, FrameInfo* frames, int n, int& count) const override;

private:
    struct Sample {
        int64_t offset;
        uint32_t size;
        size_t prefixRoom; ///< The length of the prefix that it may need.
    };

    int FindEntry(int64_t n, IndexInfo& index, FrameInfo& frame, ExtKXAVIFrameInfo* ext) const override;
    int LoadFrame(const IndexInfo& index, FrameInfo& frame, CBlockList& copies) override;

    int ReadMovie(IFileManipulate& file, IIndexCallBack& sink);
    std::optional<int64_t> FindMoov(CFileWindow& window) const;
    int64_t FindTopLevelBox(CFileWindow& window, int64_t from) const;
    int ParseMoov(int64_t offset, IIndexCallBack& sink);

    int CallBackFrameList(IFileManipulate& file, IIndexCallBack& sink);
    int CompleteFrame(FrameInfo& frame, const Sample& sample, CReadAhead& readAhead);
    void FindBPicture(FrameInfo& frame, const Sample& sample);
    uint32_t JudgeSample(const FrameInfo& frame, const Sample& sample) const;
    int MeasureFrame(FrameInfo& frame, const Sample& sample);
    int ReadFrameAhead(FrameInfo& frame, const Sample& sample, CReadAhead& readAhead);

    Sample LocateSample(const IndexInfo& index, const FrameInfo& frame, bool syncSample) const;
    int ReadFrame(FrameInfo& frame, const Sample& sample, CBlockList& copies);
    int ReadSample(int64_t offset, std::span<uint8_t> bytes);
    size_t CountPresentBytes(int64_t offset, size_t length) const;
    void AssembleFrame(FrameInfo& frame, const Sample& sample, uint8_t* block) const;
    ByteSpan GetVideoPrefix(const FrameInfo& frame, ByteSpan bytes) const;

    int64_t m_fileSize = 0;
    CMoovBox m_moov;
    /// Of each audio track, for the ADTS headers; set before any frame is delivered.
    std::array<std::optional<AacConfig>, CMoovBox::kMaxAudioTracks> m_aacConfigs;
    std::atomic<uint32_t> m_frameCount{0};

    bool m_deliverData = true; ///< Until the sink answers a negative value.
    CBlockList m_parseCopies;
    std::unique_ptr<CESParser> m_esParser;
    CBPictureFinder m_bPictures;
};

} // namespace Tovra::Vexil
