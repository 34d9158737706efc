/*
 * Runs the script functions and hooks an object needs once it exists, and creates items and
 * weapons from a class. Creation goes through instantiateArchetype, which takes either the world's
 * block hook or the class loader. Start-up calls init first and ends in finishActor, which copies
 * animations, lets scripts add to them and recomputes the method set. The side roles and hand
 * weapon stances are worked out afresh over all the runtime's objects, so these two can be called
 * again after a change.
 */
#include "world/objects/object_startup.h"

#include <algorithm>

#include "base/log.h"
#include "base/memory_boundary.h"
#include "base/text.h"
#include "battle/controls/battle_walk.h"
#include "classic/class_loading.h"
#include "core/abilities/ability_components.h"
#include "core/abilities/fighter_setup.h"
#include "core/hooks/engine_services.h"
#include "script/runtime/item_places.h"
#include "script/runtime/trait_calls.h"
#include "world/objects/world_objects.h"
#include "core/item_queries.h"

namespace halvren::world {

namespace {

using script::runtime::ScriptObject;
using script::runtime::ScriptRuntime;


// Drops the function's return value and passes on a failure alone.
Status callFunction(ScriptRuntime& runtime, ScriptObject& object, std::string_view name) {
    auto result = script::runtime::callObjectFunction(runtime, object, name, nullptr, 0);
    if (!result) return result.error();
    return {};
}

// The cache must be used with one method name, which is why each caller keeps its own static one.
Status callHook(ScriptRuntime& runtime, ScriptObject& object, script::runtime::TraitHookCache& cache,
                std::string_view method) {
    ScriptObject* hosts[] = {&object};
    auto result = script::runtime::callTraitMethod(runtime, hosts, 1, script::runtime::hookMethod(cache, method), nullptr, 0);
    if (!result) return result.error();
    return {};
}

// Makes stance `to` a copy of `from`. The old `to` entries are removed first, so repeated calls do
// not pile up duplicates.
void copyStance(state::WorldObject& record, std::uint8_t from, std::uint8_t to) {
    auto& slots = record.anim_slots;
    slots.erase(std::remove_if(slots.begin(), slots.end(), [&](const state::AnimSlot& s) { return s.stance == to; }),
                slots.end());
    // The length is fixed before the loop, as the loop appends to the list it walks.
    const std::size_t present = slots.size();
    for (std::size_t i = 0; i < present; ++i)
        if (slots[i].stance == from) {
            // Copied into a local first, because push_back may move the vector's storage.
            state::AnimSlot copy = slots[i];
            copy.stance = to;
            slots.push_back(copy);
        }
    record.idles[to] = record.idles[from];
    record.idle_counts[to] = record.idle_counts[from];
}

bool isWeapon(const ScriptObject* object) {
    return object != nullptr && object->engine != nullptr && object->engine->kind == state::ObjectKind::weapon;
}

}  // namespace

Status startObjectScripts(state::World& world, ScriptObject& object) {
    ScriptRuntime& runtime = *world.runtime;
    HV_TRY(callFunction(runtime, object, "init"));
    // The hook's presence marks a world built from blocks; others go from init straight to
    // finishActor.
    if (world.block_hook != nullptr) {
        static script::runtime::TraitHookCache onCreate;
        HV_TRY(callHook(runtime, object, onCreate, "Object.OnCreate"));
    }
    return finishActor(world, object);
}

Status finishActor(state::World& world, ScriptObject& object) {
    ScriptRuntime& runtime = *world.runtime;
    if (object.engine != nullptr) {
        try {
            // Copied after init and before the functions below, so stances 6, 7 and 8 hold what
            // init set up and not what additionalIdleAnims or postinit add.
            copyStance(*object.engine, 0, 7);
            copyStance(*object.engine, 1, 8);
            copyStance(*object.engine, 0, 6);
        } catch (const std::bad_alloc&) {
            return Error::OutOfMemory;
        }
    }
    HV_TRY(callFunction(runtime, object, "additionalIdleAnims"));
    HV_TRY(callFunction(runtime, object, "postinit"));
    static script::runtime::TraitHookCache onReady;
    HV_TRY(callHook(runtime, object, onReady, "Actor.OnActorReady"));
    if (object.engine != nullptr && object.engine->fighter != 0) HV_TRY(core::attachAbilityComponents(runtime, object));
    // Has to follow the attachment, so that the methods of the new components are counted in.
    script::runtime::recomputeMethodSet(runtime, object);
    return {};
}

// An object without an engine record gets its variables back and nothing more.
Status restoreObjectState(state::World& world, ScriptObject& object, script::Span<const script::runtime::SavedVar> saved,
                          const std::vector<state::WeaponSkill>& skills, std::int32_t levelUpPoints) {
    HV_TRY(script::runtime::restoreObjectVars(*world.runtime, world.level_name, object, saved));
    if (object.engine == nullptr) return {};
    try {
        object.engine->weaponSkills = skills;
    } catch (const std::bad_alloc&) {
        return Error::OutOfMemory;
    }
    object.engine->level_up_points = levelUpPoints;
    return {};
}

// A null object is an ordinary result that callers must test for. When the class loader fails,
// running out of memory is returned as an error and other failures end as a warning and null.
Result<ScriptObject*> instantiateArchetype(state::World& world, std::string_view objectName, std::string_view archetype,
                                           const state::WorldObject& objectTemplate) {
    if (world.block_hook != nullptr) {
        HV_TRY_ASSIGN(ScriptObject * made, world.block_hook(world, objectName, archetype, &objectTemplate));
        if (made == nullptr) logWarningf(objectName, ": ", archetype, ": no such archetype");
        return made;
    }
    auto cls = classic::loadClass(*world.runtime, archetype);
    if (!cls) {
        if (cls.error() == Error::OutOfMemory) return Error::OutOfMemory;
        logWarningf(objectName, ": ", archetype, ": ", errorName(cls.error()));
        return static_cast<ScriptObject*>(nullptr);
    }
    return createObject(world, objectName, *cls, objectTemplate);
}

// Runs the class scripts first and sets owner, place and count afterwards, so the arguments win
// over what init assigned.
Result<ScriptObject*> initItemClass(state::World& world, std::string_view objectName, std::string_view classPath,
                                    std::string_view ownerName, std::int32_t count, bool countGiven,
                                    state::ObjectKind kind) {
    ScriptRuntime& runtime = *world.runtime;
    if (objectName.empty() || script::runtime::objectByName(runtime, objectName) != nullptr)
        return static_cast<ScriptObject*>(nullptr);
    // The object keeps this name, while the caller's text may be short-lived: giveRuleWeapons
    // passes a local string.
    const std::string_view name = runtime.arena.copyText(objectName);
    state::WorldObject record;
    record.kind = kind;
    record.drawn = 1;
    HV_TRY_ASSIGN(ScriptObject * object, instantiateArchetype(world, name, classPath, record));
    if (object == nullptr) return object;
    HV_TRY(callFunction(runtime, *object, "class_init"));
    static script::runtime::TraitHookCache onClassInit, onCreate;
    HV_TRY(callHook(runtime, *object, onClassInit, "Item.OnClassInit"));
    HV_TRY(callFunction(runtime, *object, "init"));
    HV_TRY(callHook(runtime, *object, onCreate, "Object.OnCreate"));
    if (!ownerName.empty()) {
        const std::string_view owner = runtime.arena.copyText(ownerName);
        // The class may not declare an owner. The variable is created here so that indexOf below
        // has an index to return.
        if (script::runtime::ownerSlot(*object) == nullptr)
            HV_TRY(script::runtime::setObjectVar(*object, "owner", {script::ScriptValue::ofString(""), script::VarKind::string}));
        HV_TRY_ASSIGN(script::SymbolId id, script::internLowered("owner"));
        HV_TRY(script::runtime::storeVariable(runtime, *object, *object->vars.indexOf(id), script::ScriptValue::ofString(owner)));
        // Happens just with an owner given; without one the place set by the class scripts stands,
        // such as the 10 in a generated rule weapon class.
        script::runtime::setPlaceValue(*object, script::runtime::kBackpackPlace);
    }
    // The flag separates a count of 0 from no count at all.
    if (countGiven) script::runtime::setCountValue(*object, count);
    return object;
}

Status refreshSideRoles(state::World& world, const battle::state::BattleState* battle) {
    using battle::state::BattlePhase;
    // Dropping the battle leaves each object without a side, so party membership alone decides.
    if (battle != nullptr && (battle->phase == BattlePhase::won || battle->phase == BattlePhase::lost)) battle = nullptr;
    ScriptRuntime& runtime = *world.runtime;
    const std::vector<ScriptObject*> party = core::partyHeroes(world);
    using script::runtime::kEnemyRole;
    using script::runtime::kHeroRole;
    for (const auto& owned : runtime.objects) {
        ScriptObject& object = *owned;
        // -1 stands for no slot and differs from every side, so such an object outside the party
        // loses both roles.
        int side = -1;
        if (battle != nullptr)
            for (const battle::state::FighterSlot& slot : battle->fighters)
                if (slot.object == &object) {
                    side = slot.side;
                    break;
                }
        const bool inParty = std::find(party.begin(), party.end(), &object) != party.end();
        if (inParty) {
            // A party member fighting on the enemy side holds both roles; on another side, or in
            // no battle, it is a Hero alone.
            if (side != battle::state::kEnemySide) {
                HV_TRY(script::runtime::setFighterRole(runtime, object, kEnemyRole, false));
                HV_TRY(script::runtime::setFighterRole(runtime, object, kHeroRole, true));
            } else {
                HV_TRY(script::runtime::setFighterRole(runtime, object, kHeroRole, true));
                HV_TRY(script::runtime::setFighterRole(runtime, object, kEnemyRole, true));
            }
        } else if (side == battle::state::kHeroSide) {
            HV_TRY(script::runtime::setFighterRole(runtime, object, kEnemyRole, false));
            HV_TRY(script::runtime::setFighterRole(runtime, object, kHeroRole, true));
        } else {
            // Civilians and neutral objects outside the party end with neither role. The old role
            // is cleared before the new one is set, so the object does not hold both in between.
            HV_TRY(script::runtime::setFighterRole(runtime, object, kHeroRole, false));
            HV_TRY(script::runtime::setFighterRole(runtime, object, kEnemyRole, side == battle::state::kEnemySide));
        }
    }
    return {};
}

// Heroes are handled in any level, other actors in combat levels alone. A missing level object
// counts as no combat.
void equipHandWeapons(state::World& world) {
    ScriptRuntime& runtime = *world.runtime;
    ScriptObject* level = world.level_object;
    const bool combat = level != nullptr && script::runtime::isCombatLevel(level->cls);
    for (const auto& owned : runtime.objects) {
        ScriptObject& actor = *owned;
        if (actor.engine == nullptr || actor.engine->kind != state::ObjectKind::actor) continue;
        const bool hero = actor.engine->hero != 0;
        if (!combat && !hero) continue;
        ScriptObject* held = core::findItemAt(runtime.objects, actor, script::runtime::kHandPlace);
        if (hero) {
            // A hero with an empty hand, or with something other than a weapon in it, gets the
            // stance for no weapon.
            battle::setFighterStance(world, level, actor, isWeapon(held) ? held : nullptr);
        } else if (isWeapon(held) && !script::runtime::meshmorphName(*held).empty()) {
            battle::setFighterStance(world, level, actor, held);
        }
    }
}

}  // namespace halvren::world
