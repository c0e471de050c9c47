#pragma once

#include "ESParse/ESParser.h"
#include "Pipeline/IndexedFile.h"

namespace Tovra::Vexil {

/// IFV recordings: four header objects, then index objects whose entries say where each picture lies. The media data
/// itself is never searched, and its audio is not delivered.
class CIfvFile final : public CIndexedFile {
public:
    int ParseFile(const FilePtr& file, IIndexCallBack& sink) override;
    /// Reads no bytes.
    int GetOneIndex(int n, IndexInfo& index, FrameInfo& frame, ExtKXAVIFrameInfo* ext) override
    {
        return FindEntry(n, index, frame, ext);
    }

private:
    int ParseHeaderObjects();
    int ParseIndexObjects();
    int ParseIndexObject();
    int AddIndexEntry(ByteSpan entry);
    int LoadFrame(const IndexInfo& index, FrameInfo& frame, CBlockList& copies) override;

    IIndexCallBack* m_pIndexCallBack = nullptr;
    int64_t m_nFileLength = 0;
    int64_t m_nPosition = 0; ///< Of the next object.
    uint32_t m_dataEnd = 0;
    uint32_t m_timeDivisor = 0;
    int m_nVideoEncodeType = kEncodeUnknown;
    std::unique_ptr<CESParser> m_pESParser;
    bool m_bDeliver = true; ///< Until the sink asks for frames without their bytes.
    FileInfo m_fileInfo{};
    CByteBuffer m_frameBytes;
};

} // namespace Tovra::Vexil
