/*
 * Fills the records of one KXAV frame and carries over what later frames need. BuildWith calls
 * FillFrame, which checks the tail, reads the descriptors, decrypts, and only then looks into the
 * payload. That order matters: IsClear, ClearLength and CanCheckPayload all depend on the
 * `decrypted` flag that Decrypt sets. Between frames the class keeps the current keys, the keys
 * last used and a key frame for each SVC layer.
 */
#include "StreamAnalzyer/Native/KXAVStream.h"

#include "ESParse/H264ESParser.h"
#include "ESParse/H265ESParser.h"
#include "ESParse/JPEGESParser.h"
#include "ESParse/MPEG4ESParser.h"
#include "Tools/Log.h"

namespace Tovra::Vexil {
namespace {

bool IsClear(const FrameInfo& frame)
{
    return frame.encrypttype == kEncryptNone || frame.decrypted;
}

/// How much of the payload comes before any ciphertext.
size_t ClearLength(const FrameInfo& frame)
{
    // Of a body of 1000 bytes encrypted from offset 64 on, 64 bytes are readable, and all 1000
    // once it is decrypted. The minimum guards against an offset beyond the body.
    const size_t length = frame.framebodylen;
    return IsClear(frame) || frame.encryptlen == 0 ? length : std::min<size_t>(length, frame.encryptoffset);
}

/// AES frames carry the checksum of their ciphertext, AES-256 frames that of their plaintext.
bool CanCheckPayload(const FrameInfo& frame)
{
    return frame.encrypttype == kEncryptNone || frame.encrypttype == (frame.decrypted ? kEncryptAES256 : kEncryptAES);
}

bool GetPicSize(int encodeType, ByteSpan data, int& width, int& height)
{
    if (IsH264(encodeType))
        return CH264ESParser::GetPicSize(data, width, height);
    if (encodeType == kEncodeH265)
        return CH265ESParser::GetPicSize(data, width, height);
    if (encodeType == kEncodeMPEG4)
        return CMPEG4ESParser::GetPicSize(data, width, height);
    return encodeType == kEncodeJPEG && CJPEGESParser::GetPicSize(data, width, height);
}

/// The elementary stream knows the size better than the descriptors, unless it is only one tile of the picture.
void UpdatePicSize(FrameInfo& frame, const ExtKXAVIFrameInfo& ext)
{
    int width = 0;
    int height = 0;
    const bool tiled = ext.blockwidth != 0 && ext.blockheight != 0;
    if (!tiled && GetPicSize(frame.encodetype, frame.Body().first(ClearLength(frame)), width, height)) {
        frame.width = width;
        frame.height = height;
    }
}

} // namespace

int CKXAVStream::SetEncryptKey(int keyType, ByteSpan key)
{
    // The change is made on a copy, because m_lastUsedKeys may share the present object. If SetKey
    // refuses the key, the copy is dropped and m_keys stays as it was.
    CKxavKeys keys = m_keys ? *m_keys : CKxavKeys();
    const int result = keys.SetKey(keyType, key);
    if (result == kOk)
        m_keys = std::make_shared<const CKxavKeys>(keys);
    return result;
}

FrameOutcome CKXAVStream::BuildFrame(CLogicData& view, int pos, FrameInfo& frame, ExtKXAVIFrameInfo& ext)
{
    const auto fill = [&](ByteSpan bytes, const KXAVFrameHead& head) __attribute__((always_inline))
    {
        return FillFrame(bytes, head, frame, ext);
    };
    return BuildWith(view, pos, frame, fill);
}

// Its only caller is BuildFrame, into which it goes whole.
[[gnu::always_inline]] inline FrameOutcome CKXAVStream::FillFrame(ByteSpan bytes, const KXAVFrameHead& head,
                                                                  FrameInfo& frame, ExtKXAVIFrameInfo& ext)
{
    // The tail repeats the total length. Unless it agrees with the size that the head led to, the
    // frame is marked as damaged before any descriptor is read.
    const auto tail = KXAVFrameTail::Read(bytes);
    if (tail.magic != kKxavDialect.tailMagic || tail.totalLength != bytes.size())
        return MarkDamaged(frame);

    const KxavNotes notes = Describe(bytes, head, frame, ext);
    ext.frameseq = head.sequence;
    if (m_keys)
        Decrypt(frame);

    if (frame.frametype == kFrameVideo) {
        // Stored before InheritFromKeyFrame, which may replace the whole of `ext` but puts this
        // field and the sequence number back.
        ext.extsubtype = frame.framesubtype;
        if (IsPredictedPicture(frame)) {
            InheritFromKeyFrame(notes.ownRate, frame, ext);
        } else {
            UpdatePicSize(frame, ext);
            if (IsKeyPicture(frame))
                KeepKeyFrame(frame, ext);
        }
    } else if (frame.frametype == kFrameData) {
        // Decrypt has already run for this frame, so a key found here serves from the next frame
        // on. The search is limited to readable bytes, lest ciphertext be taken for a key.
        const size_t clearLength = ClearLength(frame);
        // A key that the cipher refuses leaves the one before it in use.
        if (const ByteSpan key = FindKeyBlock(frame, clearLength);
            !key.empty() && SetEncryptKey(kEncryptAES256, key) != kOk)
            VX_LOG(kLogWarning, "key block of %zu bytes refused\n", key.size());
        TakeDataPrefix(frame, clearLength);
    }

    // A frame that could not be decrypted keeps that status and skips both checks.
    if (frame.valid == kStatusOk) {
        CheckSequence(frame);
        const bool checks = notes.payloadCheck && CanCheckPayload(frame);
        CheckPayload(head, checks ? &*notes.payloadCheck : nullptr, IsClear(frame), frame);
    }
    return FrameOutcome::Frame();
}

void CKXAVStream::Decrypt(FrameInfo& frame)
{
    const auto outcome = m_keys->DecryptFrame(frame);
    if (outcome == CKxavKeys::Outcome::Decrypted) {
        frame.decrypted = 1;
        // Only a successful decryption moves this on. Sharing the pointer keeps that key set alive
        // after m_keys has been replaced.
        m_lastUsedKeys = m_keys;
    } else if (outcome == CKxavKeys::Outcome::Failed) {
        frame.valid = kStatusDecryptFailed;
    }
}

void CKXAVStream::KeepKeyFrame(const FrameInfo& frame, const ExtKXAVIFrameInfo& ext)
{
    m_keyFrameInfos[frame.svclevelorder] = {frame, COwnedExtInfo(&ext)};
}

void CKXAVStream::InheritFromKeyFrame(int ownRate, FrameInfo& frame, ExtKXAVIFrameInfo& ext)
{
    // Before the first key frame of a layer there is nothing to inherit, and the frame keeps what
    // its own descriptors said.
    const auto key = m_keyFrameInfos.find(frame.svclevelorder);
    if (key == m_keyFrameInfos.end())
        return;

    InheritFromKeyPicture(frame, key->second.frame);
    // A rate of 0 means that the frame named none, so the inherited one stands; a rate of its own
    // wins over it.
    if (ownRate != 0)
        frame.rate = ownRate;
    if (frame.framesubtype == kSubtypePVariant1) {
        // `ext` is overwritten as a whole, so the fields that belong to this very frame are saved
        // first and restored afterwards.
        const ExtKXAVIFrameInfo own = ext;
        ext = key->second.ext.Get();
        ext.frameseq = own.frameseq;
        ext.refframeseq = own.refframeseq;
        ext.extsubtype = own.extsubtype;
    }
}

} // namespace Tovra::Vexil
