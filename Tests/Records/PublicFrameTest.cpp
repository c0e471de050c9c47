/*
 * Checks that MakePublicFrame, which writes straight into a record holding old contents, gives
 * byte for byte what zeroing the record and copying into it gives. ZeroedAndCopiedInto builds that
 * reference, and memcmp covers reserved fields as well as used ones. Both tests run with and
 * without the extended information.
 */
#include "Records/PublicFrame.h"
#include "Records/ZeroRecord.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

namespace Tovra::Vexil::Testing {
namespace {

template <class Record>
void FillWithPattern(Record& record, uint8_t seed)
{
    auto* bytes = reinterpret_cast<uint8_t*>(&record);
    // Setting the lowest bit keeps every byte from being zero, so a field that is not copied
    // cannot pass for one that is. From seed 3 the bytes run 3, 11, 17, 25.
    for (size_t i = 0; i < sizeof(Record); ++i)
        bytes[i] = static_cast<uint8_t>(seed + 7 * i) | 1;
}

VX_FRAME_INFO ZeroedAndCopiedInto(const FrameInfo& frame, const ExtKXAVIFrameInfo* ext)
{
    VX_FRAME_INFO record;
    ZeroRecord(record);
    CopyToPublicFrame(frame, record);
    if (ext)
        CopyToPublicFrame(*ext, record);
    return record;
}

// The frame callback's record is built without zeroing it first: no byte may be left as the memory had it.
TEST(PublicFrame, MadeRecordIsTheZeroedRecordCopiedInto)
{
    FrameInfo frame;
    ExtKXAVIFrameInfo ext;
    FillWithPattern(frame, 3);
    FillWithPattern(ext, 5);
    const ExtKXAVIFrameInfo* const withAndWithout[] = {&ext, nullptr};
    for (const ExtKXAVIFrameInfo* given : withAndWithout) {
        const VX_FRAME_INFO expected = ZeroedAndCopiedInto(frame, given);

        VX_FRAME_INFO made;
        // The old contents are neither zero nor the same as a cleared record, so a byte that is
        // skipped shows up in the comparison.
        std::memset(&made, 0xA5, sizeof made);
        MakePublicFrame(frame, given, made);
        EXPECT_EQ(std::memcmp(&made, &expected, sizeof made), 0) << (given ? "with" : "without") << " ext";
    }
}

// The driver makes each frame's record in the one before it, which the caller's callback may have written into.
TEST(PublicFrame, RecordMadeAgainAfterACallerWroteIntoIt)
{
    FrameInfo frame;
    ExtKXAVIFrameInfo ext;
    FillWithPattern(frame, 3);
    FillWithPattern(ext, 5);
    // Offsets with an addend reach inside a field, so clearing only its first byte is not enough.
    const size_t written[] = {offsetof(VX_FRAME_INFO, reserved1),       offsetof(VX_FRAME_INFO, reserved2),
                              offsetof(VX_FRAME_INFO, reserved3),       offsetof(VX_FRAME_INFO, reserved4) + 3,
                              offsetof(VX_FRAME_INFO, reserved5),       offsetof(VX_FRAME_INFO, reserved6),
                              offsetof(VX_FRAME_INFO, reserved7),       offsetof(VX_FRAME_INFO, reserved8),
                              offsetof(VX_FRAME_INFO, reserved8) + 231, offsetof(VX_FRAME_INFO, fogvalid),
                              offsetof(VX_FRAME_INFO, tagB4size) + 1};
    const ExtKXAVIFrameInfo* const withAndWithout[] = {&ext, nullptr};
    for (const ExtKXAVIFrameInfo* given : withAndWithout) {
        const VX_FRAME_INFO expected = ZeroedAndCopiedInto(frame, given);

        for (const size_t offset : written) {
            VX_FRAME_INFO made;
            ZeroRecord(made);
            // The first record is made with ext even when the second is not, so the second call
            // also has to clear what ext left behind.
            MakePublicFrame(frame, &ext, made);
            // 0x5A is even and the pattern bytes are odd, so the written byte cannot match one of
            // them by chance.
            reinterpret_cast<uint8_t*>(&made)[offset] = 0x5A;
            MakePublicFrame(frame, given, made);
            EXPECT_EQ(std::memcmp(&made, &expected, sizeof made), 0)
                << "byte " << offset << (given ? " with" : " without") << " ext";
        }
    }
}

} // namespace
} // namespace Tovra::Vexil::Testing
