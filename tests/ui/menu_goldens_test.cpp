// Golden frames of the menu screen drawn by the program on the sample game
// (its menu fonts, title textures, save frame and credits font are the
// fixture writers' own): the main page shown at start, its title model, the sound page with
// the music slider's arrows reached from the running level with Escape, the
// save page naming a slot over the running game's thumbnail, and the
// credits three seconds in. A menu save writes slot 1 with its 213 × 160
// thumbnail.
#include <gtest/gtest.h>

#include <string>

#include "support/golden_frame.h"
#include "support/isolated_run.h"
#include "support/png_reference.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

namespace halvren {
namespace {

class MenuGoldens : public ::testing::Test {
protected:
    // The program with --input: the pointer moved off the items first, so
    // only the keys move the cursor; the script's shot is compared.
    void shotAfter(std::vector<std::string> args, const std::string& keys, const std::string& name) {
        const std::string png = dir.file(name + ".png");
        std::vector<std::string> all = {HALVREN_SAMPLE_GAME, "--play", "--mute"};
        all.insert(all.end(), args.begin(), args.end());
        all.insert(all.end(), {"--input", "m 600,20; w 1; " + keys + "; w 2; s " + png + "; w 1; q"});
        const testing::ProgramRun run = isolated.run(all);
        ASSERT_EQ(run.exitCode, 0) << run.stdoutText << run.stderrText;
        EXPECT_TRUE(testing::matchesGolden(png, "menu", name));
    }
    std::string slotFile(const std::string& name) const { return isolated.appData.file("Halvren/saves/" + name); }

    testing::IsolatedRun isolated;
    testing::TempDir dir;
};

const std::vector<std::string> kInLevel = {"--archive", "sample/sprite.dat", "--level"};

TEST_F(MenuGoldens, TheMainPageAtStart) { shotAfter({}, "w 1", "menu_main"); }

// The sample's title model (a gold diamond emblem with a steel bar) under the
// light the pointer holds above it, multiplied into the page: early on its
// clip, and five frames of the clock later turned 60 degrees further.
TEST_F(MenuGoldens, TheTitleModelTurnsOnItsClip) {
    shotAfter({}, "m 320,150; w 1", "menu_title_model");
    shotAfter({}, "m 320,150; w 6", "menu_title_model_turned");
}

TEST_F(MenuGoldens, TheSoundPageWithItsSliderFromTheRunningLevel) {
    // Escape opens the in-game page; options is its fifth item, sound options the options page's second.
    shotAfter(kInLevel, "p Escape; p Down; p Down; p Down; p Down; p Return; p Down; p Return", "menu_sound");
}

TEST_F(MenuGoldens, TheSavePageNamingASlotOverTheGamesThumbnail) {
    shotAfter(kInLevel, "p Escape; p Down; p Down; p Down; p Return; p Return", "menu_save_naming");
}

TEST_F(MenuGoldens, TheCreditsThreeSecondsIn) {
    // About 91 frames of the fixed 33 ms clock.
    shotAfter({}, "p Down; p Down; p Return; p Down; p Down; p Return; w 91", "menu_credits_3s");
}

TEST_F(MenuGoldens, AMenuSaveWritesSlotOneWithItsThumbnail) {
    const testing::ProgramRun run =
        isolated.run({HALVREN_SAMPLE_GAME, "--play", "--mute", "--archive", "sample/sprite.dat", "--level", "--input",
                      "m 600,20; w 1; p Escape; p Down; p Down; p Down; p Return; p Return; p Return; w 2; q"});
    ASSERT_EQ(run.exitCode, 0) << run.stdoutText << run.stderrText;
    const auto thumbnail = testing::decodePngWithReference(slotFile("slot1.hvsave.png"));
    ASSERT_TRUE(thumbnail.has_value());
    EXPECT_EQ(thumbnail->width, 213u);
    EXPECT_EQ(thumbnail->height, 160u);
}

}  // namespace
}  // namespace halvren
