// Calls into other levels: kept Worlds found by name, and levels of a loaded
// game started and restored on demand, once.
#include "world/levels/other_worlds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/log.h"
#include "script/runtime/object.h"
#include "script/runtime/runtime.h"
#include "script/runtime/trait_calls.h"
#include "script/symbols.h"
#include "support/class_levels.h"
#include "support/temp_dir.h"

namespace halvren::world {
namespace {

class OtherWorldsTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::writeClassLevels(
            dat(), {{"market", {{"market.lev", "function Answer(int by) { return 41 + by; }\n"}}},
                    {"camp", {{"camp.lev", "function Ask() { return GO_RunFun(\"MARKET\", \"Answer\", 1); }\n"}}},
                    {"harbor", {{"harbor.lev", "int starts;\nfunction init() { starts = starts + 1; }\n"}}},
                    {"alpha", {{"alpha.lev", "int heard;\nfunction post_init() { heard = GO_RunFun(\"beta\", \"Ping\"); }\n"
                                             "function Ping() { return 1; }\n"}}},
                    {"beta", {{"beta.lev", "int heard;\nfunction post_init() { heard = GO_RunFun(\"alpha\", \"Ping\"); }\n"
                                           "function Ping() { return 2; }\n"}}}});
    }
    void TearDown() override { closeGameView(view); }

    std::string dat() const { return dir.file("dat"); }
    // The level started as the level switch starts one.
    void start(std::string_view level) {
        LevelStartRequest request;
        request.startFlag = 1;
        auto started = switchLevel(view, dat(), level, request);
        ASSERT_TRUE(started) << errorName(started.error());
    }
    // A loaded game holding levels of these names, as a load leaves the view.
    std::vector<state::SavedLevel>& loadGame(std::initializer_list<std::string_view> names) {
        view.loaded.present = true;
        for (std::string_view name : names) view.loaded.snapshot.levels.emplace_back().name = name;
        return view.loaded.snapshot.levels;
    }
    // The current World kept under its name, as the level switch keeps a location left.
    void keepCurrent(const std::string& key) { view.kept_worlds[key] = std::move(view.world); }
    static std::int32_t levelVar(state::World* w, std::string_view name) {
        auto id = script::lookupSymbol(name);
        if (w == nullptr || w->level_object == nullptr || !id) return -1;
        const script::runtime::VarSlot* slot = script::runtime::findObjectVariable(*w->level_object, *id);
        return slot != nullptr ? script::valueAsInt(slot->value) : -1;
    }

    testing::TempDir dir;
    GameView view;
};

// A started level's GO_RunFun reaches a kept level's object, named in other
// letter case, and leaves no calling World behind.
TEST_F(OtherWorldsTest, AKeptLevelAnswersACallByAnotherLetterCase) {
    start("market");
    state::World* market = view.world.get();
    keepCurrent("market");
    start("camp");
    ASSERT_NE(view.world->level_object, nullptr);
    auto answer = script::runtime::callObjectFunction(*view.world->runtime, *view.world->level_object, "Ask", nullptr, 0);
    ASSERT_TRUE(answer) << errorName(answer.error());
    ASSERT_TRUE(answer->answered);
    EXPECT_EQ(script::valueAsInt(answer->value), 42);
    EXPECT_EQ(market->calling_world, nullptr);
    auto found = findNameInMaps(view, "Market");
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, market);
    EXPECT_TRUE(view.demand_worlds.empty());
}

TEST_F(OtherWorldsTest, NamesOverSixtyFourBytesFindNothing) {
    const std::string at64(64, 'q');
    const std::string at65(65, 'q');
    view.kept_worlds[at64] = std::make_unique<state::World>();
    view.kept_worlds[at65] = std::make_unique<state::World>();
    std::vector<state::SavedLevel>& saved = loadGame({at65});
    auto found = findNameInMaps(view, std::string(64, 'Q'));
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, view.kept_worlds[at64].get());
    auto over = findNameInMaps(view, at65);
    ASSERT_TRUE(over);
    EXPECT_EQ(*over, nullptr);
    EXPECT_EQ(saved[0].name, at65);  // not even started
    EXPECT_TRUE(view.demand_worlds.empty());
}

// A loaded game's level starts once, into the second map; its saved level
// is used up, and later asks find the same World.
TEST_F(OtherWorldsTest, ASavedLevelIsStartedAndRestoredOnce) {
    start("camp");
    std::vector<state::SavedLevel>& saved = loadGame({"market", "harbor"});
    auto first = findNameInMaps(view, "HARBOR");
    ASSERT_TRUE(first) << errorName(first.error());
    ASSERT_NE(*first, nullptr);
    EXPECT_EQ((*first)->level_name, "harbor");
    EXPECT_EQ(levelVar(*first, "starts"), 1);
    EXPECT_EQ(saved[1].name, "");
    EXPECT_EQ(saved[0].name, "market");
    ASSERT_EQ(view.demand_worlds.count("harbor"), 1u);
    // The on-demand World answers calls into other levels too.
    EXPECT_NE((*first)->other_world_lookup, nullptr);
    auto again = findNameInMaps(view, "harbor");
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, *first);
    EXPECT_EQ(levelVar(*again, "starts"), 1);
    EXPECT_EQ(view.demand_worlds.size(), 1u);
    EXPECT_EQ(findNameInMaps(view, "nowhere").valueOr(nullptr), nullptr);
}

// Two saved levels whose start hooks call each other: the second finds the
// first under way and gets no answer; each starts once.
TEST_F(OtherWorldsTest, StartHooksCallingBetweenSavedLevelsDoNotRecurse) {
    start("camp");
    std::vector<state::SavedLevel>& saved = loadGame({"alpha", "beta"});
    auto alpha = findNameInMaps(view, "alpha");
    ASSERT_TRUE(alpha) << errorName(alpha.error());
    ASSERT_EQ(view.demand_worlds.size(), 2u);
    state::World* beta = view.demand_worlds.at("beta").get();
    EXPECT_EQ(levelVar(*alpha, "heard"), 2);
    EXPECT_EQ(levelVar(beta, "heard"), 0);
    EXPECT_EQ(saved[0].name, "");
    EXPECT_EQ(saved[1].name, "");
}

// A saved level that does not start leaves no World and keeps its name for the level switch.
TEST_F(OtherWorldsTest, AFailedStartGivesItsErrorAndKeepsTheSavedLevel) {
    start("camp");
    std::vector<state::SavedLevel>& saved = loadGame({"sunken"});
    auto failed = findNameInMaps(view, "sunken");
    ASSERT_FALSE(failed);
    EXPECT_EQ(saved[0].name, "sunken");
    EXPECT_TRUE(view.demand_worlds.empty());
}

}  // namespace
}  // namespace halvren::world
