#pragma once

#include "ESParse/ESParser.h"
#include "Support/ByteWriter.h"

#include <gmock/gmock.h>

#include <ostream>

namespace Tovra::Vexil::Syntax {

/// What a header parser wrote into a frame, and what it returned.
struct Described {
    int type = 0;
    int width = 0;
    int height = 0;
    int rate = 0;
    int picstruct = 0;
    int result = 0;

    bool operator==(const Described&) const = default;

    friend std::ostream& operator<<(std::ostream& out, const Described& d)
    {
        return out << "type " << d.type << ", " << d.width << 'x' << d.height << " at " << d.rate << ", structure "
                   << d.picstruct << ", result " << d.result;
    }
};

inline Described Describe(CESParser& parser, ByteSpan data)
{
    FrameInfo frame{};
    const int result = parser.Parse(data, frame);
    return {frame.framesubtype, frame.width, frame.height, frame.rate, frame.picstruct, result};
}

using Size = std::pair<int, int>;
constexpr Size kNoSize{-1, -1};

template <class Parser>
Size PicSize(ByteSpan data)
{
    Size size;
    return Parser::GetPicSize(data, size.first, size.second) ? size : kNoSize;
}

/// Expects `size` of the whole of `data`, and no other of it cut off at any byte and followed by `next`.
template <class Parser>
void ExpectNoOtherSizeWhenCut(const Testing::Bytes& data, Size size, const Testing::Bytes& next = {})
{
    EXPECT_EQ(PicSize<Parser>(data), size);
    for (size_t cut = 0; cut < data.size(); ++cut) {
        const Testing::Bytes front = Testing::Slice(data, 0, cut);
        EXPECT_THAT(PicSize<Parser>(front), testing::AnyOf(size, kNoSize)) << "cut at " << cut;
        EXPECT_THAT(PicSize<Parser>(Testing::Concat({front, next})), testing::AnyOf(size, kNoSize)) << "cut at " << cut;
    }
}

} // namespace Tovra::Vexil::Syntax
