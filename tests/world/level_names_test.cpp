// The level a won battle returns to, battle names in both modes, and the
// release of deferred calls.
#include "world/levels/level_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/log.h"
#include "base/program_state.h"
#include "battle/state/battle_state.h"
#include "classic/project_declarations.h"
#include "rules/project.h"
#include "rules/rules.h"
#include "support/class_levels.h"
#include "support/game_folder.h"
#include "support/temp_dir.h"

namespace halvren::world {
namespace {

// The level "camp" started from a class file with the given body.
struct StartedCamp {
    // Declared before the view, so the folder with the class files is removed after the view is
    // gone.
    testing::TempDir dir;
    GameView view;
    explicit StartedCamp(const std::string& levelClass) {
        testing::writeClassLevels(dir.file("dat"), {{"camp", {{"camp.lev", levelClass}}}});
        LevelStartRequest request;
        request.startFlag = 1;
        auto started = switchLevel(view, dir.file("dat"), "camp", request);
        // A failed start is recorded but does not end the constructor, so each test asserts that
        // the view has a world before using it.
        EXPECT_TRUE(started) << errorName(started.error());
    }
    // The view is closed here, while the folder and all members still exist.
    ~StartedCamp() { closeGameView(view); }
};

TEST(BackLevel, TheLevelsBacklevelElseThePreviousLevel) {
    struct Case {
        const char* levelClass;
        const char* previous;
        bool answer;
        const char* target;
    };
    // A non-empty text in backlevel wins. An empty text, a number or a missing variable falls back
    // to the previous level, and when that is empty too the answer is false and no level is set to
    // load.
    const Case cases[] = {
        {"string backlevel;\nfunction init() { backlevel = \"city_mfd\"; }\n", "town", true, "city_mfd"},
        {"string backlevel;\nfunction init() { backlevel = \"\"; }\n", "town", true, "town"},
        {"int backlevel;\nfunction init() { backlevel = 5; }\n", "town", true, "town"},  // a number is no text
        {"int other;\n", "town", true, "town"},
        {"int other;\n", "", false, ""},
    };
    for (const Case& c : cases) {
        StartedCamp camp(c.levelClass);
        ASSERT_TRUE(camp.view.world);
        camp.view.previous_level = c.previous;
        EXPECT_EQ(backLevelName(camp.view), c.answer) << c.levelClass;
        EXPECT_EQ(camp.view.world->level_to_load, c.target) << c.levelClass;
    }
}

TEST(BackLevel, ABattleGoesBackToItsFirstPhaseTickAndNoWorldGoesNowhere) {
    StartedCamp camp("string backlevel;\nfunction init() { backlevel = \"city_mfd\"; }\n");
    ASSERT_TRUE(camp.view.world);
    state::World& w = *camp.view.world;
    w.inBattle = true;
    w.battle = std::make_unique<battle::state::BattleState>();
    // Any count other than 0 would do; it shows that going back really resets the phase ticks.
    w.battle->phase_ticks = 241;
    EXPECT_TRUE(backLevelName(camp.view));
    EXPECT_EQ(w.battle->phase_ticks, 0u);
    w.inBattle = false;

    GameView empty;
    // A previous level alone is not enough: without a world there is nowhere to store the level to
    // load, so the answer is false.
    empty.previous_level = "town";
    EXPECT_FALSE(backLevelName(empty));
}

// Project mode, the loaded project and the fallback count belong to the whole program, not to a
// test. They are reset on both sides so that no test sees what another left.
class BattleNameTest : public ::testing::Test {
protected:
    void SetUp() override { resetProgramState(); }
    void TearDown() override {
        classic::uninstallProjectDataSource();
        resetProgramState();
    }
    testing::TempDir dir;
};

TEST_F(BattleNameTest, WithoutAProjectTwoUnderscoresInARowNameABattle) {
    // The underscores must be adjacent: "a_b_c" has two and is no battle, while "__" alone or at
    // the end of a name is enough.
    const std::pair<const char*, bool> cases[] = {{"04__radu_dov", true}, {"city_mfd", false}, {"__", true},
                                                  {"_", false},           {"", false},          {"a_b_c", false},
                                                  {"end__", true}};
    // The counter is compared with its value at the start, so the checks below depend on the
    // difference alone.
    const std::uint32_t before = rules::classicFallbackCount();
    for (const auto& [name, battle] : cases) EXPECT_EQ(isBattleName(name), battle) << name;
    EXPECT_EQ(rules::classicFallbackCount(), before);

    // Project mode without the project's declarations reads Vardun's rule and counts it.
    rules::setProjectMode(true);
    EXPECT_TRUE(isBattleName("04__radu_dov"));
    EXPECT_FALSE(isBattleName("city_mfd"));
    // Both lookups are counted, the one that answered false as well as the one that answered true.
    EXPECT_EQ(rules::classicFallbackCount(), before + 2);
}

TEST_F(BattleNameTest, InAProjectExactlyItsDeclaredBattles) {
    // Writing an empty file creates the folder game/dat, which belongs to the game folder the
    // manifest names.
    dir.write("game/dat/keep", "");
    rules::ProjectDescription description;
    description.manifest.game = "game";
    description.srcFolder = dir.path() + "/project/src";
    // The sources are handed over as text. They declare one name with two underscores as a plain
    // level, and one battle without underscores inside a module.
    std::vector<rules::ProjectSourceFile> sources = {
        {"a.hvs", "level Town { }\nlevel \"04__radu_dov\" { }\nmodule arena {\n  battle plain { }\n}\n"},
        {"game.hvs", testing::requiredProjectRows()}};
    LogCapture quiet;
    ASSERT_TRUE(rules::loadProject(dir.path(), std::move(description), std::move(sources)));
    const std::uint32_t before = rules::classicFallbackCount();
    // The declaration decides, not the spelling: "04__radu_dov" is a level here and so no battle.
    // A battle inside a module goes by its bare name, in any case.
    const std::pair<const char*, bool> cases[] = {{"plain", true}, {"PLAIN", true}, {"04__radu_dov", false}, {"town", false}};
    for (const auto& [name, battle] : cases) EXPECT_EQ(isBattleName(name), battle) << name;
    // The project's own declarations gave every answer, so nothing fell back to the classic rule.
    EXPECT_EQ(rules::classicFallbackCount(), before);
}

TEST(DeferredCalls, TheirArgumentsGoTheCallsStay) {
    std::vector<state::DeferredLevelCall> calls(2);
    calls[0].texts = {"harbor"};
    // The first argument is made from the call's own text, so arguments and texts belong together
    // and are released together.
    calls[0].args = {script::ScriptValue::ofString(calls[0].texts[0]), script::ScriptValue::ofInt(1)};
    calls[1].kind = state::DeferredKind::fade_in;
    freeDeferredCalls(calls);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_TRUE(calls[0].args.empty());
    EXPECT_TRUE(calls[0].texts.empty());
    // Clearing a vector would keep its capacity; 0 shows that the memory itself was given back.
    EXPECT_EQ(calls[0].args.capacity(), 0u);
    // Freeing touches the arguments and leaves the kind, so the entry can still be told apart
    // afterwards.
    EXPECT_EQ(calls[1].kind, state::DeferredKind::fade_in);
}

}  // namespace
}  // namespace halvren::world
