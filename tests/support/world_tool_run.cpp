/*
 * Locates the tool beside the program and checks a finished run against stored text, rewriting
 * that text first when goldens are being updated.
 */
#include "support/world_tool_run.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "base/fs.h"
#include "support/png_reference.h"
#include "support/test_paths.h"

namespace halvren::testing {

std::string worldToolPath() {
    std::string path = HALVREN_BINARY;
    // "out/prog" becomes "out/world_tool". Without a slash, npos + 1 wraps to 0 and the bare tool
    // name remains.
    return path.substr(0, path.find_last_of('/') + 1) + "world_tool";
}

std::optional<std::string> worldToolGolden(const std::string& name) {
    auto text = fs::readFile(std::string(HALVREN_SOURCE_DIR) + "/tests/projects/world/golden/" + name);
    if (!text) return std::nullopt;
    return *text;
}

void expectWorldToolGolden(const ProgramRun& run, const std::string& name, int exitCode, const std::string& folder) {
    // While updating, what the run printed goes over the goldens, for a
    // maintainer to review with the version control's diff.
    if (updatingGoldens()) {
        const std::string dir = std::string(HALVREN_SOURCE_DIR) + "/tests/projects/" + folder + "/golden/";
        EXPECT_TRUE(fs::writeFileAtomic(dir + name + ".stdout", run.stdoutText));
        EXPECT_TRUE(fs::writeFileAtomic(dir + name + ".stderr", run.stderrText));
    }
    // Read after any update, so an updating run compares with what it just wrote, and its exit
    // code is still checked.
    auto golden = [&](const std::string& file) {
        auto text = fs::readFile(std::string(HALVREN_SOURCE_DIR) + "/tests/projects/" + folder + "/golden/" + file);
        // An ASSERT cannot be used in a lambda that returns a value; an unreadable file is
        // reported here and then compared as empty text.
        EXPECT_TRUE(text) << file;
        return text ? *text : std::string();
    };
    EXPECT_EQ(run.exitCode, exitCode) << name << "\n" << run.stderrText;
    EXPECT_EQ(run.stdoutText, golden(name + ".stdout")) << name;
    EXPECT_EQ(run.stderrText, golden(name + ".stderr")) << name;
}

}  // namespace halvren::testing
