#pragma once

#include "Tools/Log.h"
#include "VexilIVS.h"

#include <new>
#include <vector>

namespace Tovra::Vexil {

/// Makes `count` zeroed records. A failure is logged in the name of `decoder`.
template <class Record>
[[nodiscard]] bool AllocateRecords(std::vector<Record>& records, int count, const char* decoder)
{
    try {
        records.resize(count);
        return true;
    } catch (const std::bad_alloc&) {
        VX_LOG(kLogError, "[%s] out of memory %d * %d\n", decoder, count, static_cast<int>(sizeof(Record)));
        return false;
    }
}

template <class Record>
int SizeInBytes(const std::vector<Record>& records)
{
    return static_cast<int>(records.size() * sizeof(Record));
}

/// Where decoded records go: the caller's callback, if there is one.
struct IVSSink {
    VX_IVS_CALLBACK callback;
    void* user;

    void Deliver(VX_IVS_KIND kind, void* records, int size) const
    {
        if (callback != nullptr)
            callback(kind, records, size, user);
    }

    void DeliverNothing(VX_IVS_KIND kind) const { Deliver(kind, nullptr, 0); }

    template <class Record>
    void Deliver(VX_IVS_KIND kind, std::vector<Record>& records) const
    {
        Deliver(kind, records.empty() ? nullptr : records.data(), SizeInBytes(records));
    }
};

} // namespace Tovra::Vexil
