#include "AVTool/SampleFormat.h"

#include "Tools/ByteReader.h"

#include <algorithm>

namespace Tovra::Vexil {

std::optional<size_t> FindFourcc(uint32_t type, ByteSpan data)
{
    constexpr size_t kTypeOffset = 4;
    for (size_t box = 0; box + kTypeOffset + sizeof type <= data.size(); ++box) {
        if (LoadBE32(&data[box + kTypeOffset]) == type)
            return box;
    }
    return std::nullopt;
}

void AvccToAnnexB(std::span<uint8_t> sample)
{
    CByteReader units(sample);
    for (;;) {
        const size_t lengthField = units.Position();
        uint32_t length = 0;
        if (!units.ReadBE32(length) || length == 0 || !units.Skip(length))
            return;
        std::ranges::copy(kAnnexBStartCode, &sample[lengthField]);
    }
}

} // namespace Tovra::Vexil
