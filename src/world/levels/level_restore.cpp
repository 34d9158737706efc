/*
 * Lays a saved level over a freshly started World, and runs the steps for entering a level again.
 * The restore makes absent objects and sets flags first, then fills in values and subscriptions,
 * then settles what follows from them: leftover objects, ammunition, hand weapons, stuck heroes,
 * idle animations and walk rules. Saved and live objects are matched by name. Re-entry clears
 * passing state, runs the restore scripts and shows the level. An error ends either sequence and
 * leaves the finished steps in place.
 */
#include "world/levels/level_restore.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "base/log.h"
#include "base/memory_boundary.h"
#include "base/text.h"
#include "classic/class_loading.h"
#include "core/abilities/fighter_setup.h"
#include "core/item_queries.h"
#include "script/runtime/restore.h"
#include "script/runtime/trait_calls.h"
#include "script/symbols.h"
#include "world/tick/actor_anim.h"
#include "world/interact/ammo_stack.h"
#include "world/tick/area_walk.h"
#include "world/objects/block_objects.h"
#include "world/levels/level_setup.h"
#include "world/levels/level_start.h"
#include "world/objects/object_startup.h"
#include "world/tick/placement.h"
#include "world/state/object_tests.h"
#include "world/tick/walk_cells.h"
#include "world/objects/world_objects.h"
#include "world/objects/world_record.h"

