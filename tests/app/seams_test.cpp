#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/start/seams.h"
#include "core/natives/natives.h"
#include "script/runtime/native_bodies.h"
#include "support/run_program.h"
#include "support/test_paths.h"

namespace halvren::app {
namespace {

// The test main installed them as the program does.
TEST(Seams, EveryServiceHookAndNativeBodyIsSetAfterStartUp) {
    installSeams();  // a second call changes nothing
    EXPECT_EQ(unsetSeams(), std::vector<std::string>());
    EXPECT_EQ(core::nativeBodyFaults(), std::vector<std::string>());
    // Each row has its body; ActorDelay and ActorQueueDelay are one native.
    for (std::size_t i = 0; i < core::kNativeCount; ++i)
        EXPECT_NE(script::runtime::findNativeBody(core::nativeRows()[i].name), nullptr) << core::nativeRows()[i].name;
    EXPECT_EQ(script::runtime::nativeBodies().size(), core::kNativeCount);
    EXPECT_EQ(script::runtime::findNativeBody("ActorDelay"), script::runtime::findNativeBody("ActorQueueDelay"));
}

std::string besideProgram(const std::string& name) {
    const std::string path = HALVREN_BINARY;
    return path.substr(0, path.find_last_of('/') + 1) + name;
}

// Each binary reports its own installation; without arguments every one of
// them stops at its usage text or its first check.
TEST(Seams, TheProgramAndEveryToolInstallThem) {
    testing::ProgramOptions options;
    options.env["HALVREN_CHECK_SEAMS"] = "1";
    const std::vector<std::pair<std::string, std::vector<std::string>>> binaries = {
        {"halvren", {"--no-such-option"}}, {"hvs", {}},       {"hvs_parse", {}},       {"hvs_rules", {}},
        {"classic_tool", {}},              {"launcher_text", {}}, {"make_launcher_art", {}},
        {"tests/make_sample_game", {}},
    };
    for (const auto& [name, args] : binaries) {
        const testing::ProgramRun run = testing::runProgram(besideProgram(name), args, options);
        EXPECT_NE(run.stderrText.find("seams: all set\n"), std::string::npos) << name << ": " << run.stderrText;
    }
}

}  // namespace
}  // namespace halvren::app
