#include "support/world_tool_run.h"

#include <gtest/gtest.h>

#include "base/fs.h"

namespace halvren::testing {

std::string worldToolPath() {
    std::string path = HALVREN_BINARY;
    return path.substr(0, path.find_last_of('/') + 1) + "world_tool";
}

std::optional<std::string> worldToolGolden(const std::string& name) {
    auto text = fs::readFile(std::string(HALVREN_SOURCE_DIR) + "/tests/projects/world/golden/" + name);
    if (!text) return std::nullopt;
    return *text;
}

void expectWorldToolGolden(const ProgramRun& run, const std::string& name, int exitCode, const std::string& folder) {
    auto golden = [&](const std::string& file) {
        auto text = fs::readFile(std::string(HALVREN_SOURCE_DIR) + "/tests/projects/" + folder + "/golden/" + file);
        EXPECT_TRUE(text) << file;
        return text ? *text : std::string();
    };
    EXPECT_EQ(run.exitCode, exitCode) << name << "\n" << run.stderrText;
    EXPECT_EQ(run.stdoutText, golden(name + ".stdout")) << name;
    EXPECT_EQ(run.stderrText, golden(name + ".stderr")) << name;
}

}  // namespace halvren::testing