namespace halvren::world {

namespace {

using script::ScriptValue;
using script::runtime::ScriptObject;
using script::runtime::ScriptRuntime;
using script::runtime::TraitHookCache;
using script::runtime::VarSlot;

// Longer saved component variable names are never restored.
constexpr std::size_t kSavedVarNameLimit = 128;
// The animation clock of a restarted item animation: far past its last frame.
constexpr float kRestartedItemClock = 1000000.0f;
// A stuck hero is set on a path only when nearer than this many background pixels.
constexpr float kPathReach = 32.0f;

// A component has a host, so this accepts just the objects that stand on their own and have an
// engine record.
bool isWorldObject(const ScriptObject& object) { return object.engine != nullptr && object.host == nullptr; }

// Reads the engine record without a test, so isWorldObject has to be asked first, as reentrySteps
// does.
bool isAnim(const ScriptObject& object) {
    return object.engine->kind == state::ObjectKind::anim || object.engine->kind == state::ObjectKind::active_anim;
}

Status callFunction(ScriptRuntime& runtime, ScriptObject& object, std::string_view name) {
    auto result = script::runtime::callObjectFunction(runtime, object, name, nullptr, 0);
    if (!result) return result.error();
    return {};
}

Status callHook(ScriptRuntime& runtime, ScriptObject& object, TraitHookCache& cache, std::string_view method) {
    ScriptObject* hosts[] = {&object};
    auto result = script::runtime::callTraitMethod(runtime, hosts, 1, script::runtime::hookMethod(cache, method), nullptr, 0);
    if (!result) return result.error();
    return {};
}

// No route and no walk under way.
void resetWalk(state::World& world, ScriptObject& object) {
    state::WorldObject& record = *object.engine;
    state::WalkRoute& route = record.walk_route;
    route.points.clear();
    route.heights.clear();
    route.linkTags.clear();
    route.nextPoint = 0;
    // -1 means that no point has been faced; 0 would name the first point of the next route.
    route.facedPoint = -1;
    route.pathWalk = 0;
    record.walking = 0;
    resetActorRoute(world, object);
}

// Drops running, queued and requested scriptlets and gives the interface and camera back.
// Otherwise a scriptlet begun by the level's start would run on over the restored objects.
void clearScriptletState(state::World& world) {
    world.scriptlet_run = {};
    world.queued_run = {};
    world.queued_run_present = 0;
    world.requested_scriptlets.clear();
    world.addon_scriptlet.clear();
    world.signature = {};
    world.panorama_on = 0;
    world.gui_disabled = 0;
    world.auto_camera = 1;
}

// A saved object missing from the World, made from its block or class;
// none when it is ambient or neither answers (warned).
Result<ScriptObject*> makeSavedObject(state::World& world, const state::SavedObject& saved) {
    if (saved.kind == state::ObjectKind::ambient) return static_cast<ScriptObject*>(nullptr);
    ScriptObject* made = nullptr;
    if (world.block_hook != nullptr) {
        HV_TRY_ASSIGN(made, spawnBlockByPath(world, saved.name, saved.class_name, nullptr));
        // Nothing made is a warning, not an error: the caller passes over this object and one
        // absent class does not cost the rest of the save.
        if (made == nullptr) {
            HV_TRY(countWorldWarning(world, "class ", saved.class_name));
            return made;
        }
        if (made->engine != nullptr) made->engine->kind = saved.kind;
    } else {
        ScriptRuntime& runtime = *world.runtime;
        auto cls = classic::loadClass(runtime, saved.class_name);
        // Exhausted memory ends the restore. After another failure the class text is fetched and
        // the load tried once more.
        if (!cls && cls.error() == Error::OutOfMemory) return Error::OutOfMemory;
        if (!cls) {
            HV_TRY_ASSIGN(const bool fetched, fetchLevelClassText(world, saved.class_name));
            if (!fetched) {
                HV_TRY(countWorldWarning(world, "class ", saved.class_name));
                return made;
            }
            cls = classic::loadClass(runtime, saved.class_name);
            if (!cls) {
                HV_TRY(logClassWarning(world, saved.class_name, cls.error()));
                return made;
            }
        }
        state::WorldObject record;
        classic::setKindFromPath(record, classic::classPathExtension(saved.class_name));
        // The saved kind replaces the one read from the path, as it replaces the block's kind in
        // the other branch.
        record.kind = saved.kind;
        HV_TRY_ASSIGN(made, createObject(world, saved.name, *cls, record));
    }
    if (state::isActor(made)) HV_TRY(startObjectScripts(world, *made));
    return made;
}

// Needs an object with an engine record, which restoreObjects checks. Most flags keep just their
// lowest bit, so a saved 3 becomes 1 and a saved 2 becomes 0.
void takeSavedFlags(state::World& world, ScriptObject& object, const state::SavedObject& saved) {
    state::WorldObject& record = *object.engine;
    record.in_party = saved.in_party & 1u;
    object.active = saved.live & 1u;
    record.disabled = saved.disabled & 1u;
    record.placed = saved.placed & 1u;
    record.second_walk_grid = saved.floor & 1u;
    record.stance = saved.stance;
    record.reserved = saved.reserved & 1u;
    record.idle_override.assign(saved.idle);
    // Saved objects come back standing; a walk begun by the level's start would carry them away
    // from their restored place.
    resetWalk(world, object);
    const bool item = record.kind == state::ObjectKind::item || record.kind == state::ObjectKind::weapon;
    // Items and weapons alone restart the saved animation. Actors get their idle animation near
    // the end of restoreSteps.
    if (!item || saved.anim.empty()) return;
    // As the item animation native starts it, then past its end.
    record.current_animation.assign(saved.anim);
    playActorAnim(world, object, saved.anim, 0, 0);
    // These follow playActorAnim so that the saved hold flag and the late clock stand over what
    // the call sets. The clock makes the item show its animation as finished instead of playing it
    // again.
    record.animation_playing = 1;
    record.hold = saved.anim_flag & 1u;
    record.anim_clock = kRestartedItemClock;
}

Status restoreObjects(state::World& world, const state::SavedLevel& saved) {
    ScriptRuntime& runtime = *world.runtime;
    for (const state::SavedObject& entry : saved.objects) {
        ScriptObject* object = script::runtime::objectByName(runtime, entry.name);
        if (object == nullptr) {
            HV_TRY_ASSIGN(object, makeSavedObject(world, entry));
        }
        // Ambient objects and those whose class gave nothing end here as null; objects just made
        // go on and take the saved flags like the others.
        if (object == nullptr || object->engine == nullptr) continue;
        takeSavedFlags(world, *object, entry);
    }
    return {};
}

// An inactive component of the same name is passed over, so a saved value cannot land in one that
// has been switched off.
ScriptObject* liveComponent(ScriptObject& host, std::string_view name) {
    for (ScriptObject* component : host.components)
        if (component->active != 0 && component->name == name) return component;
    return nullptr;
}

// Writes into variables the component already has and adds none. A name that is too long, unknown
// as a symbol or not among its variables is skipped without a warning.
Status restoreComponent(state::World& world, ScriptObject& component, const state::SavedComponent& saved) {
    ScriptRuntime& runtime = *world.runtime;
    for (const script::runtime::SavedVar& var : saved.vars) {
        if (var.name.size() > kSavedVarNameLimit) continue;
        const auto id = script::lookupSymbol(text::toLowerAscii(var.name));
        if (!id) continue;
        const auto index = component.vars.indexOf(*id);
        if (!index) continue;
        HV_TRY_ASSIGN(ScriptValue value, script::runtime::restoreSavedValue(runtime, runtime.arena, var.value, world.level_name));
        component.vars.slotAt(*index).value = value;
    }
    return {};
}

// A second walk over the saved objects, separate from restoreObjects so that those which could be
// made exist before the first value is restored.
Status restoreValues(state::World& world, const state::SavedLevel& saved) {
    ScriptRuntime& runtime = *world.runtime;
    for (const state::SavedObject& entry : saved.objects) {
        ScriptObject* object = script::runtime::objectByName(runtime, entry.name);
        if (object == nullptr) continue;
        std::vector<state::WeaponSkill> skills;
        skills.reserve(entry.skills.size());
        for (const state::SavedSkill& skill : entry.skills)
            skills.push_back({static_cast<std::uint32_t>(skill.a), skill.b, skill.c});
        HV_TRY(restoreObjectState(world, *object, {entry.vars.data(), static_cast<std::uint32_t>(entry.vars.size())},
                                  skills, entry.points));
        // Inside this loop `saved` is the component, hiding the level's parameter of the same
        // name.
        for (const state::SavedComponent& saved : entry.components) {
            ScriptObject* component = liveComponent(*object, saved.name);
            if (component == nullptr) {
                logWarningf("save: ", entry.name, " has no component ", saved.name, " (its values are dropped)");
                continue;
            }
            HV_TRY(restoreComponent(world, *component, saved));
        }
    }
    return {};
}

// The whole name is tried first, so an object with '#' in its own name is still found. Otherwise
// the last '#' splits host from component: "guard#1#bow" is the component "bow" of "guard#1".
// Inactive components match too, unlike in liveComponent.
ScriptObject* savedListener(ScriptRuntime& runtime, std::string_view name) {
    if (ScriptObject* object = script::runtime::objectByName(runtime, name)) return object;
    const std::size_t hash = name.rfind('#');
    if (hash == std::string_view::npos) return nullptr;
    ScriptObject* host = script::runtime::objectByName(runtime, name.substr(0, hash));
    if (host == nullptr) return nullptr;
    for (ScriptObject* component : host->components)
        if (component->name == name.substr(hash + 1)) return component;
    return nullptr;
}

Status restoreSubscriptions(state::World& world, const state::SavedLevel& saved) {
    ScriptRuntime& runtime = *world.runtime;
    // What listens on a host outside the level's objects (the game object) stays.
    auto& subscriptions = runtime.subscriptions;
    // The level's start has already subscribed its own handlers. Those of level objects are
    // removed so that the save alone decides what they hear, with no handler entered twice.
    subscriptions.erase(std::remove_if(subscriptions.begin(), subscriptions.end(),
                                       [](const script::runtime::EventSubscription& s) {
                                           if (s.listener == nullptr) return false;
                                           // A component is judged by its host, since the engine
                                           // record that marks a level object is looked for there.
                                           const ScriptObject* host = s.listener->host != nullptr ? s.listener->host : s.listener;
                                           return host->engine != nullptr;
                                       }),
                        subscriptions.end());
    for (const state::SavedSubscription& entry : saved.subscriptions) {
        ScriptObject* listener = savedListener(runtime, entry.listener);
        if (listener == nullptr) {
            logWarningf("save: no ", entry.listener, " to hear ", entry.event, " (dropped)");
            continue;
        }
        auto heard = script::runtime::subscribeHandler(runtime, listener, entry.event, entry.handler);
        if (heard) continue;
        // Exhausted memory ends the restore; another refusal costs this one subscription and is
        // warned about.
        if (heard.error() == Error::OutOfMemory) return Error::OutOfMemory;
        script::runtime::warnSaveDropped(entry.listener, entry.event, entry.handler, heard.error());
    }
    return {};
}

// Turns off what the level's start made but the save does not list. The objects stay in the
// runtime's list, so pointers to them remain good.
void disableForeignObjects(state::World& world, const state::SavedLevel& saved) {
    std::unordered_set<std::string> names;
    names.reserve(saved.objects.size());
    // Lower-cased here and at the lookup, so a difference in case does not make an object foreign.
    for (const state::SavedObject& entry : saved.objects) names.insert(text::toLowerAscii(entry.name));
    for (const auto& owned : world.runtime->objects) {
        ScriptObject& object = *owned;
        if (!isWorldObject(object)) continue;
        state::WorldObject& record = *object.engine;
        // Ambient objects are spared because makeSavedObject does not make them again either.
        if (record.kind == state::ObjectKind::level || record.kind == state::ObjectKind::ambient) continue;
        if (record.from_class_file != 0 || names.count(text::toLowerAscii(object.name)) != 0) continue;
        record.disabled = 1;
        object.active = 0;
    }
}

Status shareAmmunition(state::World& world) {
    const std::vector<ScriptObject*> heroes = core::partyHeroes(world);
    // Asks about the whole party, not the hero of the outer loop, so ammunition owned by one hero
    // is offered to each of them.
    const auto ownedByParty = [&](std::string_view owner) {
        return std::any_of(heroes.begin(), heroes.end(),
                           [&](const ScriptObject* hero) { return text::equalsNoCase(hero->name, owner); });
    };
    auto& objects = world.runtime->objects;
    for (ScriptObject* hero : heroes)
        // New stacks join the list as it is walked; they are asked about too.
        for (std::size_t i = 0; i < objects.size(); ++i) {
            // The reference outlives growth of the list, which holds pointers to the objects and
            // not the objects themselves.
            ScriptObject& item = *objects[i];
            // Relies on disableForeignObjects having run: leftover ammunition is disabled by now
            // and starts no stacks.
            if (!isWorldObject(item) || item.engine->disabled != 0) continue;
            if (item.engine->kind != state::ObjectKind::item && item.engine->kind != state::ObjectKind::weapon) continue;
            const VarSlot* kind = script::runtime::kindSlot(item);
            if (kind == nullptr || script::valueAsInt(kind->value) != kAmmoItemKind) continue;
            if (!ownedByParty(core::ownerText(item))) continue;
            // The stack found is not used; the call is made for the new stack it can add.
            HV_TRY(findAmmoStack(world, *hero, item));
        }
    return {};
}

bool validGrid(const data::WalkMap& grid) { return grid.present && grid.width != 0 && grid.height != 0; }

// t is how far along the segment the nearest point lies, held to 0..1. For the segment (0, 0) to
// (10, 0), the point (3, 4) gives t = 0.3 and distance 4, while (13, 4) gives 1.3, cut to 1, and
// distance 5. A segment of no length keeps t at 0 and measures to its one point.
float pointToSegment(float px, float py, float ax, float ay, float bx, float by) {
    const float dx = bx - ax, dy = by - ay;
    const float length = dx * dx + dy * dy;
    float t = length > 0.0f ? ((px - ax) * dx + (py - ay) * dy) / length : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

struct CellCentre {
    float x = 0, y = 0;
};

// A walk cell is 8 pixels wide and high: cell (2, 5) has its centre at (20, 44).
CellCentre cellCentre(float cellX, float cellY) {
    const auto whole = [](float v) { return static_cast<float>(script::floatAsInt64(v)); };
    return {(whole(cellX) + 0.5f) * 8.0f, (whole(cellY) + 0.5f) * 8.0f};
}

// From its start cell's centre through its points to its end cell's centre.
float distanceToPath(const data::LevelPath& path, float x, float y) {
    std::vector<CellCentre> line;
    line.reserve(path.points.size() + 2);
    // The link holds cells and the path's points are already in pixels, so just the two ends are
    // converted. With both ends added, a path without points still has one segment.
    line.push_back(cellCentre(path.link[0], path.link[1]));
    for (const data::LevelPathPoint& point : path.points) line.push_back({point.x, point.y});
    line.push_back(cellCentre(path.link[2], path.link[3]));
    float best = std::numeric_limits<float>::infinity();
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
        const float d = pointToSegment(x, y, line[i].x, line[i].y, line[i + 1].x, line[i + 1].y);
        // Returned at once because std::min(best, d) would keep best and hide the NaN. The caller
        // then passes over the path.
        if (std::isnan(d)) return d;
        best = std::min(best, d);
    }
    return best;
}

// Tries the mildest remedy first: a hero near a walkable cell is left alone, then the other walk
// grid is tried at the same spot, then the hero moves to an end of a path within reach. If none
// applies the hero stays put.
void freeStuckHero(state::World& world, ScriptObject& hero) {
    state::WorldObject& record = *hero.engine;
    const data::WalkMap& first = world.geometry.walkMap;
    const data::WalkMap& second = world.geometry.walkMap2;
    // A record may name the second grid where the level has none; the first is used then.
    const bool onSecond = record.second_walk_grid == 1 && second.present;
    const data::WalkMap& grid = onSecond ? second : first;
    if (!validGrid(grid)) return;
    const state::Vec2 at = screenPosOf(world, hero);
    // floor, unlike truncation, keeps positions left of or above the grid outside it: pixel 20 is
    // in cell 2, pixel -3 in cell -1 and not 0. The clamp bounds huge values before they become
    // integers.
    const auto cellOf = [](float v) { return script::floatAsInt64(std::clamp(std::floor(v / 8.0f), -1e9f, 1e9f)); };
    const WalkCellPos cell{cellOf(at.x), cellOf(at.y)};
    if (nearestWalkableCell(grid, cell)) return;
    if (second.present) {
        const data::WalkMap& other = record.second_walk_grid == 1 && validGrid(first) ? first : second;
        if (nearestWalkableCell(other, cell)) {
            // The hero changes grid without moving. The walk is reset because its route was laid
            // for the grid just left.
            record.second_walk_grid = record.second_walk_grid == 1 ? 0 : 1;
            resetWalk(world, hero);
            return;
        }
    }
    const data::LevelPath* nearest = nullptr;
    float nearestDistance = kPathReach;
    for (const data::LevelPath& path : world.geometry.paths) {
        const float d = distanceToPath(path, at.x, at.y);
        // The comparison is strict: a path exactly 32 pixels away is out of reach, and of two
        // equally near paths the earlier one stays chosen.
        if (std::isnan(d) || !(d < nearestDistance)) continue;
        nearest = &path;
        nearestDistance = d;
    }
    if (nearest == nullptr) return;
    resetWalk(world, hero);
    const CellCentre start = cellCentre(nearest->link[0], nearest->link[1]);
    const CellCentre end = cellCentre(nearest->link[2], nearest->link[3]);
    // The end is chosen by the hero's distance to the two end cells, not by the nearest point on
    // the path; a tie goes to the start.
    const bool toEnd = std::hypot(end.x - at.x, end.y - at.y) < std::hypot(start.x - at.x, start.y - at.y);
    const CellCentre target = toEnd ? end : start;
    const state::Vec3 point = walkCellToWorld(world, grid, target.x, target.y);
    script::runtime::setPosition(hero, {point.x, point.y, point.z});
}

Status applyWalkRules(state::World& world, const state::SavedLevel& saved) {
    // Forbidding first: a cell one rule closes and another opens ends open.
    for (const bool allowed : {false, true})
        for (const state::AreaWalkRule& rule : saved.walk_rules)
            if ((rule.allowed != 0) == allowed) HV_TRY(setAreaWalkable(world, rule.area, allowed, rule.layer));
    return {};
}

// The order matters: values and subscriptions look objects up by name, so the objects come first,
// and ammunition is shared after leftover objects have been disabled.
Status restoreSteps(const state::SavedLevel& saved, state::World& world) {
    clearScriptletState(world);
    HV_TRY(restoreObjects(world, saved));
    HV_TRY(restoreValues(world, saved));
    HV_TRY(restoreSubscriptions(world, saved));
    disableForeignObjects(world, saved);
    HV_TRY(shareAmmunition(world));
    equipHandWeapons(world);
    // A hero not placed has no spot in the level to be freed from.
    for (ScriptObject* hero : core::partyHeroes(world))
        if (hero->engine->placed != 0) freeStuckHero(world, *hero);
    ScriptRuntime& runtime = *world.runtime;
    // Runs after restoreObjects, so the saved idle texts are in the records by now. Components are
    // left out by the host test.
    for (std::size_t i = 0; i < runtime.objects.size(); ++i)
        if (state::isActor(runtime.objects[i].get()) && runtime.objects[i]->host == nullptr)
            startIdleAnim(world, *runtime.objects[i]);
    HV_TRY(applyWalkRules(world, saved));
    // Outside a battle null is passed, even if the World still holds a battle record.
    return refreshSideRoles(world, world.inBattle ? world.battle.get() : nullptr);
}

// The list is emptied even when a name finds no actor, so a placement is tried once and does not
// return at the next entry.
void putPendingPlacements(state::World& world) {
    ScriptRuntime& runtime = *world.runtime;
    for (const state::PendingPlacement& placement : world.pending_placements) {
        ScriptObject* actor = script::runtime::objectByName(runtime, placement.fighter);
        if (!state::isActor(actor)) continue;
        actor->engine->second_walk_grid = static_cast<std::uint8_t>(placement.floor & 1);
        script::runtime::setPosition(*actor, {placement.x, placement.y, placement.z});
        setAngleValue(*actor, placement.angle);
        actor->engine->placed = 1;
    }
    world.pending_placements.clear();
}

Status reentrySteps(state::World& world) {
    world.level_to_load.clear();
    world.pending_interaction = {};
    world.panorama_on = 0;
    world.gui_disabled = 0;
    // A running scriptlet may be steering the camera, so automatic movement comes back only when
    // none runs.
    if (world.scriptlet_run.running == 0) world.auto_camera = 1;
    world.attack_camera = {};
    world.fade_level = 0;
    world.fade_target = 0;
    ScriptRuntime& runtime = *world.runtime;
    // Party members may have been made inactive since the level was last entered; they are woken
    // before the level's scripts run.
    for (const auto& owned : runtime.objects)
        if (isWorldObject(*owned) && owned->engine->in_party != 0) owned->active = 1;
    if (ScriptObject* level = world.level_object) {
        HV_TRY(callFunction(runtime, *level, "restore"));
        // Without a qualified name the level's actors are not placed and its entry is not run, but
        // the restore hook still is.
        if (!world.data_source.qualifiedName.empty()) {
            HV_TRY(placeLevelActors(world, true));
            HV_TRY(levelEntry(world));
        }
        static TraitHookCache onRestore;
        HV_TRY(callHook(runtime, *level, onRestore, "Level.OnRestore"));
    }
    // Placed after the level's scripts and hook, so a pending placement wins over a position they
    // set.
    putPendingPlacements(world);
    // Hooks may make objects: the loop runs to the list's current end.
    for (std::size_t i = 0; i < runtime.objects.size(); ++i) {
        ScriptObject& object = *runtime.objects[i];
        // isWorldObject stands first because isAnim reads the engine record it tests for.
        if (!isWorldObject(object) || !isAnim(object)) continue;
        HV_TRY(callFunction(runtime, object, "restore"));
        static TraitHookCache animRestore;
        HV_TRY(callHook(runtime, object, animRestore, "Anim.OnRestore"));
    }
    // Comes last, so the level is shown with its actors placed and its restore hooks done.
    return showLevel(world);
}

}  // namespace

Status restoreLevel(const state::SavedLevel& saved, state::World& world) {
    // Tested up front, since the steps dereference the runtime without asking again.
    if (world.runtime == nullptr) return Error::NoWorld;
    return withMemoryBoundary([&]() -> Status { return restoreSteps(saved, world); });
}

// Takes no save and works on the World as it stands; restoreLevel does not call it, so laying a
// save over a World runs none of the restore hooks.
Status runLevelRestore(state::World& world) {
    if (world.runtime == nullptr) return Error::NoWorld;
    return withMemoryBoundary([&]() -> Status { return reentrySteps(world); });
}

}  // namespace halvren::world
