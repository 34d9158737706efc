/*
 * Plays the attack action of a battle, one call per tick. playAttackTick goes through numbered
 * stages in order and returns early while one of them has to wait; the next call starts again from
 * the top. Flags and countdowns in the action's attack payload carry the progress between calls
 * and keep finished stages from repeating. The early stages, such as the spins and the lift,
 * therefore go on while later ones wait. Damage is left to performAttack and placeBall, and finish
 * ends the attack by switching the action to aftermath.
 */
#include "battle/attack/attack_playback.h"

#include <cmath>

#include "base/memory_boundary.h"
#include "base/text.h"
#include "battle/attack/attack_sequence.h"
#include "battle/attack/attack_timing.h"
#include "battle/attack/ball_placement.h"
#include "battle/attack/counterattack.h"
#include "battle/attack/shot_effects.h"
#include "battle/controls/tile_placement.h"
#include "classic/entity_table.h"
#include "core/hooks/engine_services.h"
#include "rules/rules.h"
#include "rules/rows/extra_store.h"
#include "rules/rows/scoring_rows.h"
#include "script/runtime/runtime.h"
#include "world/state/world.h"

namespace halvren::battle {

namespace {

using script::runtime::ScriptObject;
using state::AttackPayload;
using state::BattleState;
using world::state::World;

constexpr float kDefaultActorScale = 0.15f;
constexpr std::int32_t kDeliriumA[] = {24, 29};

// Takes the scale from the level object's actor_scale variable; without a level object or the
// variable, or with a value not above zero, the default applies.
float actorScale(const World& world) {
    if (world.level_object == nullptr) return kDefaultActorScale;
    static script::runtime::VarNameCache name;
    const script::runtime::VarSlot* slot = script::runtime::cachedObjectVariable(*world.level_object, name, "actor_scale");
    const float value = slot != nullptr ? script::runtime::valueAsFloat(slot->value) : 0.0f;
    return value > 0.0f ? value : kDefaultActorScale;
}

// Does nothing for an actor without an engine part or when no animation service is set; the name
// goes through the resolver service if there is one.
void play(World& world, ScriptObject& actor, std::string_view name, bool loop, bool blocking) {
    const core::EngineServices& services = core::engineServices();
    if (actor.engine == nullptr || services.playActorAnim == nullptr) return;
    const std::string resolved = services.resolveAnimName != nullptr ? services.resolveAnimName(*actor.engine, name)
                                                                     : std::string(name);
    services.playActorAnim(world, actor, resolved, loop ? 1 : 0, blocking ? 1 : 0);
}

// Whether a flight still holds the strike; a record older than its flight
// time counts as arrived, so a strike never waits for ever.
bool inFlight(const World& world, std::int32_t key) { return flightStatus(world, key) == FlightStatus::flying; }

// The middle of the aimed tile: an aim of 3, 5 is looked up at 3.5, 5.5. Without a grid or a point
// for that place there is none, and the callers leave out the effect or the shot.
std::optional<world::state::EffectVec3> aimPoint(const World& world, const AttackPayload& a) {
    if (!world.geometry.grid.present) return std::nullopt;
    const auto at = tilePoint(world, float(a.aim.x) + 0.5f, float(a.aim.y) + 0.5f);
    if (!at) return std::nullopt;
    return world::state::EffectVec3{at->x, at->y, at->z};
}

state::AimTile aimOf(const AttackPayload& a) { return {a.aim.x, a.aim.y, a.aim.direction, a.aim.percent}; }

bool strikeKeyMatches(const rules::NameOrId& key, std::int32_t strikeId) {
    // A key with a name goes by the name alone: if findNamedId does not find it, the key matches
    // nothing, whatever its id.
    if (!key.name.empty()) {
        const std::optional<std::uint32_t> id = classic::findNamedId(key.name);
        return id && static_cast<std::int32_t>(*id) == strikeId;
    }
    return key.id == strikeId;
}

// 3. The weapon's spinning parts: the model links named by the spin steps due now.
void spin(World& world, ScriptObject& attacker, std::int32_t strikeId, std::int32_t tick) {
    if (attacker.engine == nullptr) return;
    for (const rules::FighterStrikeRow& row : rules::extraRows<rules::FighterStrikeRow>()) {
        if (!strikeKeyMatches(row.special, strikeId)) continue;
        for (std::size_t i = 0; i < row.spins.count; ++i) {
            const rules::FighterSpin& step = row.spins[i];
            // The counter has already been raised for this tick, hence the one added: a delay of 4
            // is due when it reads 5. The sum is made in 64 bits so that a large delay does not
            // overflow.
            if (step.anim.empty() || std::int64_t(signedDelay(step.at)) + 1 != tick) continue;
            for (world::state::ActorLink& link : attacker.engine->links) {
                // A step without a link name means the links that have no name either, not every
                // link.
                const bool named = step.link.empty() ? link.link.empty() : text::equalsNoCase(link.link, step.link);
                if (!named) continue;
                // Read before the copy below fills the text: values[1] is set only on a link that
                // showed nothing, and one already in use keeps its own.
                const bool wasEmpty = link.text.empty();
                // A failed copy leaves the link as it was.
                (void)withMemoryBoundary([&]() -> Status {
                    link.text.assign(step.anim);
                    return {};
                });
                link.values[0] = static_cast<float>(world.tick);
                if (wasEmpty) link.values[1] = 1.0f;
            }
        }
        // Only the first row that matches the strike counts; later rows are not looked at.
        return;
    }
}

// 5. The attacker takes hold of the lift target, which shows the lifted pose.
void lift(BattleState& battle, World& world, ScriptObject& attacker, const AttackPayload& a) {
    if (a.lift_target >= battle.fighters.size()) return;
    const state::FighterSlot& target = battle.fighters[a.lift_target];
    ScriptObject* held = target.object;
    if (target.gone || held == nullptr || world::state::objectGone(held) || attacker.engine == nullptr) return;
    world::state::Lift& hold = attacker.engine->lift;
    (void)withMemoryBoundary([&]() -> Status {
        // The result is dropped on purpose: a failed copy of the point name does not stop the hold
        // from starting.
        hold.point.assign(a.lift.point);
        return {};
    });
    hold.held = held;
    // A height of 2 at the default scale of 0.15 becomes 0.3.
    hold.height = a.lift.height * actorScale(world);
    hold.blend = 0;
    hold.drop_clock = 0;
    hold.drop = hold.dropping = 0;
    // finish starts the drop only if it finds this flag set.
    hold.lifting = 1;
    if (held->engine == nullptr) return;
    // Later choices override earlier ones: the two listed ids take deliriumA, and in project mode
    // an actor with a slot named lifted takes that pose instead.
    std::string_view pose = "delirium";
    const std::int32_t id = script::runtime::classicIdValue(*held);
    if (id == kDeliriumA[0] || id == kDeliriumA[1]) pose = "deliriumA";
    if (rules::projectMode() &&
        findNamedIndex(held->engine->anim_slots, "lifted", [](const world::state::AnimSlot& s) { return s.slot; }))
        pose = "lifted";
    (void)withMemoryBoundary([&]() -> Status {
        held->engine->idle_override.assign(pose);
        return {};
    });
    play(world, *held, pose, true, false);
}

// A countdown that ends the tick while it runs; true once it has run out (and disarms it).
bool countedDown(bool& armed, std::int32_t& countdown) {
    // A countdown of 2 holds two calls back and lets the third through; one armed at 0 runs out on
    // its first call.
    if (countdown > 0) {
        --countdown;
        return false;
    }
    armed = false;
    return true;
}

// 16. The follow-up, the after-delay wait and the drop; then aftermath.
Status finish(BattleState& battle, World& world, ScriptObject& attacker) {
    AttackPayload& a = battle.action.attack;
    if (!a.follow_anim.empty()) play(world, attacker, a.follow_anim, false, true);
    if (a.after_delay > 0 && attacker.engine != nullptr) {
        // Unlike the failed copies in lift, running out of memory here goes up to the caller, and
        // the switch to aftermath is not reached.
        HV_TRY(withMemoryBoundary([&]() -> Status {
            attacker.engine->order_queue.push_back(world::state::ActorOrder::wait(static_cast<std::uint32_t>(a.after_delay)));
            return {};
        }));
    }
    // The payload may ask for a lift that never took hold, as when the target was gone, so the
    // attacker's own state is checked before the drop.
    if (a.lift.active && attacker.engine != nullptr && attacker.engine->lift.lifting != 0) {
        attacker.engine->lift.drop_clock = a.lift.drop_delay;
        attacker.engine->lift.drop = 1;
    }
    battle.action.set(state::BattleActionKind::aftermath);
    return {};
}

}  // namespace

// A successful status does not mean that the attack is over, since a waiting stage returns it too;
// the end shows in the action's kind.
Status playAttackTick(BattleState& battle, World& world) {
    if (battle.action.kind != state::BattleActionKind::attack) return {};
    AttackPayload& a = battle.action.attack;
    // An attack without an attacker object or a weapon cannot be played, so it passes to aftermath
    // at once instead of holding up the battle.
    if (a.attacker >= battle.fighters.size() || battle.fighters[a.attacker].object == nullptr || a.weapon == nullptr) {
        battle.action.set(state::BattleActionKind::aftermath);
        return {};
    }
    ScriptObject& attacker = *battle.fighters[a.attacker].object;
    ScriptObject& weapon = *a.weapon;

    // 1. Opening.
    if (a.opening_pending) {
        // While the attacker still turns, the counter below does not move, so the spin, flash and
        // lift ticks count from the start of the attack animation.
        if (attacker.engine != nullptr && attacker.engine->turning != 0) return {};
        a.opening_pending = false;
        startAttackAnimation(world, attacker, battle.fighters[a.attacker].side, &weapon);
    }

    // 2. The tick counter; 3. spins; 4. the flash; 5. the lift.
    if (a.tick < INT32_MAX) ++a.tick;
    const ShotEffectPlan plan = resolveShotEffects(world, attacker, weapon);
    spin(world, attacker, plan.strike, a.tick);
    // As with the spins, a flash tick of 3 fires when the counter reads 4. The flag is cleared
    // even if there is no aim point, so the flash is not tried again.
    if (a.flash_pending && std::int64_t(a.tick) == std::int64_t(a.flash_tick) + 1) {
        a.flash_pending = false;
        a.flash_tick = 0;
        if (const auto point = aimPoint(world, a)) spawnWeaponEffect(world, attacker, resolveShotEffects(world, attacker, weapon), *point);
    }
    // No one is added here, unlike for spins and flash: a lift tick of 4 falls on counter 4.
    if (a.lift.active && a.tick == a.lift.tick && a.lift_target_set) lift(battle, world, attacker, a);

    // 6. Hit delay; 7. hold.
    if (a.hit_delay > 0) {
        // A delay of 3 uses up three ticks, during which the stages above still run.
        --a.hit_delay;
        return {};
    }
    if (a.hold && attacker.engine != nullptr && attacker.engine->anim_blocking != 0) return {};

    // 8. Launch, once.
    if (!a.launched && world.geometry.grid.present) {
        // Set before the launch is tried: with no aim point or a key of 0 there is no second try,
        // and the attack goes on as one without a projectile.
        a.launched = true;
        if (const auto point = aimPoint(world, a)) {
            const std::int32_t key = launchShotProjectile(world, attacker, weapon, *point);
            if (key != 0) {
                a.projectile_key = key;
                // The same delay serves two cases: after a launched projectile it times a second
                // launch, without one a second strike, armed further down.
                if (a.second_delay > 0) {
                    a.second_launch = a.second_delay;
                    a.second_launch_armed = true;
                }
                return {};
            }
        }
    }

    // 9. Second launch.
    if (a.second_launch_armed) {
        // Counts without returning, so the second shot may leave while the first still flies. A
        // delay of 2 launches it on the third tick after the first launch.
        if (a.second_launch > 0) {
            --a.second_launch;
        } else {
            a.second_launch_armed = false;
            if (const auto point = aimPoint(world, a)) a.second_projectile_key = launchSecondProjectile(world, attacker, weapon, *point);
        }
    }

    // 10. Strike, once.
    if (!a.struck) {
        if (a.projectile_key != 0 && inFlight(world, a.projectile_key)) return {};
        // Set before the strike, so that a strike that fails is reported once and not repeated.
        a.struck = true;
        // A shot that has come to rest is handed to placeBall; an arrived one, or an attack
        // without a projectile, strikes the aimed tile.
        if (a.projectile_key != 0 && flightStatus(world, a.projectile_key) == FlightStatus::resting) {
            HV_TRY(placeBall(battle, world, {&weapon, a.projectile_key, aimOf(a), a.roll, a.attacker}));
        } else {
            HV_TRY(performAttack(battle, world, a.attacker, &weapon, aimOf(a), &a.roll, false));
        }
        if (a.projectile_key == 0 && a.second_delay > 0) {
            a.second_strike = a.second_delay;
            a.second_strike_armed = true;
        }
        if (a.react_delay > 0) {
            a.react_countdown = a.react_delay;
            a.react_armed = true;
        }
        if (a.vanish_delay > 0) {
            a.vanish_countdown = a.vanish_delay;
            a.vanish_armed = true;
        }
    }

    // 11. Vanishing; 12. the reaction; 13. the second strike: one after another.
    if (a.vanish_armed) {
        // Each of these stages returns while it counts, so the delays add up: a vanish delay of 2
        // and a react delay of 3 put the reaction five ticks after the strike.
        if (!countedDown(a.vanish_armed, a.vanish_countdown)) return {};
        if (attacker.engine != nullptr) {
            attacker.engine->fade_ticks = 0;
            attacker.engine->fade_state = 3;
            (void)withMemoryBoundary([&]() -> Status {
                attacker.engine->fade_name.assign("in_fadeout");
                return {};
            });
        }
    }
    if (a.react_armed) {
        if (!countedDown(a.react_armed, a.react_countdown)) return {};
        playHitReaction(battle, world, a.attacker);
    }
    if (a.second_strike_armed) {
        if (!countedDown(a.second_strike_armed, a.second_strike)) return {};
        HV_TRY(performAttack(battle, world, a.attacker, &weapon, aimOf(a), &a.roll, true));
    }

    // 14. The second launch still to come; 15. the second projectile.
    if (a.second_launch_armed) return {};
    if (a.second_projectile_key != 0) {
        if (inFlight(world, a.second_projectile_key)) return {};
        // Cleared before the strike, so that a later call does not strike again for the same
        // projectile.
        a.second_projectile_key = 0;
        HV_TRY(performAttack(battle, world, a.attacker, &weapon, aimOf(a), &a.roll, false));
    }

    // 16. End.
    return finish(battle, world, attacker);
}

}  // namespace halvren::battle
