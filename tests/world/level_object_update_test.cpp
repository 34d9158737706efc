/*
 * Drives updateLevelObjects over small hand-built Worlds, one tick per call, and checks what each
 * tick does to sprite frames, timed moves, area visits, path points, sounds and box openings. The
 * fixture makes bare script objects, gives them engine records and variables, runs some ticks and
 * reads the variables or World fields back. Tests that need script hooks compile a host through
 * the script rig and hand its runtime to the World, which has to happen before other objects are
 * made. The last group installs altered foundation texts and expects the program to stop.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "rules/rules.h"
#include "script/runtime/runtime.h"
#include "script/traits.h"
#include "support/script_rig.h"
#include "world/tick/level_object_update.h"

namespace halvren::world {
namespace {

using namespace script;
using namespace script::runtime;

// The resolver lambda in SetUp captures nothing, so the frame count it returns has to live outside
// the fixture. Zero stands for a sprite without a frame count, whose frame number then grows
// without wrapping.
std::uint32_t gSpriteFrames = 0;

class LevelObjectUpdate : public ::testing::Test {
protected:
    // Also called by hand at the top of some case loops to get a fresh World per case. It sets the
    // frame count back to 0, so a case must set its own count after this call, not before.
    void SetUp() override {
        world = std::make_unique<state::World>();
        gSpriteFrames = 0;
        // The level start sets the resolver from the data source (shown through the world tool).
        world->sprite_resolver = [](const void*, std::string_view) { return gSpriteFrames; };
    }
    void TearDown() override { rules::resetRules(); }

    ScriptObject& adopt(ScriptObject& made, state::ObjectKind kind) {
        // The World owns the record and the script object only points at it. Each record sits
        // behind its own unique_ptr, so the pointer stays good when the vector grows.
        world->engineRecords.push_back(std::make_unique<state::WorldObject>());
        made.engine = world->engineRecords.back().get();
        made.engine->kind = kind;
        made.active = 1;
        return made;
    }
    ScriptObject& object(std::string_view name, state::ObjectKind kind) {
        // One star unwraps the Result of createObject, the other follows the object pointer. The
        // object is made with a null class, so a test adds the variables it needs itself.
        return adopt(**world->runtime->createObject(name, nullptr), kind);
    }
    static void var(ScriptObject& o, std::string_view name, ScriptValue value, VarKind kind) {
        // A slot that exists already keeps its declared kind and only takes the new value; the
        // kind argument counts only when the variable is added here. That lets the same helper
        // serve rig hosts, whose script may declare the variable.
        VarSlot* slot = findObjectVariable(o, *internName(name));
        if (slot != nullptr) slot->value = value;
        else EXPECT_TRUE(setObjectVar(o, name, {value, kind}));
    }
    static std::int32_t intOf(ScriptObject& o, std::string_view name) {
        // Looks the symbol up without creating it, so the name must have been interned and the
        // object must own the variable; otherwise a null or empty result is dereferenced.
        return valueAsInt(findObjectVariable(o, *lookupSymbol(name))->value);
    }
    ScriptObject& hero(std::string_view name, float x) {
        ScriptObject& h = object(name, state::ObjectKind::actor);
        h.engine->hero = 1;
        h.engine->placed = 1;
        var(h, "x", ScriptValue::ofFloat(x), VarKind::float_);
        var(h, "y", ScriptValue::ofFloat(0), VarKind::float_);
        var(h, "z", ScriptValue::ofFloat(0), VarKind::float_);
        return h;
    }
    // The rig's host in a World that takes over the rig's runtime.
    ScriptObject& rigHost(std::string_view text, state::ObjectKind kind) {
        rig = std::make_unique<test::ScriptRig>(text);
        EXPECT_TRUE(rig->ok()) << rig->error;
        // Replaces the runtime the World had, and objects made in that one go with it. Call this
        // before object() or hero(), as the area tests do, so that the host and the heroes share
        // one runtime.
        world->runtime = std::move(rig->runtime);
        return adopt(*rig->host, kind);
    }
    // ASSERT_TRUE returns from this helper only: a failed tick ends the loop and marks the test
    // failed, but the calling test goes on to its next line.
    void update(int ticks = 1) {
        for (int i = 0; i < ticks; ++i) ASSERT_TRUE(updateLevelObjects(*world));
    }

    // Declared before the World so that it is destroyed after it: the World holds the runtime
    // taken from this rig.
    std::unique_ptr<test::ScriptRig> rig;
    std::unique_ptr<state::World> world;
};

TEST_F(LevelObjectUpdate, BitmapAnimationsAdvanceByTheirFrameRate) {
    const struct {
        std::int32_t fps;
        std::uint32_t frames;
        std::vector<std::int32_t> seen;
    } cases[] = {
        {15, 4, {0, 1, 1, 2, 2, 3}},
        {45, 4, {1, 3, 0, 2, 3, 1}},
        {30, 0, {1, 2, 3, 4, 5, 6}},  // no frame count: no wrap
    };
    for (const auto& c : cases) {
        SetUp();
        gSpriteFrames = c.frames;
        ScriptObject& torch = object("torch", state::ObjectKind::anim);
        var(torch, "frame", ScriptValue::ofInt(0), VarKind::int_);
        var(torch, "frames_per_second", ScriptValue::ofInt(c.fps), VarKind::int_);
        var(torch, "sprite", ScriptValue::ofString("torch"), VarKind::string);
        std::vector<std::int32_t> seen;
        for (std::size_t i = 0; i < c.seen.size(); ++i) {
            update();
            seen.push_back(intOf(torch, "frame"));
        }
        EXPECT_EQ(seen, c.seen) << c.fps;
    }
}

// At 30 frames per second each tick is one frame. State 1 plays forward and ends in state 2 on
// frame 9, or with one_shot passes through frame 9 and returns to state 0 on the tenth tick. State
// 3 plays backward, from 5 to 1 in four ticks, and becomes state 0 on reaching frame 0. States 2
// and 0 pin the frame to the last and the first one, and an unknown state such as 7 changes
// nothing.
TEST_F(LevelObjectUpdate, ActiveAnimationsRunTheirStateCycle) {
    const struct {
        std::int32_t state;
        std::int32_t oneShot;
        std::int32_t frame;
        int ticks;
        std::int32_t endState;
        std::int32_t endFrame;
    } cases[] = {
        {1, 0, 0, 9, 2, 9},   // stops on the last frame
        {1, 0, 0, 8, 1, 8},
        {1, 1, 0, 9, 1, 9},
        {1, 1, 0, 10, 0, 0},  // one shot: back to the start
        {3, 0, 5, 4, 3, 1},
        {3, 0, 5, 5, 0, 0},
        {2, 0, 3, 1, 2, 9},
        {0, 0, 3, 1, 0, 0},
        {7, 0, 3, 1, 7, 3},
    };
    gSpriteFrames = 10;
    for (const auto& c : cases) {
        ScriptObject& door = object("door", state::ObjectKind::active_anim);
        var(door, "frame", ScriptValue::ofInt(c.frame), VarKind::int_);
        var(door, "frames_per_second", ScriptValue::ofInt(30), VarKind::int_);
        var(door, "state", ScriptValue::ofFloat(static_cast<float>(c.state)), VarKind::float_);
        var(door, "one_shot", ScriptValue::ofInt(c.oneShot), VarKind::int_);
        update(c.ticks);
        const VarSlot* state = findObjectVariable(door, *lookupSymbol("state"));
        // The variable was declared float, so the update has to write a new state back as a float
        // as well, not as an int.
        EXPECT_EQ(state->value.kind, ValueKind::float_);
        EXPECT_EQ(valueAsInt(state->value), c.endState) << c.state << " " << c.ticks;
        EXPECT_EQ(intOf(door, "frame"), c.endFrame) << c.state << " " << c.ticks;
        // All cases share one World, so the finished door stays in it; it is disabled before the
        // next case runs its ticks.
        door.engine->disabled = 1;
    }
}

// After three ticks the cart is at 50, not at 75, and the fourth tick takes it straight to 100 and
// 40 and clears moving. One target variable is an int and the other a float, so both kinds of
// write are covered.
TEST_F(LevelObjectUpdate, AMoveReachesItsEndExactlyOnTheFourthTickAtAQuarterASpeed) {
    gSpriteFrames = 1;
    ScriptObject& cart = object("cart", state::ObjectKind::active_anim);
    var(cart, "pos_x", ScriptValue::ofInt(0), VarKind::int_);
    var(cart, "pos_y", ScriptValue::ofFloat(0), VarKind::float_);
    cart.engine->aba_move = {0, 0, 100, 40, 0.25f, 0.0f, 1};
    update(3);
    EXPECT_EQ(intOf(cart, "pos_x"), 50);
    EXPECT_EQ(cart.engine->aba_move.moving, 1);
    update();
    EXPECT_EQ(intOf(cart, "pos_x"), 100);
    EXPECT_EQ(findObjectVariable(cart, *lookupSymbol("pos_y"))->value.payload.f, 40.0f);
    EXPECT_EQ(cart.engine->aba_move.moving, 0);
}

// Records every call in order, + for entering and - for leaving, so one string comparison checks
// who was told, how often and in which order.
constexpr const char* kWatcher =
    "component Watch { var string seen = \"\";\n"
    "  fn OnEnter(hero) { seen = seen + \"+\" + hero.name; }\n"
    "  fn OnLeave(hero) { seen = seen + \"-\" + hero.name; } }";

class AreaChecks : public LevelObjectUpdate {
protected:
    ScriptObject& area() {
        ScriptObject& gate = rigHost(kWatcher, state::ObjectKind::area);
        gate.name = "gate";
        data::LevelArea outline;
        // The outline's name differs from the object's in case only, so these tests also need the
        // two to be matched without regard to case.
        outline.name = "GATE";
        outline.points = {{0, -50, 0}, {100, -50, 0}, {100, 50, 0}, {0, 50, 0}};
        world->geometry.areas.push_back(outline);
        return gate;
    }
    // Returns a copy, since a later hook call gives the variable a new string.
    std::string seen() { return std::string(findObjectVariable(*rig->componentObject("Watch"), *lookupSymbol("seen"))->value.payload.s); }
    static void moveTo(ScriptObject& h, float x) { findObjectVariable(h, *lookupSymbol("x"))->value = ScriptValue::ofFloat(x); }
};

// The outline spans screen x 0 to 100. World x 20 lands at about 17 and 40 at about 35, both
// inside; 200 lands at about 173 and 300 at about 260, both outside. When both heroes leave in one
// tick, ann is told first because she comes first in the party.
TEST_F(AreaChecks, HeroesEnteringAndLeavingAreToldInPartyOrder) {
    ScriptObject& gate = area();
    ScriptObject& ann = hero("ann", 20);  // screen x 0.866 * x
    ScriptObject& bob = hero("bob", 200);
    update();
    EXPECT_EQ(seen(), "+ann");
    moveTo(bob, 40);
    update();
    EXPECT_EQ(seen(), "+ann+bob");
    update();
    EXPECT_EQ(seen(), "+ann+bob");
    moveTo(ann, 300);
    moveTo(bob, 300);
    update();
    EXPECT_EQ(seen(), "+ann+bob-ann-bob");
    moveTo(ann, 30);
    update();
    EXPECT_EQ(gate.engine->inside[0], &ann);
    world->geometry.areas.clear();  // no outline: every hero is outside
    update();
    EXPECT_EQ(seen(), "+ann+bob-ann-bob+ann-ann");
}

TEST_F(AreaChecks, AHeroChangingPartySlotsInsideIsToldNothing) {
    ScriptObject& gate = area();
    ScriptObject& ann = hero("ann", 20);
    hero("bob", 30);
    update();
    EXPECT_EQ(seen(), "+ann+bob");
    // Swapping the remembered slots looks to the next tick like a changed party order. Both heroes
    // are still inside, so membership must be compared by hero and not slot by slot.
    std::swap(gate.engine->inside[0], gate.engine->inside[1]);
    update();
    EXPECT_EQ(seen(), "+ann+bob");
    // A hero who is no longer placed counts as having left, even though the position is still
    // inside the outline.
    ann.engine->placed = 0;
    update();
    EXPECT_EQ(seen(), "+ann+bob-ann");
}

// The level has a path "track" but no object of that name. The lookup still leaves an entry for
// the path, a null one, and the passed point is used up without leaving a current node or actor
// behind.
TEST_F(LevelObjectUpdate, APathPointWhosePathHasNoObjectIsDropped) {
    ScriptObject& walker = object("walker", state::ObjectKind::actor);
    world->geometry.paths.push_back({"track", {}, {}});
    walker.engine->path_point_passed = {0, 3, 1, 0, 1};
    update();
    EXPECT_EQ(walker.engine->path_point_passed.present, 0);
    EXPECT_EQ(world->path_objects.size(), 1u);
    EXPECT_EQ(world->path_objects[0], nullptr);
    EXPECT_EQ(world->in_node, 0);
    EXPECT_EQ(world->node_actor, nullptr);
}

TEST_F(LevelObjectUpdate, APendingSoundPlaysOnceAtTheActor) {
    ScriptObject& actor = object("barker", state::ObjectKind::actor);
    var(actor, "x", ScriptValue::ofFloat(100), VarKind::float_);
    actor.engine->pending_sound = "woof";
    // Two ticks but one queued sound: the first tick has to take the pending name away. The
    // position is the projected one, 100 times 0.8660254.
    update(2);
    ASSERT_EQ(world->sound_queue.size(), 1u);
    EXPECT_EQ(world->sound_queue[0].name, "woof");
    EXPECT_FLOAT_EQ(world->sound_queue[0].x, 86.60254f);
    EXPECT_EQ(world->sound_queue[0].positional, 1);
}

TEST_F(LevelObjectUpdate, ABoxOpeningWaitsForItsCountdown) {
    ScriptObject& box = object("chest", state::ObjectKind::area);
    ScriptObject& opener = hero("ann", 0);
    world->box_opening_pending = 1;
    world->box_opening.object = &box;
    world->box_opening.hero = &opener;
    world->box_opening.countdown = 2;
    // A countdown of 2 is still pending after two ticks, so only the third tick acts on it. The
    // loot screen must be open before that tick for the opening to be dropped.
    update(2);
    EXPECT_EQ(world->box_opening_pending, 1);
    world->loot_screen.open = 1;  // an open loot screen takes the opening away
    update();
    EXPECT_EQ(world->box_opening_pending, 0);
    EXPECT_EQ(world->box_opening.object, nullptr);
}

// A host without the methods is asked nothing; one with OnUpdate is asked every tick.
TEST_F(LevelObjectUpdate, ObjectsWithoutTheHooksCostNoScriptCall) {
    const struct {
        const char* text;
        std::uint64_t calls;
    } cases[] = {
        {"component Quiet { var int n = 0; fn Other() { n = n + 1; } }", 0},
        {"component Busy { var int n = 0; fn OnUpdate() { n = n + 1; } }", 5},
    };
    for (const auto& c : cases) {
        SetUp();
        rigHost(c.text, state::ObjectKind::actor);
        object("torch", state::ObjectKind::anim);
        // Taken after the host is built, so calls made while setting it up do not count. Five
        // ticks then cost Busy five calls, while Quiet and the plain anim object cost none.
        const std::uint64_t before = world->runtime->callSerial;
        update(5);
        EXPECT_EQ(world->runtime->callSerial - before, c.calls) << c.text;
    }
}

// A foundation without one of the looked-up methods or marks stops the program.
class LevelObjectUpdateDeathTest : public LevelObjectUpdate {};

TEST_F(LevelObjectUpdateDeathTest, AFoundationLackingAHookStops) {
    // In this style the death statement runs in a freshly started copy of the test program, so the
    // altered foundation is installed there and never in the parent.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct {
        const char* from;
        const char* to;
        const char* message;
    } cases[] = {
        {"live fn OnCreate()", "live fn OnMade()", "has no method Object.OnCreate"},
        {"live fn OnUpdate()\n        \"every tick\"", "live fn OnTick()\n        \"every tick\"", "has no method Level.OnUpdate"},
        {"live fn OnNode(", "live fn OnPoint(", "has no method Path.OnNode"},
        {"live fn OnEnter(hero)", "live fn OnCome(hero)", "has no method Area.OnEnter"},
        {"live fn OnLeave(hero)", "live fn OnGo(hero)", "has no method or mark OnLeave"},  // the only OnLeave
    };
    for (const auto& c : cases) {
        std::string text(foundationTraitsText());
        // Only the first match is renamed, so each search text must be long enough to hit the
        // intended trait; the OnUpdate case includes the following line for that reason.
        const std::size_t at = text.find(c.from);
        ASSERT_NE(at, std::string::npos) << c.from;
        text.replace(at, std::string_view(c.from).size(), c.to);
        EXPECT_EXIT(
            {
                installFoundation(text, foundationTypesText());
                (void)updateLevelObjects(*world);
            },
            ::testing::ExitedWithCode(1), std::string("^foundation/traits.hvs ") + c.message + "\n$");
    }
    // Without any OnEnter the mark itself is missing.
    std::string text(foundationTraitsText());
    // Renames every OnEnter, where the table above renames only one. The ten replaced characters
    // stop before the parenthesis, and the new name no longer matches the search, so the loop
    // moves on and ends.
    for (std::size_t at = text.find("fn OnEnter("); at != std::string::npos; at = text.find("fn OnEnter(", at))
        text.replace(at, 10, "fn OnCome");
    EXPECT_EXIT(
        {
            installFoundation(text, foundationTypesText());
            (void)updateLevelObjects(*world);
        },
        ::testing::ExitedWithCode(1), "^foundation/traits.hvs has no method or mark OnEnter\n$");
}

}  // namespace
}  // namespace halvren::world
