#pragma once

#include "Pipeline/FileParseBase.h"
#include "StreamAnalzyer/Native/KXAVStream.h"
#include "StreamAnalzyer/Native/ZLAVStream.h"

namespace Tovra::Vexil {

/// A KXAV file. Key blocks in the file push older keys out of the ring, so it remembers which keys each stretch of the
/// file was decrypted with.
class CKXAVFile : public CStreamFile<CKXAVStream> {
public:
    int SetEncryptKey(int keyType, ByteSpan key) override { return Analyzer().SetEncryptKey(keyType, key); }
    int OnFrame(FrameInfo& frame, const ExtKXAVIFrameInfo* ext) override;

private:
    struct Stretch {
        int64_t fileoffset;
        std::shared_ptr<const CKxavKeys> keys;
    };

    int LoadFrame(const IndexInfo& index, FrameInfo& frame, CBlockList& copies) override;
    /// Begins a stretch where a decrypted frame used other keys than the one before it.
    void NoteKeys();

    std::vector<Stretch> m_stretches; ///< In file order; changed under `m_readMutex`.
};

class CZLAVFile : public CStreamFile<CZLAVStream> {
public:
    int SetEncryptKey(int keyType, ByteSpan key) override;

private:
    /// ZLAV frames come by index without an extension record, those of an SVC layer too.
    int FindEntry(int64_t n, IndexInfo& index, FrameInfo& frame, ExtKXAVIFrameInfo* /*ext*/) const override
    {
        return CStreamFile::FindEntry(n, index, frame, nullptr);
    }
    int LoadFrame(const IndexInfo& index, FrameInfo& frame, CBlockList& copies) override;
};

} // namespace Tovra::Vexil
