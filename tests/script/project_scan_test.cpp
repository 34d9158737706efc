/*
 * Runs the project scan on script projects written to temporary folders, in-process and through
 * the command-line tools, and holds both to the same warnings and counts. The in-process path
 * reads its warnings from a log capture, the tool path from the child's stderr, and one shared
 * text serves both. The other tests bound the memory a large parse may hold and pin the exact form
 * of a printed diagnostic line.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/log.h"
#include "script/diagnostics.h"
#include "script/project_scan.h"
#include "support/run_program.h"
#include "support/script_project.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

namespace halvren::script {
namespace {

// The lines stand in path order and are compared as one text, so a change in order, wording or
// number fails both tests that use them.
const char* kExpectedWarnings =
    "warning: battles/first.hvs:3: commands are in scene and dialog blocks only (ParseError)\n"
    "warning: engine.hvs:2: expected name (ParseError)\n"
    "warning: mods/extra/deep.hvs:1: expected a value (ParseError)\n"
    "warning: mods/extra/extra.hvs:3: UnterminatedString (UnterminatedString)\n";

TEST(ProjectScan, SampleProjectDiagnostics) {
    testing::TempDir dir;
    testing::writeSampleScriptProject(dir);
    LogCapture capture;
    auto report = scanProjectScripts(dir.path());
    ASSERT_TRUE(report);
    EXPECT_EQ(report->files, 7u);
    EXPECT_EQ(report->leftOut, 4u);
    EXPECT_EQ(capture.text(), kExpectedWarnings);
    for (const std::string& name : report->fileNames) EXPECT_EQ(name.find("assets"), std::string::npos) << name;
}

TEST(ProjectScan, MissingSourceFolder) {
    testing::TempDir dir;
    auto report = scanProjectScripts(dir.path());
    // The folder exists but holds no src folder, and that is a failure, not a report of zero
    // files.
    ASSERT_FALSE(report);
}

TEST(ProjectScan, ToolPrintsTheDiagnostics) {
    testing::TempDir dir;
    testing::writeSampleScriptProject(dir);
    std::string tool = HALVREN_BINARY;
    // Keeps the binary's folder with its slash and appends the tool's name. Without a slash, npos
    // + 1 wraps to 0, the prefix is empty and the bare name is left.
    tool = tool.substr(0, tool.find_last_of('/') + 1) + "hvs_parse";
    auto run = testing::runProgram(tool, {dir.path()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.stderrText, kExpectedWarnings);
    EXPECT_EQ(run.stdoutText, "7 files, 4 left out\n");

    testing::TempDir clean;
    clean.write("src/a.hvs", "fn f() { }\n");
    auto ok = testing::runProgram(tool, {clean.path()});
    EXPECT_EQ(ok.exitCode, 0);
    EXPECT_EQ(ok.stderrText, "");
    EXPECT_EQ(ok.stdoutText, "1 files, 0 left out\n");
    // Exit codes so far: 1 with diagnostics, 0 without; a call with no project folder gives 2.
    EXPECT_EQ(testing::runProgram(tool, {}).exitCode, 2);
}

#if defined(__SANITIZE_ADDRESS__)
// GCC defines the macro, while Clang answers through __has_feature. That test is nested because a
// compiler without __has_feature could not parse the call in a shared condition.
constexpr bool kAddressSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitized = true;
#else
constexpr bool kAddressSanitized = false;
#endif
#else
constexpr bool kAddressSanitized = false;
#endif

// `hvs parse` of a big legal script: what the run holds beyond a run over a
// one-line script (the text read, its tree) stays within ten bytes per byte
// of the script, by the child's largest resident size.
TEST(ProjectScan, ABigScriptIsParsedInAtMostTenBytesPerSourceByte) {
    // Redzones and quarantine multiply a sanitizer build's peak.
    if (kAddressSanitized) GTEST_SKIP() << "the peak of an address-sanitizer build is not the program's";
    std::string tool = HALVREN_BINARY;
    tool = tool.substr(0, tool.find_last_of('/') + 1) + "hvs";
    testing::TempDir small;
    small.write("src/a.hvs", "fn f() { }\n");
    testing::TempDir big;
    // Asks for 16 MiB (16,777,216 bytes), large enough that the script's share outweighs the noise
    // between two runs.
    const std::string text = testing::bigScriptText(16u << 20);
    big.write("src/big.hvs", text);
    const auto base = testing::runProgram(tool, {"parse", small.path()});
    const auto run = testing::runProgram(tool, {"parse", big.path()});
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    EXPECT_EQ(run.stdoutText, "1 files, 0 left out\n");
    // Subtracting the one-line run removes what the process holds in any case. With peaks of
    // 100,000 and 4,000 kilobytes, held is 98,304,000 bytes, under a limit of about 167,772,160.
    const long held = (run.peakKilobytes - base.peakKilobytes) * 1024;
    EXPECT_LE(held, 10 * static_cast<long>(text.size())) << held / static_cast<long>(text.size()) << " bytes per byte";
}

TEST(Diagnostics, Printers) {
    ScriptDiagnostic d;
    d.file = "mod.hvs";
    d.message = "classic: reserved package";
    d.line = 0;
    {
        LogCapture capture;
        logScriptWarning(d);
        logScriptWarningWithNote(d, Error::LinkError);
        EXPECT_EQ(capture.text(),
                  "warning: mod.hvs:0: classic: reserved package\n"
                  "warning: mod.hvs:0: classic: reserved package (LinkError)\n");
    }
    ScriptDiagnostic engine;
    // The call fills in the diagnostic and returns the error, so a caller can report and fail in
    // one statement.
    EXPECT_EQ(engineDiagnostic(engine, 12, "expected }"), Error::LinkError);
    EXPECT_EQ(engine.file, "engine.hvs");
    EXPECT_EQ(engine.line, 12u);
    {
        LogCapture capture;
        logScriptWarningWithNote(engine, Error::LinkError);
        EXPECT_EQ(capture.text(), "warning: engine.hvs:12: expected } (LinkError)\n");
    }
    // The level outlives this test, so it is put back at the end; otherwise later captures would
    // stay empty.
    LogLevel saved = logLevel();
    setLogLevel(LogLevel::none);
    {
        LogCapture capture;
        logScriptWarning(d);
        EXPECT_EQ(capture.text(), "");
    }
    setLogLevel(saved);
}

}  // namespace
}  // namespace halvren::script
