/*
 * Turns chunks of a stream into queued frames. ParseData adds a chunk to m_input and, while the
 * type is unknown, also to m_detectData, from which the detector names the format. The analyzer
 * then reads m_input and calls back OnFrame, which fills the queue that GetOneFrame empties.
 * FlushBuffer ends the stream and may still settle an open format. Bytes stay in m_input while the
 * format is open, so the analyzer starts with those that came before the answer.
 */
#include "Driver/StreamAnalyzer.h"

#include "Driver/FormatTable.h"

namespace Tovra::Vexil {
namespace {

constexpr int kMaxUndetectedBytes = 4 * 1024 * 1024;
constexpr int kKeptAfterOverflow = 4;

} // namespace

/// An analyzer that ran out of memory half-way no longer agrees with its view, so both start afresh.
template <class Work>
int CStreamAnalyzer::RunAnalyzer(Work work)
{
    try {
        return work();
    } catch (const std::exception&) {
        ClearBuffer();
        return kErrOutOfMemory;
    }
}

int CStreamAnalyzer::ParseData(const uint8_t* data, int length)
{
    // Frames that GetOneFrame has not fetched by now are lost, even when the arguments turn out
    // bad.
    m_frameList.Clear();
    if (length < 0)
        return m_error.Record(kErrBadParameter);
    if (!data)
        return m_error.Record(kErrOutOfMemory); // Not the obvious code, but the documented one.
    return m_error.Record(RunAnalyzer([&] { return Parse(ByteSpan(data, length)); }));
}

int CStreamAnalyzer::Parse(ByteSpan chunk)
{
    if (const int result = m_input.SetData(chunk); result != kOk)
        return result;

    if (!m_pAnalyzer) {
        if (const int result = DetectAndCreate(chunk); result != kOk) {
            const int size = m_input.GetSize();
            // Up to 4194304 undetected bytes are all kept; at 4194305 all but the last 4 go, so an
            // unknown stream cannot grow without end.
            m_input.Consume(size <= kMaxUndetectedBytes ? 0 : size - kKeptAfterOverflow);
            return result;
        }
    }
    if (m_bKeyPending)
        HandOverKey();
    return m_pAnalyzer->ParseData(m_input, *this);
}

int CStreamAnalyzer::DetectAndCreate(ByteSpan chunk)
{
    if (m_nStreamType == kStreamUnknown) {
        if (const int result = m_detectData.SetData(chunk); result != kOk)
            return result;
        // The type outlives a failed CreateAnalyzer, so the next chunk tries to create again
        // without detecting.
        m_nStreamType = m_detector.Detect(m_detectData);
        if (m_nStreamType != kStreamUnknown)
            ResetDetection();
    }
    return CreateAnalyzer();
}

int CStreamAnalyzer::CreateAnalyzer()
{
    if (m_nStreamType == kStreamUnknown)
        return kErrUnknownFormat;
    auto analyzer = CreateStreamAnalyzer(m_nStreamType);
    if (!analyzer)
        return kErrStreamUnsupported;
    if (analyzer->Init() != kOk)
        return kErrOutOfMemory;
    // Set only after Init has succeeded, so a non-null m_pAnalyzer is ready for use.
    m_pAnalyzer = std::move(analyzer);
    return kOk;
}

/// Settings may come before the first bytes, if the stream type was given.
bool CStreamAnalyzer::HasAnalyzer()
{
    return m_pAnalyzer || m_error.Record(NoThrow([this] { return CreateAnalyzer(); })) == kOk;
}

void CStreamAnalyzer::ResetDetection()
{
    m_detectData = {};
    m_detector = {};
}

void CStreamAnalyzer::HandOverKey()
{
    const CVXAutoMutexLock lock(m_keyMutex);
    if (m_nKeyType == kEncryptAES) {
        m_pAnalyzer->SetEncryptKey(kEncryptAES, m_key1.Bytes());
    } else {
        m_pAnalyzer->SetEncryptKey(kEncryptAES256, m_key8.Bytes());
        m_key8.Reset();
    }
    // Cleared under the lock that SetEncryptKey takes, so a key that arrives meanwhile raises the
    // flag again afterwards and goes over with the next Parse.
    m_bKeyPending = false;
}

int CStreamAnalyzer::OnFrame(FrameInfo& frame, const ExtKXAVIFrameInfo* ext)
{
    m_frameList.Push(frame, ext);
    return kOk;
}

int CStreamAnalyzer::GetOneFrame(FrameInfo& frame, ExtKXAVIFrameInfo& ext)
{
    if (!m_frameList.Pop(frame, ext))
        return kErrListEmpty;
    MarkAsPlain(frame);
    return kOk;
}

int CStreamAnalyzer::GetRemainData(const uint8_t** data, int* length)
{
    if (!data || !length)
        return m_error.Record(kErrBadParameter);
    const ByteSpan remain = m_input.GetRemain();
    *data = remain.data();
    *length = static_cast<int>(remain.size());
    return kOk;
}

int CStreamAnalyzer::FlushBuffer()
{
    return RunAnalyzer([this] {
        const int result = m_pAnalyzer ? kOk : ParseUndetected();
        // A kOk from ParseUndetected implies that CreateAnalyzer has set m_pAnalyzer, so the
        // dereference holds.
        return result == kOk ? FlushAnalyzer(*m_pAnalyzer, m_input, *this) : result;
    });
}

/// The detector may have been holding its answer back for bytes that will not come now.
int CStreamAnalyzer::ParseUndetected()
{
    if (m_nStreamType != kStreamUnknown)
        return kErrUnknownFormat;
    m_nStreamType = m_detector.DetectAtEnd(m_detectData);
    if (CreateAnalyzer() != kOk)
        return kErrUnknownFormat;
    ResetDetection();
    // The empty chunk adds nothing; it makes the new analyzer read what m_input has kept.
    return Parse({});
}

int CStreamAnalyzer::ClearBuffer()
{
    m_frameList.Clear();
    m_input.Reset();
    // RunAnalyzer calls this from its catch block, so an exception from OnClear must not get past
    // here.
    return NoThrow([this] {
        if (m_pAnalyzer)
            m_pAnalyzer->OnClear();
        else
            ResetDetection();
        return kOk;
    });
}

bool CStreamAnalyzer::SetParam(std::string_view name, int64_t value)
{
    return HasAnalyzer() && NoThrow([&] { return m_pAnalyzer->SetParam(name, value); }, false);
}

bool CStreamAnalyzer::GetParam(std::string_view name, int64_t& value)
{
    return HasAnalyzer() && m_pAnalyzer->GetParam(name, value);
}

int CStreamAnalyzer::SetEncryptKey(int keyType, const uint8_t* key, int length)
{
    if (!key || length <= 0 || (keyType != kEncryptAES && keyType != kEncryptAES256))
        return kErrBadParameter;

    const CVXAutoMutexLock lock(m_keyMutex);
    const ByteSpan bytes(key, length);
    // An AES key replaces the one before, while an AES-256 key is joined from its calls: two of 16
    // bytes hand over 32.
    const int result = keyType == kEncryptAES ? m_key1.SetData(bytes) : m_key8.Append(bytes);
    if (result == kOk) {
        m_nKeyType = keyType;
        m_bKeyPending = true;
    }
    return result;
}

} // namespace Tovra::Vexil
