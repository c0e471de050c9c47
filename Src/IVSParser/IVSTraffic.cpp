// The typed segment list. A traffic segment holds plans, and a plan holds regions.

#include "IVSParser/IVSFieldReader.h"
#include "IVSParser/IVSParser.h"
#include "Records/Codes.h"

#include <algorithm>
#include <array>

namespace Tovra::Vexil {
namespace {

constexpr int kHeadSize = 8; // Of a segment and of a plan.
constexpr int kRegionSize = 8;
constexpr int kMaxEntries = 32; // Of each of the three lists.

/// The segments or plans that a walk found. All are counted, even when there are too many to keep.
struct ItemList {
    struct Item {
        ByteSpan head;
        ByteSpan body;
    };

    std::array<Item, kMaxEntries> items;
    int count = 0;

    /// Adds the item of `length` bytes, head included, at the front of `rest`.
    void Add(ByteSpan rest, int length)
    {
        if (count < kMaxEntries)
            items[count] = {rest.first(kHeadSize), rest.subspan(kHeadSize, std::max(length - kHeadSize, 0))};
        ++count;
    }
};

/// Owns the arrays that the traffic records point at.
struct TrafficArrays {
    std::vector<std::vector<IVSTrafficPlan>> plans;
    std::vector<std::vector<IVSTrafficPlanRegion>> regions;
};

// In both walks a length that cannot be true ends the list, and a bare head at the very end is not part of it.

ItemList FindTrafficSegments(ByteSpan rest)
{
    ItemList segments;
    while (rest.size() > kHeadSize) {
        uint16_t type = 0;
        int32_t length = 0;
        CIVSFieldReader(rest).Read(type).Skip(2).Read(length);
        if (length < 1 || length > std::ssize(rest))
            break;
        if (type == VX_IVS_SEGMENT_TRAFFIC)
            segments.Add(rest, length);
        rest = rest.subspan(length);
    }
    return segments;
}

ItemList FindPlans(ByteSpan rest)
{
    ItemList plans;
    while (rest.size() > kHeadSize) {
        const auto length = CIVSFieldReader(rest).Skip(6).Get<uint16_t>();
        if (length == 0 || length > rest.size())
            break;
        plans.Add(rest, length);
        rest = rest.subspan(length);
    }
    return plans;
}

int ParseIVSTrackTrafficPlanRegion(ByteSpan data, IVSTrafficPlan& plan, TrafficArrays& arrays)
{
    const int count = static_cast<int>(data.size() / kRegionSize);
    if (count == 0)
        return kErrBadParameter;
    if (count > kMaxEntries) {
        VX_LOG(kLogError,
               "[ParseIVSTrackTrafficPlanRegion] scene_points is not allowed! nIvsTrafficPlanRegionNum =  %d\n", count);
        return kErrIvsTooShort;
    }

    auto& regions = arrays.regions.emplace_back();
    if (!AllocateRecords(regions, count, __func__))
        return kErrOutOfMemory;
    plan.regions = regions.data();
    plan.regionCount = static_cast<uint16_t>(count);

    CIVSFieldReader in(data);
    for (IVSTrafficPlanRegion& region : regions) {
        region.value1 = in.Get<uint8_t>();
        region.value2 = in.Get<uint8_t>();
        in.Skip(2).Read(region.value3);
    }
    return kOk;
}

int ParseIVSTrackTrafficPlan(ByteSpan data, IVSTrafficInfo& traffic, TrafficArrays& arrays)
{
    if (data.size() < kHeadSize) {
        VX_LOG(kLogError, "[ParseIVSTrackTrafficPlan] data is not enough! len =  %d\n", static_cast<int>(data.size()));
        return kErrIvsTooShort;
    }
    const ItemList found = FindPlans(data);
    if (found.count < 1 || found.count > kMaxEntries) {
        VX_LOG(kLogError, "[ParseIVSTrackTrafficPlan] scene_points is not allowed! nIVSTrackTrafficPlanNum =  %d\n",
               found.count);
        return kErrIvsTooShort;
    }

    auto& plans = arrays.plans.emplace_back();
    if (!AllocateRecords(plans, found.count, __func__))
        return kErrOutOfMemory;
    traffic.plans = plans.data();
    traffic.planCount = static_cast<uint16_t>(found.count);

    for (int i = 0; i < found.count; ++i) {
        const auto [head, body] = found.items[i];
        CIVSFieldReader in(head);
        plans[i].value1 = in.Get<uint8_t>();
        in.Skip(1).Read(plans[i].value2);
        if (body.empty())
            continue;
        if (const int result = ParseIVSTrackTrafficPlanRegion(body, plans[i], arrays); result != kOk)
            return result;
    }
    return kOk;
}

int ParseIVSTrackTraffic(const ItemList& segments, const IVSSink& sink)
{
    if (segments.count > kMaxEntries) {
        VX_LOG(kLogError, "[ParseIVSTrackTraffic] scene_points is not allowed! nIvsTrafficNum =  %d\n", segments.count);
        return kErrIvsTooShort;
    }

    std::vector<IVSTrafficInfo> records;
    if (!AllocateRecords(records, segments.count, __func__))
        return kErrOutOfMemory;
    TrafficArrays arrays;
    for (int i = 0; i < segments.count; ++i) {
        records[i].segmentType = VX_IVS_SEGMENT_TRAFFIC;
        const ByteSpan body = segments.items[i].body;
        if (body.empty())
            continue;
        if (const int result = ParseIVSTrackTrafficPlan(body, records[i], arrays); result != kOk)
            return result;
    }
    sink.Deliver(VX_IVS_KIND_TRAFFIC, records);
    return kOk;
}

} // namespace

int ParseIVSTrackEx15(ByteSpan block, const IVSSink& sink)
{
    if (block.size() < kHeadSize) {
        VX_LOG(kLogError, "[ParseIVSTrackEx15] data is not enough! len =  %d\n", static_cast<int>(block.size()));
        return kErrIvsTooShort;
    }
    const ItemList segments = FindTrafficSegments(block);
    return segments.count == 0 ? kOk : ParseIVSTrackTraffic(segments, sink);
}

} // namespace Tovra::Vexil
