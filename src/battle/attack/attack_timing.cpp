/*
 * Works out how an attack plays: which clips run, when the hit falls and how long the later steps
 * wait. planAttackTiming takes one of three sources in order: the weapon's variables, a
 * MonsterAttack row, or a HeroAttack row backed by a built-in fallback. The weapon's variables are
 * laid over a row in project mode, and over the weapon-timed form in every mode.
 * startAttackAnimation makes its own plan from the world, fighter and weapon it is given, so a
 * change to the choice of source also changes the clips it plays.
 */
#include "battle/attack/attack_timing.h"

#include "base/text.h"
#include "classic/object_row_cache.h"
#include "combat/strike_lookups.h"
#include "core/hooks/engine_services.h"
#include "core/names/tuning_override.h"
#include "rules/adjust_value.h"
#include "rules/rows/attack_rows.h"
#include "rules/rules.h"
#include "script/runtime/runtime.h"
#include "script/runtime/trait_calls.h"
#include "world/state/world.h"

namespace halvren::battle {

using script::runtime::ScriptObject;
using script::runtime::VarNameCache;

namespace {

// A fighter with this battle_class is timed from the weapon's variables without any row lookup.
constexpr std::int32_t kWeaponTimedClass = 100;
constexpr std::int32_t kDefaultMonsterHitDelay = 15;
constexpr std::int32_t kDefaultMonsterAfterDelay = 30;

const script::runtime::VarSlot* slotOf(ScriptObject* object, VarNameCache& cache, std::string_view name) {
    return object != nullptr ? script::runtime::cachedObjectVariable(*object, cache, name) : nullptr;
}

std::int64_t intOf(ScriptObject* object, VarNameCache& cache, std::string_view name) {
    return core::variableAsInt(slotOf(object, cache, name));
}

// A string variable's text; empty for any other kind.
std::string_view textOf(ScriptObject* object, VarNameCache& cache, std::string_view name) {
    const script::runtime::VarSlot* slot = slotOf(object, cache, name);
    if (slot == nullptr || slot->value.kind != script::ValueKind::string) return {};
    return slot->value.payload.s;
}

std::int64_t flashDelayValue(ScriptObject* weapon) {
    static VarNameCache cell;
    return intOf(weapon, cell, "flash_delay");
}
// Hands back the slot instead of a number, because the monster path must tell an absent
// after_delay from one that is 0.
const script::runtime::VarSlot* afterDelaySlot(ScriptObject* weapon) {
    static VarNameCache cell;
    return slotOf(weapon, cell, "after_delay");
}
std::int64_t hitDelayValue(ScriptObject* weapon) {
    static VarNameCache cell;
    return intOf(weapon, cell, "hit_delay");
}
std::string_view attackAnimValue(ScriptObject* weapon) {
    static VarNameCache cell;
    return textOf(weapon, cell, "attack_anim");
}

// Overrides come as 64-bit reads; a value above 0 that does not fit stands
// as the largest delay.
std::int32_t delayOf(std::int64_t value) {
    // The lower end needs no check, since callers pass values they have already found to be above
    // 0; 3000000000 becomes INT32_MAX.
    return value > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(value);
}

script::runtime::ObjectIdentity identityOf(world::state::World& world, ScriptObject* object) {
    if (object == nullptr || world.runtime == nullptr) return {};
    return script::runtime::objectIdentity(*world.runtime, *object);
}

classic::ObjectRowKey keyOf(const script::runtime::ObjectIdentity& who) {
    return {who.className, who.name, who.classicId};
}

// Builds the timing without a row: the hit falls at a positive attackeffectdelay, else at 15. The
// overrides run last, so a weapon with attackeffectdelay 20 and hit_delay 12 hits at 12.
AttackTiming weaponTimedAttack(ScriptObject* weapon) {
    static VarNameCache longCell, effectCell;
    AttackTiming t;
    t.anim = intOf(weapon, longCell, "long_attack") != 0 ? "long_attack" : "short_attack";
    const std::int64_t effect = intOf(weapon, effectCell, "attackeffectdelay");
    t.hit_delay = effect > 0 ? delayOf(effect) : kDefaultMonsterHitDelay;
    t.after_delay = kDefaultMonsterAfterDelay;
    t = applyWeaponTimingOverrides(std::move(t), weapon);
    t.monster_form = true;
    return t;
}

AttackTiming monsterRowAttack(const rules::MonsterAttackRow& row, ScriptObject* weapon) {
    AttackTiming t;
    t.anim = row.anim;
    t.linked_anim = row.linkedAnim;
    t.hit_delay = rules::effectDelay(row.hitDelay);
    t.after_delay = rules::effectDelay(row.afterDelay);
    t.second_delay = rules::effectDelay(row.secondDelay);
    t.react_delay = row.reactDelay;
    // Kept as a flag beside the delay, so that a flash delay of 0 still counts as a flash.
    if (row.hasFlashDelay) {
        t.flash_delay = rules::effectDelay(row.flashDelay);
        t.has_flash = true;
    }
    t.vanish_delay = row.vanishDelay;
    if (row.liftDelay != 0) {
        t.lift.point = "hand";
        t.lift.height = -400.0f;
        t.lift.tick = row.liftDelay;
        t.lift.drop_delay = row.dropDelay;
        t.lift.active = true;
    }
    t.gas = row.gas;
    if (rules::projectMode()) t = applyWeaponTimingOverrides(std::move(t), weapon);
    t.monster_form = true;
    return t;
}

bool namesNothing(const rules::NameOrId& key) { return key.name.empty() && key.id == 0; }

// The best scored row for the weapon and the fighter; none when no row scores.
const rules::HeroAttackRow* bestHeroRow(const classic::ObjectRowKey& weapon, const classic::ObjectRowKey& fighter) {
    const rules::HeroAttackRow* best = nullptr;
    std::uint8_t bestScore = 0;
    for (const rules::HeroAttackRow& row : rules::activeRules().view<rules::HeroAttackRow>()) {
        const int weaponQuality = classic::objectRowScore(row.weapon.name, row.weapon.id, weapon);
        std::uint8_t score = 0;
        int fighterQuality = 0;
        if (weaponQuality > 0) {
            if (!namesNothing(row.hero)) {
                fighterQuality = classic::objectRowScore(row.hero.name, row.hero.id, fighter);
                if (fighterQuality == 0) continue;  // another fighter's row
            }
            // The weapon match weighs four times the fighter match: weapon quality 2 without a
            // named hero gives 9, with fighter quality 1 it gives 10. The added 1 lifts the
            // weakest weapon match to 5, well above the general row's 1.
            score = static_cast<std::uint8_t>(weaponQuality * 4 + fighterQuality + 1);
        } else if (namesNothing(row.weapon) && namesNothing(row.hero)) {
            // With no weapon match, a row counts if it names neither weapon nor hero; one that
            // names a hero alone is passed over.
            score = 1;
        } else {
            continue;
        }
        // On equal scores a row without a hero match replaces the earlier one, while a row with a
        // hero match leaves it in place, so the order of the rows matters.
        if (score > bestScore || (score == bestScore && (score == 1 || fighterQuality == 0))) {
            best = &row;
            bestScore = score;
        }
    }
    return best;
}

AttackTiming heroRowAttack(world::state::World& world, ScriptObject& fighter, ScriptObject* weapon) {
    const script::runtime::ObjectIdentity fighterId = identityOf(world, &fighter);
    const classic::ObjectRowKey fighterKey = keyOf(fighterId);
    const rules::HeroAttackRow* row = bestHeroRow(keyOf(identityOf(world, weapon)), fighterKey);
    // Declared here so that row can point at it to the end of the function; the timing takes
    // copies.
    rules::HeroAttackRow fallback;
    if (row == nullptr) {
        fallback.anim = "attack_rifle";
        fallback.wait.first = {"attack_rifle_hit_delay", 59, false, true};
        row = &fallback;
        if (rules::projectMode()) rules::countClassicFallback();
    }
    AttackTiming t;
    t.anim = row->anim;
    t.hit_delay = rules::effectDelay(row->wait);
    // The extra counts for a fighter whose hero rows have wdelay set. It stays signed and apart
    // from hit_delay.
    t.hero_extra_delay = classic::pickHeroRows(fighterKey).wdelay ? signedDelay(row->extra) : 0;
    t.follow_anim = row->then;
    t.after_delay = rules::effectDelay(row->after);
    if (row->hasPre) {
        t.flash_delay = rules::effectDelay(row->pre);
        t.has_flash = true;
    }
    t.hold = row->untilEnd;
    if (rules::projectMode()) {
        if (const std::string_view anim = attackAnimValue(weapon); !anim.empty()) t.anim = anim;
        if (const std::int64_t hit = hitDelayValue(weapon); hit > 0) {
            t.hit_delay = delayOf(hit);
            // The weapon's hit_delay replaces the row's whole hit timing, extra included: with
            // wait 59, extra -5 and a weapon value of 40, the result is 40 and 0.
            t.hero_extra_delay = 0;
        }
        // Here an after_delay of 0 or below keeps the row's value, unlike in
        // applyWeaponTimingOverrides, where its presence alone replaces it.
        if (const std::int64_t after = core::variableAsInt(afterDelaySlot(weapon)); after > 0) t.after_delay = delayOf(after);
        if (const std::int64_t flash = flashDelayValue(weapon); flash > 0) {
            t.flash_delay = delayOf(flash);
            t.has_flash = true;
        }
    }
    t.monster_form = false;
    return t;
}

std::int64_t battleClassValue(ScriptObject& fighter) {
    static VarNameCache cell;
    return intOf(&fighter, cell, "battle_class");
}

}  // namespace

// The battle class is tested first, so it wins over any row. A fighter marked monsterAttack but
// without a matching MonsterAttack row falls through to the hero form, which has a fallback and so
// yields a timing in any case.
AttackTiming planAttackTiming(world::state::World& world, ScriptObject& fighter, ScriptObject* weapon) {
    if (battleClassValue(fighter) == kWeaponTimedClass) return weaponTimedAttack(weapon);
    const script::runtime::ObjectIdentity fighterId = identityOf(world, &fighter);
    if (classic::pickResistRows(keyOf(fighterId)).monsterAttack) {
        if (const rules::MonsterAttackRow* row = combat::findBestMatchingRow(fighterId, identityOf(world, weapon)))
            return monsterRowAttack(*row, weapon);
    }
    return heroRowAttack(world, fighter, weapon);
}

// Except for after_delay, a value of 0 or below leaves the timing as it was, so a weapon cannot
// use 0 to cancel a row's delay or flash.
AttackTiming applyWeaponTimingOverrides(AttackTiming timing, ScriptObject* weapon) {
    static VarNameCache secondCell, reactCell;
    if (const std::string_view anim = attackAnimValue(weapon); !anim.empty()) timing.anim = anim;
    if (const std::int64_t hit = hitDelayValue(weapon); hit > 0) timing.hit_delay = delayOf(hit);
    if (const std::int64_t second = intOf(weapon, secondCell, "second_delay"); second > 0)
        timing.second_delay = delayOf(second);
    if (const std::int64_t react = intOf(weapon, reactCell, "react_delay"); react > 0) timing.react_delay = delayOf(react);
    if (const std::int64_t flash = flashDelayValue(weapon); flash > 0) {
        timing.flash_delay = delayOf(flash);
        timing.has_flash = true;
    }
    // Presence decides here, not the value: after_delay 0 turns a planned 30 into 0, while a
    // weapon without the variable keeps the 30.
    if (const script::runtime::VarSlot* after = afterDelaySlot(weapon)) {
        const std::int64_t value = core::variableAsInt(after);
        timing.after_delay = value > 0 ? delayOf(value) : 0;
    }
    return timing;
}

std::int32_t signedDelay(const rules::AdjustValue& spec) { return rules::evalAdjustValue(spec); }

void startAttackAnimation(world::state::World& world, ScriptObject& fighter, std::uint8_t side, ScriptObject* weapon) {
    world::state::WorldObject* record = fighter.engine;
    if (record != nullptr && record->fade_mode != 0) {
        record->fade_ticks = 0;
        record->alpha = 255;
        record->fade_state = 2;
        record->fade_name = "in_fadein";
    }
    const AttackTiming timing = planAttackTiming(world, fighter, weapon);
    const core::EngineServices& services = core::engineServices();
    // Does nothing for an actor without an engine record or when no player service is set. The
    // name is resolved against the actor that plays it, linked or not.
    auto play = [&](ScriptObject& actor, std::string_view name) {
        if (actor.engine == nullptr || services.playActorAnim == nullptr) return;
        const std::string resolved = services.resolveAnimName != nullptr ? services.resolveAnimName(*actor.engine, name)
                                                                          : std::string(name);
        services.playActorAnim(world, actor, resolved, 0, 1);
    };
    if (timing.monster_form && !timing.linked_anim.empty() && world.runtime != nullptr) {
        // Attached actors are counted in the runtime's object order and the second plays the
        // linked clip; with fewer than two, no linked clip plays.
        int seen = 0;
        for (const auto& owned : world.runtime->objects) {
            ScriptObject* object = owned.get();
            if (object->engine == nullptr || object->engine->kind != world::state::ObjectKind::actor ||
                object->engine->carrier_link.carrier != &fighter)
                continue;
            if (++seen == 2) {
                play(*object, timing.linked_anim);
                break;
            }
        }
    }
    play(fighter, timing.anim);
    if (record == nullptr) return;
    record->anim_async = 1;
    if (side == 0 && weapon != nullptr) {
        const classic::ObjectRowKey key = keyOf(identityOf(world, weapon));
        if (classic::pickWeaponFxRows(key).silentFrames) record->clip_sound_restart = 1;
    }
}

}  // namespace halvren::battle
