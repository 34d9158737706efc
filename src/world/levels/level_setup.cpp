/*
 * Fills a level's World with the party that travels into it and puts actors in their places. The
 * carry is laid over objects the level already has, or objects are made for it; then values and
 * listeners are restored and newly made party actors are stood near a leader. Placement reads the
 * level's declaration: a placement list, fields of child blocks, or an entry point for the
 * selected hero. Names that match no object are counted or logged and the work goes on without
 * them. A separate check asks an animation's scripts whether it is drawn.
 */
#include "world/levels/level_setup.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <optional>

#include "base/log.h"
#include "base/memory_boundary.h"
#include "base/text.h"
#include "classic/class_loading.h"
#include "core/abilities/fighter_setup.h"
#include "data/archive/safe_path.h"
#include "script/runtime/restore.h"
#include "script/runtime/trait_calls.h"
#include "script/symbols.h"
#include "world/objects/block_objects.h"
#include "world/objects/object_startup.h"
#include "battle/controls/tile_placement.h"
#include "world/tick/actor_anim.h"
#include "world/tick/placement.h"
#include "world/state/object_tests.h"
#include "world/objects/world_objects.h"

namespace halvren::world {

namespace {

using script::ExprKind;
using script::ExprNode;
using script::ScriptValue;
using script::ValueKind;
using script::runtime::ScriptObject;
using script::runtime::ScriptRuntime;
using script::runtime::VarSlot;
using state::isActor;

// Names longer than this are not lower-cased for a lookup; blockObject compares them with the
// objects one by one.
constexpr std::size_t kLongNameBytes = 256;

// A missed name is only tallied, so callers go on after it. The catch turns a failed insertion
// into an error value, since placement calls this outside setupLevelWorld's memory boundary.
Status countUnknown(state::World& world, std::string_view name) {
    try {
        ++world.unknown_name_counts[std::string(name)];
    } catch (const std::bad_alloc&) {
        return Error::OutOfMemory;
    }
    return {};
}

// The match is exact in case and takes in inactive components, which restoreCarriedValues passes
// over.
ScriptObject* findComponent(ScriptObject& host, std::string_view name) {
    for (ScriptObject* component : host.components)
        if (component->name == name) return component;
    return nullptr;
}

// The listener a carried name stands for: an object, else "<object>#<component>".
ScriptObject* findListener(ScriptRuntime& runtime, std::string_view name) {
    // The whole name is tried first, so an object whose own name contains '#' wins over the
    // component reading.
    if (ScriptObject* object = script::runtime::objectByName(runtime, name)) return object;
    // Splits at the last '#': "a#b#c" asks for component "c" of object "a#b".
    const std::size_t hash = name.rfind('#');
    if (hash == std::string_view::npos) return nullptr;
    ScriptObject* host = script::runtime::objectByName(runtime, name.substr(0, hash));
    return host != nullptr ? findComponent(*host, name.substr(hash + 1)) : nullptr;
}

// The starting record of an object the level does not have. A hero outside the party still counts
// as a fighter.
state::WorldObject carriedRecord(const CarriedObject& entry) {
    state::WorldObject record;
    record.kind = entry.kind;
    record.drawn = 1;
    record.in_party = entry.in_party ? 1 : 0;
    record.hero = entry.hero ? 1 : 0;
    record.fighter = entry.in_party || entry.hero ? 1 : 0;
    return record;
}

// Object values, skills and points go in first, then each component's own variables. A carried
// component the object does not have now is skipped without a warning.
Status restoreCarriedValues(state::World& world, ScriptObject& object, const CarriedObject& entry) {
    std::vector<script::runtime::SavedVar> saved;
    saved.reserve(entry.variables.size());
    for (const auto& [name, value] : entry.variables) saved.push_back({name, value});
    HV_TRY(restoreObjectState(world, object, {saved.data(), static_cast<std::uint32_t>(saved.size())}, entry.skills,
                              entry.points));
    for (const auto& [componentName, values] : entry.components) {
        ScriptObject* component = nullptr;
        // Of several components with one name, the first active one takes the values, so they do
        // not land on a switched-off one.
        for (ScriptObject* candidate : object.components)
            if (candidate->active != 0 && candidate->name == componentName) {
                component = candidate;
                break;
            }
        if (component == nullptr) continue;
        std::vector<script::runtime::SavedVar> vars;
        for (const auto& [name, value] : values) vars.push_back({name, value});
        HV_TRY(script::runtime::restoreObjectVars(*world.runtime, world.level_name, *component,
                                                  {vars.data(), static_cast<std::uint32_t>(vars.size())}));
    }
    return {};
}

float angleOf(ScriptObject& object) {
    const VarSlot* slot = script::runtime::angleSlot(object);
    return slot != nullptr ? script::runtime::valueAsFloat(slot->value) : 0.0f;
}

// Within rings 2 to 6 of the leader's cell, the first walkable cell no
// placed hero stands within 16 background pixels of.
void placeNearLeader(state::World& world, ScriptObject& actor, std::vector<ScriptObject*>& heroes) {
    ScriptObject* leader = nullptr;
    // The selected hero leads only if it is a placed actor other than the one being placed;
    // otherwise the first active, placed hero in list order does. With no leader the actor stays
    // unplaced.
    if (ScriptObject* selected = script::runtime::objectByName(*world.runtime, world.selected_hero);
        selected != &actor && isActor(selected) && selected->engine->placed != 0)
        leader = selected;
    if (leader == nullptr)
        for (ScriptObject* hero : heroes)
            if (hero != &actor && hero->active != 0 && hero->engine->placed != 0) {
                leader = hero;
                break;
            }
    if (leader == nullptr) return;
    const std::uint8_t floor = leader->engine->second_walk_grid;
    // The second grid serves only a leader on floor 1 of a level that has it; otherwise the first
    // grid is searched, and the leader's floor number is still what the actor gets.
    const data::WalkMap& grid = floor == 1 && world.geometry.walkMap2.present ? world.geometry.walkMap2 : world.geometry.walkMap;
    if (!grid.present || grid.width == 0 || grid.height == 0) return;
    const auto at = screenPosOf(world, *leader);
    // Cells are 8 pixels wide: 100 gives 12.5 and so cell 12, while -3 gives cell -1, where a
    // plain cast would give 0. The clamp keeps huge values within what the integer cast can hold.
    const auto cellOf = [](float v) { return static_cast<std::int64_t>(std::floor(std::clamp(v / 8.0f, -1e9f, 1e9f))); };
    const std::int64_t cx = cellOf(at.x), cy = cellOf(at.y);
    for (std::int64_t r = 2; r <= 6; ++r)
        for (std::int64_t dy = -r; dy <= r; ++dy)
            for (std::int64_t dx = -r; dx <= r; ++dx) {
                // Visits only the border of the square, as the inner cells belong to smaller
                // rings. For r = 2 that is 16 of the 25 cells, tried row by row from the lowest
                // row and column.
                if (std::max(std::abs(dx), std::abs(dy)) != r) continue;
                const std::int64_t col = cx + dx, row = cy + dy;
                // Has to come before the cell index is computed, since rings around a leader near
                // the edge reach outside the grid.
                if (col < 0 || row < 0 || col >= grid.width || row >= grid.height) continue;
                if ((grid.cells[static_cast<std::size_t>(row * grid.width + col)].flags & 1u) == 0) continue;
                // The middle of the cell: column 12 gives 12.5 * 8 = 100.
                const float px = (static_cast<float>(col) + 0.5f) * 8.0f, py = (static_cast<float>(row) + 0.5f) * 8.0f;
                const bool crowded = std::any_of(heroes.begin(), heroes.end(), [&](ScriptObject* hero) {
                    if (hero == &actor || hero->engine->placed == 0) return false;
                    const auto p = screenPosOf(world, *hero);
                    const float d = std::hypot(p.x - px, p.y - py);
                    // A distance that is not finite does not count as crowding, so a hero without
                    // a usable position cannot block every cell.
                    return std::isfinite(d) && d < 16.0f;
                });
                if (crowded) continue;
                // Once marked as placed, the actor is itself an obstacle for those placed after
                // it, as far as `heroes` lists them; this keeps a group from sharing one cell.
                actor.engine->second_walk_grid = floor;
                actor.engine->placed = 1;
                const state::Vec3 cell = walkCellToWorld(world, grid, px, py);
                script::runtime::setPosition(actor, {cell.x, cell.y, cell.z});
                if (VarSlot* slot = script::runtime::angleSlot(actor)) script::runtime::setFloatByKind(*slot, angleOf(*leader));
                startIdleAnim(world, actor);
                return;
            }
}

// A level may start with items for a hero who no longer holds them. An item or weapon whose owner
// is in the carry, but which is not there itself, is disabled: if the level gives "mara" a sword
// and the carry has "mara" without it, the sword goes. It reads the party and hero marks, so these
// must be settled first.
void putAwayPartyItems(state::World& world, const PartyCarry& carry) {
    // Names are compared without regard to case, and entries marked dropped count as well.
    const auto carried = [&](std::string_view name) {
        return std::any_of(carry.objects.begin(), carry.objects.end(),
                           [&](const CarriedObject& entry) { return text::equalsNoCase(entry.name, name); });
    };
    for (const auto& owned : world.runtime->objects) {
        ScriptObject& object = *owned;
        if (object.engine == nullptr || object.host != nullptr) continue;
        const state::WorldObject& r = *object.engine;
        if (r.kind != state::ObjectKind::item && r.kind != state::ObjectKind::weapon) continue;
        if (r.in_party != 0 || r.disabled != 0) continue;
        const VarSlot* place = script::runtime::placeSlot(object);
        const std::int32_t where = place != nullptr ? script::valueAsInt(place->value) : 0;
        std::string_view owner;
        if (const VarSlot* slot = script::runtime::ownerSlot(object); slot != nullptr && slot->value.kind == ValueKind::string)
            owner = slot->value.payload.s;
        bool looked = where == 200;
        // Other places from 1 up matter only when the owner is an object now in the party or
        // marked as a hero.
        if (!looked && where >= 1 && !owner.empty()) {
            const ScriptObject* holder = script::runtime::objectByName(*world.runtime, owner);
            looked = holder != nullptr && holder->engine != nullptr && (holder->engine->in_party != 0 || holder->engine->hero != 0);
        }
        if (!looked) continue;
        if (carried(owner) && !carried(object.name)) {
            object.engine->disabled = 1;
            object.active = 0;
        }
    }
}

// Each carry entry ends in one of three ways: a hero outside the party is at most taken out of the
// level's party, an existing object is taken over, and a missing one is made. Only the last two
// restore values and enter `broughtIn`, which later decides whose subscriptions are replaced.
Status takeInParty(const PartyCarry& carry, state::World& world, std::vector<ScriptObject*>& broughtIn) {
    ScriptRuntime& runtime = *world.runtime;
    std::vector<ScriptObject*> partyList;
    for (const CarriedObject& entry : carry.objects) {
        ScriptObject* object = script::runtime::objectByName(runtime, entry.name);
        // Such a hero keeps the values the level gave it. If the level had put it in the party it
        // is taken out and switched off, and also disabled when the entry is dropped.
        if (object != nullptr && object->engine != nullptr && entry.hero && !entry.in_party) {
            if (object->engine->in_party != 0) {
                object->engine->in_party = 0;
                object->active = 0;
                if (entry.dropped) object->engine->disabled = 1;
            }
            continue;
        }
        // Stands after the hero case because a dropped hero still has to be taken out of the
        // party; other dropped entries bring nothing in.
        if (entry.dropped) continue;
        if (object != nullptr && object->engine != nullptr) {
            object->engine->arrived = 1;
            object->engine->disabled = 0;
            object->engine->in_party = entry.in_party ? 1 : 0;
            // A party member keeps the active state it has in the level; anything else that was
            // carried is switched on.
            if (!entry.in_party) object->active = 1;
        } else if (object == nullptr) {
            const state::WorldObject record = carriedRecord(entry);
            HV_TRY_ASSIGN(object, makeCarriedObject(world, entry, &record));
            // Null without an error means that the object could not be made; the rest of the carry
            // still comes in.
            if (object == nullptr) continue;
            // Start-up runs before restoreCarriedValues, so that the carried values replace what
            // the start scripts set and not the other way round.
            if (entry.in_party || entry.hero) HV_TRY(startObjectScripts(world, *object));
            // Collects only newly made actors for placing near the leader; those past the capacity
            // come in but are not placed here.
            if (entry.in_party && isActor(object) && partyList.size() < kPartyListCapacity) partyList.push_back(object);
            if (object->engine != nullptr) {
                object->engine->arrived = 1;
                object->engine->disabled = 0;
                object->engine->in_party = entry.in_party ? 1 : 0;
            }
            // A hero outside the party exists in the level but stays switched off.
            object->active = entry.hero && !entry.in_party ? 0 : 1;
        } else {
            continue;
        }
        // Serves both the taken-over and the newly made object, whose scripts have started by now.
        HV_TRY(restoreCarriedValues(world, *object, entry));
        broughtIn.push_back(object);
    }

    // Listeners of what came in are heard again from the carry alone.
    auto& subscriptions = runtime.subscriptions;
    // A component is judged by its host, since `broughtIn` holds whole objects. Without this
    // removal a listener set up by the level or by the start scripts would stand beside the
    // carried one for the same event.
    subscriptions.erase(std::remove_if(subscriptions.begin(), subscriptions.end(),
                                       [&](const script::runtime::EventSubscription& s) {
                                           const ScriptObject* listener = s.listener;
                                           if (listener == nullptr) return false;
                                           const ScriptObject* owner = listener->host != nullptr ? listener->host : listener;
                                           // An inactive component's subscription is left in the
                                           // list even when its host came in.
                                           const bool removed = listener->host != nullptr && listener->active == 0;
                                           return !removed && std::find(broughtIn.begin(), broughtIn.end(), owner) != broughtIn.end();
                                       }),
                        subscriptions.end());
    std::vector<script::runtime::SavedListener> found;
    for (const CarriedListener& listener : carry.listeners) {
        // Resolved only now, when every carried object has been taken in, so a listener may belong
        // to an entry later in the carry than its neighbours.
        if (findListener(runtime, listener.listener) == nullptr) {
            logWarningf("party: no ", listener.listener, " to hear ", listener.event, " (dropped)");
            continue;
        }
        found.push_back({listener.listener, listener.event, listener.handler});
    }
    HV_TRY(script::runtime::restoreListeners(runtime, {found.data(), static_cast<std::uint32_t>(found.size())}, true));

    // Asked for after the carry loop, so that the party marks set there are in force.
    std::vector<ScriptObject*> heroes = core::partyHeroes(world);
    for (ScriptObject* actor : partyList)
        if (actor->active != 0 && actor->engine->placed == 0) placeNearLeader(world, *actor, heroes);
    HV_TRY(refreshSideRoles(world, world.inBattle ? world.battle.get() : nullptr));
    // Comes last because it looks up the owners' party and hero marks, which the carry loop has
    // changed.
    putAwayPartyItems(world, carry);
    return {};
}

// False means that there is nothing to place by: no declared source, no level object or no
// registered block. `declaration` is then left untouched, so callers must check the result before
// using it.
bool projectLevel(state::World& world, const script::DataBlock** declaration) {
    if (world.data_source.qualifiedName.empty() || world.level_object == nullptr) return false;
    const auto found = world.registry.blocks.find(world.data_source.qualifiedName);
    if (found == world.registry.blocks.end() || found->second == nullptr) return false;
    *declaration = found->second;
    return true;
}

// A linear search by exact name; the first of several equal keys wins. The result points into the
// map and is good only as long as the map is.
const ScriptValue* mapField(const script::ScriptMap& map, std::string_view name) {
    // Stops at the shorter count, so that a key without a value is never read past the end.
    const std::uint32_t n = std::min(map.keyCount, map.valueCount);
    for (std::uint32_t i = 0; i < n; ++i)
        if (map.keys[i].kind == ValueKind::string && map.keys[i].payload.s == name) return &map.values[i];
    return nullptr;
}

// A missing field reads as 0, the same as a field written as 0.
std::int32_t fieldInt(const script::ScriptMap& map, std::string_view name) {
    const ScriptValue* value = mapField(map, name);
    return value != nullptr ? script::valueAsInt(*value) : 0;
}

// Accepts integer literals only: 3 gives 3, but 3.5, a string or an expression gives 0.
std::int32_t literalAsInt(const ExprNode* node) {
    if (node == nullptr || node->kind != ExprKind::literal || node->ops.literal.kind != ValueKind::int_) return 0;
    return node->ops.literal.payload.i;
}

// Integer literals are widened, so an angle may be written as 90 or 90.0.
float literalAsFloat(const ExprNode* node) {
    if (node == nullptr || node->kind != ExprKind::literal) return 0.0f;
    if (node->ops.literal.kind == ValueKind::int_) return static_cast<float>(node->ops.literal.payload.i);
    if (node->ops.literal.kind == ValueKind::float_) return node->ops.literal.payload.f;
    return 0.0f;
}

// A field of the right name whose value is not a list literal is passed over, and the search goes
// on to the next one.
const ExprNode* literalList(const script::DataBlock& block, std::string_view name) {
    for (const script::BlockField& field : block.fields)
        if (field.name == name && field.value != nullptr && field.value->kind == ExprKind::listLiteral) return field.value;
    return nullptr;
}

// A child block's object: by its lower-cased name, a long name by a scan.
Result<ScriptObject*> blockObject(state::World& world, std::string_view name) {
    ScriptObject* object = nullptr;
    if (name.size() > kLongNameBytes) {
        for (const auto& owned : world.runtime->objects)
            if (owned->host == nullptr && text::equalsNoCase(owned->name, name)) {
                object = owned.get();
                break;
            }
    } else {
        object = script::runtime::objectByName(*world.runtime, text::toLowerAscii(name));
    }
    // A miss is counted and handed back as null without an error; callers skip it through their
    // isActor test.
    if (object == nullptr) HV_TRY(countUnknown(world, name));
    return object;
}

// Elements that are not maps, have no "who" string or name no usable actor are skipped. For who
// "mara", at "gate" and point 1, the missing "floor" reads as 0. The result tells whether an
// element got as far as a placement call.
Result<bool> placeFromList(state::World& world, const ScriptValue& list) {
    bool placed = false;
    for (std::uint32_t i = 0; i < list.payload.list.count; ++i) {
        const ScriptValue& element = list.payload.list.items[i];
        if (element.kind != ValueKind::map || element.payload.map == nullptr) continue;
        const script::ScriptMap& place = *element.payload.map;
        const ScriptValue* who = mapField(place, "who");
        if (who == nullptr || who->kind != ValueKind::string) continue;
        HV_TRY_ASSIGN(ScriptObject * actor, placementActor(world, who->payload.s));
        if (actor == nullptr) continue;
        const ScriptValue* tile = mapField(place, "tile");
        const ScriptValue* at = mapField(place, "at");
        // A tile list takes precedence when an element has both fields; "at" here is a point's
        // name, not the coordinate list that child blocks use.
        if (tile != nullptr && tile->kind == ValueKind::list) {
            battle::placeFromTileValue(world, *actor, tile->payload.list.items, tile->payload.list.count);
            placed = true;
        } else if (at != nullptr && at->kind == ValueKind::string && !at->payload.s.empty()) {
            placeActorAtNamedPoint(world, *actor, at->payload.s, fieldInt(place, "point"), fieldInt(place, "floor"));
            placed = true;
        }
    }
    return placed;
}

}  // namespace

// With a block hook the object is spawned from its class block; otherwise its class is loaded by
// path, from carried text if there is some. A success holding null means the object was not made
// and a warning was recorded, so callers must test for both.
Result<ScriptObject*> makeCarriedObject(state::World& world, const CarriedObject& entry,
                                        const state::WorldObject* record) {
    if (world.block_hook != nullptr) {
        HV_TRY_ASSIGN(ScriptObject * made, spawnBlockByPath(world, entry.name, entry.class_name, record));
        if (made == nullptr) HV_TRY(countWorldWarning(world, "class ", entry.class_name));
        return made;
    }
    if (!entry.class_source.empty()) {
        // A carried text stands only for a path the loader could have read itself.
        if (!data::isSafeRelativePath(entry.class_path)) {
            HV_TRY(logClassWarning(world, entry.class_path, Error::BadPathName));
            return static_cast<ScriptObject*>(nullptr);
        }
        try {
            // Replaces a text already held under this path, and has to be done before loadClass is
            // called for it.
            world.class_texts.insert_or_assign(entry.class_path, entry.class_source);
        } catch (const std::bad_alloc&) {
            return Error::OutOfMemory;
        }
    }
    auto cls = classic::loadClass(*world.runtime, entry.class_path);
    if (!cls) {
        HV_TRY(logClassWarning(world, entry.class_path, cls.error()));
        return static_cast<ScriptObject*>(nullptr);
    }
    return createObject(world, entry.name, *cls, record != nullptr ? *record : state::WorldObject{});
}

Status setupLevelWorld(const PartyCarry& carry, state::World& world) {
    std::vector<ScriptObject*> broughtIn;
    // Vectors grow throughout takeInParty without a catch of their own, so the whole run goes
    // through the memory boundary.
    return withMemoryBoundary([&]() -> Status { return takeInParty(carry, world, broughtIn); });
}

// Only an unknown name is counted. An object that is inactive or no actor also gives null, but
// leaves the count alone.
Result<ScriptObject*> placementActor(state::World& world, std::string_view name) {
    ScriptObject* object = script::runtime::objectByName(*world.runtime, name);
    if (object == nullptr) {
        HV_TRY(countUnknown(world, name));
        return object;
    }
    return isActor(object) && object->active != 0 ? object : nullptr;
}

// Three passes run in order: the placement list, the "tile" lists of child blocks, then their "at"
// lists. An actor named in more than one ends where the last one puts it.
Status placeLevelActors(state::World& world, bool restoring) {
    const script::DataBlock* declaration = nullptr;
    if (!projectLevel(world, &declaration)) return {};
    ScriptRuntime& runtime = *world.runtime;
    ScriptObject* level = world.level_object;
    bool placed = false;
    ScriptValue list;
    static script::runtime::TraitHookCache placement;
    ScriptObject* hosts[] = {level};
    HV_TRY_ASSIGN(script::runtime::CallResult answer,
                  script::runtime::callTraitMethod(runtime, hosts, 1, script::runtime::hookMethod(placement, "Level.Placement"),
                                                   nullptr, 0));
    // An answer from the trait shuts out the level's "placement" variable, even if the answer is
    // not a list and so places nobody.
    if (answer.answered) {
        list = answer.value;
    } else if (const auto id = script::lookupSymbol("placement")) {
        if (const VarSlot* slot = script::runtime::findObjectVariable(*level, *id)) list = slot->value;
    }
    if (list.kind == ValueKind::list) {
        HV_TRY_ASSIGN(placed, placeFromList(world, list));
    }
    for (const script::DataBlock& child : declaration->blocks) {
        const ExprNode* tile = literalList(child, "tile");
        if (tile == nullptr) continue;
        HV_TRY_ASSIGN(ScriptObject * object, blockObject(world, child.name));
        if (!isActor(object) || object->active == 0) continue;
        ScriptValue values[3];
        // Always hands over three values: [4, 7] becomes 4, 7, 0, and a fourth item is ignored.
        for (std::uint32_t i = 0; i < 3; ++i)
            values[i] = ScriptValue::ofInt(i < tile->ops.list.items.count ? literalAsInt(tile->ops.list.items[i]) : 0);
        battle::placeFromTileValue(world, *object, values, 3);
        placed = true;
    }
    const data::GridMap& grid = world.geometry.grid;
    if (grid.present)
        for (const script::DataBlock& child : declaration->blocks) {
            const ExprNode* at = literalList(child, "at");
            // Exactly x, y and an angle in degrees; a list of another length is skipped, not
            // padded like a tile list.
            if (at == nullptr || at->ops.list.items.count != 3) continue;
            HV_TRY_ASSIGN(ScriptObject * object, blockObject(world, child.name));
            if (!isActor(object)) continue;
            const float x = literalAsFloat(at->ops.list.items[0]), y = literalAsFloat(at->ops.list.items[1]);
            const float degrees = literalAsFloat(at->ops.list.items[2]);
            if (const auto point = battle::tilePoint(world, x, y)) script::runtime::setPosition(*object, {point->x, point->y, point->z});
            // Script angles are in radians here: 90 degrees becomes about 1.5708.
            if (VarSlot* slot = script::runtime::angleSlot(*object))
                script::runtime::setFloatByKind(*slot, degrees * 3.1415927f / 180.0f);
            object->engine->placed = 1;
            placed = true;
        }
    // A restored level in which nothing was placed leaves the camera mark alone; a fresh start
    // sets it regardless.
    if (!restoring || placed) world.camera_snap = 1;
    return {};
}

// Uses the first "entry" field that holds a string literal and ignores those of another kind. The
// selected hero goes to point 0 on floor 0 of that name.
Status levelEntry(state::World& world) {
    const script::DataBlock* declaration = nullptr;
    if (!projectLevel(world, &declaration)) return {};
    for (const script::BlockField& field : declaration->fields) {
        if (field.name != "entry" || field.value == nullptr || field.value->kind != ExprKind::literal ||
            field.value->ops.literal.kind != ValueKind::string)
            continue;
        // Set before the hero is looked up, so the camera snaps even when no active hero is there
        // to place.
        world.camera_snap = 1;
        HV_TRY_ASSIGN(ScriptObject * hero, placementActor(world, world.selected_hero));
        if (hero != nullptr) placeActorAtNamedPoint(world, *hero, field.value->ops.literal.payload.s, 0, 0);
        return {};
    }
    return {};
}

// Two questions decide whether an animation is drawn. The object's own allowRender can only
// refuse; if it agrees or does not answer, the trait method decides, and with no answer from that
// either the object is drawn.
Status readAllowRender(state::World& world, ScriptObject& object) {
    if (object.engine == nullptr) return {};
    const state::ObjectKind kind = object.engine->kind;
    if (kind != state::ObjectKind::anim && kind != state::ObjectKind::active_anim) return {};
    ScriptRuntime& runtime = *world.runtime;
    HV_TRY_ASSIGN(script::runtime::CallResult allow, script::runtime::callObjectFunction(runtime, object, "allowRender", nullptr, 0));
    if (allow.answered) {
        const ScriptValue& v = allow.value;
        // Only a non-zero number or a true bool agrees. A string or nil refuses here, although the
        // trait answer below takes a non-empty string as yes.
        const bool yes = (v.kind == ValueKind::int_ && v.payload.i != 0) ||
                         (v.kind == ValueKind::float_ && script::floatAsInt(v.payload.f) != 0) ||
                         (v.kind == ValueKind::bool_ && v.payload.b);
        if (!yes) {
            // Returns at once, so the trait cannot overrule a refusal.
            object.engine->drawn = 0;
            return {};
        }
    }
    static script::runtime::TraitHookCache canRender;
    ScriptObject* hosts[] = {&object};
    HV_TRY_ASSIGN(script::runtime::CallResult answer,
                  script::runtime::callTraitMethod(runtime, hosts, 1, script::runtime::hookMethod(canRender, "Anim.CanRender"),
                                                   nullptr, 0));
    bool drawn = true;
    if (answer.answered) {
        const ScriptValue& v = answer.value;
        // Kinds without a case of their own, such as a list, count as yes.
        switch (v.kind) {
        case ValueKind::int_: drawn = v.payload.i != 0; break;
        case ValueKind::float_: drawn = v.payload.f != 0.0f; break;
        case ValueKind::string: drawn = !v.payload.s.empty(); break;
        case ValueKind::nil: drawn = false; break;
        case ValueKind::bool_: drawn = v.payload.b; break;
        default: drawn = true; break;
        }
    }
    object.engine->drawn = drawn ? 1 : 0;
    return {};
}

}  // namespace halvren::world
