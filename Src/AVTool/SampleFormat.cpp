/*
 * Finds box types, rewrites length-prefixed samples in place and looks codes up in a text list.
 */
#include "AVTool/SampleFormat.h"

#include "Tools/ByteReader.h"
#include "Tools/ByteSearch.h"

#include <algorithm>

namespace Tovra::Vexil {

std::optional<size_t> FindFourcc(uint32_t type, ByteSpan data)
{
    constexpr size_t kTypeOffset = 4;
    const size_t pos = FindWord(data, type, kTypeOffset);
    return pos < data.size() ? std::optional(pos - kTypeOffset) : std::nullopt;
}

void AvccToAnnexB(std::span<uint8_t> sample)
{
    CByteReader units(sample);
    for (;;) {
        const size_t lengthField = units.Position();
        uint32_t length = 0;
        // A bad length returns before the copy, so that unit keeps its length field while the
        // units before it are already converted.
        if (!units.ReadBE32(length) || length == 0 || !units.Skip(length))
            return;
        std::ranges::copy(kAnnexBStartCode, &sample[lengthField]);
    }
}

bool ListsFourcc(std::string_view list, uint32_t code)
{
    // Steps five characters at a time, so a code is matched only at the start of an entry.
    for (size_t pos = 0; pos + sizeof code <= list.size(); pos += sizeof code + 1) {
        if (LoadBE32(reinterpret_cast<const uint8_t*>(&list[pos])) == code)
            return true;
    }
    return false;
}

} // namespace Tovra::Vexil
