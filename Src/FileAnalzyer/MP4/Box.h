#pragma once

// The boxes of ISO/IEC 14496-12 4.2, as views into a moov box that is held in memory.

#include "Tools/ByteReader.h"

namespace Tovra::Vexil {

constexpr size_t kBoxHeaderSize = 8;
constexpr size_t kBoxTypeOffset = 4;
/// What a FullBox has before its own fields.
constexpr size_t kVersionAndFlagsSize = 4;

struct Box {
    uint32_t type;
    uint32_t size;   ///< As stated, with the header.
    ByteSpan behind; ///< From the end of the header to the end of the parent.

    /// Whether the box claims more than its parent has.
    bool IsCut() const { return size > kBoxHeaderSize + behind.size(); }
    /// The content, as far as the parent has it.
    ByteSpan Body() const { return behind.first(BodySize()); }
    /// The rest of the parent. It is always shorter than the bytes that the box was read from.
    ByteSpan Following() const { return behind.subspan(BodySize()); }

private:
    size_t BodySize() const;
};

/// The box that `bytes` begin with; empty when they are too few for a header.
std::optional<Box> ReadBox(ByteSpan bytes);

/// The first box whose type appears anywhere in `bytes`, at whatever depth.
std::optional<Box> SearchBox(uint32_t type, ByteSpan bytes);

/// The first box of a type among `children`. Where their sizes stop adding up, the type's bytes are searched for.
std::optional<Box> FindBox(uint32_t type, ByteSpan children);

/// What the mvhd and mdhd boxes begin with.
struct MediaTimes {
    uint64_t creationTime = 0; ///< In seconds since 1904.
    uint32_t timescale = 0;    ///< Units per second.
    uint64_t duration = 0;

    /// The date `ms` after the creation, in whole seconds.
    TimeInfo DateAt(uint32_t ms) const;
};

/// Reads a FullBox's version and flags and answers the size of its time fields; 0 when they are not there.
size_t ReadTimeFieldSize(CByteReader& reader);

/// Reads from the start of the body.
std::optional<MediaTimes> ReadMediaTimes(CByteReader& reader);

} // namespace Tovra::Vexil
