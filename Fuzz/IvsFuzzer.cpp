// VX_ParseIVS: the input is a block followed by one byte, its parse type.

#include "Checks.h"

#include <span>
#include <vector>

namespace Tovra::Vexil::Fuzz {
namespace {

template <class Record>
std::span<const Record> Records(const void* records, size_t size)
{
    Require(size % sizeof(Record) == 0, "a callback gets whole records");
    Touch(records, size);
    return {static_cast<const Record*>(records), size / sizeof(Record)};
}

void TouchTraffic(const IVSTrafficInfo& info)
{
    for (const IVSTrafficPlan& plan : Records<IVSTrafficPlan>(info.plans, info.planCount * sizeof(IVSTrafficPlan)))
        Touch(plan.regions, plan.regionCount * sizeof(IVSTrafficPlanRegion));
}

void OnRecords(int kind, void* records, int size, void* user)
{
    const auto& block = *static_cast<const std::vector<uint8_t>*>(user);
    switch (kind) {
    case VX_IVS_KIND_OBJECTS:
        for (const IVSObject& object : Records<IVSObject>(records, size)) {
            const uint8_t* face = object.faceData;
            Require(!face || (face >= block.data() && face <= block.data() + block.size()), "a face lies in its block");
        }
        break;
    case VX_IVS_KIND_A1_EX:
        for (const IVSA1Head& head : Records<IVSA1Head>(records, size))
            Records<IVSA1ObjectEx>(head.objects, head.objectsSize);
        break;
    case VX_IVS_KIND_TRAFFIC:
        for (const IVSTrafficInfo& info : Records<IVSTrafficInfo>(records, size))
            TouchTraffic(info);
        break;
    default:
        Touch(records, size);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    SetLogging(true);
    std::vector<uint8_t> block(data, data + size - 1);
    VX_ParseIVS(block.data(), static_cast<int>(block.size()), data[size - 1], OnRecords, &block);
    return 0;
}

} // namespace Tovra::Vexil::Fuzz
