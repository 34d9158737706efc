/*
 * Opens an attack and leaves it in battle.action for later ticks to play. startAttack spends the
 * turn, makes the one roll, and then handles camera, facing, dodges and animation before
 * fillAction stores the roll and the delays. The order matters: the turn is settled before the
 * roll, rage is counted down after it, and the lift target is set only once fillAction has
 * replaced the old action. No damage is dealt here; the stored roll carries the outcome forward.
 */
#include "battle/attack/attack_start.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "battle/attack/attack_sequence.h"
#include "battle/attack/attack_timing.h"
#include "battle/attack/facing.h"
#include "battle/rules/attack_zone.h"
#include "battle/strike/hook_calls.h"
#include "battle/strike/strike_roll.h"
#include "battle/controls/tile_placement.h"
#include "combat/strike_lookups.h"
#include "core/hooks/engine_services.h"
#include "script/runtime/trait_calls.h"
#include "world/state/world.h"

namespace halvren::battle {

namespace {

using script::ScriptValue;
using script::runtime::ScriptObject;
using state::BattleState;
using world::state::World;

// Limits for a close-up: the framed area, or the distance between the two points, must be strictly
// smaller than this on both axes.
constexpr float kFrameWidth = 640.0f, kFrameHeight = 480.0f;

// `hold` and `countdown` start at zero, so the view stays untimed until performAttack finds hold 0
// and begins the countdown.
void setCloseUp(World& world, float x, float y) {
    world::state::AttackCamera& camera = world.attack_camera;
    camera.on = 1;
    camera.x = x;
    camera.y = y;
    camera.countdown = 0;
    camera.hold = 0;
}

// Null covers a missing object, a missing engine record and a box not marked valid, so callers
// need a single test. The pointer refers into the actor's own record.
const world::state::ScreenBox* validBox(const ScriptObject* object) {
    if (object == nullptr || object->engine == nullptr || object->engine->screen_box.valid == 0) return nullptr;
    return &object->engine->screen_box;
}

// 4. A hero's lucky or enraged strike at a neighbour: the camera closes in
// on the two actors' screen boxes, or, with no box drawn yet, on the
// midpoint of the attacker and the aim tile.
void closeUp(const BattleState& battle, World& world, std::uint16_t attacker, const state::AimTile& aim) {
    const state::FighterSlot& slot = battle.fighters[attacker];
    if (const world::state::ScreenBox* own = validBox(slot.object)) {
        // A copy, because it is widened below and the actor's own box must stay as it is.
        world::state::ScreenBox box = *own;
        // An aim outside the grid counts as free, and the attacker's box is then framed alone.
        const std::uint16_t who = tileInGrid(battle.grid, aim.x, aim.y) ? state::occupantAt(battle.grid, aim.x, aim.y)
                                                                         : state::kFreeTile;
        const world::state::ScreenBox* other =
            who != state::kFreeTile && who != attacker && who < battle.fighters.size() ? validBox(battle.fighters[who].object)
                                                                                      : nullptr;
        if (other != nullptr) {
            // A coordinate that is not a number takes the other box's value.
            const auto low = [](float a, float b) { return std::isnan(a) ? b : std::min(a, b); };
            const auto high = [](float a, float b) { return std::isnan(a) ? b : std::max(a, b); };
            box.left = low(box.left, other->left);
            box.top = low(box.top, other->top);
            box.right = high(box.right, other->right);
            box.bottom = high(box.bottom, other->bottom);
        }
        // The centre of the joined box becomes the camera point: 100 to 200 joined with 300 to 420
        // gives 100 to 420, which is 320 wide with its centre at 260. A side that is not a number
        // fails the comparison and leaves the camera alone.
        if (box.right - box.left < kFrameWidth && box.bottom - box.top < kFrameHeight)
            setCloseUp(world, (box.left + box.right) * 0.5f, (box.top + box.bottom) * 0.5f);
        // A box that is too large ends the matter; the midpoint below is only for an attacker
        // without a valid box.
        return;
    }
    const core::EngineServices& services = core::engineServices();
    // Both services are optional. Without either one there is no close-up, and the attack goes on.
    if (services.worldToScreen == nullptr || services.screenPosOf == nullptr) return;
    const auto centre = tilePoint(world, float(aim.x) + 0.5f, float(aim.y) + 0.5f);
    if (!centre) return;
    float ax = 0, ay = 0, sx = 0, sy = 0;
    services.worldToScreen(world, centre->x, centre->y, centre->z, ax, ay);
    services.screenPosOf(world, *slot.object, sx, sy);
    // Written as a negated "less than" so that a distance that is not a number is refused as well.
    if (!(std::fabs(ax - sx) < kFrameWidth) || !(std::fabs(ay - sy) < kFrameHeight)) return;
    setCloseUp(world, (ax + sx) * 0.5f, (ay + sy) * 0.5f);
}

// 6. Every fighter in the zone that refuses the strike dodges, once per tile it covers.
void dodge(BattleState& battle, World& world, std::uint16_t attacker, ScriptObject& weapon, const state::AimTile& aim) {
    // Static, so that what the hook lookups keep in them lasts from one attack to the next.
    static script::runtime::TraitHookCache method;
    static script::runtime::TraitHookCache bit;
    const script::TraitMethod& onDodge = script::runtime::hookMethod(method, "Fighter.OnDodge");
    const rules::PatternRow* pattern = immunity::attackZoneValue(weapon);
    if (pattern == nullptr) return;
    ZoneTiles zone;
    // The same tile search that performAttack uses, so the fighters asked here stand on tiles the
    // strike itself would cover.
    findZoneTiles(battle, *pattern, aim, zone);
    const state::FighterSlot& from = battle.fighters[attacker];
    for (std::size_t i = 0; i < zone.count; ++i) {
        const std::uint16_t who = state::occupantAt(battle.grid, zone.tiles[i].x, zone.tiles[i].y);
        if (who == state::kFreeTile || who == attacker || who >= battle.fighters.size()) continue;
        ScriptObject* struck = battle.fighters[who].object;
        // The question is asked with the attacker's tile as origin. A fighter that can be struck
        // is skipped, since only the others dodge.
        if (struck == nullptr || !combat::callCanBeStruck(world, *struck, from.tileX, from.tileY)) continue;
        if (!strike::definesName(*struck, bit, "OnDodge")) continue;
        ScriptObject* hosts[] = {struck};
        ScriptValue args[] = {strike::refOf(from.object)};
        // The dodge's answer and error are not used; the attack goes on.
        (void)script::runtime::callTraitMethod(*world.runtime, hosts, 1, onDodge, args, 1);
    }
}

// 10. The lifted fighter turns to face the attacker.
void faceLifter(ScriptObject& target, ScriptObject& attacker) {
    script::runtime::VarSlot* angle = script::runtime::angleSlot(target);
    if (angle == nullptr) return;
    const script::runtime::Point3 a = script::runtime::positionOf(attacker), t = script::runtime::positionOf(target);
    // The angle runs from the target toward the attacker, in radians: an attacker straight along
    // +y gives about 1.57.
    const float turn = std::atan2(a.y - t.y, a.x - t.x);
    // The slot keeps its kind. An integer slot takes the truncated angle, so 1.57 is stored as 1.
    if (angle->kind == script::VarKind::int_)
        angle->value = ScriptValue::ofInt(strike::saturate32(strike::truncFloat(turn)));
    else
        angle->value = ScriptValue::ofFloat(turn);
}

void fillAction(BattleState& battle, std::uint16_t attacker, ScriptObject* weapon, const state::AimTile& aim,
                const AttackTiming& timing, const state::StrikeRoll& roll, bool openingPending) {
    // Replaced as a whole first, so fields that the chosen branch below does not write hold their
    // defaults and nothing from the previous action.
    battle.action = state::BattleAction{};
    battle.action.kind = state::BattleActionKind::attack;
    state::AttackPayload& a = battle.action.attack;
    a.attacker = attacker;
    a.weapon = weapon;
    a.aim = {aim.x, aim.y, aim.variant, aim.percent};
    a.after_delay = timing.after_delay;
    a.flash_tick = timing.flash_delay;
    a.flash_pending = timing.has_flash;
    if (timing.monster_form) {
        a.hit_delay = timing.hit_delay;
        if (timing.lift.active) a.lift = timing.lift;
        a.second_delay = timing.second_delay;
        a.react_delay = timing.react_delay;
        a.vanish_delay = timing.vanish_delay;
    } else {
        // Added in 64 bits and floored at zero: a delay of 5 with an extra of 3 gives 8, and with
        // an extra of -8 gives 0.
        a.hit_delay = strike::saturate32(std::max<std::int64_t>(0, std::int64_t(timing.hit_delay) + timing.hero_extra_delay));
        a.follow_anim = timing.follow_anim;
        a.hold = timing.hold;
    }
    a.roll = roll;
    a.opening_pending = openingPending;
}

}  // namespace

Status startAttack(BattleState& battle, World& world, std::uint16_t attacker, ScriptObject* weapon, const state::AimTile& aim) {
    if (weapon == nullptr || attacker >= battle.fighters.size() || battle.fighters[attacker].object == nullptr) return {};
    ScriptObject& striker = *battle.fighters[attacker].object;

    // 1. Whose turn is spent.
    {
        state::FighterSlot& slot = battle.fighters[attacker];
        bool extra = false;
        if (battle.phase == state::BattlePhase::player && !battle.automatic && slot.side == state::kHeroSide) {
            // Asked only for a hero in the player phase outside automatic play. The grant counts
            // once, until extra_action_used is cleared.
            HV_TRY_ASSIGN(const bool granted, callExtraAction(world, striker));
            extra = granted && !slot.extra_action_used;
        }
        if (extra) {
            slot.extra_action_used = true;
            // An extra action leaves `done` alone and gives the walking allowance back, so the
            // hero can still act. A counterattack takes neither branch and costs no turn.
            slot.walked = 0;
        } else if (battle.phase != state::BattlePhase::counter) {
            slot.done = true;
        }
    }

    // 2. The roll; 3. rage.
    HV_TRY_ASSIGN(const state::StrikeRoll roll, rollStrike(battle, world, attacker, *weapon, aim));
    // Fetched again after the roll. Rage drops only now, so the roll was made with the count that
    // still included this attack.
    state::FighterSlot& slot = battle.fighters[attacker];
    if (slot.rageTurns > 0) --slot.rageTurns;

    // 4. The fight close-up.
    if (world.geometry.grid.present && slot.side == state::kHeroSide && (roll.lucky || roll.enraged) &&
        std::llabs(std::int64_t(aim.x) - slot.tileX) <= 1 && std::llabs(std::int64_t(aim.y) - slot.tileY) <= 1)
        closeUp(battle, world, attacker, aim);

    // 5. Facing, on a copy of the slot; 6. the dodges.
    const state::FighterSlot facing = slot;
    faceTile(world, facing, aim.x, aim.y);
    dodge(battle, world, attacker, *weapon, aim);

    // 7. The animation, unless a turn is under way; 8. the timing.
    const state::FighterSlot& now = battle.fighters[attacker];
    // An actor still turning does not start its animation yet. The same flag goes into the action
    // as opening_pending, so the skipped opening is on record.
    const bool turning = striker.engine != nullptr && striker.engine->turning != 0;
    if (!turning) startAttackAnimation(world, striker, now.side, weapon);
    const AttackTiming timing = planAttackTiming(world, striker, weapon);

    // 9. The action; 10. the lift target.
    fillAction(battle, attacker, weapon, aim, timing, roll, turning);
    // Has to follow fillAction, which resets the whole action and would wipe the target. A free
    // tile, the attacker itself or a slot without an object leaves no target set.
    if (timing.monster_form && timing.lift.active) {
        const std::uint16_t who = state::occupantAt(battle.grid, aim.x, aim.y);
        if (who != state::kFreeTile && who != attacker && who < battle.fighters.size() && battle.fighters[who].object != nullptr) {
            battle.action.attack.lift_target = who;
            battle.action.attack.lift_target_set = true;
            faceLifter(*battle.fighters[who].object, striker);
        }
    }

    // 11. The reach is gone until it is built anew.
    std::fill(battle.reachMap.begin(), battle.reachMap.end(), -1.0f);
    // List and count are cleared together with the reach map, so no candidate from before the
    // attack outlives the reach it was built on.
    battle.aim_candidates.clear();
    battle.aim_candidate_count = 0;
    return {};
}

}  // namespace halvren::battle
