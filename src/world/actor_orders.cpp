/*
 * Queues an actor's orders, tests whether the actor is idle and sets it walking along an area
 * outline. Running the queue records the actor's name and removes nothing from it. The idle test
 * reads the same route points and order_wait that putActorOnPath writes, so an actor just put on a
 * path is not idle.
 */
#include "world/actor_orders.h"

#include <algorithm>
#include <string>

#include "base/memory_boundary.h"
#include "base/text.h"
#include "rules/rules.h"
#include "world/area_outline.h"
#include "world/block_appliers.h"
#include "world/placement.h"
#include "world/walk_route.h"

namespace halvren::world {

namespace {

using script::runtime::ScriptObject;

}  // namespace

Status appendActorOrder(std::vector<state::ActorOrder>& queue, state::ActorOrder order) {
    return withMemoryBoundary([&]() -> Status {
        queue.push_back(std::move(order));
        return {};
    });
}

Status pushActorOrderFront(std::vector<state::ActorOrder>& queue, state::ActorOrder order) {
    return withMemoryBoundary([&]() -> Status {
        queue.insert(queue.begin(), std::move(order));
        return {};
    });
}

Status runActorOrders(state::World& world, ScriptObject& actor) {
    return withMemoryBoundary([&]() -> Status {
        world.recordedOrderRuns.push_back({std::string(actor.name)});
        return {};
    });
}

Status tickActorOrders(state::World& world, ScriptObject& actor, state::ActorOrder order) {
    // An actor without an engine record has no queue: the order is dropped and the call still
    // succeeds.
    if (actor.engine == nullptr) return {};
    HV_TRY(appendActorOrder(actor.engine->order_queue, std::move(order)));
    return runActorOrders(world, actor);
}

bool isActorIdle(const state::WorldObject& actor) {
    // A blocking animation holds the actor only while it is unfinished, not async and not frozen,
    // so a frozen actor can count as idle.
    const bool mustFinish =
        actor.anim_blocking != 0 && actor.anim_done == 0 && actor.anim_async == 0 && actor.frozen == 0;
    // nextPoint is an index, so a route is used up once it reaches the point count; an empty route
    // passes at 0.
    return !mustFinish && actor.walk_route.nextPoint >= actor.walk_route.points.size() && actor.order_queue.empty() &&
           actor.order_wait == 0 && actor.turning == 0;
}

float lookWalkSpeed(const state::WorldObject& actor) { return lookWalkSpeed(actor, "walk"); }

float lookWalkSpeed(const state::WorldObject& actor, std::string_view animation) {
    if (!rules::projectMode()) {
        const std::optional<std::uint8_t> id = classicAnimationId(animation);
        return id ? actor.walk_speed_by_anim[*id] : 1.0f;
    }
    for (const state::WalkSpeedByName& entry : actor.walk_speed_by_name) {
        // The stored length is capped at the buffer's size, so the view cannot run past the name's
        // fixed storage.
        const std::string_view name(entry.name.data(), std::min<std::size_t>(entry.length, entry.name.size()));
        if (text::equalsNoCase(name, animation)) return entry.speed;
    }
    return 1.0f;
}

Status putActorOnPath(state::World& world, ScriptObject& actor, std::string_view area, float height, std::int64_t start) {
    state::WorldObject* record = actor.engine;
    if (record == nullptr) return {};
    const data::LevelArea* outline = findAreaOutline(world.geometry.areas, area);
    if (outline == nullptr || outline->points.empty()) return {};
    return withMemoryBoundary([&]() -> Status {
        state::WalkRoute& route = record->walk_route;
        clearRouteForWalk(route);
        const std::size_t last = outline->points.size() - 1;
        // With 5 points, start 2 stands the actor on point 2 and queues 3 and 4; start 9 becomes 4
        // and queues none; a negative start becomes 0.
        const std::size_t first = start < 0 ? 0 : std::min<std::uint64_t>(static_cast<std::uint64_t>(start), last);
        const auto& point = outline->points[first];
        const state::Vec3 at = state::backgroundToWorldAt(world.projection, point[0], point[1], height);
        script::runtime::setPosition(actor, {at.x, at.y, at.z});
        // The point's third value is the facing angle; only the starting point's is applied.
        setAngleValue(actor, point[2]);
        route.points.reserve(last - first);
        for (std::size_t i = first + 1; i <= last; ++i) {
            const state::Vec3 next =
                state::backgroundToWorldAt(world.projection, outline->points[i][0], outline->points[i][1], height);
            route.points.push_back({next.x, next.y});
        }
        const float levelScale = world.level_object != nullptr ? script::runtime::speedScaleValue(*world.level_object) : 1.0f;
        // The level's speed scale is multiplied in once, here; without a level object it is 1.0.
        route.walkSpeed = lookWalkSpeed(*record) * levelScale;
        // Keeps isActorIdle false even when the start was the last point and the route has no
        // points.
        record->order_wait = 1;
        route.pathWalk = 1;
        record->placed = 1;
        return {};
    });
}

}  // namespace halvren::world
