#include "StreamAnalzyer/Native/ZLAVStream.h"

#include "Tools/ByteSearch.h"

namespace Tovra::Vexil {

int CZLAVStream::SetEncryptKey(int keyType, ByteSpan key)
{
    return keyType == kEncryptAES ? m_keys.SetKey(keyType, key) : kErrBadParameter;
}

FrameOutcome CZLAVStream::BuildFrame(CLogicData& view, int pos, FrameInfo& frame, ExtKXAVIFrameInfo& ext)
{
    return BuildWith(view, pos, frame,
                     [&](ByteSpan bytes, const KXAVFrameHead& head) { return FillFrame(bytes, head, frame, ext); });
}

FrameOutcome CZLAVStream::FillFrame(ByteSpan bytes, const KXAVFrameHead& head, FrameInfo& frame, ExtKXAVIFrameInfo& ext)
{
    const KxavNotes notes = Describe(bytes, head, frame, ext);
    if (IsKeyPicture(frame))
        m_lastKeyFrame = frame;
    else if (IsPredictedPicture(frame))
        InheritFromKeyPicture(frame, m_lastKeyFrame);
    CheckSequence(frame);

    // Without its tail the frame may reach over others, which decrypting it would destroy.
    const auto tail = KXAVFrameTail::Read(bytes);
    if (tail.magic != kZlavDialect.tailMagic) {
        ext = {};
        return FrameOutcome::Damaged(frame);
    }

    const auto outcome = DecryptFrame(frame);
    const bool plain = frame.encrypttype == kEncryptNone;
    if (outcome == CKxavKeys::Outcome::Failed)
        frame.valid = kStatusDecryptFailed;
    else if (tail.totalLength != bytes.size())
        frame.valid = kStatusIncomplete;
    else
        CheckPayload(head, plain && notes.payloadCheck ? &*notes.payloadCheck : nullptr,
                     plain || outcome == CKxavKeys::Outcome::Decrypted, frame);
    return FrameOutcome::Frame();
}

/// A frame without its tail ends at the first head that begins inside its claimed length.
bool CZLAVStream::SearchNextFrameHead(CLogicData& view, int frameStart, FrameInfo& frame)
{
    const int claimed = static_cast<int>(frame.framedatalen);
    if (claimed == kHeadWordSize)
        return true;
    if (!view.HasRange(frameStart, claimed + kHeadWordSize - 1) && !IsFlushing())
        return false;

    const ByteSpan bytes = view.GetSpan(frameStart, std::min(claimed + kHeadWordSize - 1, view.GetSize() - frameStart));
    if (const size_t next = FindWord(bytes, kZlavDialect.headMagic, kHeadWordSize); next < bytes.size())
        frame.framedatalen = static_cast<uint32_t>(next);
    return true;
}

} // namespace Tovra::Vexil
