/*
 * Steps a hand-built World with worldTick and checks what a tick moves: fades, clocks, battle
 * blasts and sounds, explosions, attached actors, pending interactions and the release of the
 * acting hero. Tests create objects through the fixture, set fields on the World, its battle or
 * the objects' engine records, tick, and read the fields or output queues back. Blast order and
 * failures are also checked through stepDelayedBlasts with a recording strike. The rules, the
 * program tick count and the random state live outside the World, so tests reset, compare or seed
 * them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "base/program_random.h"
#include "battle/turns/delayed_blasts.h"
#include "battle/state/battle_state.h"
#include "rules/rules.h"
#include "script/runtime/runtime.h"
#include "script/runtime/trait_calls.h"
#include "support/failing_allocation.h"
#include "support/script_rig.h"
#include "world/tick/world_tick.h"

namespace halvren::world {
namespace {

using namespace script;
using namespace script::runtime;
using battle::state::BattleState;
using battle::state::DelayedBlast;

class WorldTick : public ::testing::Test {
protected:
    void TearDown() override { rules::resetRules(); }

    // The World keeps the engine record by unique_ptr, so made->engine stays valid while
    // engineRecords grows. The object is made active and gets x, y, z and angle as floats at 0,
    // which the attachment test relies on.
    ScriptObject& object(std::string_view name, state::ObjectKind kind = state::ObjectKind::actor) {
        ScriptObject* made = *world->runtime->createObject(name, nullptr);
        world->engineRecords.push_back(std::make_unique<state::WorldObject>());
        state::WorldObject& record = *world->engineRecords.back();
        record.kind = kind;
        made->engine = &record;
        made->active = 1;
        for (std::string_view axis : {"x", "y", "z", "angle"}) floatVar(*made, axis, 0.0f);
        return *made;
    }
    static void floatVar(ScriptObject& o, std::string_view name, float value) {
        VarSlot* slot = findObjectVariable(o, *internName(name));
        if (slot != nullptr) slot->value = ScriptValue::ofFloat(value);
        else EXPECT_TRUE(setObjectVar(o, name, {ScriptValue::ofFloat(value), VarKind::float_}));
    }
    // The name must already be interned and the object must have the variable: neither pointer is
    // checked before it is followed.
    static float floatOf(ScriptObject& o, std::string_view name) {
        return valueAsFloat(findObjectVariable(o, *lookupSymbol(name))->value);
    }
    // Replaces any battle the World had, so references into an earlier one dangle after a second
    // call. The fire map needs one entry per tile, and the log must exist before log() reads it.
    BattleState& battle(std::uint32_t width = 4, std::uint32_t height = 4) {
        world->inBattle = true;
        world->battle = std::make_unique<BattleState>();
        world->battle->grid.width = width;
        world->battle->grid.height = height;
        world->battle->fireTurns.assign(std::size_t(width) * height, 0);
        world->battle->log.emplace();
        return *world->battle;
    }
    static DelayedBlast blast(ScriptObject* source, std::uint64_t key, std::int32_t countdown) {
        DelayedBlast b;
        b.source = source;
        b.order_key = key;
        b.countdown = countdown;
        return b;
    }
    // The rig's host with the components of the text, in a World that takes over the rig's runtime.
    ScriptObject& rigHost(std::string_view text, state::ObjectKind kind) {
        rig = std::make_unique<test::ScriptRig>(text);
        EXPECT_TRUE(rig->ok()) << rig->error;
        // Replaces the World's runtime, so call this before object(): anything created earlier
        // belongs to the runtime that is dropped here. The rig is kept for its host and
        // componentObject, whose objects now live in the World's runtime.
        world->runtime = std::move(rig->runtime);
        world->engineRecords.push_back(std::make_unique<state::WorldObject>());
        rig->host->engine = world->engineRecords.back().get();
        rig->host->engine->kind = kind;
        rig->host->active = 1;
        return *rig->host;
    }
    std::string log() const { return world->battle->log->text(); }
    void tick(int ticks = 1) {
        // A failed ASSERT_TRUE returns from tick alone; the test records the failure and goes on
        // with its next line.
        for (int i = 0; i < ticks; ++i) ASSERT_TRUE(worldTick(*world));
    }

    std::unique_ptr<test::ScriptRig> rig;  // outlives the World that may own its runtime
    std::unique_ptr<state::World> world = std::make_unique<state::World>();
};

// A text on its last fading tick: the next step ends it.
world::state::TextEffect fadingOut() {
    world::state::TextEffect effect;
    effect.phase = world::state::TextEffectPhase::fading;
    effect.elapsed = 19.0f;
    effect.progress = 0.05f;  // one fade step left
    return effect;
}

TEST_F(WorldTick, ClocksGrowAndTheFadeMovesAtMostATenthATick) {
    struct Case {
        float from, target;
        int ticks;  // until the fade stands at its target
    };
    // A step is 0.1 and the last is cut short to land on the target: 0.3 goes to 0.2, 0.1 and then
    // 0.05, which makes three ticks, and 0.95 reaches 1 in one.
    for (const Case c : {Case{0.0f, 1.0f, 10}, Case{1.0f, 0.0f, 10}, Case{0.95f, 1.0f, 1}, Case{0.3f, 0.05f, 3},
                         Case{0.5f, 0.5f, 0}}) {
        world->fade_level = c.from;
        world->fade_target = c.target;
        int taken = 0;
        // The cap of 20 turns a fade that misses its target into a failed count instead of an
        // endless loop.
        while (world->fade_level != c.target && taken < 20) {
            tick();
            ++taken;
        }
        EXPECT_EQ(taken, c.ticks) << c.from << " -> " << c.target;
    }
    const std::uint64_t worldTicks = world->tick;
    const std::uint32_t programTicks = programTick();
    state::World other;
    ASSERT_TRUE(worldTick(other));
    tick();
    EXPECT_EQ(world->tick, worldTicks + 1);
    EXPECT_EQ(programTick(), programTicks + 2);  // one count over every World
}

TEST_F(WorldTick, ABlastGoesOffOnTheTickItsCountdownLeavesOneOrLess) {
    ScriptObject& bomb = object("bomb");
    for (const std::int32_t countdown : {1, 3, 0, -4}) {
        // A new battle each round starts with a fresh log while the World's tick runs on. The
        // first round ends at tick 1, so countdown 3 is logged at tick 1 + 3 = 4; 0 and -4 count
        // as 1.
        BattleState& b = battle();
        battle::insertDelayedBlast(b.delayed_blasts, blast(&bomb, 2, countdown));
        const std::uint64_t start = world->tick;
        const int expected = std::max(countdown, 1);
        tick(expected - 1);
        EXPECT_EQ(b.delayed_blasts.size(), 1u) << countdown;
        EXPECT_EQ(log(), "") << countdown;
        tick();
        EXPECT_TRUE(b.delayed_blasts.empty()) << countdown;
        EXPECT_EQ(log(), "  tick " + std::to_string(start + expected) + ": blast bomb\n") << countdown;
    }
}

TEST_F(WorldTick, TwoBlastsDueInOneTickGoOffGreaterKeyFirstAndCreditHeroOwners) {
    ScriptObject& low = object("low");
    ScriptObject& high = object("high");
    ScriptObject& later = object("later");
    BattleState& b = battle();
    b.fighters.resize(3);
    // Fighter 0 stays on the default side and is credited. Fighter 1 is an enemy and gets nothing
    // despite its credit flag, and fighter 2 gets nothing because its blast is not marked for
    // credit.
    b.fighters[1].side = battle::state::kEnemySide;
    DelayedBlast credited = blast(&low, 3, 1);
    credited.owner = 0;
    credited.credit = 1;
    DelayedBlast enemyOwner = blast(&high, 7, 1);
    enemyOwner.owner = 1;
    enemyOwner.credit = 1;
    DelayedBlast uncredited = blast(&later, 5, 2);
    uncredited.owner = 2;
    // Queued with keys 3, 7, 5 but fired as 7 then 3: the key decides, not the order of insertion.
    // Key 5 lies between them and is merely counted down from 2 to 1.
    for (const DelayedBlast& each : {credited, enemyOwner, uncredited}) battle::insertDelayedBlast(b.delayed_blasts, each);
    tick();
    EXPECT_EQ(log(), "  tick 1: blast high\n  tick 1: blast low\n");
    ASSERT_EQ(b.delayed_blasts.size(), 1u);
    EXPECT_EQ(b.delayed_blasts[0].countdown, 1);
    EXPECT_EQ(b.fighters[0].pending_exp, 5);
    EXPECT_EQ(b.fighters[1].pending_exp, 0);
    tick();
    EXPECT_EQ(b.fighters[2].pending_exp, 0);
    EXPECT_EQ(b.credited.set, 0);
}

// What the strike saw and what it queued, for the strike below.
struct StrikeLog {
    std::vector<std::string> struck;
    std::vector<std::uint16_t> credited;
    std::vector<DelayedBlast> toQueue;
    bool fail = false;
};
// The strike is handed over as a plain function, which cannot carry state of its own, so its notes
// go here. They outlive a test; assign {} before use.
StrikeLog strikes;

Status recordingStrike(BattleState& b, state::World&, const DelayedBlast& fired) {
    strikes.struck.push_back(std::string(fired.source->name));
    strikes.credited.push_back(b.credited.set != 0 ? b.credited.fighter : 0xFFFF);
    for (const DelayedBlast& queued : strikes.toQueue) battle::insertDelayedBlast(b.delayed_blasts, queued);
    // Emptied after the first strike, or each further strike would queue the same blasts again.
    strikes.toQueue.clear();
    if (strikes.fail) return Error::OutOfMemory;
    return {};
}

TEST_F(WorldTick, ABlastQueuedDuringAStrikeWithAGreaterKeyWaitsForTheNextTick) {
    ScriptObject& first = object("first");
    ScriptObject& up = object("up");
    ScriptObject& down = object("down");
    BattleState& b = battle();
    DelayedBlast fired = blast(&first, 5, 1);
    fired.owner = 4;
    fired.credit = 1;
    battle::insertDelayedBlast(b.delayed_blasts, fired);
    strikes = {};
    // Key 9 lies above the fired key 5, in a part of the order the step has already passed, so up
    // waits uncounted. Down shares key 5 and is still ahead: its countdown of 1 runs out in the
    // same step.
    strikes.toQueue = {blast(&up, 9, 1), blast(&down, 5, 1)};
    ASSERT_TRUE(stepDelayedBlasts(b, *world, &recordingStrike));
    EXPECT_EQ(strikes.struck, (std::vector<std::string>{"first", "down"}));
    EXPECT_EQ(strikes.credited, (std::vector<std::uint16_t>{4, 0xFFFF}));
    ASSERT_EQ(b.delayed_blasts.size(), 1u);
    EXPECT_EQ(b.delayed_blasts[0].source, &up);
    EXPECT_EQ(b.delayed_blasts[0].countdown, 1);  // not counted in the tick it was queued
    ASSERT_TRUE(stepDelayedBlasts(b, *world, &recordingStrike));
    EXPECT_EQ(strikes.struck.back(), "up");

    // A failing strike: its record is gone, the context cleared, the rest wait.
    battle::insertDelayedBlast(b.delayed_blasts, fired);
    // Key 1 comes after the failing key 5, so this blast is not reached: it keeps its countdown of
    // 1, while the failed one is already off the list.
    battle::insertDelayedBlast(b.delayed_blasts, blast(&down, 1, 1));
    strikes.fail = true;
    EXPECT_EQ(stepDelayedBlasts(b, *world, &recordingStrike).error(), Error::OutOfMemory);
    ASSERT_EQ(b.delayed_blasts.size(), 1u);
    EXPECT_EQ(b.delayed_blasts[0].source, &down);
    EXPECT_EQ(b.delayed_blasts[0].countdown, 1);
    EXPECT_EQ(b.credited.set, 0);
    EXPECT_EQ(b.credited.fighter, 0);
}

TEST_F(WorldTick, APopupBannerHoldsTheBattleStepButItsTextEffects) {
    ScriptObject& bomb = object("bomb");
    BattleState& b = battle();
    battle::insertDelayedBlast(b.delayed_blasts, blast(&bomb, 1, 1));
    b.pending_sound = {"push", 0, true};
    b.fireTurns[1] = 2;
    b.text_effects.push_back(fadingOut());
    world->popup_showing = 1;
    tick(3);
    EXPECT_EQ(b.delayed_blasts.size(), 1u);
    EXPECT_TRUE(b.pending_sound.present);
    EXPECT_TRUE(world->sound_queue.empty());
    EXPECT_EQ(b.flicker_seeds[1], 0);
    EXPECT_TRUE(b.text_effects.empty());
    world->popup_showing = 0;
    tick();
    EXPECT_TRUE(b.delayed_blasts.empty());
    ASSERT_EQ(world->sound_queue.size(), 1u);
    EXPECT_EQ(world->sound_queue[0].name, "push");
    EXPECT_EQ(world->sound_queue[0].positional, 0);
    EXPECT_FALSE(b.pending_sound.present);
    EXPECT_NE(b.flicker_seeds[1], 0);
}

TEST_F(WorldTick, NoBattleStepRunsWhileAScriptletRuns) {
    ScriptObject& bomb = object("bomb");
    BattleState& b = battle();
    battle::insertDelayedBlast(b.delayed_blasts, blast(&bomb, 1, 1));
    world->scriptlet_run.running = 1;
    // An endless wait keeps the scriptlet running through both ticks; one that ended would let the
    // battle step in.
    world->scriptlet_run.wait.kind = state::ScriptletWaitKind::forever;
    tick(2);
    EXPECT_EQ(b.delayed_blasts[0].countdown, 1);
}

TEST_F(WorldTick, ThePendingBattleSoundPlaysWhenItsCountdownHasRunOut) {
    BattleState& b = battle();
    b.pending_sound = {"crate", 2, true};
    // Countdown 2 takes two ticks to reach 0 and the sound plays on the third. A blast differs:
    // with countdown 1 it goes off on the first tick.
    tick(2);
    EXPECT_TRUE(world->sound_queue.empty());
    EXPECT_EQ(b.pending_sound.countdown, 0u);
    tick();
    ASSERT_EQ(world->sound_queue.size(), 1u);
    EXPECT_EQ(world->sound_queue[0].name, "crate");
    EXPECT_EQ(b.pending_sound.name, "");
}

TEST_F(WorldTick, FlickerSeedsFollowTheFireMapWithDrawsInRowOrder) {
    BattleState& b = battle(3, 2);
    b.fireTurns[1] = 1;          // (1, 0)
    // The fire map is packed by the grid's width, the seeds by a fixed row of 32. Tile (2, 1) is
    // therefore index 1 * 3 + 2 = 5 here and 32 + 2 = 34 among the seeds, while seed 5 belongs to
    // column 5 of row 0.
    b.fireTurns[2 * 1 + 3] = 4;  // (2, 1)
    b.flicker_seeds[5] = 9;      // outside the grid's width
    programRandomSeed(0);
    tick();
    EXPECT_EQ(b.flicker_seeds[1], 8);       // 1 + 38 mod 31
    EXPECT_EQ(b.flicker_seeds[32 + 2], 1);  // 1 + 7719 mod 31
    EXPECT_EQ(b.flicker_seeds[5], 0);
    // An unchanged generator state proves that no draw was made, which an equal seed alone would
    // not show.
    const std::uint32_t state = programRandomState();
    b.fireTurns[1] = 0;
    tick();
    EXPECT_EQ(programRandomState(), state);  // a burning tile keeps its seed
    EXPECT_EQ(b.flicker_seeds[32 + 2], 1);
    EXPECT_EQ(b.flicker_seeds[1], 0);
}

TEST_F(WorldTick, TheGameOverMusicIsAskedForOnceAtTheNinetiethCount) {
    world->game_over = {0, 1};
    tick(89);
    EXPECT_TRUE(world->music_queue.empty());
    tick();
    ASSERT_EQ(world->music_queue.size(), 1u);
    EXPECT_EQ(world->music_queue[0].name, "gameover");
    EXPECT_EQ(world->music_queue[0].play_once, 1);
    tick(100);
    EXPECT_EQ(world->music_queue.size(), 1u);
    EXPECT_EQ(world->game_over.ticks, 190u);
}

TEST_F(WorldTick, AFailingStepEndsTheTickAndKeepsWhatItDid) {
    state::World warm;  // the music rows are read once, before the failure is armed
    warm.game_over = {89, 1};
    ASSERT_TRUE(worldTick(warm));
    world->game_over = {89, 1};
    // Due in this very tick, so its staying in the list shows that the failure cut the tick off
    // before the sound step.
    world->delayed_sounds.push_back({"late", 0, 0, 0, 0});
    bool failed = false;
    // The count goes from 89 to 90 in this tick, so the music request meets the allocation
    // failure. The tick number and that count are not rolled back.
    EXPECT_TRUE(testing::runFailingAfter(0, [&] { failed = worldTick(*world).error() == Error::OutOfMemory; }));
    EXPECT_TRUE(failed);
    EXPECT_EQ(world->tick, 1u);
    EXPECT_EQ(world->game_over.ticks, 90u);
    EXPECT_EQ(world->delayed_sounds.size(), 1u);  // the later steps did not run
    EXPECT_TRUE(world->sound_queue.empty());
}

TEST_F(WorldTick, VibratoAddsHeightFromThePhaseBeforeTheStep) {
    ScriptObject& actor = object("singer");
    actor.engine->bob_amplitude = 2.0f;
    actor.engine->bob_speed = 0.5f;
    tick();
    // The offset uses sin(0) = 0 and the phase then moves to 0.5; the second tick gives 2 *
    // sin(0.5), about 0.96, and leaves the phase at 1.
    EXPECT_FLOAT_EQ(actor.engine->model_offsets[2], 0.0f);
    tick();
    EXPECT_FLOAT_EQ(actor.engine->model_offsets[2], 2.0f * std::sin(0.5f));
    EXPECT_FLOAT_EQ(actor.engine->vibrato_phase, 1.0f);
    // NaN is not equal to 0, so the phase still advances, from 1 to 1.5; an amplitude of 0 stops
    // it.
    actor.engine->bob_amplitude = std::nanf("");
    tick();
    EXPECT_FLOAT_EQ(actor.engine->vibrato_phase, 1.5f);
    actor.engine->bob_amplitude = 0.0f;
    tick();
    EXPECT_FLOAT_EQ(actor.engine->vibrato_phase, 1.5f);
}

TEST_F(WorldTick, AnAttachedActorWithoutACarrierModelUsesSize24) {
    ScriptObject& level = object("level", state::ObjectKind::level);
    floatVar(level, "actor_scale", 0.5f);
    world->level_object = &level;
    ScriptObject& horse = object("horse");
    ScriptObject& rider = object("rider");
    floatVar(horse, "x", 100.0f);
    floatVar(horse, "y", 50.0f);
    floatVar(horse, "z", 10.0f);
    horse.engine->model_offsets = {1.0f, 2.0f, 3.0f};
    rider.engine->carrier_link.carrier = &horse;
    rider.engine->attach_offsets = {1.0f, 2.0f, 3.0f};  // along, up, across
    rider.engine->attach_angle = 0.25f;
    tick();
    // s = 0.5 x 24 = 12, facing 0: across runs along x, along against y.
    EXPECT_FLOAT_EQ(floatOf(rider, "x"), 136.0f);
    // x = 100 + 3 * 12 = 136, y = 50 - 1 * 12 = 38 and z = 10 + 2 * 12 = 34. The horse's model
    // offsets are copied to the rider and do not enter these sums.
    EXPECT_FLOAT_EQ(floatOf(rider, "y"), 38.0f);
    EXPECT_FLOAT_EQ(floatOf(rider, "z"), 34.0f);
    EXPECT_FLOAT_EQ(floatOf(rider, "angle"), 0.25f);
    EXPECT_EQ(rider.engine->model_offsets, horse.engine->model_offsets);

    // Turned a quarter by its angle variable: along now runs along x.
    floatVar(horse, "angle", std::numbers::pi_v<float> / 2.0f);
    tick();
    // Now x = 100 + 1 * 12 = 112 and y = 50 + 3 * 12 = 86. The cosine of the rounded quarter turn
    // is not exactly 0, hence the tolerance.
    EXPECT_NEAR(floatOf(rider, "x"), 112.0f, 1e-3);
    EXPECT_NEAR(floatOf(rider, "y"), 86.0f, 1e-3);
}

TEST_F(WorldTick, TheActingHeroIsReleasedOnlyWhenIdleAndTheWorldIsFree) {
    ScriptObject& hero = object("hero");
    ScriptObject& safe = object("safe", state::ObjectKind::area);
    struct Case {
        const char* what;
        void (*block)(state::World&, ScriptObject& hero, ScriptObject& safe);
        bool released;
    };
    // Each case but the free one sets up a single blocker before one tick. Waits and countdowns of
    // 5 are long enough to still hold when the release is decided.
    const Case cases[] = {
        {"free", [](state::World&, ScriptObject&, ScriptObject&) {}, true},
        {"busy hero", [](state::World&, ScriptObject& h, ScriptObject&) { h.engine->order_wait = 5; }, false},
        {"loot screen", [](state::World& w, ScriptObject&, ScriptObject&) { w.loot_screen.open = 1; }, false},
        {"safe keypad", [](state::World& w, ScriptObject&, ScriptObject& s) { w.safe_target = &s; }, false},
        {"box opening",
         [](state::World& w, ScriptObject&, ScriptObject&) {
             w.box_opening_pending = 1;
             w.box_opening.countdown = 5;
         },
         false},
        {"queued scriptlet", [](state::World& w, ScriptObject&, ScriptObject&) { w.requested_scriptlets = {"x"}; }, false},
    };
    for (const Case& c : cases) {
        world->acting_hero = &hero;
        c.block(*world, hero, safe);
        tick();
        EXPECT_EQ(world->acting_hero == nullptr, c.released) << c.what;
        // Every blocker a case can set has to be undone here, or it would hold the hero in later
        // cases as well.
        hero.engine->order_wait = 0;
        world->loot_screen.open = 0;
        world->safe_target = nullptr;
        world->box_opening_pending = 0;
        world->box_opening.countdown = 0;
        world->requested_scriptlets.clear();
    }
}

TEST_F(WorldTick, APendingInteractionWaitsForItsHeroAndIsDroppedDuringAScriptlet) {
    ScriptObject& hero = object("hero");
    ScriptObject& door = object("door", state::ObjectKind::area);
    hero.engine->order_wait = 3;
    world->pending_interaction = {&hero, &door, nullptr, 0, state::kPlainInteraction, 1};
    tick(2);  // the order wait is the orders' to count down
    EXPECT_EQ(world->pending_interaction.present, 1);
    EXPECT_EQ(world->last_action_hero, "");
    // The hero is idle now, so the scriptlet is the one thing in the way, and it makes the tick
    // drop the interaction instead of keeping it as the order wait did.
    hero.engine->order_wait = 0;
    world->scriptlet_run.running = 1;
    world->scriptlet_run.wait.kind = state::ScriptletWaitKind::forever;
    tick();
    EXPECT_EQ(world->pending_interaction.present, 0);
    EXPECT_EQ(world->last_action_hero, "");
    EXPECT_EQ(world->acting_hero, nullptr);
    world->scriptlet_run = {};
    tick();
    EXPECT_EQ(world->last_action_hero, "");  // dropped, not carried out later
}

// Examining opens the screen without making the hero the acting one, a level exit does neither,
// and kind 7 is handled like a plain interaction. The last action hero is set for every kind in
// the table.
TEST_F(WorldTick, TheInteractionKindDecidesTheActingHeroAndTheExamineScreen) {
    ScriptObject& hero = object("hero");
    ScriptObject& chest = object("chest", state::ObjectKind::area);
    ScriptObject& coin = object("coin", state::ObjectKind::item);
    struct Case {
        std::uint8_t kind;
        ScriptObject* target;
        bool acting, examine;
    };
    // In play mode a plain arrival at a non-container opens its examine screen too.
    for (const Case c : {Case{state::kPlainInteraction, &chest, true, true}, Case{state::kPlainInteraction, &coin, true, true},
                         Case{state::kExamineInteraction, &chest, false, true},
                         Case{state::kLevelExitInteraction, &chest, false, false}, Case{7, &chest, true, true}}) {
        world->acting_hero = nullptr;
        world->examine_screen = {};
        world->last_action_hero.clear();
        world->pending_interaction = {&hero, c.target, nullptr, 0, c.kind, 1};
        world->play_screens = 1;
        ASSERT_TRUE(worldTick(*world)) << int(c.kind);
        EXPECT_EQ(world->last_action_hero, "hero") << int(c.kind);
        EXPECT_EQ(world->pending_interaction.present, 0) << int(c.kind);
        EXPECT_EQ(world->acting_hero != nullptr, c.acting) << int(c.kind);
        EXPECT_EQ(world->examine_screen.open, c.examine ? 1 : 0) << int(c.kind);
        if (c.examine) {
            EXPECT_EQ(world->examine_screen.target, c.target);
            EXPECT_EQ(world->examine_screen.hero, &hero);
        }
    }
}

TEST_F(WorldTick, AnItemUsedOnATargetReachesItsOnUseItemWithTheItemAndTheHero) {
    // The script counts a use only if item and user differ, so passing the same object for both
    // would leave uses at 0.
    ScriptObject& lock = rigHost(
        "component Lock { var int uses;\n"
        "  fn OnUseItem(item, user) { if (item != user) { uses = uses + 1; } } }",
        state::ObjectKind::area);
    ScriptObject& hero = object("hero");
    ScriptObject& key = object("key", state::ObjectKind::item);
    world->pending_interaction = {&hero, &lock, &key, 0, state::kPlainInteraction, 1};
    tick();
    EXPECT_EQ(valueAsInt(findObjectVariable(*rig->componentObject("Lock"), *internName("uses"))->value), 1);
    EXPECT_EQ(world->acting_hero, &hero);
    EXPECT_EQ(world->examine_screen.open, 0);
}

// A use the game's hook says it handled reaches neither the target's
// UseItem nor its Area.OnUseItem; one it leaves to the engine reaches both.
TEST_F(WorldTick, AHandledItemUseGoesNoFurther) {
    ScriptObject& lock = rigHost(
        "component Lock { var int uses;\n"
        "  fn OnUseItem(item, user) { uses = uses + 1; } }\n"
        "component Doctor { var int handles; var int asked;\n"
        "  fn OnItemUse(user, item, target) { asked = asked + 1; return handles == 1; } }",
        state::ObjectKind::area);
    // The lock is target and game object at once, so both components sit on one host: Doctor's
    // hook is asked, and its answer decides whether Lock hears of the use.
    world->game_object = &lock;
    ScriptObject& hero = object("hero");
    ScriptObject& key = object("key", state::ObjectKind::item);
    // Returns a reference to the live variable, so it serves to set handles as well as to read the
    // counts.
    const auto field = [&](std::string_view component, std::string_view name) -> ScriptValue& {
        return findObjectVariable(*rig->componentObject(component), *internName(name))->value;
    };
    field("Doctor", "handles") = ScriptValue::ofInt(1);
    world->pending_interaction = {&hero, &lock, &key, 0, state::kPlainInteraction, 1};
    tick();
    EXPECT_EQ(valueAsInt(field("Doctor", "asked")), 1);
    EXPECT_EQ(valueAsInt(field("Lock", "uses")), 0);
    // A handled use still makes the hero the acting one and uses up the interaction, which is why
    // it is queued again below.
    EXPECT_EQ(world->acting_hero, &hero);
    EXPECT_EQ(world->pending_interaction.present, 0);

    field("Doctor", "handles") = ScriptValue::ofInt(0);
    world->pending_interaction = {&hero, &lock, &key, 0, state::kPlainInteraction, 1};
    tick();
    EXPECT_EQ(valueAsInt(field("Doctor", "asked")), 2);
    EXPECT_EQ(valueAsInt(field("Lock", "uses")), 1);
}

TEST_F(WorldTick, ItemAnimationTimeDelayedSoundsAndWorldTextEffects) {
    ScriptObject& lamp = object("lamp", state::ObjectKind::item);
    ScriptObject& still = object("still", state::ObjectKind::weapon);
    ScriptObject& walker = object("walker");
    lamp.engine->current_animation = "glow";
    walker.engine->current_animation = "walk";
    world->delayed_sounds.push_back({"now", 1.0f, 2.0f, 1, 0});
    // The last number is the countdown, and a sound plays on the tick that finds it at 0: now on
    // the first tick, soon with 1 on the second, later with 2 on the third. Due time decides the
    // order, not the place in the list.
    world->delayed_sounds.push_back({"later", 3.0f, 4.0f, 0, 2});
    world->delayed_sounds.push_back({"soon", 0.0f, 0.0f, 0, 1});
    world->combat_texts.push_back(fadingOut());
    tick();
    EXPECT_FLOAT_EQ(lamp.engine->anim_clock, 1.0f);
    EXPECT_FLOAT_EQ(still.engine->anim_clock, 0.0f);
    EXPECT_FLOAT_EQ(walker.engine->anim_clock, 1.0f);  // an actor's clock is its own animation's
    ASSERT_EQ(world->sound_queue.size(), 1u);
    EXPECT_EQ(world->sound_queue[0].name, "now");
    EXPECT_FLOAT_EQ(world->sound_queue[0].y, 2.0f);
    EXPECT_EQ(world->sound_queue[0].positional, 1);
    EXPECT_TRUE(world->combat_texts.empty());
    tick(2);
    ASSERT_EQ(world->sound_queue.size(), 3u);
    EXPECT_EQ(world->sound_queue[1].name, "soon");
    EXPECT_EQ(world->sound_queue[2].name, "later");
    EXPECT_TRUE(world->delayed_sounds.empty());
}

TEST_F(WorldTick, APendingExplosionWaitsForItsProjectileToLandOrRest) {
    world->projectiles.resize(2);
    world->projectiles[0].id = 4;
    world->projectiles[1].id = 5;
    for (state::Projectile& flight : world->projectiles) flight.target = {1000.0f, 0.0f, 0.0f};  // still flying
    // Each entry starts with a projectile id. Ids 4 and 5 are in flight and hold their explosions
    // back; nothing flies under id 9, so that one goes off at once.
    world->pending_explosions = {{4, 10.0f, 20.0f, 0.0f}, {5, 1.0f, 2.0f, 3.0f}, {9, 7.0f, 8.0f, 9.0f}};
    tick();
    ASSERT_EQ(world->effects.size(), 1u);  // no projectile 9 in flight
    EXPECT_FLOAT_EQ(world->effects[0].position.z, 9.0f);  // not a combat level: not raised
    EXPECT_EQ(world->effects[0].texture, "explosion1");
    EXPECT_FLOAT_EQ(world->effects[0].scale, 1500.0f);
    ASSERT_EQ(world->sound_queue.size(), 1u);
    EXPECT_EQ(world->sound_queue[0].name, "granat");
    EXPECT_EQ(world->sound_queue[0].positional, 1);
    const state::Vec2 at = state::projectToBackground(world->projection, {7.0f, 8.0f, 9.0f});
    EXPECT_FLOAT_EQ(world->sound_queue[0].x, at.x);
    EXPECT_FLOAT_EQ(world->sound_queue[0].y, at.y);
    // Resting and arriving release an explosion alike. Effects follow the order of release, 9, 5,
    // 4, not that of the list.
    world->projectiles[1].resting = 1;
    tick();
    world->projectiles[0].arrived = 1;
    tick();
    ASSERT_EQ(world->effects.size(), 3u);
    EXPECT_FLOAT_EQ(world->effects[1].position.x, 1.0f);
    EXPECT_FLOAT_EQ(world->effects[2].position.x, 10.0f);
    EXPECT_TRUE(world->pending_explosions.empty());
}

TEST_F(WorldTick, EveryActorCachesItsPushAndSelectAnswers) {
    // Made first because rigHost replaces the runtime. The script answers CanPush alone; for
    // CanSelect, and for an actor without a script, the cached answer is yes.
    ScriptObject& crate = rigHost("component Stuck { fn CanPush() { return false; } }", state::ObjectKind::actor);
    ScriptObject& plain = object("plain");
    ScriptObject& gone = object("gone");
    gone.engine->disabled = 1;
    tick();
    EXPECT_EQ(crate.engine->can_push, 0);
    EXPECT_EQ(crate.engine->can_select, 1);
    EXPECT_EQ(plain.engine->can_push, 1);
    EXPECT_EQ(plain.engine->can_select, 1);
    EXPECT_EQ(gone.engine->can_push, 0);  // a disabled actor is not asked
}

}  // namespace
}  // namespace halvren::world
