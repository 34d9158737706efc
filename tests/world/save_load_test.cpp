#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/log.h"
#include "rules/rows/game_rows.h"
#include "rules/rules.h"
#include "script/runtime/runtime.h"
#include "support/dat_writer.h"
#include "support/temp_dir.h"
#include "world/levels/game_view.h"
#include "world/saves/save_reader.h"

namespace halvren::world {
namespace {

// A Vardun folder with one level "camp" whose campaign party is anna and bert
// (anna leads), and a saves folder beside it.
class SaveLoad : public ::testing::Test {
protected:
    void SetUp() override {
        testing::writeDatArchive(dat + "/common/other.dat", {});
        testing::writeDatArchive(dat + "/common/lang.dat", {});
        testing::writeDatArchive(dat + "/camp/other.dat", {{"anna.ftr", "int hp;\n"}, {"bert.ftr", "int hp;\n"}});
        testing::writeDatArchive(dat + "/camp/sprite.dat", {});
        campaign.leader = "anna";
        campaign.party = "anna.ftr, bert.ftr";
        rules::Rules record = rules::builtinRules();
        record.slots[static_cast<std::size_t>(rules::RuleSlot::Campaign)] = {&campaign, 1};
        ASSERT_TRUE(rules::installRules(record));
    }
    void TearDown() override {
        closeGameView(view);
        rules::resetRules();
    }
    void writeSlot(int number, std::string_view text) { dir.write("saves/slot" + std::to_string(number) + ".hvsave", text); }

    testing::TempDir dir;
    const std::string dat = dir.file("dat");
    const std::optional<std::string> saves = dir.file("saves");
    rules::CampaignRow campaign;
    GameView view;
};

// The running game is replaced: kept Worlds go, the saved level starts with
// the saved hero, the game view holds the loaded game and the game-wide
// record the saved masks.
TEST_F(SaveLoad, TheSavedLevelReplacesTheRunningGame) {
    writeSlot(3, "HVSAVE 1\r\ncurrent CAMP\r\nhero bert\r\nname Night\r\nimm 125 7\r\nimm 127 3\r\n"
                 "world camp\r\nobj bert bert.ftr actor 9\r\nend\r\nworld shore\r\nend\r\n");
    view.kept_worlds["old"] = std::make_unique<state::World>();
    view.previous_level = "old";
    view.row_cache.revealed_immunities[5] = 99;
    ASSERT_TRUE(loadGame(view, dat, saves, 2));
    ASSERT_NE(view.world, nullptr);
    EXPECT_EQ(view.world->level_name, "CAMP");
    EXPECT_EQ(view.world->selected_hero, "bert");
    EXPECT_TRUE(view.kept_worlds.empty());
    EXPECT_TRUE(view.previous_level.empty());
    ASSERT_TRUE(view.loaded.present);
    const state::LevelSnapshot& loaded = view.loaded.snapshot;
    EXPECT_EQ(loaded.name, "Night");
    ASSERT_EQ(loaded.levels.size(), 2u);
    EXPECT_EQ(loaded.levels[0].name, "");  // used up by the restore
    EXPECT_EQ(loaded.levels[1].name, "shore");
    std::array<std::uint32_t, state::kImmunityClasses> masks{};
    masks[0] = 7;
    masks[34] = 3;
    EXPECT_EQ(view.row_cache.revealed_immunities, masks);
    EXPECT_EQ(view.world->row_cache, &view.row_cache);
}

// Without a hero line the campaign's leader is the selected hero.
TEST_F(SaveLoad, TheLeaderWithoutAHeroLine) {
    writeSlot(1, "HVSAVE 1\ncurrent camp\nworld camp\nend\n");
    ASSERT_TRUE(loadGame(view, dat, saves, 0));
    EXPECT_EQ(view.loaded.snapshot.hero, "anna");
    EXPECT_EQ(view.world->selected_hero, "anna");
}

// Every failure of the reading leaves the running game as it was.
TEST_F(SaveLoad, NothingChangesBeforeTheSaveIsRead) {
    writeSlot(1, "HVSAVE 1\ncurrent camp\nworld camp\nobj x\nend\n");
    writeSlot(2, "HVSAVE 1\ncurrent camp\nworld camp\nobj x y z 0 0 0 1x\nend\n");
    writeSlot(4, "HVSAVE 1\ncurrent ..\nworld ..\nend\n");
    const struct {
        std::uint64_t slot;
        Error error;
    } cases[] = {{0, Error::BadSave}, {1, Error::InvalidCharacter}, {2, Error::FileNotFound}, {3, Error::BadSave}};
    auto running = std::make_unique<state::World>();
    running->level_name = "running";
    state::World* const before = running.get();
    view.world = std::move(running);
    view.previous_level = "prev";
    view.row_cache.revealed_immunities[2] = 5;
    for (const auto& c : cases) {
        const Status loaded = loadGame(view, dat, saves, c.slot);
        ASSERT_FALSE(loaded);
        EXPECT_EQ(loaded.error(), c.error) << c.slot;
        EXPECT_EQ(view.world.get(), before);
        EXPECT_EQ(view.previous_level, "prev");
        EXPECT_FALSE(view.loaded.present);
        EXPECT_EQ(view.row_cache.revealed_immunities[2], 5u);
    }
    // No slot path: nothing happens, and that is no error.
    EXPECT_TRUE(loadGame(view, dat, saves, 30));
    EXPECT_TRUE(loadGame(view, dat, std::nullopt, 0));
    EXPECT_EQ(view.world.get(), before);
}

// A saved level that no longer starts: the old game is gone all the same.
TEST_F(SaveLoad, ALevelThatFailsToStartLeavesNoWorld) {
    writeSlot(1, "HVSAVE 1\ncurrent nowhere\nworld nowhere\nend\n");
    view.world = std::make_unique<state::World>();
    const Status loaded = loadGame(view, dat, saves, 0);
    ASSERT_FALSE(loaded);
    EXPECT_EQ(view.world, nullptr);
    EXPECT_TRUE(view.loaded.present);
}

TEST(SaveLoadLog, ErrorsAreLoggedByName) {
    LogCapture log;
    logLoadError(Error::BadSave);
    logRetryError(Error::FileNotFound);
    EXPECT_TRUE(log.contains("load: BadSave")) << log.text();
    EXPECT_TRUE(log.contains("retry: FileNotFound")) << log.text();
}

}  // namespace
}  // namespace halvren::world
