#pragma once

// Where an effect step points and the segments it runs along: the aim
// point of a step's aim, the struck fighters of a running strike (each
// one, or a chain from one to the nearest next), and a shooter's facing.

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "base/memory_boundary.h"
#include "rules/rows/fx_steps.h"
#include "script/runtime/object.h"
#include "world/state/effects/flight_records.h"
#include "world/state/world.h"

namespace halvren::world {

struct EffectSegment {
    state::EffectVec3 from, to;
    std::int32_t delay = 0;  // ticks
};

// Appends an effect record; a list that cannot grow keeps what it has and
// the record is dropped.
template <class List, class Entry>
void appendEffectRecord(List& list, Entry&& entry) {
    (void)withMemoryBoundary([&]() -> Status {
        list.push_back(std::forward<Entry>(entry));
        return {};
    });
}

// A step's tick count, negative counts as 0.
inline std::uint32_t effectTicksOf(std::int32_t value) { return value > 0 ? static_cast<std::uint32_t>(value) : 0u; }

inline constexpr std::size_t kEffectSegmentRoom = 128;
using EffectSegmentList = std::array<EffectSegment, kEffectSegmentRoom>;

// The world point of the aim for the shooter and the target, `k` the level scale.
state::EffectVec3 effectAimPoint(float k, script::runtime::ScriptObject& shooter, const rules::FxAnchor& aim,
                                 state::EffectVec3 target);

// The segments from `from` along the aim, into `out`; gives their number.
// each_hit and chain reach the occupants of the running strike's zone and
// nothing outside a strike.
std::size_t effectSegments(state::World& world, float k, script::runtime::ScriptObject& shooter, state::EffectVec3 from,
                           const rules::FxAnchor& aim, state::EffectVec3 target, EffectSegmentList& out);

// The unit ground direction from p to q; the object's facing when they meet.
std::array<float, 2> facingDirection(script::runtime::ScriptObject& object, std::array<float, 2> p, std::array<float, 2> q);

// A step's number with its tunable read from the tuning table.
float tunedNumberValue(const rules::FxNumber& number);

// The object's position as an effect point.
state::EffectVec3 positionVecOf(script::runtime::ScriptObject& object);

// The object's `angle`, 0 when missing.
float facingAngleOf(script::runtime::ScriptObject& object);

}  // namespace halvren::world
