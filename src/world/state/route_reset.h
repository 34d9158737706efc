// The one reset of a walk route, for the world's walks and the battle's alike.
#pragma once

#include "world/state/actor_order.h"

namespace halvren::world::state {

inline void clearWalkRoute(WalkRoute& route) {
    route.points.clear();
    route.heights.clear();
    route.linkTags.clear();
    route.nextPoint = 0;
    route.facedPoint = -1;
    route.lookAt = {};
}

}  // namespace halvren::world::state
