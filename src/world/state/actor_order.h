#pragma once

// An actor's queued orders and its walk route, as its engine record keeps them.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace halvren::world::state {

enum class ActorOrderKind : std::uint8_t {
    animation = 0,
    clear_idle = 1,
    wait = 2,
    call = 3,
    async_animation = 4,
    animation_ex = 5,
    idle = 6,
    walk_animation = 7,
    walk = 8,
    angle = 9,
    mark_moved = 10,
    justify = 11,
    place = 12,
    stance = 13,
    clear_links = 14,
    link = 15,
    wait_crossfade = 16,
    idle_defer = 17,
};

// One queued order. Its texts are its own copies, so an order outlives the
// scriptlet or script text that queued it. Fields a kind does not use stay 0.
struct ActorOrder {
    ActorOrderKind kind = ActorOrderKind::clear_idle;
    std::string name;  // animation, object, area or link point name
    std::string second;  // the call's function name, the link's model name
    std::uint32_t ticks = 0;  // wait
    std::uint32_t pointIndex = 0;  // place
    float x = 0.0f, y = 0.0f;  // walk: background point
    float angle = 0.0f;  // angle, radians
    float speed = 0.0f;  // walk_animation
    std::uint8_t speedGiven = 0;
    std::uint8_t reverse = 0;  // async_animation, animation_ex
    std::uint8_t repeats = 0;  // animation_ex
    std::uint8_t resolve = 0;  // animation_ex
    std::uint8_t stance = 0;
    std::uint8_t flag = 0;  // idle_defer
    std::int32_t layer = 0;  // place: the walk layer

    bool operator==(const ActorOrder&) const = default;

    static ActorOrder animation(std::string_view name) { return named(ActorOrderKind::animation, name); }
    static ActorOrder clearIdle() { return {}; }
    static ActorOrder wait(std::uint32_t ticks) {
        ActorOrder order = bare(ActorOrderKind::wait);
        order.ticks = ticks;
        return order;
    }
    static ActorOrder call(std::string_view object, std::string_view function) {
        ActorOrder order = named(ActorOrderKind::call, object);
        order.second = std::string(function);
        return order;
    }
    static ActorOrder asyncAnimation(std::string_view name, std::uint8_t reverse) {
        ActorOrder order = named(ActorOrderKind::async_animation, name);
        order.reverse = reverse;
        return order;
    }
    static ActorOrder animationEx(std::string_view name, std::uint8_t repeats, std::uint8_t reverse, std::uint8_t resolve) {
        ActorOrder order = named(ActorOrderKind::animation_ex, name);
        order.repeats = repeats;
        order.reverse = reverse;
        order.resolve = resolve;
        return order;
    }
    // An empty name: no forced idle.
    static ActorOrder idle(std::string_view name) { return named(ActorOrderKind::idle, name); }
    // An empty name clears the override.
    static ActorOrder walkAnimation(std::string_view name, float speed, std::uint8_t speedGiven) {
        ActorOrder order = named(ActorOrderKind::walk_animation, name);
        order.speed = speed;
        order.speedGiven = speedGiven;
        return order;
    }
    static ActorOrder walk(float x, float y) {
        ActorOrder order = bare(ActorOrderKind::walk);
        order.x = x;
        order.y = y;
        return order;
    }
    static ActorOrder turnTo(float angle) {
        ActorOrder order = bare(ActorOrderKind::angle);
        order.angle = angle;
        return order;
    }
    static ActorOrder markMoved() { return bare(ActorOrderKind::mark_moved); }
    static ActorOrder justify() { return bare(ActorOrderKind::justify); }
    static ActorOrder place(std::string_view area, std::uint32_t pointIndex) {
        ActorOrder order = named(ActorOrderKind::place, area);
        order.pointIndex = pointIndex;
        return order;
    }
    static ActorOrder setStance(std::uint8_t stance) {
        ActorOrder order = bare(ActorOrderKind::stance);
        order.stance = stance;
        return order;
    }
    static ActorOrder clearLinks() { return bare(ActorOrderKind::clear_links); }
    static ActorOrder link(std::string_view point, std::string_view model) {
        ActorOrder order = named(ActorOrderKind::link, point);
        order.second = std::string(model);
        return order;
    }
    static ActorOrder waitCrossfade() { return bare(ActorOrderKind::wait_crossfade); }
    static ActorOrder idleDefer(std::uint8_t flag) {
        ActorOrder order = bare(ActorOrderKind::idle_defer);
        order.flag = flag;
        return order;
    }

private:
    static ActorOrder bare(ActorOrderKind kind) {
        ActorOrder order;
        order.kind = kind;
        return order;
    }
    static ActorOrder named(ActorOrderKind kind, std::string_view name) {
        ActorOrder order = bare(kind);
        order.name = std::string(name);
        return order;
    }
};

// Where a route point meets a walk path: which path, which of its points,
// and the direction it is walked in.
struct PathNodeTag {
    std::uint16_t path = 0;
    std::uint16_t point = 0;
    std::uint8_t forward = 0;
    std::uint8_t extra = 0;
    std::uint8_t present = 0;
    bool operator==(const PathNodeTag&) const = default;
};

struct WalkOverride {
    std::string animation;
    float speed = 0.0f;
    std::uint8_t speedGiven = 0;
    std::uint8_t present = 0;
};

// The walker's turn toward the next point.
struct WalkerLookAt {
    float x = 0.0f, y = 0.0f;
    std::uint8_t active = 0;
};

struct WalkPoint {
    float x = 0.0f, y = 0.0f;
    bool operator==(const WalkPoint&) const = default;
};

// The route part of an actor's record: heights and tags run parallel to the
// points (NaN and zero tags where a point has none).
struct WalkRoute {
    std::vector<float> heights;
    std::uint64_t nextPoint = 0;  // finished when not below the point count
    std::string walkAnim = "walk";
    std::vector<WalkPoint> points;
    WalkOverride walkOverride;
    std::int64_t facedPoint = -1;
    std::vector<PathNodeTag> linkTags;
    WalkerLookAt lookAt;
    float walkSpeed = 0.0f;
    std::uint8_t pathWalk = 0;  // walking an area outline
};

// The classic animation state a walk is timed by.
inline constexpr std::size_t kClassicWalkState = 2;

}  // namespace halvren::world::state
