#include "Tools/Utility.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace Tovra::Vexil {
namespace {

struct WaveTag {
    uint32_t tag;
    int encodeType;
};

constexpr WaveTag kWaveTags[] = {
    {0x01, kEncodePCM16}, {0x02, kEncodeADPCM}, {0x06, kEncodeG711A}, {0x07, kEncodeG711UOld}, {0x11, kEncodeADPCM},
    {0x14, kEncodeG723},  {0x40, kEncodeG721},  {0x44, kEncodeG729},  {0x50, kEncodeMP2},      {0x55, kEncodeMP3},
    {0x65, kEncodeG722},  {0xFF, kEncodeAAC},   {0x4201, kEncodeAMR},
};

} // namespace

int WaveTagToAudioType(uint32_t tag)
{
    const auto found = std::ranges::find(kWaveTags, tag, &WaveTag::tag);
    return found != std::end(kWaveTags) ? found->encodeType : kEncodeUnknown;
}

int AudioTypeFromCodecName(std::string_view name)
{
    return name.starts_with("G711") || name.starts_with("g711") ? kEncodeG711A : kEncodeUnknown;
}

std::string GetFileExtension(std::string_view path)
{
    const size_t dot = path.rfind('.');
    return dot == path.npos ? std::string() : std::string(path.substr(dot));
}

void ToUpperAscii(std::span<char> text)
{
    for (char& letter : text) {
        if (letter >= 'a' && letter <= 'z')
            letter = static_cast<char>(letter - 'a' + 'A');
    }
}

int RoundHalfUp(double value)
{
    if (std::isnan(value))
        return 0;
    value = std::clamp<double>(value, INT_MIN, INT_MAX);
    const int whole = static_cast<int>(value);
    return value - whole >= 0.5 ? whole + 1 : whole;
}

} // namespace Tovra::Vexil
