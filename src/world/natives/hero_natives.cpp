// The party's heroes: who is one, placing, enabling and finding them.
#include "base/text.h"
#include "core/natives/native_args.h"
#include "script/runtime/native_bodies.h"
#include "script/runtime/runtime.h"
#include "world/tick/area_outline.h"
#include "world/natives/level_deferral.h"
#include "world/natives/native_families.h"
#include "world/natives/native_values.h"
#include "world/objects/object_startup.h"
#include "world/tick/placement.h"
#include "world/tick/world_tick.h"

namespace halvren::world {

using script::ScriptValue;
using script::runtime::ScriptObject;
using script::runtime::ScriptRuntime;

namespace {

// In the party and not left out of it.
bool isPartyMember(ScriptObject& object) {
    // The engine record's flag and the script-side value must agree: in_party set and the outside
    // value 0. nativeEnableEnumerate writes both together with opposite senses. Objects without an
    // engine record are ruled out first because the flag is read through that record.
    return object.engine != nullptr && object.engine->in_party != 0 && script::runtime::outsidePartyValue(object) == 0;
}

// Tests the engine flag and `active` directly instead of calling isPartyMember, so the script-side
// outside value plays no part, and a hero switched off by nativeDisableHeroes answers 0. An
// unknown name also answers 0.
Result<ScriptValue> nativeIsHero(void*, ScriptRuntime& runtime, ScriptObject*, const ScriptValue* args, std::uint32_t count) {
    ScriptObject* actor = script::runtime::objectByName(runtime, core::argText(args, count, 0));
    const bool hero = actor != nullptr && actor->engine != nullptr && actor->engine->in_party != 0 && actor->active != 0;
    return ScriptValue::ofInt(hero ? 1 : 0);
}

Result<ScriptValue> nativeSelectedHero(void* context, ScriptRuntime&, ScriptObject*, const ScriptValue*, std::uint32_t) {
    return ScriptValue::ofString(nativeWorld(context).selected_hero);
}

Result<ScriptValue> nativePlaceHeroes(void* context, ScriptRuntime&, ScriptObject*, const ScriptValue* args,
                                      std::uint32_t count) {
    state::World& world = nativeWorld(context);
    // Deferral is asked before the arguments are checked, so a call kept for the next level moves
    // nobody in this one.
    HV_TRY_ASSIGN(bool deferred, deferLevelCall(world, state::DeferredKind::place_heroes, args, count));
    // The kind test also guards the read of the text payload. A kept call answers 0 like a refused
    // one; 1 means the placement was run now.
    if (deferred || count == 0 || args[0].kind != script::ValueKind::string) return ScriptValue::ofInt(0);
    placeActorsAtNamedPoints(world, args[0].payload.s, core::argInt(args, count, 1));
    world.camera_snap = 1;
    return ScriptValue::ofInt(1);
}

Result<ScriptValue> nativeEnableEnumerate(void* context, ScriptRuntime& runtime, ScriptObject*, const ScriptValue* args,
                                          std::uint32_t count) {
    state::World& world = nativeWorld(context);
    if (count < 2) return ScriptValue::ofInt(0);
    ScriptObject* hero = script::runtime::objectByName(runtime, core::argText(args, count, 0));
    if (hero == nullptr || hero->engine == nullptr || hero->engine->hero == 0) return ScriptValue::ofInt(0);
    const bool on = core::argInt(args, count, 1) != 0;
    // The two flags have opposite senses: a second argument of 1 stores 0 in the outside slot and
    // 1 in in_party, and an argument of 0 does the reverse. Writing just one would make
    // isPartyMember reject the hero.
    storeIntKeepingKind(script::runtime::outsidePartySlot(*hero), on ? 0 : 1);
    hero->engine->in_party = on ? 1 : 0;
    // Comes after both flags are written, so the refresh works from the new membership. The battle
    // is handed over only while one is running, otherwise null.
    HV_TRY(refreshSideRoles(world, world.inBattle ? world.battle.get() : nullptr));
    return ScriptValue::ofInt(0);
}

Result<ScriptValue> nativeDisableHeroes(void* context, ScriptRuntime& runtime, ScriptObject*, const ScriptValue* args,
                                        std::uint32_t count) {
    state::World& world = nativeWorld(context);
    HV_TRY_ASSIGN(bool deferred, deferLevelCall(world, state::DeferredKind::disable_heroes, args, count));
    if (deferred) return ScriptValue::ofInt(0);
    // The selected hero stays active, matched by name without regard to case. Party membership is
    // untouched, which is how nativeEnableHeroes can find the same heroes again.
    for (const auto& object : runtime.objects)
        if (isPartyMember(*object) && !text::equalsNoCase(object->name, world.selected_hero)) object->active = 0;
    return ScriptValue::ofInt(0);
}

// Nothing records who was active before, so all party members become active, whatever had switched
// them off.
Result<ScriptValue> nativeEnableHeroes(void*, ScriptRuntime& runtime, ScriptObject*, const ScriptValue*, std::uint32_t) {
    for (const auto& object : runtime.objects)
        if (isPartyMember(*object)) object->active = 1;
    return ScriptValue::ofInt(0);
}

Result<ScriptValue> nativeHeroInArea(void* context, ScriptRuntime&, ScriptObject*, const ScriptValue* args,
                                     std::uint32_t count) {
    state::World& world = nativeWorld(context);
    const data::LevelArea* area = findAreaOutline(world.geometry.areas, core::argText(args, count, 0));
    if (area == nullptr) return ScriptValue::ofInt(0);
    // Done before the loop because the loop walks world.actors.
    scanNewActors(world);
    for (ScriptObject* actor : world.actors) {
        const state::WorldObject* record = actor->engine;
        // A hero counts only while active and placed, since the test below needs a position on the
        // level.
        if (record == nullptr || record->in_party == 0 || actor->active == 0 || record->placed == 0) continue;
        // The outline is compared with the actor's screen position, not with its world position;
        // one hero inside is enough to answer 1.
        const state::Vec2 point = screenPosOf(world, *actor);
        if (pointInPolygon(area->points, point.x, point.y)) return ScriptValue::ofInt(1);
    }
    return ScriptValue::ofInt(0);
}

}  // namespace

// The bodies take a world reference from their context without testing it themselves, so each one
// is entered through needsWorld.
void registerHeroNatives() {
    script::runtime::addNativeBodies({
        {"GUI_IsHero", needsWorld<nativeIsHero>},
        {"GUI_GetSelectedHero", needsWorld<nativeSelectedHero>},
        {"PlaceHeroes", needsWorld<nativePlaceHeroes>},
        {"HERO_EnableEnumerate", needsWorld<nativeEnableEnumerate>},
        {"DisableHeroes", needsWorld<nativeDisableHeroes>},
        {"EnableHeroes", needsWorld<nativeEnableHeroes>},
        {"HeroInArea", needsWorld<nativeHeroInArea>},
    });
}

}  // namespace halvren::world
