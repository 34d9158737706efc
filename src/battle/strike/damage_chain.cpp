/*
 * Resolves one strike of a weapon against a target, from the raw damage number to lost health,
 * visuals, lasting effects, experience and a possible counterattack. dealDamage is the entry point
 * and runs numbered steps in a fixed order. One running amount passes through base damage, guard,
 * position bonus, armour, resistance, defend and freeze scaling and the strike hooks before
 * killFighter receives it. The helpers above it read script variables, pick texts and sounds, or
 * test positions and weapon rows. Results land in the fighter slots of the battle state, and a
 * failing text or script call ends the strike early with the earlier changes kept.
 */
#include "battle/strike/damage_chain.h"

#include <array>
#include <cmath>
#include <new>
#include <string>

#include "app/config/tuning.h"
#include "base/program_random.h"
#include "battle/texts/combat_texts.h"
#include "battle/turns/death.h"
#include "battle/immunity/fighter_vars.h"
#include "battle/immunity/protection.h"
#include "battle/rules/armor.h"
#include "battle/rules/attack_zone.h"
#include "battle/rules/weapon_class.h"
#include "battle/strike/state_effects.h"
#include "battle/strike/experience.h"
#include "battle/strike/hook_calls.h"
#include "classic/classic_texts.h"
#include "classic/object_row_cache.h"
#include "combat/strike_lookups.h"
#include "core/hooks/engine_services.h"
#include "core/names/tuning_override.h"
#include "rules/rows/extra_store.h"
#include "rules/rows/ui_rows.h"
#include "rules/rows/value_row.h"
#include "script/runtime/item_places.h"
#include "world/state/object_tests.h"
#include "world/state/world.h"
#include "core/item_queries.h"

