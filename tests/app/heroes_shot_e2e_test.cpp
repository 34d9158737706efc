// A shot of a project level started at a location: the party, placed nowhere
// by the level, is lined up in the view, each hero 40 pixels right of and 10
// below the one before; one small area around each place says who entered it.
#include <gtest/gtest.h>

#include <string>

#include "support/game_folder.h"
#include "support/isolated_run.h"
#include "support/level_fixtures.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

namespace halvren::app {
namespace {

// A square of 24 pixels around the background point.
testing::AreaSpec spotAround(const char* name, float x, float y) {
    return {name, {{x - 12, y - 12, 0}, {x + 12, y - 12, 0}, {x + 12, y + 12, 0}, {x - 12, y + 12, 0}}};
}

TEST(HeroesShotEndToEnd, ThePartyStandsInARowAcrossTheView) {
    testing::TempDir project;
    project.write("halvren.mod", "format = hvs\n");
    project.write("src/assets/levels/sample/areas.ar",
                  testing::areasText({spotAround("first", 280, 300), spotAround("second", 320, 310),
                                      spotAround("third", 360, 320), spotAround("between", 300, 305)}));
    project.write("src/main.hvs",
                  "game quest {\n"
                  "    start = sample;\n"
                  "    party = [nato, sara, kai];\n"
                  "    music = Music(level_up = \"up\", battle_enter = \"enter\");\n"
                  "    anims = Anims(fight_look = \"look\", fight_look_two_handed = \"look2\", hide_back = \"hide\");\n"
                  "    holds = Holds(one_hand = \"hand\", two_hands = \"hands\", back = \"back\");\n"
                  "}\n"
                  "component Spot for area {\n"
                  "    fn OnEnter(hero) { print(\"in \" + str(hero)); }\n"
                  "}\n"
                  "hero nato { }\n"
                  "hero sara { }\n"
                  "hero kai { }\n"
                  "level sample {\n"
                  "    area first { attach Spot(); }\n"
                  "    area second { attach Spot(); }\n"
                  "    area third { attach Spot(); }\n"
                  "    area between { attach Spot(); }\n"
                  "}\n" +
                  testing::projectUiRows());
    testing::TempDir work;
    testing::IsolatedRun isolated;
    isolated.options.workingFolder = work.path();
    isolated.options.env["HALVREN_GAME"] = std::string(HALVREN_SAMPLE_GAME);
    // One tick (34 ms) lets the areas look at the party.
    const testing::ProgramRun run = isolated.run(
        {project.path(), "--start", "location:sample", "--mute", "--shot", work.file("shot.png"), "--time", "34"});
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    std::string entered;
    for (std::size_t at = run.stderrText.find("print \"in "); at != std::string::npos;
         at = run.stderrText.find("print \"in ", at + 1)) {
        const std::size_t start = run.stderrText.rfind('\n', at) + 1;
        entered += run.stderrText.substr(start, run.stderrText.find('\n', at) - start + 1);
    }
    EXPECT_EQ(entered,
              "info: first: print \"in nato\"\n"
              "info: second: print \"in sara\"\n"
              "info: third: print \"in kai\"\n")
        << run.stderrText;
}

}  // namespace
}  // namespace halvren::app
