#pragma once

#include "Pipeline/IndexedFile.h"
#include "Pipeline/StreamAnalzyer.h"

#include <memory>

namespace Tovra::Vexil {

/// Parses a file by feeding it, block by block, to the stream analyzer of its format.
class CFileParseBase : public CIndexedFile, public IFrameCallBack {
public:
    int ParseFile(const FilePtr& file, IIndexCallBack& sink) override;
    int ParseSlice(const FilePtr& file, IIndexCallBack& sink, int64_t start, int64_t length) override;
    /// Counts the frame, and indexes and reports it at the view's marks.
    int OnFrame(FrameInfo& frame, const ExtKXAVIFrameInfo* ext) override;

protected:
    explicit CFileParseBase(std::unique_ptr<IStreamAnalzyer> analyzer) : m_pStreamAnalyzer(std::move(analyzer)) {}

    IStreamAnalzyer& StreamAnalyzer() { return *m_pStreamAnalyzer; }
    /// The file offsets of positions in the bytes fed so far.
    IndexInfo IndexAt(CLogicData::FramePos pos) const;
    /// The file offsets of the frame being delivered.
    IndexInfo IndexAtMarks() const { return IndexAt(m_logicData.GetFramePos()); }
    void UpdateFileInfo(const FrameInfo& frame);
    /// Enters a frame into the index and, if the index takes it, passes it to the sink. `index` is a temporary that
    /// gets its number here: taken by value, the record would be made and zeroed twice for every frame.
    int ReportFrame(IndexInfo&& index, FrameInfo& frame, const ExtKXAVIFrameInfo* ext);

private:
    int Prepare(const FilePtr& file, IIndexCallBack& sink);
    int FeedBlocks(IFileManipulate& file, int64_t limit, int64_t expected);
    int64_t FeedBlock(IFileManipulate& file, int64_t size, int& result);
    void NoteLackOfMemory(int result);

    std::unique_ptr<IStreamAnalzyer> m_pStreamAnalyzer;
    CLogicData m_logicData;
    CByteBuffer m_spareBlock; ///< Only for a block that the view refuses.
    IIndexCallBack* m_pIndexCallBack = nullptr;
    int64_t m_nSliceStart = 0;
    int m_nFrameMs = 0; ///< What a video frame lasts at the rate of the last key frame; 0 while that is unknown.
    uint64_t m_durationMs = 0;
    FileInfo m_fileInfo{};
};

/// The file analyzer of a format whose frames are plain slices of the file, and the base of those that add a little.
template <class Stream>
class CStreamFile : public CFileParseBase {
public:
    CStreamFile() : CFileParseBase(std::make_unique<Stream>()) {}

protected:
    Stream& Analyzer() { return static_cast<Stream&>(StreamAnalyzer()); }
};

} // namespace Tovra::Vexil
