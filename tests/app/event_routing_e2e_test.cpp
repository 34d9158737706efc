// The program's own routes from --input: the scaling key rewriting
// halvren.cfg, and Escape ending a run outside play mode.
#include <gtest/gtest.h>

#include <string>

#include "base/fs.h"
#include "support/dat_writer.h"
#include "support/image_fixtures.h"
#include "support/isolated_run.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace halvren::app {
namespace {

void writeOneLevel(const testing::TempDir& dir) {
    testing::writeDatArchive(dir.file("dat/common/other.dat"), {});
    const std::vector<std::uint16_t> pixels(std::size_t{64} * 48, testing::rgb565(0, 0, 255));
    testing::writeDatArchive(dir.file("dat/a/sprite.dat"),
                             {{"background\\a.bkg", testing::writeBackground(64, 48, {{0, 0, 64, 48, pixels}})}});
}

std::string scalingLine(const testing::IsolatedRun& isolated) {
    auto text = fs::readFile(isolated.appData.file("Halvren/halvren.cfg"));
    if (!text) return "no file";
    const std::size_t at = text->find("\nscaling = ");
    return at == std::string::npos ? "no key" : text->substr(at + 1, text->find('\n', at + 1) - at - 1);
}

TEST(EventRoutingEndToEnd, TheScalingKeyRewritesTheSettingsAndSixPressesComeBack) {
    testing::TempDir dir;
    writeOneLevel(dir);
    testing::IsolatedRun isolated;
    isolated.options.workingFolder = dir.path();
    testing::ProgramRun run = isolated.run({dir.path(), "--input", "p F10; q"});
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    EXPECT_EQ(scalingLine(isolated), "scaling = sharp");
    run = isolated.run({dir.path(), "--input", "p F10; p F10; p F10; p F10; p F10; q"});
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    EXPECT_EQ(scalingLine(isolated), "scaling = integer");  // sharp and five more
}

TEST(EventRoutingEndToEnd, EscapeOutsidePlayModeEndsTheRun) {
    testing::TempDir dir;
    writeOneLevel(dir);
    testing::IsolatedRun isolated;
    isolated.options.workingFolder = dir.path();
    const testing::ProgramRun run = isolated.run({dir.path(), "--input", "s before.png; w 1; p Escape; w 2; s after.png; w 1"});
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    EXPECT_TRUE(fs::exists(dir.file("before.png")));
    EXPECT_FALSE(fs::exists(dir.file("after.png")));
}

}  // namespace
}  // namespace halvren::app
