#pragma once

#include "ESParse/ESParser.h"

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

} // namespace Tovra::Vexil::Syntax
