/*
 * Turns fighters to angles in radians and puts two questions to the script hooks of a fighter.
 * faceTile takes the angle from angleTowardTile and passes it to turnToAngle. That either writes
 * the fighter's facing variable or leaves a target angle on its engine actor for the turn to
 * follow.
 */
#include "battle/attack/facing.h"

#include <cmath>

#include "base/text.h"
#include "battle/strike/hook_calls.h"
#include "battle/controls/tile_placement.h"
#include "core/hooks/engine_services.h"
#include "script/runtime/trait_calls.h"
#include "world/state/world.h"

namespace halvren::battle {

namespace {

using script::runtime::ScriptObject;

constexpr double kAtOnce = 0.0001;
constexpr double kStepFrom = 0.1;

bool hasLookEntry(const world::state::WorldObject& actor, std::string_view name) {
    for (const world::state::AnimSlot& entry : actor.anim_slots)
        if (text::equalsNoCase(entry.slot, name)) return true;
    return false;
}

}  // namespace

std::optional<float> callStandAngle(script::runtime::ScriptRuntime& runtime, world::state::World&, ScriptObject& fighter,
                                    bool afterMove) {
    static script::runtime::TraitHookCache cache;
    const script::TraitMethod& method = script::runtime::hookMethod(cache, "Fighter.StandAngle");
    ScriptObject* hosts[] = {&fighter};
    script::ScriptValue args[] = {script::ScriptValue::ofBool(afterMove)};
    auto result = script::runtime::callTraitMethod(runtime, hosts, 1, method, args, 1);
    // A failed call, a hook nobody answered and a nil answer all become nullopt, so a script error
    // does not reach the caller from here.
    if (!result || !result->answered || result->value.kind == script::ValueKind::nil) return std::nullopt;
    return script::runtime::valueAsFloat(result->value);
}

std::optional<float> angleTowardTile(world::state::World& world, const state::FighterSlot& slot, std::int32_t tileX,
                                     std::int32_t tileY) {
    // The slot's tile is the footprint's low corner, so half the footprint leads to its centre: at
    // tileX 10 a footprint of 2 gives 11.0 and a footprint of 1 gives 10.5.
    const float half = static_cast<float>(slot.footprint) / 2.0f;
    const auto from = tilePoint(world, static_cast<float>(slot.tileX) + half, static_cast<float>(slot.tileY) + half);
    const auto to = tilePoint(world, static_cast<float>(tileX) + 0.5f, static_cast<float>(tileY) + 0.5f);
    if (!from || !to) return std::nullopt;
    return std::atan2(to->y - from->y, to->x - from->x);
}

void faceTile(world::state::World& world, const state::FighterSlot& slot, std::int32_t tileX, std::int32_t tileY) {
    if (slot.object == nullptr) return;
    if (const std::optional<float> angle = angleTowardTile(world, slot, tileX, tileY)) turnToAngle(world, *slot.object, *angle);
}

void turnToAngle(world::state::World& world, ScriptObject& fighter, float angle) {
    script::runtime::VarSlot* facing = script::runtime::angleSlot(fighter);
    const float current = facing != nullptr ? script::runtime::valueAsFloat(facing->value) : 0.0f;
    const double turn = double(angle) - double(current);
    // Sine and cosine wrap the difference, so d is the shorter way round, from 0 to pi. From 3.1
    // to -3.1 the plain difference is 6.2, but d is about 0.083, too small for the stepping
    // animation.
    const double d = std::fabs(std::atan2(std::sin(turn), std::cos(turn)));
    world::state::WorldObject* actor = fighter.engine;
    if (d < kAtOnce) {
        if (facing != nullptr) {
            if (facing->kind == script::VarKind::int_)
                facing->value = script::ScriptValue::ofInt(strike::saturate32(strike::truncFloat(angle)));
            else
                facing->value = script::ScriptValue::ofFloat(angle);
        }
        // Drops a turn still under way, which would otherwise carry the actor off the angle just
        // set.
        if (actor != nullptr) {
            actor->turn_target = 0.0f;
            actor->turning = 0;
        }
        return;
    }
    // Without an actor a larger turn changes nothing; the facing variable keeps its old angle on
    // this path.
    if (actor == nullptr) return;
    actor->turn_target = angle;
    actor->turning = 1;
    // An empty route counts as standing too, since 0 is not below its size of 0.
    const bool standing = actor->walk_route.nextPoint >= actor->walk_route.points.size();
    if (d > kStepFrom && standing && actor->anim_blocking == 0 && hasLookEntry(*actor, "stepping")) {
        if (auto play = core::engineServices().playActorAnim) play(world, fighter, "stepping", 1, 0);
        actor->idle_after_turn = 1;
    }
}

Result<bool> callExtraAction(world::state::World& world, ScriptObject& fighter) {
    static script::runtime::TraitHookCache cache;
    const script::TraitMethod& method = script::runtime::hookMethod(cache, "Fighter.ExtraAction");
    ScriptObject* hosts[] = {&fighter};
    HV_TRY_ASSIGN(script::runtime::CallResult result, script::runtime::callTraitMethod(*world.runtime, hosts, 1, method, nullptr, 0));
    // An unanswered hook means no extra action, while a failed call has already returned its error
    // above.
    return result.answered && script::truthOfValue(result.value);
}

}  // namespace halvren::battle
