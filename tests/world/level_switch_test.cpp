// Leaving a level: the battle-return snapshot, the kept location, what the
// party carries, the placements a level keeps, the next selected hero, and
// the switch's own failures.
#include "world/levels/level_switch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/program_random.h"
#include "base/text.h"
#include "script/runtime/object.h"
#include "script/runtime/runtime.h"
#include "script/symbols.h"
#include "support/class_levels.h"
#include "support/temp_dir.h"

namespace halvren::world {
namespace {

using script::runtime::ScriptObject;

// Every test gets its own temporary level archive and an empty view. start() opens a first level
// in that view, and the test then calls the switch functions on it directly. The archive holds two
// locations, city and yard, and one battle level, 04__radu_dov.
class LevelSwitchTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The values are picked to be recognised later: x = 5 and angle = 1.5 reappear as the kept
        // placement, and the ids 20 and 21 decide which hero gets selected. init sets no party or
        // fighter flag, so tests that need one set it on the engine object.
        auto hero = [](int id) {
            return "int classic_id;\nint x;\nint y;\nint z;\nfloat angle;\nint initok;\nint wounds;\n"
                   "function init() { classic_id = " + std::to_string(id) + "; x = 5; y = 6; z = 7; angle = 1.5; "
                   "initok = 1; wounds = 2; }\n";
        };
        // The levels differ on purpose. Only yard gives shadows a value, so only it keeps
        // placements; city counts its restore calls in visits, which shows whether a return ran
        // the hook.
        testing::writeClassLevels(
            dir.file("dat"),
            {{"city", {{"city.lev", "int shadows;\nint visits;\nfunction restore() { visits = visits + 1; }\n"},
                       {"kestrov.hro", hero(20)}, {"belqa.hro", hero(21)}}},
             {"yard", {{"yard.lev", "int shadows;\nfunction init() { shadows = 1; }\n"}, {"kestrov.hro", hero(20)}}},
             {"04__radu_dov", {{"combatlevel.lev", "int round;\n"}}}});
    }
    void TearDown() override { closeGameView(view); }

    // The return type is void because ASSERT_TRUE returns from the enclosing function without a
    // value.
    void start(std::string_view level) {
        LevelStartRequest request;
        request.startFlag = 1;
        auto started = switchLevel(view, dir.file("dat"), level, request);
        ASSERT_TRUE(started) << errorName(started.error());
    }
    ScriptObject* object(std::string_view name) { return script::runtime::objectByName(*view.world->runtime, name); }
    // Gives -1 for a null object, an unknown symbol or a missing variable. A missing visits
    // therefore cannot pass as a counted one: the test would expect -1 + 1 = 0 and read -1 again.
    static std::int32_t intVar(ScriptObject* o, std::string_view name) {
        auto id = script::lookupSymbol(name);
        if (o == nullptr || !id) return -1;
        const script::runtime::VarSlot* slot = script::runtime::findObjectVariable(*o, *id);
        return slot != nullptr ? script::valueAsInt(slot->value) : -1;
    }
    // The result points into carry.objects, so it is valid only while that carry lives and its
    // list is unchanged.
    static const CarriedObject* carried(const PartyCarry& carry, std::string_view name) {
        for (const CarriedObject& o : carry.objects)
            if (o.name == name) return &o;
        return nullptr;
    }
    static bool hasVar(const CarriedObject& o, std::string_view name) {
        for (const auto& [n, v] : o.variables)
            if (n == name) return true;
        return false;
    }

    // Declared before view so that it is destroyed after it, since members go in reverse order.
    testing::TempDir dir;
    GameView view;
};

