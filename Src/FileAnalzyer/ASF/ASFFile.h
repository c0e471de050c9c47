#pragma once

#include "ESParse/BPictureFinder.h"
#include "ESParse/ESParser.h"
#include "FileAnalzyer/ASF/ASFCodecFixer.h"
#include "FileAnalzyer/ASF/ASFDataObject.h"
#include "Pipeline/IndexedFile.h"
#include "StreamAnalzyer/Company/HikPrivateStream.h"
#include "StreamAnalzyer/MPEG-2/HikPsStream.h"

#include <deque>
#include <map>

namespace Tovra::Vexil {

/// ASF: joins the payloads of each media object into one frame. A video frame is finished when the next one begins, so
/// audio overtakes it.
class CASFFile final : public CIndexedFile, private IASFDataObjectListener {
public:
    int ParseFile(const FilePtr& file, IIndexCallBack& sink) override;
    /// Reads no bytes.
    int GetOneIndex(int n, IndexInfo& index, FrameInfo& frame, ExtKXAVIFrameInfo* ext) override
    {
        return FindEntry(n, index, frame, ext);
    }

private:
    struct Extent {
        int64_t offset;
        uint32_t length;
    };

    /// The media object that is being gathered for one stream.
    struct MediaObject {
        const int frameType;
        const uint8_t audioStream = 0; ///< The ordinal of an audio stream.
        int frameCount = 0;            ///< Of an audio stream, delivered so far.
        std::optional<ASF_PAYLOAD_INFO> first{};
        std::vector<Extent> extents{};
        CByteBuffer bytes{};
        bool lost = false;

        bool IsShort() const { return bytes.GetLength() < first->mediaObjectSize; }
    };

    /// How to make the frame of an index entry again.
    struct Recipe {
        size_t firstExtent = 0;
        size_t extentCount = 0;
        uint32_t objectSize = 0;
        uint32_t bodyOffset = 0; ///< Of a Hik private block behind its group header.
        CASFCodecFixer::Fixup fixup{};
    };

    bool OnPacket(int64_t fileOffset) override;
    void OnPayload(const ASF_PAYLOAD_INFO& payload) override;
    void AppendPayload(MediaObject& object, const ASF_PAYLOAD_INFO& payload);
    void UpdateFrameRate(uint32_t nextPresentationTime);
    void Emit(MediaObject& object);
    int EmitFrame(MediaObject& object);
    FrameInfo Describe(MediaObject& object);
    int FindRate(const FrameInfo& frame);
    int AddEntry(const MediaObject& object, const Recipe& recipe, const FrameInfo& frame,
                 const std::optional<FrameInfo>& demuxed, IndexInfo& index);
    int ParseInnerFrame(FrameInfo& frame, Recipe& recipe, std::optional<FrameInfo>& demuxed);
    void Withhold(FrameInfo& frame, uint32_t objectSize) const;

    int LoadFrame(const IndexInfo& index, FrameInfo& frame, CBlockList& copies) override;
    int BuildFrame(CASFCodecFixer::Fixup fixup, std::span<uint8_t> object, CBlockList& copies, FrameInfo& frame) const;

    CASFHeaderObject m_header;
    CASFCodecFixer m_fixer{m_header};

    // The parse's own.
    IIndexCallBack* m_pIndexCallBack = nullptr;
    int64_t m_nFileLength = 0;
    bool m_bDeliver = true; ///< Until the sink asks for frames without their bytes.
    MediaObject m_video{kFrameVideo};
    std::vector<MediaObject> m_audio; ///< One for each audio stream of the header, in its order.
    MediaObject m_other{kFrameUnknown};
    std::optional<int> m_frameRate;
    std::unique_ptr<CESParser> m_pESParser; ///< For the rate, while the presentation times give none.
    CBPictureFinder m_bPictures;
    FileInfo m_fileInfo{};
    CBlockList m_parseCopies;
    int m_nInnerStreamType = kStreamUnknown;
    CHikPsStream m_hikPsStream;
    CHikPrivateStream m_hikPrivateStream;

    // Guarded by `m_readMutex`.
    std::deque<Recipe> m_recipes; ///< By entry number.
    std::deque<Extent> m_extents;
    std::map<int64_t, FrameInfo> m_demuxedFrames; ///< What the entries that hold a program stream were delivered as.
};

} // namespace Tovra::Vexil
