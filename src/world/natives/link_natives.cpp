/*
 * Script natives that edit actors' engine records: meshes shown on links, the carrier an actor
 * rides on, its scale, angle and bobbing, and where it stands or walks. A body finds its actor,
 * either the object the script runs on or one named in an argument, tests the arguments, writes
 * the record's fields and answers the integer 0. Only placing and the area test can answer 1.
 * Failures such as a failed append are passed up through HV_TRY. Links live in the record's list,
 * while riding is stored on the rider and points to the carrier.
 */
#include "world/natives/link_natives.h"

#include <string>

#include "base/memory_boundary.h"
#include "base/text.h"
#include "battle/controls/tile_placement.h"
#include "core/natives/native_args.h"
#include "rules/rows/extra_store.h"
#include "rules/rows/scene_rows.h"
#include "script/runtime/native_bodies.h"
#include "world/tick/actor_orders.h"
#include "world/tick/area_outline.h"
#include "world/natives/level_deferral.h"
#include "world/view/model_services.h"
#include "world/natives/native_objects.h"
#include "world/tick/placement.h"
#include "world/tick/world_tick.h"

namespace halvren::world {

namespace {

using script::ScriptValue;
using script::ValueKind;
using script::runtime::ScriptObject;
using script::runtime::ScriptRuntime;

// Stands for "done" as well as for "the arguments did not fit", so a script cannot tell the two
// apart from the answer.
ScriptValue zero() { return ScriptValue::ofInt(0); }

std::string_view textArg(const ScriptValue* args, std::uint32_t count, std::uint32_t i) { return core::argText(args, count, i); }

// An empty name matches only the entry that has an empty name itself. Other names ignore case, so
// "Two_Hands" finds the entry "two_hands".
bool linkNamed(const state::ActorLink& entry, std::string_view link) {
    return link.empty() ? entry.link.empty() : text::equalsNoCase(entry.link, link);
}

// The entry of the link takes the mesh; without one a new entry is appended.
Status showLinkMesh(state::WorldObject& record, std::string_view link, std::string_view mesh) {
    // A name gets at most one entry through this search: a second mesh for the same link replaces
    // the first instead of standing beside it.
    for (state::ActorLink& entry : record.links)
        if (linkNamed(entry, link)) {
            entry.mesh = std::string(mesh);
            return {};
        }
    // Appending allocates, so it runs inside the memory boundary, and the boundary's Status goes
    // back to the native that asked.
    return withMemoryBoundary([&]() -> Status {
        record.links.push_back({std::string(link), std::string(mesh), std::string(), {}});
        return {};
    });
}

// The current rules' hold points, with the built-in names when they give none.
std::string_view holdLink(bool twoHanded) {
    // Only the first row is read, and each name falls back on its own: a row that fills oneHand
    // but leaves twoHands empty gives its own name for one hand and "two_hands" for two.
    const auto rows = rules::extraRows<rules::HoldPointsRow>();
    if (!rows.empty()) {
        const std::string_view named = twoHanded ? rows[0].twoHands : rows[0].oneHand;
        if (!named.empty()) return named;
    }
    return twoHanded ? "two_hands" : "one_hand";
}

// Dresses the object the script runs on, with link and mesh given as texts; actorActivateLink
// takes both actor and item from its arguments instead.
Result<ScriptValue> activateLink(void*, ScriptRuntime&, ScriptObject* self, const ScriptValue* args, std::uint32_t count) {
    // The link text may be empty and then means the unnamed entry. An empty mesh is refused, so
    // this call cannot blank an entry; deactivateLink removes one.
    if (!isActor(self) || count < 2 || !argIs(args, count, 0, ValueKind::string) ||
        !argIs(args, count, 1, ValueKind::string) || args[1].payload.s.empty())
        return zero();
    HV_TRY(showLinkMesh(*self->engine, args[0].payload.s, args[1].payload.s));
    return zero();
}

Result<ScriptValue> deactivateLink(void*, ScriptRuntime&, ScriptObject* self, const ScriptValue* args, std::uint32_t count) {
    if (!isActor(self) || !argIs(args, count, 0, ValueKind::string)) return zero();
    auto& links = self->engine->links;
    // The erase makes the iterator invalid, so the loop must leave right after it. One removal is
    // enough for entries made by showLinkMesh, which does not append a name twice.
    for (auto it = links.begin(); it != links.end(); ++it)
        if (linkNamed(*it, args[0].payload.s)) {
            links.erase(it);
            break;
        }
    return zero();
}

// Shows an item in an actor's hands: the item supplies the mesh, and its handedness picks the link
// through holdLink. An item without a mesh name changes nothing.
Result<ScriptValue> actorActivateLink(void* context, ScriptRuntime& runtime, ScriptObject*, const ScriptValue* args,
                                      std::uint32_t count) {
    ScriptObject* actor = core::argToObject(&worldOfNative(context), runtime, args, count);
    ScriptObject* item = namedObject(runtime, args, count, 1);
    if (!isActor(actor) || item == nullptr) return zero();
    const std::string_view mesh = script::runtime::meshmorphName(*item);
    if (mesh.empty()) return zero();
    // Exactly 1 means two-handed. An item without the variable, or with any other value such as 0
    // or 2, goes to the one-hand link.
    const script::runtime::VarSlot* twoHanded = variableNamed(*item, "two_handed");
    const bool both = twoHanded != nullptr && script::valueAsInt(twoHanded->value) == 1;
    HV_TRY(showLinkMesh(*actor->engine, holdLink(both), mesh));
    return zero();
}

Result<ScriptValue> actorDeactivateAllLinks(void* context, ScriptRuntime& runtime, ScriptObject*, const ScriptValue* args,
                                            std::uint32_t count) {
    ScriptObject* actor = core::argToObject(&worldOfNative(context), runtime, args, count);
    // Clears the entries of both activating natives, not only the held items.
    if (isActor(actor)) actor->engine->links.clear();
    return zero();
}

// Puts a rider at a fixed offset from its carrier. Arguments are carrier, rider, three offsets and
// an angle; nothing is written until both actors are found.
Result<ScriptValue> attachActors(void* context, ScriptRuntime& runtime, ScriptObject*, const ScriptValue* args,
                                 std::uint32_t count) {
    if (count < 6) return zero();
    // The payloads are read below as floats without conversion, so a single int among arguments 2
    // to 5 turns the whole call down.
    for (std::uint32_t i = 2; i < 6; ++i)
        if (args[i].kind != ValueKind::float_) return zero();
    ScriptObject* carrier = namedActor(runtime, args, count, 0);
    ScriptObject* rider = namedActor(runtime, args, count, 1);
    if (carrier == nullptr || rider == nullptr) return zero();
    const state::World& world = worldOfNative(context);
    const data::Model* model = actorModel(world, *carrier);
    // Offsets are divided by the level's actor scale times the carrier's model size, with 24 used
    // when there is no model. At a level scale of 2 without a model s is 48, and an offset of 96
    // is stored as 2.
    const float s = levelActorScale(world) * (model != nullptr ? modelSize(*model) : 24.0f);
    state::WorldObject& record = *rider->engine;
    record.carrier_link.carrier = carrier;
    // Argument 2 goes to the third component, the one attachActorsByLink fills with the height;
    // arguments 3 and 4 fill the first two.
    record.attach_offsets = {args[3].payload.f / s, args[4].payload.f / s, args[2].payload.f / s};
    record.attach_angle = args[5].payload.f;
    // Riding counts as being placed. Without the mark, testActorMapChange would pass over the
    // rider.
    record.placed = 1;
    return zero();
}

// Does the same as attachActors, but takes offset and angle from a named point of the carrier's
// model. A carrier without a model, or a model without that point, leaves the rider as it was.
Result<ScriptValue> attachActorsByLink(void* context, ScriptRuntime& runtime, ScriptObject*, const ScriptValue* args,
                                       std::uint32_t count) {
    if (count < 3) return zero();
    ScriptObject* carrier = namedActor(runtime, args, count, 0);
    ScriptObject* rider = namedActor(runtime, args, count, 1);
    if (carrier == nullptr || rider == nullptr) return zero();
    const data::Model* model = actorModel(worldOfNative(context), *carrier);
    const data::ModelPoint* point = model != nullptr ? findModelPoint(*model, textArg(args, count, 2)) : nullptr;
    if (point == nullptr) return zero();
    state::WorldObject& record = *rider->engine;
    record.carrier_link.carrier = carrier;
    // Model origin and point are added and stored without the division attachActors makes: an
    // origin of 2 and a point at 0.5 give 2.5.
    record.attach_offsets = {modelOriginX(*model) + point->x, modelOriginY(*model) + point->y,
                             modelOriginHeight(*model) + point->z};
    record.attach_angle = modelPointAngle(*point);
    record.placed = 1;
    return zero();
}

// Here the object the script runs on is the carrier, and the point's name comes before the rider.
// The point goes into the rider's carrier link; attach_offsets and placed are not touched.
Result<ScriptValue> linkActor(void* context, ScriptRuntime& runtime, ScriptObject* self, const ScriptValue* args,
                              std::uint32_t count) {
    if (!isActor(self) || count < 2) return zero();
    ScriptObject* rider = namedActor(runtime, args, count, 1);
    if (rider == nullptr) return zero();
    const data::Model* model = actorModel(worldOfNative(context), *self);
    const data::ModelPoint* point = model != nullptr ? findModelPoint(*model, textArg(args, count, 0)) : nullptr;
    if (point == nullptr) return zero();
    HV_TRY(withMemoryBoundary([&]() -> Status {
        state::CarrierLink& link = rider->engine->carrier_link;
        // The name is stored first, so if that fails the linked flag, the carrier and the angle
        // below still hold their old values.
        link.point = point->name;
        link.point_data = {point->x, point->y, point->z};
        link.linked = 1;
        link.carrier = self;
        rider->engine->carrier_point_angle = modelPointAngle(*point);
        return {};
    }));
    return zero();
}

Result<ScriptValue> detachActorsFrom(void*, ScriptRuntime& runtime, ScriptObject*, const ScriptValue* args, std::uint32_t count) {
    ScriptObject* carrier = namedActor(runtime, args, count, 0);
    if (carrier == nullptr) return zero();
    // The link is kept on the rider's side, so the riders are found by going through all objects
    // of the runtime and comparing their carrier.
    for (const auto& owned : runtime.objects) {
        if (!isActor(owned.get()) || owned->engine->carrier_link.carrier != carrier) continue;
        // Only the carrier and the model offsets are reset. Attach offsets, attach angle and the
        // placed mark keep their values.
        owned->engine->carrier_link.carrier = nullptr;
        owned->engine->model_offsets = {};
    }
    return zero();
}

Result<ScriptValue> setActorAddVariables(void* context, ScriptRuntime& runtime, ScriptObject*, const ScriptValue* args,
                                         std::uint32_t count) {
    ScriptObject* actor = core::argToObject(&worldOfNative(context), runtime, args, count);
    if (!isActor(actor) || count < 2) return zero();
    // Arguments 1 to 3 fill offsets 0 to 2, each on its own. With 1.5, the int 0 and 2.0, offsets
    // 0 and 2 are set and offset 1 keeps its old value.
    for (std::uint32_t i = 1; i < 4; ++i)
        if (argIs(args, count, i, ValueKind::float_)) actor->engine->model_offsets[i - 1] = args[i].payload.f;
    return zero();
}

Result<ScriptValue> actorModifyScale(void*, ScriptRuntime&, ScriptObject* self, const ScriptValue* args, std::uint32_t count) {
    // The factor multiplies the present scale, so calls add up: 0.5 given twice leaves a quarter
    // of the starting size.
    if (isActor(self)) self->engine->scale *= core::argFloat(args, count, 0);
    return zero();
}

Result<ScriptValue> adjustAngle(void*, ScriptRuntime&, ScriptObject* self, const ScriptValue* args, std::uint32_t count) {
    // Degrees become radians and replace the angle rather than adding to it: 90.0 is stored as
    // about 1.5708. An int argument is ignored.
    if (isActor(self) && argIs(args, count, 0, ValueKind::float_))
        self->engine->angle = args[0].payload.f * 3.1415927f / 180.0f;
    return zero();
}

Result<ScriptValue> vibrato(void*, ScriptRuntime& runtime, ScriptObject*, const ScriptValue* args, std::uint32_t count) {
    ScriptObject* actor = namedActor(runtime, args, count, 0);
    // Both numbers must be floats before either is stored, so amplitude and speed change together
    // or not at all.
    if (actor == nullptr || count < 3 || args[1].kind != ValueKind::float_ || args[2].kind != ValueKind::float_) return zero();
    actor->engine->bob_amplitude = args[1].payload.f;
    actor->engine->bob_speed = args[2].payload.f;
    return zero();
}

Result<ScriptValue> walkOnSceneryTrack(void* context, ScriptRuntime& runtime, ScriptObject*, const ScriptValue* args,
                                       std::uint32_t count) {
    if (count < 2) return zero();
    ScriptObject* actor = namedActor(runtime, args, count, 0);
    if (actor == nullptr) return zero();
    // A missing speed, and a missing or non-int flag, are handed on as 0. The path's name is not
    // checked here either; putActorOnPath receives it as given.
    const float speed = count > 2 ? core::argFloat(args, count, 2) : 0.0f;
    const std::int32_t flag = argIs(args, count, 3, ValueKind::int_) ? args[3].payload.i : 0;
    HV_TRY(putActorOnPath(worldOfNative(context), *actor, textArg(args, count, 1), speed, flag));
    return zero();
}

Result<ScriptValue> setActorMap(void*, ScriptRuntime& runtime, ScriptObject*, const ScriptValue* args, std::uint32_t count) {
    ScriptObject* actor = namedActor(runtime, args, count, 0);
    // Only 1 selects the second grid; any other number, 2 included, goes back to the first.
    if (actor != nullptr && count >= 2) actor->engine->second_walk_grid = core::argInt(args, count, 1) == 1 ? 1 : 0;
    return zero();
}

// The test uses the actor's screen position, so the area's points are taken as screen coordinates
// too.
bool standsIn(const state::World& world, ScriptObject& actor, const data::LevelArea& area) {
    const state::Vec2 at = screenPosOf(world, actor);
    return pointInPolygon(area.points, at.x, at.y);
}

// Moves the party members and heroes inside an area to one of the two walk grids. Those outside
// keep the grid they have, so going back takes another call with a value other than 1.
Result<ScriptValue> testActorMapChange(void* context, ScriptRuntime&, ScriptObject*, const ScriptValue* args,
                                       std::uint32_t count) {
    state::World& world = worldOfNative(context);
    if (count < 2 || args[1].kind != ValueKind::int_) return zero();
    const data::LevelArea* area = findAreaOutline(world.geometry.areas, textArg(args, count, 0));
    if (area == nullptr) return zero();
    // Comes before the loop because that walks world.actors, and an actor not yet in this list
    // would be missed.
    scanNewActors(world);
    const std::uint8_t second = args[1].payload.i == 1 ? 1 : 0;
    for (ScriptObject* actor : world.actors) {
        state::WorldObject* record = actor->engine;
        // Either flag is enough, in_party or hero, but the actor must also be placed. Other actors
        // keep their grid even inside the area.
        if (record == nullptr || record->placed != 1 || (record->in_party == 0 && record->hero == 0)) continue;
        if (standsIn(world, *actor, *area)) record->second_walk_grid = second;
    }
    return zero();
}

Result<ScriptValue> actorInArea(void* context, ScriptRuntime& runtime, ScriptObject*, const ScriptValue* args,
                                std::uint32_t count) {
    const state::World& world = worldOfNative(context);
    ScriptObject* actor = namedActor(runtime, args, count, 0);
    const data::LevelArea* area = findAreaOutline(world.geometry.areas, textArg(args, count, 1));
    // An unknown actor or area answers 0 just like an actor outside. The null tests must stay in
    // front, since standsIn takes references.
    return ScriptValue::ofInt(actor != nullptr && area != nullptr && standsIn(world, *actor, *area) ? 1 : 0);
}

// Whether the actor stood somewhere: the area had the point, the level a battle grid.
bool placeActor(state::World& world, ScriptObject& actor, const ScriptValue* args, std::uint32_t count) {
    // The argument kinds choose the form: text and int mean a point of an area, two ints a battle
    // tile, and other mixes place nothing. The caller must have made sure of three arguments, as 1
    // and 2 are read without a count test.
    if (args[1].kind == ValueKind::string && args[2].kind == ValueKind::int_) {
        const std::int32_t index = args[2].payload.i;
        const std::int32_t layer = argIs(args, count, 3, ValueKind::int_) ? args[3].payload.i : 0;
        const data::LevelArea* area = findAreaOutline(world.geometry.areas, args[1].payload.s);
        placeActorAtNamedPoint(world, actor, args[1].payload.s, index, layer);
        // The answer is worked out apart from the placing call above, which runs in either case.
        // For an area of 4 points index 3 answers true, while 4 and -1 answer false.
        return area != nullptr && index >= 0 && static_cast<std::size_t>(index) < area->points.size();
    }
    if (args[1].kind == ValueKind::int_ && args[2].kind == ValueKind::int_) {
        // Tile 0, 0 serves as a probe for a battle grid. The requested tile is not tested here, so
        // true means that a grid exists, not that the tile lies on it.
        if (!battle::tilePoint(world, 0.0f, 0.0f)) return false;
        const float angle = argIs(args, count, 3, ValueKind::int_) ? static_cast<float>(args[3].payload.i) : 0.0f;
        battle::placeOnBattleTile(world, actor, static_cast<float>(args[1].payload.i), static_cast<float>(args[2].payload.i),
                                  angle);
        return true;
    }
    return false;
}

Result<ScriptValue> placeActorNative(void* context, ScriptRuntime& runtime, ScriptObject*, const ScriptValue* args,
                                     std::uint32_t count) {
    state::World& world = worldOfNative(context);
    // Deferral is asked before the arguments are looked at. A deferred call answers 1 at once,
    // although the actor has not been placed yet.
    HV_TRY_ASSIGN(const bool deferred, deferLevelCall(world, state::DeferredKind::place_actor, args, count));
    if (deferred) return ScriptValue::ofInt(1);
    // Set before the checks below, so a call that then finds no actor still leaves the camera snap
    // requested.
    world.camera_snap = 1;
    if (!argIs(args, count, 0, ValueKind::string)) return zero();
    ScriptObject* actor = core::argToObject(&world, runtime, args, count);
    // An actor switched off by disable is not placed, and the count test is the one placeActor
    // relies on.
    if (!isActor(actor) || actor->active == 0 || count < 3) return zero();
    return ScriptValue::ofInt(placeActor(world, *actor, args, count) ? 1 : 0);
}

Result<ScriptValue> disable(void*, ScriptRuntime&, ScriptObject* self, const ScriptValue*, std::uint32_t) {
    // Clears only active and leaves the engine record alone, so the object can be switched on
    // again by name.
    if (isActor(self)) self->active = 0;
    return zero();
}

}  // namespace

// Scripts reach the bodies through these names. Bodies that use their context turn it into a World
// without a null test, so they must be registered with one.
void registerLinkNatives() {
    script::runtime::addNativeBodies({
        {"ActivateLink", activateLink},
        {"DeactivateLink", deactivateLink},
        {"Actor_ActivateLink", actorActivateLink},
        {"Actor_DeactivateAllLinks", actorDeactivateAllLinks},
        {"AttachActors", attachActors},
        {"AttachActorsByLink", attachActorsByLink},
        {"LinkActor", linkActor},
        {"DetachActorsFrom", detachActorsFrom},
        {"SetActorAddVariables", setActorAddVariables},
        {"ActorModifyScale", actorModifyScale},
        {"AdjustAngle", adjustAngle},
        {"Vibrato", vibrato},
        {"WalkOnSceneryTrack", walkOnSceneryTrack},
        {"SetActorMap", setActorMap},
        {"TestActorMapChange", testActorMapChange},
        {"ActorInArea", actorInArea},
        {"PlaceActor", placeActorNative},
        {"Disable", disable},
    });
}

}  // namespace halvren::world
