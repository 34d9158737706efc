/*
 * Gives callers minimal placement, camera and coordinate answers. The placement calls only set the
 * record's placed flag and move nothing, the projection is a default one, and the coordinate calls
 * pass x and y through unchanged.
 */
#pragma once

// Local stand-ins of the placement and camera services until they arrive; to be deleted then.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "script/runtime/object.h"
#include "world/state/world.h"

namespace halvren::world::standin {

// The copy supplies the terminating zero that strtof needs and a view may lack. Exponents are read
// here, so "1e3" gives 1000, unlike in the function of the same name in halvren::world.
inline float parseNumberPrefix(std::string_view text) {
    std::string copy(text);
    return std::strtof(copy.c_str(), nullptr);
}

inline void startIdleAnim(state::World&, script::runtime::ScriptObject&) {}

inline void placeActorAtNamedPoint(state::World&, script::runtime::ScriptObject& actor, std::string_view, std::int64_t,
                                   std::int32_t) {
    if (actor.engine != nullptr) actor.engine->placed = 1;
}

// The values are not read; only their count decides, and fewer than two leave the object as it
// was.
inline void placeFromTileValue(state::World&, script::runtime::ScriptObject& object, const script::ScriptValue*,
                               std::uint32_t count) {
    if (count >= 2 && object.engine != nullptr) object.engine->placed = 1;
}

struct BackgroundSize {
    float width = 0.0f;
    float height = 0.0f;
};
inline state::CameraProjection makeCameraProjection(script::runtime::ScriptObject&, std::optional<BackgroundSize>) {
    return {};
}

}  // namespace halvren::world::standin

namespace halvren::world::standin {

struct Point2 {
    float x = 0.0f, y = 0.0f;
};
// The height is dropped.
inline Point2 screenPosOf(const state::World&, script::runtime::ScriptObject& object) {
    const script::runtime::Point3 at = script::runtime::positionOf(object);
    return {at.x, at.y};
}
inline script::runtime::Point3 walkCellToWorld(const state::World&, const data::WalkMap&, float x, float y) {
    return {x, y, 0.0f};
}

}  // namespace halvren::world::standin
