#include "Driver/LeadPairs.h"

namespace Tovra::Vexil {
namespace {

/// Most positions hold no lead pair, so eight are looked up at a time, with one branch for them all.
size_t FindByLookups(const CLeadPairs& pairs, const uint8_t* bytes, size_t from, size_t end)
{
    constexpr size_t kStride = 8;
    for (; from + kStride <= end; from += kStride) {
        bool any = false;
        for (size_t i = 0; i < kStride; ++i)
            any |= pairs.IsLeadAt(&bytes[from + i]);
        if (any)
            break;
    }
    while (from < end && !pairs.IsLeadAt(&bytes[from]))
        ++from;
    return from;
}

} // namespace

size_t CLeadPairs::Find(const uint8_t* bytes, size_t from, size_t end) const
{
    return FindByLookups(*this, bytes, from, end);
}

} // namespace Tovra::Vexil
