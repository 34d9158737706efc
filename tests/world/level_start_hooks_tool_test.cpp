// What the start hooks of a level reach through the world tool's `start`:
// objects a hook makes, and videos queued while the level is shown.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/class_levels.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/world_tool_run.h"
#include "support/test_paths.h"

namespace halvren {
namespace {

bool has(const std::string& text, const std::string& line) { return text.find(line) != std::string::npos; }

// Replaces the one occurrence of `from` in a file of the folder.
void edit(const testing::TempDir& dir, const std::string& file, const std::string& from, const std::string& to) {
    std::string text = dir.read(file);
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
    dir.write(file, text);
}

// The level's OnStart makes an item whose own component answers OnStart in
// the same pass, after the level's; the level's OnShown queues a video that
// carries the shown flag, one queued by a later call does not.
TEST(LevelStartHooksTool, AProjectObjectMadeDuringOnStartStartsInTheSamePass) {
    testing::TempDir dir;
    std::filesystem::copy(std::string(HALVREN_SOURCE_DIR) + "/tests/projects/level_start", dir.file("quest"),
                          std::filesystem::copy_options::recursive);
    edit(dir, "quest/src/locations.hvs", "fn OnStart() { print(\"level: start\"); }",
         "fn OnStart() { print(\"level: start\"); item::New(\"lantern1\", \"lantern\"); }");
    edit(dir, "quest/src/locations.hvs", "fn OnShown() { print(\"level: shown\"); }",
         "fn OnShown() { print(\"level: shown\"); scene::PlayVideo(\"shown.avi\", 0, 0, 0); }\n"
         "        fn Later() { scene::PlayVideo(\"later.avi\", 0, 0, 0); }");
    dir.write("quest/src/made.hvs",
              "component Wick for item {\n    fn OnStart() { print(\"lantern: start\"); }\n}\n"
              "item lantern { attach Wick(); }\n");
    testing::ProgramOptions options;
    options.env["HALVREN_GAME"] = std::string(HALVREN_SAMPLE_GAME);
    const auto r = testing::runProgram(testing::worldToolPath(),
                                       {"--project", dir.file("quest"), "--info", "start camp", "call camp Later"}, options);
    ASSERT_EQ(r.exitCode, 0) << r.stdoutText << r.stderrText;
    EXPECT_TRUE(has(r.stdoutText, "object lantern1 item")) << r.stdoutText;
    EXPECT_TRUE(has(r.stdoutText, "lantern1 comp Wick\n")) << r.stdoutText;
    const std::size_t levelStart = r.stderrText.find("\"level: start\"");
    const std::size_t lanternStart = r.stderrText.find("\"lantern: start\"");
    const std::size_t shown = r.stderrText.find("\"level: shown\"");
    ASSERT_NE(lanternStart, std::string::npos) << r.stderrText;
    EXPECT_LT(levelStart, lanternStart) << r.stderrText;
    EXPECT_LT(lanternStart, shown) << r.stderrText;
    EXPECT_EQ(r.stderrText.find("\"lantern: start\"", lanternStart + 1), std::string::npos) << r.stderrText;
    EXPECT_TRUE(has(r.stdoutText, "video_while_shown \"shown.avi\"\n")) << r.stdoutText;
    EXPECT_TRUE(has(r.stdoutText, "+ video_queue \"later.avi\"")) << r.stdoutText;
    EXPECT_FALSE(has(r.stdoutText, "video_while_shown \"later.avi\"")) << r.stdoutText;
}

// A Vardun level: the item its post_init makes gets its own post_init in
// the same pass; after_select_gui's video carries the flag, a later one not.
TEST(LevelStartHooksTool, AVardunObjectMadeDuringPostInitAndTheShownVideos) {
    testing::TempDir dir;
    testing::writeClassLevels(
        dir.file("dat"),
        {{"camp",
          {{"camp.lev", "function post_init() { Item_New(\"lamp1\", \"lamp.itm\"); }\n"
                        "function after_select_gui() { AVI_Play(\"shown.avi\", 0, 0, 0); }\n"
                        "function Later() { AVI_Play(\"later.avi\", 0, 0, 0); }\n"}},
          {{"lamp.itm", "int lit;\nfunction post_init() { lit = lit + 1; }\n"}}}});
    const auto r = testing::runProgram(testing::worldToolPath(), {"--game", dir.path(), "start camp", "call camp Later"});
    ASSERT_EQ(r.exitCode, 0) << r.stdoutText << r.stderrText;
    EXPECT_TRUE(has(r.stdoutText, "object lamp1 item")) << r.stdoutText;
    EXPECT_TRUE(has(r.stdoutText, "lamp1 var lit 1\n")) << r.stdoutText;
    EXPECT_TRUE(has(r.stdoutText, "video_while_shown \"shown.avi\"\n")) << r.stdoutText;
    EXPECT_TRUE(has(r.stdoutText, "+ video_queue \"later.avi\"")) << r.stdoutText;
    EXPECT_FALSE(has(r.stdoutText, "video_while_shown \"later.avi\"")) << r.stdoutText;
}

}  // namespace
}  // namespace halvren
