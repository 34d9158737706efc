/*
 * Calls the script natives that hang meshes and actors on actors, shape and place them, and choose
 * their walk grid, then checks the engine records those calls change. Each test makes its objects
 * through the rig, runs a native by name with an optional self object and script values, and reads
 * the result from the object's engine record, its variables or the World. Many natives answer 0
 * whether or not they acted, so the state afterwards is the real check. Wrong argument types and
 * unknown names are mixed in to show that such calls change nothing or fall back to a fixed value.
 */
#include <gtest/gtest.h>

#include <string>

#include "render/model_cache.h"
#include "support/native_rig.h"
#include "world/natives/level_deferral.h"
#include "world/state/view/camera_projection.h"

namespace halvren::world {
namespace {

using namespace script;
using namespace script::runtime;
using state::ObjectKind;
using rigs::flo;
using rigs::num;
using rigs::txt;

// Adds a model cache and a way to stand an actor at a background point to the native rig. The
// cache is a member because the World keeps only a pointer to it.
class LinkNatives : public rigs::NativeRig {
protected:
    // A model with a size, an origin and two points: "saddle" and one without a name.
    render::ModelCache& models(float size) {
        data::Model model;
        model.size = size;
        model.offset = {1.0f, 2.0f, 3.0f};
        data::ModelPoint saddle;
        saddle.name = "Saddle";
        saddle.x = 10.0f;
        saddle.y = 20.0f;
        saddle.z = 30.0f;
        // The first of these values is what an actor attached at the point gets as its angle: 0.5
        // here and 0.25 for the unnamed point.
        saddle.extra = {0.5f, 0.0f, 0.0f};
        data::ModelPoint unnamed;
        unnamed.x = 4.0f;
        unnamed.extra = {0.25f, 0.0f, 0.0f};
        model.points = {saddle, unnamed};
        // Stored as "Horse" while the tests ask for "horse" and "HORSE", so the lookup has to
        // ignore case. A later call with another size must take the place of the earlier model.
        render::insertModel(cache, "Horse", model);
        world.model_source = &cache;
        return cache;
    }
    void stand(ScriptObject& object, float bx, float by) {
        // Projects back at height 0, so the actor stands on the ground where the background shows
        // (bx, by).
        const state::Vec3 at = state::backgroundToWorldAt(world.projection, bx, by, 0.0f);
        setPosition(object, {at.x, at.y, at.z});
    }
    render::ModelCache cache;
};

TEST_F(LinkNatives, LinkListsKeepOneEntryPerNameAndTheirOwnTexts) {
    ScriptObject& actor = make("hero", ObjectKind::actor);
    ScriptObject& item = make("knife", ObjectKind::item);
    std::string mesh = "sword_of_a_long_name_that_is_not_small";
    EXPECT_EQ(call("ActivateLink", &actor, {txt("hand"), txt("club")}), 0);
    // The name matches without regard to case, so the mesh of the first entry is replaced and no
    // second entry appears. The entry keeps its first spelling, "hand".
    EXPECT_EQ(call("ActivateLink", &actor, {txt("HAND"), txt(mesh)}), 0);
    mesh.assign(mesh.size(), 'x');  // the link kept a copy
    EXPECT_EQ(call("ActivateLink", &actor, {txt("hand"), txt("")}), 0);  // an empty mesh changes nothing
    // An empty link name is a name like the others and gets an entry of its own, unlike an empty
    // mesh.
    EXPECT_EQ(call("ActivateLink", &actor, {txt(""), txt("cape")}), 0);
    EXPECT_EQ(call("ActivateLink", &actor, {txt("back"), num(3)}), 0);  // a mesh must be a text
    EXPECT_EQ(call("ActivateLink", &item, {txt("back"), txt("bag")}), 0);  // self must be an actor
    ASSERT_EQ(actor.engine->links.size(), 2u);
    EXPECT_EQ(actor.engine->links[0].link, "hand");
    EXPECT_EQ(actor.engine->links[0].mesh, "sword_of_a_long_name_that_is_not_small");
    EXPECT_EQ(actor.engine->links[1].link, "");
    EXPECT_TRUE(item.engine->links.empty());
    // The empty name finds the entry without a name.
    EXPECT_EQ(call("DeactivateLink", &actor, {txt("")}), 0);
    ASSERT_EQ(actor.engine->links.size(), 1u);
    EXPECT_EQ(actor.engine->links[0].link, "hand");
    // This native takes the actor by name and not as self, and "Hero" finds "hero".
    EXPECT_EQ(call("Actor_DeactivateAllLinks", nullptr, {txt("Hero")}), 0);
    EXPECT_TRUE(actor.engine->links.empty());
}

TEST_F(LinkNatives, ItemInHandTakesTheLinkOfItsHands) {
    struct Case {
        const char* item;
        std::int32_t twoHanded;
        const char* mesh;
        const char* link;  // none: no entry
    };
    // two_handed chooses the link and meshmorph gives the mesh. The stone has an empty mesh and
    // "nobody" is no object at all, so neither adds an entry.
    const Case cases[] = {
        {"pistol", 0, "pistol_mesh", "one_hand"},
        {"rifle", 1, "rifle_mesh", "two_hands"},
        {"stone", 1, "", nullptr},
        {"nobody", 0, "x", nullptr},
    };
    for (const Case& c : cases) {
        // A holder for each case starts with an empty link list, so an entry can only come from
        // that case.
        ScriptObject& actor = make(std::string("holder_") + c.item, ObjectKind::actor);
        if (std::string_view(c.item) != "nobody") {
            ScriptObject& item = make(c.item, ObjectKind::weapon);
            var(item, "two_handed", num(c.twoHanded), VarKind::int_);
            var(item, "meshmorph", txt(c.mesh), VarKind::string);
        }
        EXPECT_EQ(call("Actor_ActivateLink", nullptr, {txt(actor.name), txt(c.item)}), 0);
        if (c.link == nullptr) {
            EXPECT_TRUE(actor.engine->links.empty()) << c.item;
            continue;
        }
        ASSERT_EQ(actor.engine->links.size(), 1u) << c.item;
        EXPECT_EQ(actor.engine->links[0].link, c.link);
        EXPECT_EQ(actor.engine->links[0].mesh, c.mesh);
    }
}

TEST_F(LinkNatives, AttachedOffsetsAreDividedByScaleAndCarrierSize) {
    struct Case {
        const char* what;
        float levelScale;  // 0: no level object
        float modelSize;   // < 0: no model
        ScriptValue first;
        float divisor;     // 0: nothing attached
    };
    // The divisor is the carrier's size times the level's actor_scale. Without a model, or with
    // one of size 0, the size is 24, and without a level object the scale is 0.15: 24 × 0.15 = 3.6
    // in the first case, 24 × 0.5 = 12 in the second and 10 × 0.5 = 5 with the model.
    const Case cases[] = {
        {"no model, no level", 0.0f, -1.0f, flo(12.0f), 24.0f * 0.15f},
        {"no model", 0.5f, -1.0f, flo(12.0f), 24.0f * 0.5f},
        {"model", 0.5f, 10.0f, flo(12.0f), 5.0f},
        {"model of size 0", 0.5f, 0.0f, flo(12.0f), 12.0f},
        {"an int in place of a float", 0.5f, -1.0f, num(5), 0.0f},
    };
    for (const Case& c : cases) {
        ScriptObject& carrier = make(std::string("carrier ") + c.what, ObjectKind::actor);
        ScriptObject& rider = make(std::string("rider ") + c.what, ObjectKind::actor);
        // Level object and model source belong to the World and would carry over from the case
        // before, so both are cleared before a case sets its own.
        world.level_object = nullptr;
        if (c.levelScale > 0.0f) {
            ScriptObject& level = make(std::string("level ") + c.what, ObjectKind::level);
            var(level, "actor_scale", flo(c.levelScale), VarKind::float_);
            world.level_object = &level;
        }
        world.model_source = nullptr;
        if (c.modelSize >= 0.0f) {
            models(c.modelSize);
            var(carrier, "meshmorph", txt("horse"), VarKind::string);
        }
        EXPECT_EQ(call("AttachActors", nullptr,
                       {txt(carrier.name), txt(rider.name), c.first, flo(24.0f), flo(36.0f), flo(0.75f)}),
                  0);
        const state::WorldObject& r = *rider.engine;
        // One int among the offsets stops the whole call: the rider gets no carrier and is not
        // marked as placed.
        if (c.divisor == 0.0f) {
            EXPECT_EQ(r.carrier_link.carrier, nullptr) << c.what;
            EXPECT_EQ(r.placed, 0) << c.what;
            continue;
        }
        EXPECT_EQ(r.carrier_link.carrier, &carrier) << c.what;
        // The stored order differs from the argument order: the second and third arguments come
        // first and the first comes last. With a divisor of 5, the arguments 12, 24, 36 are stored
        // as 4.8, 7.2, 2.4.
        EXPECT_FLOAT_EQ(r.attach_offsets[0], 24.0f / c.divisor) << c.what;
        EXPECT_FLOAT_EQ(r.attach_offsets[1], 36.0f / c.divisor) << c.what;
        EXPECT_FLOAT_EQ(r.attach_offsets[2], 12.0f / c.divisor) << c.what;
        EXPECT_FLOAT_EQ(r.attach_angle, 0.75f);
        EXPECT_EQ(r.placed, 1);
    }
}

TEST_F(LinkNatives, RidingAtModelPointsAndDetaching) {
    models(10.0f);
    ScriptObject& horse = make("horse", ObjectKind::actor);
    var(horse, "meshmorph", txt("HORSE"), VarKind::string);
    ScriptObject& rider = make("rider", ObjectKind::actor);
    ScriptObject& second = make("second", ObjectKind::actor);
    ScriptObject& bystander = make("bystander", ObjectKind::actor);
    // Starts with offsets other than zero, so the zeros expected after detaching cannot be mere
    // defaults.
    bystander.engine->model_offsets = {1.0f, 1.0f, 1.0f};

    EXPECT_EQ(call("AttachActorsByLink", nullptr, {txt("horse"), txt("rider"), txt("saddle")}), 0);
    EXPECT_EQ(rider.engine->carrier_link.carrier, &horse);
    // The offsets are the model's origin plus the point, (1, 2, 3) + (10, 20, 30), and are not
    // divided by the model's size of 10.
    EXPECT_FLOAT_EQ(rider.engine->attach_offsets[0], 11.0f);
    EXPECT_FLOAT_EQ(rider.engine->attach_offsets[1], 22.0f);
    EXPECT_FLOAT_EQ(rider.engine->attach_offsets[2], 33.0f);
    EXPECT_FLOAT_EQ(rider.engine->attach_angle, 0.5f);
    EXPECT_EQ(rider.engine->placed, 1);
    // A point the model lacks, and a carrier without a model, do nothing.
    EXPECT_EQ(call("AttachActorsByLink", nullptr, {txt("horse"), txt("second"), txt("tail")}), 0);
    EXPECT_EQ(call("AttachActorsByLink", nullptr, {txt("bystander"), txt("second"), txt("saddle")}), 0);
    EXPECT_EQ(second.engine->carrier_link.carrier, nullptr);
    // The empty name takes the point without a name.
    EXPECT_EQ(call("AttachActorsByLink", nullptr, {txt("horse"), txt("second"), txt("")}), 0);
    // 4 from the unnamed point plus 1 from the model's origin.
    EXPECT_FLOAT_EQ(second.engine->attach_offsets[0], 5.0f);
    EXPECT_FLOAT_EQ(second.engine->attach_angle, 0.25f);

    // Here self is the carrier, and the arguments name the point and then the actor to link. The
    // link stores the point's name as the model spells it, and its raw data: z is 30, without the
    // 3 of the origin that attaching adds.
    EXPECT_EQ(call("LinkActor", &horse, {txt("SADDLE"), txt("bystander")}), 0);
    const state::CarrierLink& link = bystander.engine->carrier_link;
    EXPECT_EQ(link.carrier, &horse);
    EXPECT_EQ(link.point, "Saddle");
    EXPECT_EQ(link.linked, 1);
    EXPECT_FLOAT_EQ(link.point_data[2], 30.0f);

    rider.engine->model_offsets = {2.0f, 2.0f, 2.0f};
    // One call frees everyone the horse carries, both the attached actors and the linked one.
    EXPECT_EQ(call("DetachActorsFrom", nullptr, {txt("horse")}), 0);
    for (ScriptObject* gone : {&rider, &second, &bystander}) {
        EXPECT_EQ(gone->engine->carrier_link.carrier, nullptr) << gone->name;
        EXPECT_EQ(gone->engine->model_offsets, (std::array<float, 3>{})) << gone->name;
    }
    EXPECT_FLOAT_EQ(rider.engine->attach_offsets[0], 11.0f);  // attachment offsets stay
}

TEST_F(LinkNatives, ShapeAndPose) {
    ScriptObject& actor = make("hero", ObjectKind::actor);
    // The int in the middle is not converted: that component becomes 0 while the floats on both
    // sides are still stored.
    EXPECT_EQ(call("SetActorAddVariables", nullptr, {txt("hero"), flo(1.5f), num(7), flo(-2.0f)}), 0);
    EXPECT_EQ(actor.engine->model_offsets, (std::array<float, 3>{1.5f, 0.0f, -2.0f}));
    // A number given as text is accepted here: "2.5" becomes 2.5.
    EXPECT_EQ(call("ActorModifyScale", &actor, {txt("2.5")}), 0);
    EXPECT_FLOAT_EQ(actor.engine->scale, 2.5f);
    EXPECT_EQ(call("AdjustAngle", &actor, {num(90)}), 0);  // an int is not a float
    EXPECT_FLOAT_EQ(actor.engine->angle, 0.0f);
    // The script gives degrees and the record holds radians, so 90 becomes half of pi.
    EXPECT_EQ(call("AdjustAngle", &actor, {flo(90.0f)}), 0);
    EXPECT_FLOAT_EQ(actor.engine->angle, 3.1415927f / 2.0f);
    // With an int as the speed the amplitude is not stored either, although its own argument is
    // valid.
    EXPECT_EQ(call("Vibrato", nullptr, {txt("hero"), flo(3.0f), num(1)}), 0);
    EXPECT_FLOAT_EQ(actor.engine->bob_amplitude, 0.0f);
    EXPECT_EQ(call("Vibrato", nullptr, {txt("hero"), flo(3.0f), flo(0.5f)}), 0);
    EXPECT_FLOAT_EQ(actor.engine->bob_amplitude, 3.0f);
    EXPECT_FLOAT_EQ(actor.engine->bob_speed, 0.5f);
    EXPECT_EQ(call("Disable", &actor, {}), 0);
    EXPECT_EQ(actor.active, 0);
}

TEST_F(LinkNatives, WalkGridsAndAreas) {
    addArea("Bridge", {{{0.0f, 0.0f, 0.0f}, {100.0f, 0.0f, 0.0f}, {100.0f, 100.0f, 0.0f}, {0.0f, 100.0f, 0.0f}}});
    struct Case {
        const char* name;
        bool hero, inParty, placed, inside;
        std::uint8_t grid;  // after TestActorMapChange bridge 1
    };
    // To change grid an actor must be the hero or in the party, be placed, and stand in the area.
    // The last three cases each miss one of these and keep grid 0.
    const Case cases[] = {
        {"hero", true, false, true, true, 1},      {"member", false, true, true, true, 1},
        {"unplaced", true, false, false, true, 0}, {"outside", true, false, true, false, 0},
        {"guard", false, false, true, true, 0},
    };
    for (const Case& c : cases) {
        ScriptObject& actor = make(c.name, ObjectKind::actor);
        actor.engine->hero = c.hero ? 1 : 0;
        actor.engine->in_party = c.inParty ? 1 : 0;
        actor.engine->placed = c.placed ? 1 : 0;
        // The area is a square from 0 to 100, so (50, 50) is inside and (150, 50) is outside.
        stand(actor, c.inside ? 50.0f : 150.0f, 50.0f);
        // ActorInArea looks at the position alone: the unplaced actor and the guard count as
        // inside too.
        EXPECT_EQ(call("ActorInArea", nullptr, {txt(c.name), txt("bridge")}), c.inside ? 1 : 0) << c.name;
    }
    EXPECT_EQ(call("ActorInArea", nullptr, {txt("hero"), txt("river")}), 0);
    EXPECT_EQ(call("TestActorMapChange", nullptr, {txt("bridge"), txt("1")}), 0);  // the layer must be an int
    // The text layer is refused before the actors are registered, so the list is still empty. The
    // valid call then registers all five, including those whose grid stays the same.
    EXPECT_TRUE(world.actors.empty());
    EXPECT_EQ(call("TestActorMapChange", nullptr, {txt("bridge"), num(1)}), 0);
    EXPECT_EQ(world.actors.size(), std::size(cases));  // registered first
    for (const Case& c : cases)
        EXPECT_EQ(objectByName(*world.runtime, c.name)->engine->second_walk_grid, c.grid) << c.name;
    EXPECT_EQ(call("TestActorMapChange", nullptr, {txt("bridge"), num(0)}), 0);
    EXPECT_EQ(objectByName(*world.runtime, "hero")->engine->second_walk_grid, 0);
    // Unlike the area test, SetActorMap also moves an actor that is neither hero nor in the party.
    // The text " 1 " is read as 1 despite its spaces, while 2 is not kept and ends as grid 0.
    EXPECT_EQ(call("SetActorMap", nullptr, {txt("guard"), txt(" 1 ")}), 0);
    EXPECT_EQ(objectByName(*world.runtime, "guard")->engine->second_walk_grid, 1);
    EXPECT_EQ(call("SetActorMap", nullptr, {txt("guard"), num(2)}), 0);
    EXPECT_EQ(objectByName(*world.runtime, "guard")->engine->second_walk_grid, 0);
}

TEST_F(LinkNatives, WalkOnSceneryTrackPutsTheActorOnTheOutline) {
    addArea("track", {{{10.0f, 10.0f, 0.5f}, {20.0f, 10.0f, 0.0f}, {30.0f, 10.0f, 0.0f}}});
    ScriptObject& actor = make("walker", ObjectKind::actor);
    // The walk starts at index 1 of three outline points, which leaves one point for the route.
    EXPECT_EQ(call("WalkOnSceneryTrack", nullptr, {txt("walker"), txt("track"), flo(0.0f), num(1)}), 0);
    EXPECT_EQ(actor.engine->walk_route.points.size(), 1u);  // the points after the start
    EXPECT_EQ(actor.engine->placed, 1);
    EXPECT_EQ(call("WalkOnSceneryTrack", nullptr, {txt("walker")}), 0);  // one argument: nothing
    EXPECT_EQ(actor.engine->walk_route.points.size(), 1u);
}

TEST_F(LinkNatives, PlaceActorAtANamedPointOrNowhere) {
    addArea("door", {{{40.0f, 60.0f, 1.0f}}});
    ScriptObject& actor = make("hero", ObjectKind::actor);
    struct Case {
        std::vector<ScriptValue> args;
        std::int32_t answer;
    };
    // Only the last case is complete: a known actor, a known area and an index within its
    // one-point outline.
    const Case cases[] = {
        {{txt("ghost"), txt("door"), num(0)}, 0},
        {{txt("hero"), txt("door"), num(1)}, 0},  // one past the outline
        {{txt("hero"), txt("door")}, 0},
        {{num(4), txt("door"), num(0)}, 0},
        {{txt("hero"), num(1), num(1)}, 0},  // no battle grid
        {{txt("hero"), txt("door"), num(0)}, 1},
    };
    for (const Case& c : cases) {
        // Reset for each case, because PlaceActor sets it again even when it answers 0 and places
        // nobody.
        world.camera_snap = 0;
        EXPECT_EQ(call("PlaceActor", nullptr, c.args), c.answer);
        EXPECT_EQ(world.camera_snap, 1);
    }
    EXPECT_EQ(actor.engine->placed, 1);
    // Projecting the stored position back must give the door's point, (40, 60), whatever height
    // the actor was given.
    const state::Vec2 at = state::projectToBackground(world.projection, {valueAsFloat(varOf(actor, "x")),
                                                                         valueAsFloat(varOf(actor, "y")),
                                                                         valueAsFloat(varOf(actor, "z"))});
    EXPECT_NEAR(at.x, 40.0f, 1e-3);
    EXPECT_NEAR(at.y, 60.0f, 1e-3);
    EXPECT_EQ(world.unknown_name_counts.at("ghost"), 1u);
    actor.active = 0;
    EXPECT_EQ(call("PlaceActor", nullptr, {txt("hero"), txt("door"), num(0)}), 0);  // a disabled actor stays
}

TEST_F(LinkNatives, PlaceActorWaitsForTheLevelAskedFor) {
    // With a level asked for and replaying_natives set, the call is stored for later. It answers 1
    // although nothing has happened yet, and the camera flag stays 0.
    make("hero", ObjectKind::actor);
    world.level_to_load = "next";
    world.replaying_natives = 1;
    std::string area = "door_of_the_next_level_with_a_long_name";
    EXPECT_EQ(call("PlaceActor", nullptr, {txt("hero"), txt(area), num(0)}), 1);
    // Overwriting the text after the call shows that the stored arguments hold their own copy. The
    // long name keeps a short string's inline storage from hiding a shared buffer.
    area.assign(area.size(), '?');
    EXPECT_EQ(world.camera_snap, 0);
    ASSERT_EQ(world.deferred_natives.size(), 1u);
    const state::DeferredLevelCall& deferred = world.deferred_natives[0];
    EXPECT_EQ(deferred.kind, state::DeferredKind::place_actor);
    const std::vector<ScriptValue>& args = deferred.args;
    ASSERT_EQ(args.size(), 3u);
    EXPECT_EQ(args[1].payload.s, "door_of_the_next_level_with_a_long_name");
    EXPECT_EQ(args[2].payload.i, 0);
    // Outside the call that asked for the level, it acts on this level.
    world.replaying_natives = 0;
    // This level has no "door", so the answer is 0, but the camera flag shows that the call ran at
    // once. The list still holds just the first call.
    EXPECT_EQ(call("PlaceActor", nullptr, {txt("hero"), txt("door"), num(0)}), 0);
    EXPECT_EQ(world.camera_snap, 1);
    EXPECT_EQ(world.deferred_natives.size(), 1u);
}

TEST_F(LinkNatives, PlaceActorOnABattleTileByItsFootprint) {
    data::GridMap& grid = world.geometry.grid;
    grid.present = true;
    grid.centerX = 100.0f;
    grid.centerY = 200.0f;
    // Tiles of different width and height, and different centres, make swapped axes show up as
    // wrong positions.
    grid.xSize = 10.0f;
    grid.ySize = 20.0f;
    struct Case {
        std::int32_t tiles;  // 0: no footprint variable
        float offset;
    };
    // Footprints of 1, 4 and 9 tiles move the actor by half their side, to the middle of the
    // square. With 4 the offset is 1, so tile (2, 3) gives x = 100 + 3 × 10 = 130 and y = 200 + 4
    // × 20 = 280. A count of 2 is no square and gets no offset, as with no variable: (120, 260).
    const Case cases[] = {{0, 0.0f}, {1, 0.5f}, {4, 1.0f}, {9, 1.5f}, {2, 0.0f}};
    for (const Case& c : cases) {
        ScriptObject& actor = make(std::string("tile") + std::to_string(c.tiles), ObjectKind::actor);
        if (c.tiles != 0) var(actor, "footprint_tiles", num(c.tiles), VarKind::int_);
        EXPECT_EQ(call("PlaceActor", nullptr, {txt(actor.name), num(2), num(3)}), 1);
        EXPECT_FLOAT_EQ(valueAsFloat(varOf(actor, "x")), 100.0f + (2.0f + c.offset) * 10.0f) << c.tiles;
        EXPECT_FLOAT_EQ(valueAsFloat(varOf(actor, "y")), 200.0f + (3.0f + c.offset) * 20.0f) << c.tiles;
    }
    // A float tile is neither form.
    EXPECT_EQ(call("PlaceActor", nullptr, {txt("tile0"), flo(2.0f), num(3)}), 0);
}

}  // namespace
}  // namespace halvren::world
