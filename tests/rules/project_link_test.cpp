/*
 * Loads a small project from four in-memory sources, then checks the warnings it writes and the
 * blocks left in each linked script file. One source does not parse and two define the same level,
 * so a single load covers both a parse fault and a field conflict.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/log.h"
#include "base/program_state.h"
#include "rules/project.h"
#include "support/game_folder.h"
#include "support/temp_dir.h"

namespace halvren::rules {
namespace {

TEST(ProjectLoad, ParsesAndLinksItsScripts) {
    testing::TempDir dir;
    dir.write("game/dat/keep", "");
    ProjectDescription description;
    description.manifest.game = "game";
    std::vector<ProjectSourceFile> sources = {
        {"a.hvs", "level l { music = \"one\"; }"},
        {"broken.hvs", "level {"},
        {"b.hvs", "\nlevel l { music = \"two\"; } fighter f { }"},
        {"required.hvs", testing::requiredProjectRows()},
    };
    LogCapture capture;
    ASSERT_TRUE(loadProject(dir.path(), std::move(description), std::move(sources)));
    const LoadedProject* project = loadedProject();
    ASSERT_NE(project, nullptr);
    // The data-block load tells the parse fault once; the link tells the conflict.
    EXPECT_EQ(capture.text(),
              "warning: rules broken.hvs:1: expected a declaration or a call\n"
              "warning: b.hvs:2: level l: field music is in a.hvs and b.hvs\n");
    // broken.hvs gives no script file, so four sources leave three and index 1 is b.hvs.
    ASSERT_EQ(project->scriptFiles.size(), 3u);
    EXPECT_EQ(project->scriptFiles[0].modules[0]->blocks.count, 1u);
    // b.hvs wrote two blocks. Its level l is gone, as a.hvs already holds that block, which leaves
    // the fighter.
    ASSERT_EQ(project->scriptFiles[1].modules[0]->blocks.count, 1u);
    EXPECT_EQ(project->scriptFiles[1].modules[0]->blocks[0].kind, "fighter");
    // The load leaves global state behind, and this test has no fixture to clear it.
    resetProgramState();
}

}  // namespace
}  // namespace halvren::rules