// Into a battle: the location is frozen into the battle-return snapshot and
// kept alive, the generator moves 1,440 draws on. Back: the battle is freed,
// the same location World comes back with its restore hooks, no new snapshot.
TEST_F(LevelSwitchTest, IntoABattleAndBackKeepsTheLocation) {
    start("city");
    // The raw address is kept to prove identity: after the switch the same World must sit in
    // kept_worlds, and after the return it must be the current world again, not a reloaded copy.
    state::World* city = view.world.get();
    // Seeded after start(), so draws made while loading city do not count towards the 1,440.
    programRandomSeed(77);
    const std::uint32_t expected = randomAdvance(77, 1440);
    auto into = loadLevelWorld(view, "04__radu_dov");
    ASSERT_TRUE(into) << errorName(into.error());
    EXPECT_EQ(programRandomState(), expected);
    EXPECT_TRUE(view.battle_return.present);
    EXPECT_EQ(view.battle_return.battle, "04__radu_dov");
    EXPECT_EQ(view.battle_return.snapshot.current, "city");
    // Must be an ASSERT, because at() below throws when the key is absent.
    ASSERT_EQ(view.kept_worlds.count("city"), 1u);
    EXPECT_EQ(view.kept_worlds.at("city").get(), city);
    EXPECT_EQ(view.previous_level, "city");
    EXPECT_EQ(view.world->level_name, "04__radu_dov");
    EXPECT_TRUE(isBattleWorld(*view.world));
    EXPECT_TRUE(view.party_carry);
    EXPECT_FALSE(into->left_battle);

    const state::LevelSnapshot* frozen = &view.battle_return.snapshot;
    // Taken before the return and compared at the end: a snapshot rebuilt with another arena would
    // show a different address.
    const script::Arena* frozenArena = frozen->arena.get();
    const std::int32_t visits = intVar(city->level_object, "visits");
    // Seeding again gives the return a known state, so any draw would move it off 77.
    programRandomSeed(77);
    auto back = loadLevelWorld(view, "city");
    ASSERT_TRUE(back) << errorName(back.error());
    EXPECT_EQ(programRandomState(), 77u);  // leaving a battle draws nothing
    EXPECT_EQ(view.world.get(), city);
    EXPECT_TRUE(back->left_battle);
    EXPECT_TRUE(back->taken_back);
    EXPECT_TRUE(back->after_battle);
    EXPECT_EQ(back->left_level, "04__radu_dov");
    EXPECT_EQ(intVar(city->level_object, "visits"), visits + 1);
    EXPECT_TRUE(view.kept_worlds.empty());  // the battle is not kept
    EXPECT_EQ(view.battle_return.snapshot.arena.get(), frozenArena);
}

// A party member leaves its place behind; a hero outside the party keeps it;
// a disabled member travels as a dropped entry only.
TEST_F(LevelSwitchTest, WhatTheCarryTakes) {
    start("city");
    ScriptObject* kestrov = object("kestrov");
    ScriptObject* belqa = object("belqa");
    ASSERT_NE(kestrov, nullptr);
    ASSERT_NE(belqa, nullptr);
    kestrov->engine->in_party = 1;
    auto carry = buildPartyCarry(*view.world);
    // The first star unwraps the result, the second follows the pointer it holds.
    ASSERT_TRUE(carry) << errorName(carry.error());
    const CarriedObject* member = carried(**carry, "kestrov");
    const CarriedObject* outside = carried(**carry, "belqa");
    ASSERT_NE(member, nullptr);
    ASSERT_NE(outside, nullptr);
    // init sets all five, so their absence from the member comes from the carry and not from the
    // script.
    for (std::string_view name : {"x", "y", "z", "angle", "initok"}) {
        EXPECT_FALSE(hasVar(*member, name)) << name;
        EXPECT_TRUE(hasVar(*outside, name)) << name;
    }
    EXPECT_TRUE(hasVar(*member, "wounds"));
    EXPECT_TRUE(member->in_party);
    EXPECT_FALSE(member->class_source.empty());  // read from the level's archive

    // in_party is still 1 here, so the disabled flag has to win over membership.
    kestrov->engine->disabled = 1;
    auto again = buildPartyCarry(*view.world);
    ASSERT_TRUE(again);
    const CarriedObject* dropped = carried(**again, "kestrov");
    ASSERT_NE(dropped, nullptr);
    EXPECT_TRUE(dropped->dropped);
    EXPECT_TRUE(dropped->hero);
    EXPECT_FALSE(dropped->in_party);
    EXPECT_TRUE(dropped->variables.empty());
}

