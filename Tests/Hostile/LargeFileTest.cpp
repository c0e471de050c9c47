// Program streams, transport streams and MP4 keep their own tables of offsets, and have this test with their formats.

#include "Formats/KxavSamples.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace Tovra::Vexil::Testing {
namespace {

// Lays a KXAV clip across the 4 GiB mark of a file and checks that each frame is indexed at its
// offset in the whole file and reads back by that index.
TEST(LargeFile, KxavFramesOnBothSidesOf4GiBReadBackByIndex)
{
    const std::vector<KxavFrame> clip = KxavClip(H264Clip(), kKxavCodecH264);
    const Bytes bytes = BuildKxav(clip);
    const int64_t start = (int64_t{4} << 30) - std::ssize(bytes) / 2;
    const TempFile sparse(clip.front().Build());
    // Growing the file to `start` leaves a gap after the first frame; append mode then puts the
    // clip exactly at `start`, where the slice expects it.
    std::filesystem::resize_file(sparse.Path(), start);
    std::ofstream(sparse.Path(), std::ios::app | std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::ssize(bytes));

    const FileRoad road(sparse.Path(), FileRoad::Slice{start, std::ssize(bytes)});
    ASSERT_EQ(road.frames.size(), clip.size());
    int64_t offset = start;
    for (size_t i = 0; i < clip.size(); ++i) {
        EXPECT_EQ(road.frames[i].index.fileoffset, offset);
        EXPECT_TRUE(ReadByIndex(road.Handle(), i).value_or(Frame()).body == clip[i].payload) << "entry " << i;
        offset += std::ssize(clip[i].Build());
    }
}

} // namespace
} // namespace Tovra::Vexil::Testing