namespace halvren::battle {

namespace {

using rules::WeaponClassKind;
using script::ScriptValue;
using script::runtime::ScriptObject;
using state::FighterSlot;

constexpr std::int32_t kMissText = 520;
// First of three consecutive text ids. The armour class 0, 1 or 2 is added to it, so class 1 shows
// text 572, and kArmorTexts supplies the fallback wording at the same index.
constexpr std::int32_t kArmorTextFirst = 571;
constexpr std::uint32_t kMissSoundDelay = 12;
// Bit in a protection memory entry that records that the armour text was already shown for that
// target class. The other bits of the entry are left untouched.
constexpr std::uint16_t kArmorSeenBit = 0x200;
using script::runtime::kArmorPlace;
constexpr std::array<std::string_view, 3> kArmorTexts = {"Light Armor", "Medium Armor", "Heavy Armor"};
constexpr double kTwoPi = 6.283185307179586;
// Both limits are radians on an angle folded into 0 to pi: about 128.25 degrees for the back and
// 42.75 degrees for the side. Anything below the side limit counts as the front.
constexpr double kBackFrom = 2.238384765682728;
constexpr double kSideFrom = 0.7461282552275759;

// The hooks are listed in the order dealDamage reaches them. A resisted strike asks OnResist and
// then skips OnStrike, OnHit and OnDamage.
strike::Hook armorHook{"Fighter.Armor", "Armor", {}, {}};
strike::Hook baseDamage{"Weapon.BaseDamage", "BaseDamage", {}, {}};
strike::Hook guardDamage{"Fighter.GuardDamage", "GuardDamage", {}, {}};
strike::Hook onResist{"Game.OnResist", "OnResist", {}, {}};
strike::Hook onStrike{"Fighter.OnStrike", "OnStrike", {}, {}};
strike::Hook onHit{"Fighter.OnHit", "OnHit", {}, {}};
strike::Hook onDamage{"Game.OnDamage", "OnDamage", {}, {}};
strike::Hook damageDealt{"Fighter.OnDamageDealt", "OnDamageDealt", {}, {}};

// A damage kind's resistance and the kind name Game.OnResist gets; none for kinds that test none.
struct KindResistance {
    rules::Resistance resistance;
    std::string_view name;
};
// The result decides whether step 11 tests a resistance at all. The name in it is an argument
// scripts receive, so changing a spelling changes what Game.OnResist handlers see.
std::optional<KindResistance> resistanceOfKind(std::int64_t kind) {
    switch (kind) {
        case 1: return KindResistance{rules::Resistance::fire, "fire"};
        case 2: return KindResistance{rules::Resistance::freeze, "freeze"};
        case 3: return KindResistance{rules::Resistance::electricity, "electricity"};
        case 5: return KindResistance{rules::Resistance::gas, "gas"};
        case 9: return KindResistance{rules::Resistance::tranq, "tranq"};
        case 11: return KindResistance{rules::Resistance::energy, "energy"};
        case 12: return KindResistance{rules::Resistance::attract, "attract"};
        case 14: return KindResistance{rules::Resistance::flammable, "flammable"};
        default: return std::nullopt;
    }
}

// The cache belongs to the variable name, not to the object: dealDamage uses one cache for "armor"
// on both the target and its worn item. Pairing one cache with two different names would break
// that.
std::int64_t intVar(ScriptObject& object, script::runtime::VarNameCache& cache, std::string_view name) {
    return immunity::slotAsInt(script::runtime::cachedObjectVariable(object, cache, name));
}

// A missing slot reads as 0, so an object without a position or angle variable is treated as if it
// held zero there.
float floatOf(const script::runtime::VarSlot* slot) {
    return slot != nullptr ? script::runtime::valueAsFloat(slot->value) : 0.0f;
}

classic::ObjectRowKey keyOf(world::state::World& world, ScriptObject& object) {
    const script::runtime::ObjectIdentity who = script::runtime::objectIdentity(*world.runtime, object);
    return {who.className, who.name, who.classicId};
}

void setLastAttacker(FighterSlot& slot, std::uint16_t attacker) {
    slot.lastAttacker.slot = attacker;
    slot.lastAttacker.flags[0] = 1;
}

// The miss text over the target and, 12 ticks later, the miss sound at its screen point.
Status showMiss(state::BattleState& battle, world::state::World& world, ScriptObject& target) {
    // The text goes first because its failure is reported to the caller, while nothing that goes
    // wrong with the sound is.
    HV_TRY(showCombatText(battle, target, classic::textById(kMissText, "Miss"), CombatTextKind::miss));
    const rules::UiSoundsRow* sounds = rules::currentExtraRow<rules::UiSoundsRow>();
    std::string_view list = sounds != nullptr ? sounds->miss : std::string_view("miss01 miss02");
    std::array<std::string_view, 64> names;
    std::size_t n = 0;
    // Splits the list on spaces, skipping runs of them, and stops after 64 names. The views point
    // into the row's own text or the literal, so nothing is copied until the chosen name is
    // assigned to the sound.
    while (!list.empty() && n < names.size()) {
        const std::size_t start = list.find_first_not_of(' ');
        if (start == std::string_view::npos) break;
        list.remove_prefix(start);
        // With no further space, find gives npos and the minimum takes the rest of the list, so
        // the last name needs no trailing space.
        const std::size_t end = std::min(list.find(' '), list.size());
        names[n++] = list.substr(0, end);
        list.remove_prefix(end);
    }
    // A blank list means no sound, and it also means no random number is drawn.
    if (n == 0) return {};
    // The draw counts from the end of the list: with two names, a remainder of 0 picks the second
    // and 1 picks the first. Keep this direction if the same random sequence must give the same
    // sounds.
    const std::size_t r = static_cast<std::size_t>(programRandomDraw()) % n;
    world::state::DelayedSound sound;
    sound.positional = 1;
    sound.countdown = kMissSoundDelay;
    if (auto at = core::engineServices().screenPosOf) at(world, target, sound.x, sound.y);
    try {
        sound.name.assign(names[n - 1 - r]);
        world.delayed_sounds.push_back(std::move(sound));
    } catch (const std::bad_alloc&) {
        // Best effort, as every sound is.
    }
    return {};
}

// 0 none, else the back or side bonus for a strike from the attacker's point.
std::int32_t positionBonus(ScriptObject& attacker, ScriptObject& target) {
    // The differences run from target to attacker, so the angle computed from them is the
    // direction in which the target would see the attacker.
    const float dx = floatOf(script::runtime::xSlot(attacker)) - floatOf(script::runtime::xSlot(target));
    const float dy = floatOf(script::runtime::ySlot(attacker)) - floatOf(script::runtime::ySlot(target));
    const float a = std::atan2(dy, dx);
    const float f = floatOf(script::runtime::angleSlot(target));
    // Folds the difference to the shorter way round. Directions 3.0 and -3.0 differ by 6.0, which
    // becomes 6.283 - 6.0 = 0.283, a frontal strike; without the fold it would count as one from
    // the back.
    double d = std::fmod(std::fabs(double(a) - double(f)), kTwoPi);
    d = std::min(d, kTwoPi - d);
    if (d >= kBackFrom) return rules::ruleValue(rules::ValueKey::back_bonus, 4);
    if (d >= kSideFrom) return rules::ruleValue(rules::ValueKey::side_bonus, 2);
    return 0;
}

// The factor may shrink or raise the amount, and the fraction is dropped: 7 at 0.5 gives 3, and 7
// at 1.5 gives 10.
std::int32_t halfOrMore(std::int32_t amount, float factor) {
    return strike::truncFloat32(static_cast<float>(amount) * factor);
}

// The shocker's shock, or else the sparks of the weapon's WeaponFlags row.
void hitVisual(world::state::World& world, ScriptObject& weapon, ScriptObject& target, ScriptObject& attacker) {
    const classic::ObjectRowKey key = keyOf(world, weapon);
    const classic::WeaponRowSet flags = classic::pickWeaponFxRows(key);
    if (flags.shock) {
        world::state::WorldObject* record = target.engine;
        // Leaving here also means no sparks, since a row with the shock flag never reaches the
        // other branch.
        if (record == nullptr || world::state::isAppearingOrVanishing(*record)) return;
        const std::int32_t ticks = core::shockerShockedTimeout(key, true);
        record->shock_state = 1;
        // A negative timeout is stored as 0.
        record->shock_timeout = ticks > 0 ? ticks : 0;
        record->shock_light_range = core::shockerLightRange(key, true);
        record->shock_light_level = core::shockerLightLevel(key, true);
    } else if (flags.sparks) {
        if (auto spawn = core::engineServices().spawnFlareBurst) spawn(world, target, attacker);
    }
}

// The hero's weapon in hand when its WeaponFlags row allows a counter.
bool holdsCounterWeapon(world::state::World& world, ScriptObject& hero) {
    ScriptObject* held = core::findItemAt(world.runtime->objects, hero, script::runtime::kHandPlace);
    // An empty hand, an item with no engine record and an item that is not a weapon all rule the
    // counter out before the flags row is consulted.
    if (held == nullptr || held->engine == nullptr || held->engine->kind != world::state::ObjectKind::weapon) return false;
    return !classic::pickWeaponFxRows(keyOf(world, *held)).noCounter;
}

}  // namespace

// Bad indices and empty slots end the call as a success with nothing changed. The incoming damage
// is only a starting value: hooks may replace it, and a miss, a neutral target or a sleep ball
// never uses it.
Status dealDamage(state::BattleState& battle, world::state::World& world, std::uint16_t attackerIndex, ScriptObject& weapon,
                  std::uint16_t targetIndex, std::int32_t damage, bool missed) {
    if (attackerIndex >= battle.fighters.size() || targetIndex >= battle.fighters.size()) return {};
    if (battle.fighters[attackerIndex].object == nullptr || battle.fighters[targetIndex].object == nullptr) return {};
    ScriptObject& attacker = *battle.fighters[attackerIndex].object;
    ScriptObject& target = *battle.fighters[targetIndex].object;
    // Slots are looked up by index at each use, because script calls between the steps receive the
    // battle and may change it. Prefer this over holding a slot reference across such a call.
    const auto slotOf = [&](std::uint16_t i) -> FighterSlot& { return battle.fighters[i]; };

    // 1. Weapon class; 2. miss.
    const immunity::WeaponClass weaponClass = immunity::lookupWeaponClass(immunity::classValue(weapon));
    if (missed) return showMiss(battle, world, target);

    // 3. Neutral target.
    const std::int64_t damageKind = core::damageKindValue(weapon);
    // Neutral targets lose no health here. The attacker is recorded even when nothing explodes,
    // and an explodable one leaves the grid whatever the damage number, provided the damage kind
    // or weapon class is one of those listed.
    if (slotOf(targetIndex).side == state::kNeutralSide) {
        setLastAttacker(slotOf(targetIndex), attackerIndex);
        if (slotOf(targetIndex).explodable == 0) return {};
        const bool blows = damageKind == 1 || damageKind == 6 || damageKind == 11 || damageKind == 13 ||
                           weaponClass.kind == WeaponClassKind::time_bomb || weaponClass.kind == WeaponClassKind::barrel;
        return blows ? takeFighterOffGrid(battle, world, targetIndex) : Status{};
    }

    // 4. Weapon effects that replace damage.
    if (weaponClass.kind == WeaponClassKind::energy &&
        checkResistance(battle, world, target, slotOf(targetIndex).side, rules::Resistance::energy))
        return {};
    // This class puts the target to sleep instead of hurting it, so no armour, hook, experience or
    // counter step runs. A target already gone still gets its last attacker set.
    if (weaponClass.kind == WeaponClassKind::sleep_ball) {
        setLastAttacker(slotOf(targetIndex), attackerIndex);
        if (!slotOf(targetIndex).gone) applyStateEffect(battle, world, targetIndex, rules::Effect::sleep);
        return {};
    }

    // 5. Armour percentages; 6. armour.
    static script::runtime::VarNameCache lightName, mediumName, heavyName, armorName, maxHpName;
    // The order light, medium, heavy matches the armour classes 0, 1 and 2 used for the texts;
    // afterArmor receives the array as it stands.
    const std::array<std::int32_t, 3> pcts = {strike::saturate32(intVar(weapon, lightName, "light_armor_pct")),
                                              strike::saturate32(intVar(weapon, mediumName, "medium_armor_pct")),
                                              strike::saturate32(intVar(weapon, heavyName, "heavy_armor_pct"))};
    const bool heroTarget = slotOf(targetIndex).side == state::kHeroSide;
    // For a hero this number is armour points, for others an armour class. The heroTarget flag
    // passed to afterArmor tells the two apart.
    std::int32_t armor = strike::saturate32(intVar(target, armorName, "armor"));
    if (heroTarget) {
        if (ScriptObject* worn = core::findItemAt(world.runtime->objects, target, kArmorPlace)) {
            const std::int32_t points = strike::saturate32(intVar(*worn, armorName, "armor"));
            // The larger value wins and the two are not added: own armour 3 with a worn item of 5
            // gives 5, not 8.
            armor = points > armor ? points : armor;
        }
    } else {
        const script::runtime::ObjectIdentity who = script::runtime::objectIdentity(*world.runtime, target);
        world::state::ProtectionMemory& memory = *world.protection;
        if (const auto c = immunity::resistArmorClass(memory, {who.className, who.name, who.classicId})) {
            armor = *c > armor ? *c : armor;
            // The entry is looked up with an empty object name, so the text appears once per class
            // and id rather than once for each named object.
            std::uint16_t* entry = immunity::protectionEntry(memory, {who.className, {}, who.classicId});
            if (entry != nullptr && (*entry & kArmorSeenBit) == 0) {
                *entry |= kArmorSeenBit;
                // Clamps the class to a valid text index: -1 gives 0, and 5 gives 2. Only the text
                // uses the clamped value; the armour number keeps the original.
                const std::size_t k = *c < 2 ? static_cast<std::size_t>(*c < 0 ? 0 : *c) : 2;
                HV_TRY(showCombatText(battle, target, classic::textById(kArmorTextFirst + std::int32_t(k), kArmorTexts[k]),
                                      CombatTextKind::prot));
            }
        }
    }
    if (strike::defines(target, armorHook)) {
        ScriptObject* hosts[] = {&target};
        // As in the other chainValue calls here, the last argument is 0 and the value so far is
        // passed separately. The result replaces the armour found above, so a hook can lower it as
        // well as raise it.
        ScriptValue args[] = {strike::refOf(&attacker), strike::refOf(&weapon), ScriptValue::ofInt(0)};
        HV_TRY_ASSIGN(armor, strike::chainValue(battle, world, armorHook, hosts, 1, args, 3, armor, &target));
    }

    // 7. Base damage; 8. guard.
    std::int32_t amount = damage > 0 ? damage : 0;
    if (strike::defines(weapon, baseDamage)) {
        ScriptObject* hosts[] = {&weapon};
        ScriptValue args[] = {strike::refOf(&attacker), strike::refOf(&target), ScriptValue::ofInt(0)};
        HV_TRY_ASSIGN(amount, strike::chainValue(battle, world, baseDamage, hosts, 1, args, 3, amount, &weapon));
    }
    if (strike::defines(target, guardDamage)) {
        ScriptObject* hosts[] = {&target};
        ScriptValue args[] = {strike::refOf(&attacker), strike::refOf(&weapon), ScriptValue::ofInt(0)};
        HV_TRY_ASSIGN(amount, strike::chainValue(battle, world, guardDamage, hosts, 1, args, 3, amount, nullptr));
    }

    // 9. Back and side bonus.
    static script::runtime::TraitHookCache monitorMark;
    const bool monitor = strike::definesName(target, monitorMark, "Monitor");
    std::int32_t bonus = 0;
    // Guarding comes first, so a strike guarded down to 0 earns no bonus. The bonus is added
    // before armour, which therefore also works on it.
    if (amount > 0 && !monitor) bonus = positionBonus(attacker, target);
    amount = strike::saturate32(std::int64_t(amount) + bonus);
    // Kept for the blood step: a hit that armour absorbs completely still counts there as a strike
    // that landed.
    const std::int32_t preArmor = amount;

    // 10. Armour class or points.
    amount = immunity::afterArmor(heroTarget, armor, amount, pcts);

    // 11. Resistance.
    bool resisted = false;
    // The level object comes before the game object in the host list, for both OnResist and
    // OnDamage.
    ScriptObject* gameHosts[] = {world.level_object, world.game_object};
    if (const auto tested = resistanceOfKind(damageKind);
        tested && checkResistance(battle, world, target, slotOf(targetIndex).side, tested->resistance)) {
        resisted = true;
        const script::TraitMethod& method = script::runtime::hookMethod(onResist.method, onResist.full);
        ScriptValue args[] = {strike::refOf(&target), ScriptValue::ofString(tested->name), ScriptValue::ofInt(amount)};
        HV_TRY_ASSIGN(script::runtime::CallResult answer,
                      script::runtime::callTraitMethod(*world.runtime, gameHosts, 2, method, args, 3));
        // With no answer from a script, a resisted strike does 0. An answered value replaces the
        // amount entirely instead of being subtracted from it.
        const std::int32_t taken = answer.answered ? script::valueAsInt(answer.value) : 0;
        if (taken != 0) strike::logLine(battle, "  OnResist ", target.name, ": ", amount, " -> ", taken);
        amount = taken;
    }

    // 12. Defending and frozen targets.
    if (slotOf(targetIndex).defend != 0) amount = halfOrMore(amount, 0.5f);
    // Each scaling drops its fraction, so the order matters: a defending, frozen target hit for 7
    // takes 3 and then 4, while freezing first would give 10 and then 5. Resisted damage let
    // through by OnResist is scaled too.
    if (slotOf(targetIndex).freezeTurns > 0) amount = halfOrMore(amount, 1.5f);

    if (!resisted) {
        // 13. Strike hooks.
        if (strike::defines(attacker, onStrike) || strike::defines(target, onHit)) {
            const std::int32_t before = amount;
            {
                ScriptObject* hosts[] = {&attacker};
                ScriptValue args[] = {strike::refOf(&target), strike::refOf(&weapon), ScriptValue::ofInt(0)};
                HV_TRY_ASSIGN(amount, strike::chainValue(battle, world, onStrike, hosts, 1, args, 3, amount, nullptr));
            }
            // OnHit works on what OnStrike returned. Keeping the value between them lets each log
            // line show only its own hook's change.
            const std::int32_t struck = amount;
            {
                ScriptObject* hosts[] = {&target};
                ScriptValue args[] = {strike::refOf(&attacker), strike::refOf(&weapon), ScriptValue::ofInt(0)};
                HV_TRY_ASSIGN(amount, strike::chainValue(battle, world, onHit, hosts, 1, args, 3, amount, nullptr));
            }
            if (struck != before)
                strike::logLine(battle, "  OnStrike ", attacker.name, " -> ", target.name, ": ", before, " -> ", struck);
            if (amount != struck)
                strike::logLine(battle, "  OnHit ", target.name, " <- ", attacker.name, ": ", struck, " -> ", amount);
        }
        // 14. Damage hook.
        const std::int32_t before = amount;
        ScriptValue args[] = {strike::refOf(&attacker), strike::refOf(&target), strike::refOf(&weapon), ScriptValue::ofInt(0)};
        HV_TRY_ASSIGN(amount, strike::chainValue(battle, world, onDamage, gameHosts, 2, args, 4, amount, nullptr));
        if (amount != before)
            strike::logLine(battle, "  OnDamage ", attacker.name, " -> ", target.name, " with ", weapon.name, ": ", before,
                            " -> ", amount);
    }

    // 15. The blow.
    if (!monitor) setLastAttacker(slotOf(targetIndex), attackerIndex);
    script::runtime::VarSlot* hp = immunity::hpSlot(target);
    // Must be read before killFighter, since healthLost measures against it.
    const std::int64_t hpBefore = std::max<std::int64_t>(immunity::slotAsInt(hp), 0);
    // The test is for any nonzero amount, so a negative one returned by a hook goes to killFighter
    // as well. Only an exact 0 takes the branch that just plays the hit reaction.
    if (amount != 0) {
        HV_TRY(killFighter(battle, world, targetIndex, amount, bonus));
    } else if (!monitor && !resisted && !slotOf(targetIndex).gone) {
        if (target.engine != nullptr) target.engine->reacting = 1;
        if (auto play = core::engineServices().playActorAnim) play(world, target, "hit", 0, 0);
    }
    // Reads health afresh on each call and floors it at 0, so overkill is not counted: 6 health
    // hit for 10 gives 6 lost. If OnDamageDealt changes the target's health, the experience step
    // sees the new figure.
    const auto healthLost = [&] {
        const std::int64_t now = std::max<std::int64_t>(immunity::slotAsInt(immunity::hpSlot(target)), 0);
        return hpBefore > now ? hpBefore - now : 0;
    };

    // 16. Hit visual.
    if (!monitor && !slotOf(targetIndex).gone) hitVisual(world, weapon, target, attacker);

    // 17. Damage dealt and blood.
    if (amount > 0 && strike::defines(attacker, damageDealt)) {
        const script::TraitMethod& method = script::runtime::hookMethod(damageDealt.method, damageDealt.full);
        ScriptObject* hosts[] = {&attacker};
        ScriptValue args[] = {strike::refOf(&target), strike::refOf(&weapon), ScriptValue::ofInt(strike::saturate32(healthLost()))};
        HV_TRY(script::runtime::callTraitMethod(*world.runtime, hosts, 1, method, args, 3));
    }
    // Tests the amount before armour, so armour cannot suppress the blood, but a resisted strike
    // shows none. first_struck keeps the first target that qualifies and is not overwritten while
    // set.
    if (!monitor && !resisted && preArmor > 0) {
        if (auto spawn = core::engineServices().spawnBloodBurst) spawn(world, target, attacker);
        if (!battle.first_struck.set) battle.first_struck = {targetIndex, true};
    }

    // 18. Experience.
    if (slotOf(attackerIndex).side == state::kHeroSide) {
        FighterSlot& striker = slotOf(attackerIndex);
        // Experience follows health really lost, not the amount dealt: 6 lost gives 10.5, kept as
        // 10. The sum is made in 64 bits and then saturated, so it cannot wrap.
        const std::int64_t earned = strike::truncFloat(static_cast<float>(healthLost()) * 1.75f);
        striker.pending_exp = strike::saturate32(std::int64_t(striker.pending_exp) + earned);
        const FighterSlot& victim = slotOf(targetIndex);
        if (victim.gone && givesKillCredit(victim)) {
            // The rule value is in thousandths: 200 means 0.2, so a victim with max_hp 50 yields
            // 10 on top of the experience for damage. A kill reward hook can replace that figure.
            const float per = static_cast<float>(rules::ruleValue(rules::ValueKey::kill_exp_pm, 200)) / 1000.0f;
            std::int32_t reward = strike::truncFloat32(static_cast<float>(intVar(target, maxHpName, "max_hp")) * per);
            if (definesKillReward(target)) {
                HV_TRY_ASSIGN(reward, callKillReward(battle, world, target, &attacker, reward));
            }
            // Looked up again because callKillReward has run a script with access to the battle
            // since striker was taken.
            FighterSlot& killer = slotOf(attackerIndex);
            killer.pending_exp = strike::saturate32(std::int64_t(killer.pending_exp) + reward);
            addKillToTally(killer, script::runtime::objectClassName(*world.runtime, target.cls),
                           script::runtime::classicIdValue(target));
        }
    }

    // 19. Lasting effects.
    if (!slotOf(targetIndex).gone) {
        // Burning is cleared before the weapon's own effects are applied, so an effect in its list
        // can still set a new one.
        if (weaponClass.kind == WeaponClassKind::nitrogen) slotOf(targetIndex).burnTurns = 0;
        // A filled effects list takes precedence; the single effect is used only when the list is
        // empty. Both apply even when the strike did 0 damage or was resisted.
        if (!weaponClass.effects.empty()) {
            for (std::size_t i = 0; i < weaponClass.effects.count; ++i)
                applyStateEffect(battle, world, targetIndex, static_cast<rules::Effect>(weaponClass.effects[i]));
        } else if (weaponClass.effect) {
            applyStateEffect(battle, world, targetIndex, static_cast<rules::Effect>(*weaponClass.effect));
        }
        // Checked after the weapon's own effects, so it sees their result. The soak is used up
        // before the burn is applied.
        if (slotOf(targetIndex).soakTurns > 0 && weaponClass.ignites_soaked) {
            slotOf(targetIndex).soakTurns = 0;
            applyStateEffect(battle, world, targetIndex, rules::Effect::burn);
        }
    }

    // 20. Counterattack roll.
    const FighterSlot& hero = slotOf(targetIndex);
    // Only a hero struck by an enemy during the enemy phase can counter, and only if the final
    // amount was not 0.
    if (amount == 0 || battle.phase != state::BattlePhase::enemy || hero.side != state::kHeroSide ||
        slotOf(attackerIndex).side != state::kEnemySide)
        return {};
    if (!holdsCounterWeapon(world, target)) return {};
    if (combat::attackLockedValue(target) != 0 || hero.freezeTurns != 0 || hero.sleepTurns != 0) return {};
    // The counter value is scaled to the 1000-step roll: 25 times a step of 10 gives 250. The hook
    // that follows may replace the result.
    std::int32_t chance = strike::truncFloat32(combat::counterAttackValue(target) *
                                               static_cast<float>(rules::ruleValue(rules::ValueKey::counter_step, 10)));
    if (definesCounterChance(target)) {
        HV_TRY_ASSIGN(chance, callCounterChance(battle, world, target, &attacker, chance));
    }
    // The draw comes after all the other tests, so a strike that cannot be countered takes no
    // random number here. A chance of 250 passes on a roll of 250 and fails on 251. Success only
    // sets a flag; the counter itself is not struck in this function.
    const std::int32_t roll = programRandomDraw() % 1000;
    if (chance >= roll) slotOf(targetIndex).counter_pending = true;
    return {};
}

}  // namespace halvren::battle