// A level whose shadows variable is set keeps where its placed fighters stood.
TEST_F(LevelSwitchTest, ShadowsKeepThePlacements) {
    struct Case {
        const char* level;
        std::size_t placements;
    };
    for (const Case c : {Case{"yard", 1}, Case{"city", 0}}) {
        start(c.level);
        ScriptObject* kestrov = object("kestrov");
        ASSERT_NE(kestrov, nullptr);
        kestrov->engine->fighter = 1;
        kestrov->engine->placed = 1;
        // Stays valid after the switch because the view keeps the location during the battle, but
        // must not be read once closeGameView has run.
        state::World* left = view.world.get();
        auto done = loadLevelWorld(view, "04__radu_dov");
        ASSERT_TRUE(done) << errorName(done.error());
        // Stops the test before index 0 is read from an empty list.
        ASSERT_EQ(left->pending_placements.size(), c.placements) << c.level;
        if (c.placements == 1) {
            EXPECT_EQ(left->pending_placements[0].fighter, "kestrov");
            EXPECT_FLOAT_EQ(left->pending_placements[0].x, 5.0f);
            EXPECT_FLOAT_EQ(left->pending_placements[0].angle, 1.5f);
        }
        // Each row starts its level in a closed view, so no world kept by the row before is left.
        closeGameView(view);
    }
}

// A selected hero not in the next level's party gives way to the member of
// lowest classic id; one that is eligible stays.
TEST_F(LevelSwitchTest, TheNextSelectedHero) {
    start("city");
    object("kestrov")->engine->in_party = 1;
    object("belqa")->engine->in_party = 1;
    // Matches no hero, which forces a choice between ids 20 and 21; 20 is kestrov.
    view.world->selected_hero = "nobody";
    auto done = loadLevelWorld(view, "yard");
    ASSERT_TRUE(done) << errorName(done.error());
    EXPECT_TRUE(text::equalsNoCase(view.world->selected_hero, "kestrov")) << view.world->selected_hero;
    // belqa has the higher id, so her staying selected shows that the lowest-id rule applies only
    // when the current choice is not eligible.
    view.world->selected_hero = "belqa";
    auto back = loadLevelWorld(view, "city");
    ASSERT_TRUE(back) << errorName(back.error());
    EXPECT_EQ(view.world->selected_hero, "belqa");
}

// Covers a view with no world, an entry that carries no level, and a level absent from the
// archive. The second leaves city current; the third fails only after city has been kept.
TEST_F(LevelSwitchTest, FailuresOfTheSwitch) {
    GameView empty;
    EXPECT_EQ(loadLevelWorld(empty, "city").error(), Error::NoWorld);
    start("city");
    EXPECT_EQ(performLevelSwitch(view, LevelViewEntry{}, "yard").error(), Error::NoLevel);
    EXPECT_EQ(view.world->level_name, "city");
    // A level that does not start: the location left is already kept.
    auto missing = loadLevelWorld(view, "sunken");
    EXPECT_FALSE(missing);
    EXPECT_EQ(view.kept_worlds.count("city"), 1u);
}

// An entry goes when its id is in running, or when it is the music id and the music is playing.
TEST(RemoveEntriesInSet, RemovesTheLevelsSoundsAndMusicOnly) {
    struct Case {
        std::vector<std::uint32_t> running;
        std::uint8_t musicPlaying;
        std::vector<std::uint32_t> left;
    };
    // Ids 1 to 3 are sounds and 9 is the music. With {2} running and music playing, 2 and 9 go and
    // {1, 3} stay. With the music flag 0, entry 9 stays although music_id names it. Id 7 is not in
    // the mixer, so nothing is removed.
    const Case cases[] = {
        {{}, 0, {1, 2, 3, 9}},
        {{2, 3}, 0, {1, 9}},
        {{2}, 1, {1, 3}},
        {{7}, 0, {1, 2, 3, 9}},
    };
    for (const Case& c : cases) {
        data::Mixer mixer;
        for (std::uint32_t id : {1u, 2u, 3u, 9u}) mixer.playing.push_back(data::PlayingSound{nullptr, 0.0, id});
        state::LevelSound sound;
        sound.mixer = &mixer;
        sound.running.insert(c.running.begin(), c.running.end());
        sound.music_id = 9;
        sound.playing = c.musicPlaying;
        removeEntriesInSet(sound);
        std::vector<std::uint32_t> left;
        for (const data::PlayingSound& p : mixer.playing) left.push_back(p.id);
        // The expected lists are ascending, so the order in which the mixer holds the survivors
        // does not matter.
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, c.left);
        // The set is emptied even when none of its ids was found, as in the row with 7.
        EXPECT_TRUE(sound.running.empty());
    }
}

}  // namespace
}  // namespace halvren::world
