/*
 * Exercises local files through CreateFileManipulate and the CFileReader that sits on top of them.
 * Temporary files supply the content, and the checks centre on failures: what a call returns and
 * where the position stands afterwards.
 */
#include "Support/Media.h"
#include "Tools/FileReader.h"

#include <gtest/gtest.h>

namespace Tovra::Vexil {
namespace {

using namespace Testing;

TEST(LocalFile, WhatCannotBeOpenedIsTheNullFile)
{
    for (const char* path : {static_cast<const char*>(nullptr), "", "/no/such/file", "/"}) {
        const FilePtr file = CreateFileManipulate(path, kOpenRead);
        EXPECT_FALSE(file->IsOpen());
        // A size of 1 does not mean there is content, so callers have to ask IsOpen.
        EXPECT_EQ(file->GetFileSize(), 1);
        EXPECT_STREQ(file->GetFilePath(), "Null");
    }
}

TEST(LocalFile, ReadsBeyond4GiBAndTellsAFailureFromTheEnd)
{
    constexpr int kOpenWrite = 1;
    // 5 GiB, which cut to 32 bits would become 1 GiB. Seeking there before writing leaves a hole
    // instead of filling the disk.
    constexpr int64_t kFar = int64_t{5} << 30;
    const TempFile sparse({});
    const FilePtr writer = CreateFileManipulate(sparse.Path().c_str(), kOpenWrite);
    ASSERT_TRUE(writer->Seek(kFar, kSeekSet));
    ASSERT_EQ(writer->Write("tail", 4), 4);

    char text[10] = {};
    CFileReader failing(writer, kFar + 4);
    // Reading through the handle opened for writing gives -1, while the end of a file gives 0.
    EXPECT_EQ(failing.Read(text, 1), -1);
    EXPECT_EQ(failing.Tell(), kFar + 4);

    const FilePtr file = CreateFileManipulate(sparse.Path().c_str(), kOpenRead);
    EXPECT_EQ(file->GetFileSize(), kFar + 4);
    ASSERT_TRUE(file->Seek(-4, kSeekEnd));
    EXPECT_EQ(file->Read(text, sizeof text), 4);
    EXPECT_STREQ(text, "tail");
    EXPECT_EQ(file->Read(text, sizeof text), 0);
    // Adding the 10 bytes asked for to this position would overflow int64_t.
    ASSERT_TRUE(file->Seek(INT64_MAX - 1, kSeekSet));
    EXPECT_EQ(file->Read(text, sizeof text), 0);
}

TEST(LocalFile, ReopeningKeepsThePath)
{
    const TempFile content({1});
    const FilePtr file = CreateFileManipulate(content.Path().c_str(), kOpenRead);
    // The argument points into the file's own path, which must not be lost while reopening.
    ASSERT_TRUE(file->Open(file->GetFilePath(), kOpenRead));
    EXPECT_EQ(file->GetFilePath(), content.Path());
    EXPECT_TRUE(file->Close());
    EXPECT_FALSE(file->Close());
    EXPECT_STREQ(file->GetFilePath(), "");
}

TEST(FileReader, FailedMovesLeaveThePositionAndShortValuesAreZeroFilled)
{
    const TempFile content({1, 2, 3, 4, 5, 6, 7});
    const FilePtr file = CreateFileManipulate(content.Path().c_str(), kOpenRead);
    CFileReader reader(file);
    EXPECT_EQ(reader.ReadUInt32(), 0x04030201U);

    EXPECT_FALSE(reader.Seek(-1));
    EXPECT_FALSE(reader.Skip(-5));
    // From position 4 this sum would overflow.
    EXPECT_FALSE(reader.Skip(INT64_MAX));
    EXPECT_FALSE(file->Seek(0, 3));
    EXPECT_EQ(reader.Tell(), 4);

    EXPECT_TRUE(reader.Skip(-1));
    // Only the bytes 4 to 7 are left, so the upper half of the value is zero.
    EXPECT_EQ(reader.ReadUInt64(), 0x07060504U);
    EXPECT_EQ(reader.Tell(), 7);
    EXPECT_TRUE(reader.Seek(0) && reader.SeekToEnd());
    EXPECT_EQ(reader.Tell(), 7);
}

} // namespace
} // namespace Tovra::Vexil
