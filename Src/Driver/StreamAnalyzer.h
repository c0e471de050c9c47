#pragma once

#include "Driver/Error.h"
#include "Driver/FormatDetector.h"
#include "Driver/FrameQueue.h"
#include "Pipeline/StreamAnalzyer.h"
#include "Tools/Mutex.h"

#include <memory>

namespace Tovra::Vexil {

/// The driver of the stream road: finds the format, runs its analyzer over each chunk and queues the frames. One
/// thread at a time uses it; only SetEncryptKey and GetLastError may come from another. Nothing here throws.
class CStreamAnalyzer : public IFrameCallBack, public IGetError {
public:
    /// kStreamUnknown detects the format.
    explicit CStreamAnalyzer(int streamType = kStreamUnknown) : m_nStreamType(streamType) {}

    int ParseData(const uint8_t* data, int length);
    /// kErrListEmpty leaves both records untouched; `ext` is written only for frames that have one.
    int GetOneFrame(FrameInfo& frame, ExtKXAVIFrameInfo& ext);
    int GetRemainData(const uint8_t** data, int* length);
    int FlushBuffer();
    int ClearBuffer();
    int GetStreamType() const { return m_nStreamType; }
    /// False also when there is no analyzer to ask.
    bool SetParam(std::string_view name, int64_t value);
    bool GetParam(std::string_view name, int64_t& value);
    int SetEncryptKey(int keyType, const uint8_t* key, int length);

    int OnFrame(FrameInfo& frame, const ExtKXAVIFrameInfo* ext) override;
    int GetLastError() const override { return m_error.Get(); }

private:
    int Parse(ByteSpan chunk);
    int ParseUndetected();
    int DetectAndCreate(ByteSpan chunk);
    int CreateAnalyzer();
    bool HasAnalyzer();
    void ResetDetection();
    void HandOverKey();
    template <class Work>
    int RunAnalyzer(Work work);

    int m_nStreamType;
    CError m_error;
    CLogicData m_input;
    CLogicData m_detectData;
    CFormatDetector m_detector;
    std::unique_ptr<IStreamAnalzyer> m_pAnalyzer;
    CFrameQueue m_frameList;

    CVXMutex m_keyMutex;
    std::atomic<bool> m_bKeyPending{false}; ///< Written under the mutex; read without it on every parse call.
    int m_nKeyType = kEncryptNone;
    CByteBlock m_key1;
    CByteBuffer m_key8; ///< Everything set since the last hand-over.
};

} // namespace Tovra::Vexil
