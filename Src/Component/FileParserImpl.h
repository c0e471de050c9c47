#pragma once

#include "Driver/FileAnalyzer.h"
#include "IFileParser.h"

namespace Tovra::Vexil {

/// The file driver behind IFileParser.
class CFileParserImpl final : public IFileParser {
public:
    explicit CFileParserImpl(int fileType) : m_fileType(fileType) {}
    ~CFileParserImpl() override { close(); }

    void destroy() override { delete this; }
    Fundo::CVersion getVersion() override;

    bool open(const char* path) override;
    bool close() override;
    bool startParse(FrameFunction function) override;
    bool getProcess(unsigned int& process) override;
    bool getFrameDataByIndexInfo(InfoMap& info, Memory::TSharedPtr<IVexilData>& data) override;
    bool getFileInfo(InfoMap& info) override;
    bool setExtInfo(const char* name, const void* data, unsigned int len) override;
    bool GetParseType(int* type) override;

private:
    static int FrameCallBack(void* sender, VX_FRAME_INFO* frame, IndexInfo* index, uint32_t progress, void* user);
    static int FileInfoCallBack(void* sender, FileInfo* summary, void* user);
    bool OnFrame(VX_FRAME_INFO frame, const IndexInfo* index, uint32_t progress);

    FileInfo Summary();
    void SetSummary(const FileInfo& summary);

    const int m_fileType;
    CFileAnalyzer m_driver;

    CVXMutex m_mutex; ///< Guards the summary, and the handing of the function to a new worker.
    FileInfo m_summary{};
    FrameFunction m_function;
};

} // namespace Tovra::Vexil
