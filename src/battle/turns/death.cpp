/*
 * Takes a blow from its number to its consequences. killFighter shows the label, settles health
 * and rage, and at 0 health frees the grid squares and calls the death hooks. Neutral fighters
 * branch off to takeFighterOffGrid, which disables the object, may set off an explosion and queues
 * a delayed blast for its weapon. Both work on a slot index into the battle's fighters and share
 * the slot's gone mark, which keeps a fighter from leaving twice through takeFighterOffGrid.
 */
#include "battle/turns/death.h"

#include <climits>
#include <new>
#include <string>

#include "app/config/tuning.h"
#include "base/text.h"
#include "battle/turns/battle_services.h"
#include "battle/texts/combat_texts.h"
#include "battle/turns/delayed_blasts.h"
#include "battle/immunity/fighter_vars.h"
#include "battle/controls/tile_placement.h"
#include "core/hooks/engine_services.h"
#include "rules/rules.h"
#include "script/runtime/object.h"
#include "script/runtime/trait_calls.h"

namespace halvren::battle {

namespace {

using script::ScriptValue;
using script::runtime::ScriptObject;
using state::BattleState;
using state::FighterSlot;

// These two must equal CombatTextKind's hp_loss and hp_gain, because killFighter casts the number
// straight to that enum.
constexpr std::int32_t kHpLossText = 0;
constexpr std::int32_t kHpGainText = 1;
constexpr std::int32_t kBlastTicks = 15;
constexpr std::int32_t kVardunBlastWeapon = 1002;

template <class... Parts>
void logDeath(BattleState& battle, const Parts&... parts) {
    if (battle.log) battle.log->line(parts...);
}

// The method set is a bit array in 64-bit words: bit 70 is bit 6 of word 1.
bool hasMethod(ScriptObject& object, script::runtime::TraitHookCache& cache, std::string_view name) {
    const std::uint32_t bit = script::runtime::hookBit(cache, name);
    return ((object.methodSet[bit / 64] >> (bit % 64)) & 1u) != 0;
}

// Gives nil when no attacker is marked or its slot is out of range or empty, so the hooks still
// receive an argument.
ScriptValue killerOf(BattleState& battle, const FighterSlot& slot) {
    if (slot.lastAttacker.flags[0] == 0 || slot.lastAttacker.slot >= battle.fighters.size()) return ScriptValue::nil();
    ScriptObject* killer = battle.fighters[slot.lastAttacker.slot].object;
    return killer != nullptr ? script::runtime::referenceTo(*killer) : ScriptValue::nil();
}

// A veto answer: false, 0, 0.0 or the empty text.
bool vetoes(const ScriptValue& answer) {
    switch (answer.kind) {
        case script::ValueKind::bool_: return !answer.payload.b;
        case script::ValueKind::int_: return answer.payload.i == 0;
        case script::ValueKind::float_: return answer.payload.f == 0.0f;
        case script::ValueKind::string: return answer.payload.s.empty();
        // Nil and the remaining kinds are no veto, so a hook that answers nothing lets the fighter
        // die.
        default: return false;
    }
}

// On overflow the sign of b alone tells the direction: adding a positive or subtracting a negative
// can only pass the top, the other cases only the bottom.
std::int64_t saturated(std::int64_t a, std::int64_t b, bool add) {
    std::int64_t out = 0;
    if (add ? __builtin_add_overflow(a, b, &out) : __builtin_sub_overflow(a, b, &out))
        return (add ? b > 0 : b < 0) ? INT64_MAX : INT64_MIN;
    return out;
}

// With a bonus the label splits the amount: 12 with bonus 4 reads "8+4". An amount not above its
// bonus switches to the gain colour, so 3 with bonus 5 reads "2+5".
std::string damageLabel(std::int64_t amount, std::int64_t bonus, std::int32_t& kind) {
    kind = kHpLossText;
    // INT64_MIN has no positive counterpart, so negating it would overflow; it becomes INT64_MAX
    // instead.
    const auto magnitude = [](std::int64_t v) { return v < 0 ? (v == INT64_MIN ? INT64_MAX : -v) : v; };
    if (bonus > 0) {
        if (amount <= bonus) kind = kHpGainText;
        return text::cat(magnitude(saturated(amount, bonus, false)), "+", bonus).substr(0, 24);
    }
    return std::to_string(magnitude(amount)).substr(0, 24);
}

Status callHook(world::state::World& world, ScriptObject* const* hosts, std::string_view method, ScriptValue* args,
                std::uint32_t count, script::runtime::TraitHookCache& cache, ScriptValue* answer = nullptr) {
    const script::TraitMethod& found = script::runtime::hookMethod(cache, method);
    HV_TRY_ASSIGN(script::runtime::CallResult result,
                  script::runtime::callTraitMethod(*world.runtime, hosts, 1, found, args, count));
    // An unanswered call is turned into nil, so the caller never reads a leftover value.
    if (answer != nullptr) *answer = result.answered ? result.value : ScriptValue::nil();
    return {};
}

void addEnemiesKilled(world::state::World& world) {
    if (world.level_object == nullptr) return;
    script::runtime::VarSlot* slot = immunity::enemiesKilledSlot(*world.level_object);
    immunity::storeNumberKeepingKind(slot, saturated(immunity::slotAsInt(slot), 1, true));
}

void playAnim(world::state::World& world, ScriptObject& actor, std::string_view animation) {
    if (auto play = core::engineServices().playActorAnim) play(world, actor, animation, 0, 0);
}

}  // namespace

void logExplodes(BattleState& battle, std::string_view name, std::string_view suffix) {
    logDeath(battle, "  ", name, " explodes", suffix);
}

Status killFighter(BattleState& battle, world::state::World& world, std::size_t index, std::int64_t amount,
                   std::int64_t bonus) {
    if (index >= battle.fighters.size() || battle.fighters[index].object == nullptr) return {};
    ScriptObject& object = *battle.fighters[index].object;
    if (battle.fighters[index].side == state::kNeutralSide) {
        // This branch comes before the label, so a neutral fighter shows no number and loses no
        // health.
        if (amount > 0 && script::runtime::explosiveValue(object) != 0) return takeFighterOffGrid(battle, world, index);
        return {};
    }
    std::int32_t kind = kHpLossText;
    const std::string label = damageLabel(amount, bonus, kind);
    HV_TRY(showCombatText(battle, object, label, static_cast<CombatTextKind>(kind)));
    // The label is already shown here, so a blow of 0 or less, or one on a hero in godmode, still
    // displays its number but leaves health and rage alone.
    if (amount <= 0) return {};
    if (world.godmode && battle.fighters[index].side == state::kHeroSide) return {};

    script::runtime::VarSlot* hp = immunity::hpSlot(object);
    std::int64_t health = immunity::slotAsInt(hp);
    bool spared = false;
    static script::runtime::TraitHookCache canDieBit, canDie;
    // CanDie is asked only when the blow would kill: at 10 health a blow of 10 asks, a blow of 9
    // does not. The two caches are separate because one serves the bare method name's bit and the
    // other the full hook name.
    if (health <= amount && hasMethod(object, canDieBit, "CanDie")) {
        ScriptObject* hosts[] = {&object};
        ScriptValue args[] = {killerOf(battle, battle.fighters[index])};
        ScriptValue answer;
        HV_TRY(callHook(world, hosts, "Fighter.CanDie", args, 1, canDie, &answer));
        if (answer.kind != script::ValueKind::nil && vetoes(answer)) {
            logDeath(battle, "  ", object.name, ": CanDie false");
            // A veto leaves exactly 1 health, and `spared` skips the subtraction that would take
            // it away again.
            health = 1;
            spared = true;
        }
    }
    if (!spared) health = saturated(health, amount, false);
    immunity::storeNumberKeepingKind(hp, health);
    // Read back after the store, so the death check and the log follow what the slot really holds,
    // not the 64-bit sum.
    health = immunity::slotAsInt(hp);

    // Each blow that gets this far adds 1 rage, even a deadly one. With a maximum of 5, a stored 4
    // reaches the limit: rage returns to 0 and rageTurns becomes 1.
    if (const std::int64_t maxRage = immunity::maxRageValue(object); maxRage > 0) {
        script::runtime::VarSlot* rage = immunity::rageSlot(object);
        const std::int64_t next = saturated(immunity::slotAsInt(rage), 1, true);
        if (next < maxRage) {
            immunity::storeNumberKeepingKind(rage, next);
        } else {
            battle.fighters[index].rageTurns = 1;
            immunity::storeNumberKeepingKind(rage, 0);
        }
    }
    logDeath(battle, "  ", object.name, ": -", std::to_string(amount), " (label ", label, "), left ", std::to_string(health));

    if (health > 0) {
        static script::runtime::TraitHookCache monitor;
        // A fighter with a Monitor method gets neither the reacting mark nor the hit animation.
        if (!hasMethod(object, monitor, "Monitor")) {
            if (object.engine != nullptr) object.engine->reacting = 1;
            playAnim(world, object, "hit");
        }
        return {};
    }
    logDeath(battle, "  ", object.name, " dies");
    FighterSlot& slot = battle.fighters[index];
    // Marked before any hook runs, so a takeFighterOffGrid call for this fighter from then on
    // returns at once and cannot count the kill again.
    slot.gone = true;
    slot.dead = true;
    state::clearGridSquare(battle.grid, slot.tileX, slot.tileY, slot.footprint);
    playAnim(world, object, "death");
    if (object.engine != nullptr) object.engine->battle_gone = 1;
    // Taken once before the hooks, so OnDeath and each OnAllyDeath receive the same killer.
    const ScriptValue killer = killerOf(battle, slot);
    static script::runtime::TraitHookCache onDeath, onAllyDeath, allyBit;
    {
        ScriptObject* hosts[] = {&object};
        ScriptValue args[] = {killer};
        HV_TRY(callHook(world, hosts, "Fighter.OnDeath", args, 1, onDeath));
    }
    // Goes through the index again instead of `slot`, which would dangle if the hook made the
    // fighter list reallocate.
    const std::uint8_t side = battle.fighters[index].side;
    for (std::size_t i = 0; i < battle.fighters.size(); ++i) {
        FighterSlot& ally = battle.fighters[i];
        // Tested on each pass, so an ally that left the battle during an earlier hook is skipped.
        if (i == index || ally.gone || ally.side != side || ally.object == nullptr) continue;
        if (!hasMethod(*ally.object, allyBit, "OnAllyDeath")) continue;
        ScriptObject* hosts[] = {ally.object};
        ScriptValue args[] = {script::runtime::referenceTo(object), killer};
        HV_TRY(callHook(world, hosts, "Fighter.OnAllyDeath", args, 2, onAllyDeath));
    }
    if (side == state::kEnemySide) addEnemiesKilled(world);
    return {};
}

Status takeFighterOffGrid(BattleState& battle, world::state::World& world, std::size_t index) {
    if (index >= battle.fighters.size()) return {};
    FighterSlot& slot = battle.fighters[index];
    // Makes a repeated call harmless: the kill count, explosion and delayed blast happen once per
    // fighter.
    if (slot.gone || slot.object == nullptr) return {};
    slot.gone = true;
    state::clearGridSquare(battle.grid, slot.tileX, slot.tileY, slot.footprint);
    ScriptObject& object = *slot.object;
    if (object.engine != nullptr) object.engine->disabled = 1;
    object.active = 0;
    addEnemiesKilled(world);

    ScriptObject* weapon = nullptr;
    // The kind is checked before the payload is read as a string; an absent or empty name leaves
    // the weapon null.
    if (script::runtime::VarSlot* named = immunity::blastWeaponSlot(object);
        named != nullptr && named->value.kind == script::ValueKind::string && !named->value.payload.s.empty())
        weapon = script::runtime::objectByName(*world.runtime, named->value.payload.s);
    bool explodes = false;
    // The first source with an answer decides: the object itself, then its weapon, then, outside a
    // project, the weapon's classic id. An object's own false therefore beats a weapon's true.
    if (const auto own = script::runtime::isExplodable(object)) explodes = *own;
    else if (const auto its = weapon != nullptr ? script::runtime::isExplodable(*weapon) : std::nullopt) explodes = *its;
    else if (!rules::projectMode() && weapon != nullptr)
        explodes = script::runtime::classicIdValue(*weapon) == kVardunBlastWeapon;
    logExplodes(battle, object.name, explodes ? " (explosion)" : "");
    if (explodes) explodeAtTile(world, slot.tileX, slot.tileY);
    // The explosion above needs no weapon, but a delayed blast does, as the weapon is its source.
    if (weapon == nullptr) return {};

    // The weapon's place in the runtime's object list becomes the key that insertDelayedBlast
    // sorts by.
    std::uint64_t weaponIndex = 0;
    const auto& objects = world.runtime->objects;
    for (std::size_t i = 0; i < objects.size(); ++i)
        if (objects[i].get() == weapon) weaponIndex = i;
    state::DelayedBlast blast;
    blast.source = weapon;
    blast.order_key = weaponIndex;
    blast.aim_x = slot.tileX;
    blast.aim_y = slot.tileY;
    blast.countdown = kBlastTicks;
    blast.owner = static_cast<std::uint16_t>(index);
    blast.attacker = slot.lastAttacker.slot;
    // Notes whether an attacker was marked at all, which the slot number beside it cannot tell.
    blast.credit = slot.lastAttacker.flags[0] != 0 ? 1 : 0;
    try {
        insertDelayedBlast(battle.delayed_blasts, blast);
    } catch (const std::bad_alloc&) {
        return Error::OutOfMemory;
    }
    return {};
}

void explodeAtTile(world::state::World& world, std::int32_t x, std::int32_t y) {
    const auto centre = tilePoint(world, float(x) + 0.5f, float(y) + 0.5f);
    if (!centre) return;
    // The default scale holds unless the level object gives an actor_scale above 0.
    float scale = 0.15f;
    if (world.level_object != nullptr) {
        static script::runtime::VarNameCache cell;
        if (const auto* slot = script::runtime::cachedObjectVariable(*world.level_object, cell, "actor_scale")) {
            const float given = script::runtime::valueAsFloat(slot->value);
            if (given > 0) scale = given;
        }
    }
    world::state::PendingExplosion blast;
    blast.x = centre->x;
    blast.y = centre->y;
    // The tunable height is scaled to the level: 250 at the default 0.15 lifts the blast 37.5
    // above the tile.
    blast.z = centre->z + config::tunableFloat("attack_grenade_exp", 250.0f) * scale;
    // Its tick step spawns the explosion and queues the rules' explosion sound at its screen point.
    try {
        world.pending_explosions.push_back(blast);
    } catch (const std::bad_alloc&) {
        // Best effort, as every effect is.
    }
}

}  // namespace halvren::battle
