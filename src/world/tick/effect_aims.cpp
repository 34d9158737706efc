/*
 * Turns an aim into world points and into the segments an effect runs along. effectSegments is the
 * way in for segments: eachHit and chain aims go to struckPoints, which reads the running attack
 * from the world's battle, and the other kinds yield one segment ending at effectAimPoint. Lengths
 * taken from the aim are multiplied by the level scale k, while positions read from objects are
 * used as they are. The world's own state is read here and not changed.
 */
#include "world/tick/effect_aims.h"

#include <cmath>
#include <limits>

#include "battle/rules/attack_zone.h"
#include "battle/state/battle_state.h"
#include "rules/rows/pattern_row.h"
#include "world/tick/flights.h"

namespace halvren::world {

namespace {

using script::runtime::ScriptObject;
using state::EffectVec3;

float distance(EffectVec3 a, EffectVec3 b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The distinct occupants of the running strike's zone tiles, in tile order,
// each at its position raised by k × lift.
std::size_t struckPoints(state::World& world, float k, float lift, EffectSegmentList& points) {
    if (!world.inBattle || world.battle == nullptr) return 0;
    const battle::state::BattleState& b = *world.battle;
    if (b.action.kind != battle::state::BattleActionKind::attack || b.action.attack.weapon == nullptr) return 0;
    const battle::state::AttackAim& aim = b.action.attack.aim;
    // The direction indexes zone->zones below, so a value above 3 ends here with no points.
    if (aim.direction > 3) return 0;
    const rules::PatternRow* zone = battle::immunity::attackZoneValue(*b.action.attack.weapon);
    if (zone == nullptr) return 0;
    const battle::state::BattleGrid& grid = b.grid;
    std::array<std::uint16_t, kEffectSegmentRoom> seen{};
    std::size_t kept = 0, count = 0;
    // kept counts the unblocked tiles on the grid, empty ones included, and count can't pass it.
    // Stopping at kEffectSegmentRoom tiles therefore also keeps the writes to seen and points in
    // bounds.
    for (const rules::PatternOffset& offset : zone->zones[aim.direction]) {
        if (kept == kEffectSegmentRoom) break;
        // Widened to signed 64 bits so that an offset past the low edge goes negative instead of
        // wrapping: x 0 with dx -1 gives -1 and the tile is skipped.
        const std::int64_t x = std::int64_t(aim.x) + offset.dx, y = std::int64_t(aim.y) + offset.dy;
        if (x < 0 || y < 0 || x >= std::int64_t(grid.width) || y >= std::int64_t(grid.height)) continue;
        const std::size_t tile = std::size_t(y) * grid.width + std::size_t(x);
        if (tile < grid.flags.size() && (grid.flags[tile] & battle::state::kTileBlocked) != 0) continue;
        ++kept;
        const std::uint16_t occupant = tile < grid.cells.size() ? grid.cells[tile] : battle::state::kFreeTile;
        if (occupant == battle::state::kFreeTile || occupant >= b.fighters.size()) continue;
        bool again = false;
        // A fighter standing on several zone tiles gets one point, at the place in the order of
        // the first of them.
        for (std::size_t i = 0; i < count; ++i) again = again || seen[i] == occupant;
        ScriptObject* object = b.fighters[occupant].object;
        if (again || object == nullptr) continue;
        seen[count] = occupant;
        const EffectVec3 at = positionVecOf(*object);
        // Just the end point is filled in; effectSegments supplies the start and delay when it
        // builds its own segments.
        points[count++].to = {at.x, at.y, at.z + k * lift};
    }
    return count;
}

}  // namespace

float tunedNumberValue(const rules::FxNumber& number) {
    return rules::fxNumberValue(number, &rules::tuningTableTunable, nullptr);
}

EffectVec3 positionVecOf(ScriptObject& object) {
    const script::runtime::Point3 at = script::runtime::positionOf(object);
    return {at.x, at.y, at.z};
}

float facingAngleOf(ScriptObject& object) {
    const script::runtime::VarSlot* slot = script::runtime::angleSlot(object);
    return slot != nullptr ? script::runtime::valueAsFloat(slot->value) : 0.0f;
}

std::array<float, 2> facingDirection(ScriptObject& object, std::array<float, 2> p, std::array<float, 2> q) {
    const float dx = q[0] - p[0], dy = q[1] - p[1];
    const float n = std::sqrt(dx * dx + dy * dy);
    if (n > 0.0f) return {dx / n, dy / n};
    // Reached when the points coincide on the ground, where dividing by n would fail. An object
    // without an angle then gives (1, 0).
    const float a = facingAngleOf(object);
    return {std::cos(a), std::sin(a)};
}

EffectVec3 effectAimPoint(float k, ScriptObject& shooter, const rules::FxAnchor& aim, EffectVec3 target) {
    using K = rules::FxAnchorKind;
    switch (aim.kind) {
    case K::self: return aimPointOf(shooter, k, {tunedNumberValue(aim.offset.x), tunedNumberValue(aim.offset.y), tunedNumberValue(aim.offset.z)});
    case K::toward: {
        const EffectVec3 s = positionVecOf(shooter);
        const std::array<float, 2> d = facingDirection(shooter, {s.x, s.y}, {target.x, target.y});
        const float r = tunedNumberValue(aim.r), h = tunedNumberValue(aim.up);
        return {s.x + k * r * d[0], s.y + k * r * d[1], s.z + k * h};
    }
    // Takes the line from the target to a point at height k × h beside the shooter, then goes k ×
    // dist along it. With k 1, shooter (2.9, 0, 0), target at the origin, h 4 and dist 10, v is
    // (3, 0, 4), its length 5 and f 2, giving (6, 0, 8). The shooter's own height plays no part.
    case K::sky: {
        const EffectVec3 s = positionVecOf(shooter);
        const EffectVec3 v{s.x + 0.1f * k - target.x, s.y - target.y, k * tunedNumberValue(aim.h) - target.z};
        const float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        const float f = l > 0.0f ? k * tunedNumberValue(aim.dist) / l : 1.0f;
        return {target.x + v.x * f, target.y + v.y * f, target.z + v.z * f};
    }
    default: return {target.x, target.y, target.z + k * aim.lift};
    }
}

std::size_t effectSegments(state::World& world, float k, ScriptObject& shooter, EffectVec3 from, const rules::FxAnchor& aim,
                           EffectVec3 target, EffectSegmentList& out) {
    using K = rules::FxAnchorKind;
    // These kinds always give one segment without delay, in a strike or not; the two others can
    // give 0.
    if (aim.kind != K::eachHit && aim.kind != K::chain) {
        out[0] = {from, effectAimPoint(k, shooter, aim, target), 0};
        return 1;
    }
    EffectSegmentList points;
    const std::size_t all = struckPoints(world, k, aim.lift, points);
    if (aim.kind == K::eachHit) {
        for (std::size_t i = 0; i < all; ++i) out[i] = {from, points[i].to, 0};
        return all;
    }
    // A count of 0 or less, or one above the number struck, means everyone struck: n 5 with 3
    // points makes 3 links.
    const std::size_t n = aim.n > 0 && std::size_t(aim.n) < all ? std::size_t(aim.n) : all;
    // Greedy: from the last picked point, the nearest of the rest; the earlier one on a tie.
    std::array<std::uint8_t, kEffectSegmentRoom> used{};
    std::size_t made = 0;
    EffectVec3 last = from;
    for (std::size_t s = 0; s < n; ++s) {
        std::size_t best = all;
        float bestDistance = std::numeric_limits<float>::infinity();
        for (std::size_t i = 0; i < all; ++i) {
            if (used[i] != 0) continue;
            const float d = distance(last, points[i].to);
            // The first unused point is taken whatever its distance, so best is set even if that
            // distance isn't finite. From x 0 with points at 5, -4 and 12, the picks are -4, then
            // 5, then 12.
            if (best == all || d < bestDistance) {
                best = i;
                bestDistance = d;
            }
        }
        if (best == all) break;
        used[best] = 1;
        // Each link starts where the one before ended and waits aim.delay ticks longer: a delay of
        // 4 gives 0, 4, 8.
        out[made++] = {last, points[best].to, static_cast<std::int32_t>(s) * aim.delay};
        last = points[best].to;
    }
    return made;
}

}  // namespace halvren::world
