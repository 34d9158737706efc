#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/log.h"
#include "base/program_state.h"
#include "rules/project.h"
#include "support/temp_dir.h"

namespace halvren::rules {
namespace {

TEST(ProjectLoad, ParsesAndLinksItsScripts) {
    testing::TempDir dir;
    dir.write("game/dat/keep", "");
    ProjectDescription description;
    description.manifest.game = "game";
    std::vector<ProjectSourceFile> sources = {
        {"a.hvs", "level l { music = 1; }"},
        {"broken.hvs", "level {"},
        {"b.hvs", "\nlevel l { music = 2; } fighter f { }"},
    };
    LogCapture capture;
    ASSERT_TRUE(loadProject(dir.path(), std::move(description), std::move(sources)));
    const LoadedProject* project = loadedProject();
    ASSERT_NE(project, nullptr);
    // The parse fault is skipped without a word; the conflict is told.
    EXPECT_EQ(capture.text(), "warning: b.hvs:2: level l: field music is in a.hvs and b.hvs\n");
    ASSERT_EQ(project->scriptFiles.size(), 2u);
    EXPECT_EQ(project->scriptFiles[0].modules[0]->blocks.count, 1u);
    ASSERT_EQ(project->scriptFiles[1].modules[0]->blocks.count, 1u);
    EXPECT_EQ(project->scriptFiles[1].modules[0]->blocks[0].kind, "fighter");
    resetProgramState();
}

}  // namespace
}  // namespace halvren::rules
