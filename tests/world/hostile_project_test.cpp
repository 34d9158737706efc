// Projects a hostile modder could write, through the hvs driver: each is told
// of by name and leaves the rest of the project working.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

namespace halvren {
namespace {

using testing::TempDir;

// The hvs driver is expected beside the main binary: "/build/halvren" gives "/build/hvs". For a
// path with no slash, npos + 1 wraps to 0 and the bare name "hvs" is left.
std::string tool() {
    std::string path = HALVREN_BINARY;
    return path.substr(0, path.find_last_of('/') + 1) + "hvs";
}

// Each call is a process of its own, so exit code, output and peak memory belong to that one
// command.
testing::ProgramRun hvs(const std::vector<std::string>& args) { return testing::runProgram(tool(), args); }

// crew::f0 imports crew::f1 … up to crew::f<imports>.
std::string importChain(int imports) {
    std::string text = "module crew {\n";
    for (int i = 0; i <= imports; ++i)
        text += " fighter f" + std::to_string(i) + " {" +
                (i < imports ? " import crew::f" + std::to_string(i + 1) + ";" : std::string(" hp = 4;")) + " }\n";
    return text + "}\n";
}

TEST(HostileProject, AnImportChainBeyondTheLimitIsWarnedOfByTheCheckAndRefusedByTheLookSearch) {
    // The two sides of the limit: 16 imports still pass, 17 do not.
    for (int imports : {16, 17}) {
        SCOPED_TRACE(imports);
        TempDir dir;
        dir.write("src/chain.hvs", importChain(imports));
        const auto check = hvs({"check", dir.path()});
        // The same count for both lengths: a chain that is too deep brings a warning but does not
        // leave its file out.
        EXPECT_EQ(check.stdoutText, "1 files, 0 left out\n");
        const auto call = hvs({"call", dir.path(), "fighter", "crew::f0", "Nope"});
        if (imports == 16) {
            EXPECT_EQ(check.stderrText.find("import chain too deep"), std::string::npos) << check.stderrText;
        } else {
            // Only f0 is over the limit here; the chain from f1 is 16 imports long.
            EXPECT_NE(check.stderrText.find("warning: chain.hvs:2: fighter f0: import chain too deep\n"),
                      std::string::npos)
                << check.stderrText;
        }
        // Making the object looks for a look along the imports: 16 steps at most.
        if (imports == 16) {
            // No fighter has a function Nope, so "no answer" with exit code 0 means that the
            // object was made and the call found nothing to run.
            EXPECT_EQ(call.exitCode, 0) << call.stderrText;
            EXPECT_EQ(call.stdoutText, "no answer\n");
        } else {
            // A chain that is too long ends with the same error as a real cycle, as in the next
            // test.
            EXPECT_EQ(call.exitCode, 1);
            EXPECT_EQ(call.stderrText, "error: ArchetypeCycle\n");
        }
    }
}

// Two fighters importing each other would be followed forever without a stop. The whole error text
// is compared, so a message about a deep chain would fail the test.
TEST(HostileProject, ACycleOfImportsIsNoDeepChain) {
    TempDir dir;
    dir.write("src/ring.hvs", "module crew {\n fighter a { import crew::b; }\n fighter b { import crew::a; }\n}\n");
    const auto call = hvs({"call", dir.path(), "fighter", "crew::a", "Nope"});
    EXPECT_EQ(call.exitCode, 1);
    EXPECT_EQ(call.stderrText, "error: ArchetypeCycle\n");
}

TEST(HostileProject, FilesThatCannotBeScriptsAreLeftOutByName) {
    TempDir dir;
    dir.write("src/good.hvs", "fn f() { return 1; }\n");
    // The literal is split after the byte-order mark because "f" is a hex digit: joined, "\xBFf"
    // would be read as one escape that is too large.
    dir.write("src/marked.hvs", "\xEF\xBB\xBF" "fn g() { return 2; }\n");
    // Over the size cap without taking the disk space.
    dir.write("src/big.hvs", "");
    // One byte more than 64 MiB, 67,108,865 bytes. The file is written empty first because
    // truncate does not create it.
    ASSERT_EQ(::truncate(dir.file("src/big.hvs").c_str(), 64L * 1024 * 1024 + 1), 0);
    for (const char* command : {"parse", "check"}) {
        SCOPED_TRACE(command);
        const auto run = hvs({command, dir.path()});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.stdoutText, "3 files, 2 left out\n");
        // Each warning is searched for on its own, so their order does not matter.
        EXPECT_NE(run.stderrText.find("warning: big.hvs: FileTooBig\n"), std::string::npos) << run.stderrText;
        EXPECT_NE(run.stderrText.find("warning: marked.hvs:1: byte-order mark at the start (UnexpectedChar)\n"),
                  std::string::npos)
            << run.stderrText;
    }
}

TEST(HostileProject, AHugeNameIsCutInTheMessages) {
    TempDir dir;
    // Both files define this function, so check leaves one of them out and has to name it in a
    // message.
    const std::string name(100000, 'n');
    dir.write("src/a.hvs", "fn " + name + "() { return 1; }\n");
    dir.write("src/b.hvs", "fn " + name + "() { return 2; }\n");
    const auto run = hvs({"check", dir.path()});
    EXPECT_EQ(run.stdoutText, "2 files, 1 left out\n");
    // The name alone is 100,000 bytes, so it cannot appear uncut even once within this bound.
    EXPECT_LT(run.stderrText.size(), 2000u) << run.stderrText.substr(0, 2000);
    // At least 300 letters must stand right before the ellipsis, given here as its UTF-8 bytes.
    EXPECT_NE(run.stderrText.find(std::string(300, 'n') + "\xE2\x80\xA6"), std::string::npos) << run.stderrText.substr(0, 2000);
}

TEST(HostileProject, AFileLinkLeadingOutOfTheProjectIsNoScript) {
    TempDir dir;
    dir.write("outside/stolen.hvs", "fn stolen() { return 1; }\n");
    dir.write("project/src/own.hvs", "fn own() { return 1; }\n");
    // The target lies beside the project directory, not in it.
    ASSERT_EQ(::symlink(dir.file("outside/stolen.hvs").c_str(), dir.file("project/src/stolen.hvs").c_str()), 0);
    // A relative target is resolved from the link's own directory, so this one stays inside src.
    ASSERT_EQ(::symlink("own.hvs", dir.file("project/src/again.hvs").c_str()), 0);
    const auto run = hvs({"parse", dir.file("project")});
    EXPECT_EQ(run.exitCode, 0) << run.stderrText;
    // The two files are own.hvs and again.hvs. The link leading outside is not even counted as
    // left out.
    EXPECT_EQ(run.stdoutText, "2 files, 0 left out\n");
}

// A module path of 34,000 segments: every "::" prefix is a package name.
TEST(HostileProject, ALongModulePathCostsMemoryInLineWithItsText) {
    TempDir dir;
    // Starting from 1 character and adding 3 each time, the path ends at exactly 100,000.
    std::string path = "m";
    while (path.size() < 100000) path += "::m";
    dir.write("src/deep.hvs", "module " + path + " { fn f() { return 1; } }\n");
    // 30,001 is 1 + 3 × 10,000, so the cut falls after an "m" and leaves a valid path of 10,001
    // segments, itself a prefix of the module's path.
    dir.write("src/user.hvs", "use " + path.substr(0, 30001) + ";\nfn g() { return 2; }\n");
    const auto run = hvs({"check", dir.path()});
    EXPECT_EQ(run.exitCode, 0) << run.stderrText.substr(0, 2000);
    EXPECT_EQ(run.stdoutText, "2 files, 0 left out\n");
    // Each prefix copied would be 1.7 GB; the project's text is 130 KB.
    EXPECT_LT(run.peakKilobytes, 200 * 1024);
}

// Doubling a string 64 times: the step budget counts 64 steps, the byte
// budget ends it at a quarter of a gigabyte.
TEST(HostileProject, AScriptThatGrowsWithoutBoundIsStoppedByItsByteBudget) {
    TempDir dir;
    // The text reaches 2^28 bytes, a quarter of a gigabyte, after 28 doublings, well before the
    // loop ends. The function small stops at 20 doublings, one megabyte, and shows that ordinary
    // growth still runs.
    dir.write("src/grow.hvs",
              "fn grow() {\n    var s = \"x\";\n    for i in 0 .. 64 {\n        s = s + s;\n    }\n    return 1;\n}\n"
              "fn small() {\n    var s = \"x\";\n    for i in 0 .. 20 {\n        s = s + s;\n    }\n    return 2;\n}\n");
    const auto grow = hvs({"run", dir.path(), "grow"});
    EXPECT_EQ(grow.exitCode, 1);
    EXPECT_EQ(grow.stderrText, "warning: grow.hvs:4: script used too much memory (ScriptFault)\n");
    // The peak may exceed the budget, as the process needs memory of its own, but it has to stay
    // bounded.
    EXPECT_LT(grow.peakKilobytes, 640 * 1024);
    const auto small = hvs({"run", dir.path(), "small"});
    EXPECT_EQ(small.exitCode, 0) << small.stderrText;
    EXPECT_EQ(small.stdoutText, "2\n");
}

// A text made by a native counts too: a megabyte made once, then written out
// by str 400 times, ends at the budget.
TEST(HostileProject, TextsFromNativesCountTowardTheByteBudget) {
    TempDir dir;
    // Twenty doublings of one character give 2^20 bytes. The piece is four lines long, and the
    // line numbers in the expected warnings depend on that.
    const std::string megabyte = "    var t = \"x\";\n    for i in 0 .. 20 {\n        t = t + t;\n    }\n";
    dir.write("src/grow.hvs",
              "fn viaStr() {\n" + megabyte + "    var l = [t];\n    for i in 0 .. 400 {\n        var s = str(l);\n    }\n"
              "    return 1;\n}\n");
    const auto viaStr = hvs({"run", dir.path(), "viaStr"});
    EXPECT_EQ(viaStr.exitCode, 1);
    EXPECT_EQ(viaStr.stderrText, "warning: grow.hvs:8: script used too much memory (ScriptFault)\n");
    EXPECT_LT(viaStr.peakKilobytes, 640 * 1024);
}

// Texts an object's variable holds count too: a megabyte stored into one
// variable 400 times (each copy it replaces is held until the call ends),
// and a text that doubles in a variable.
TEST(HostileProject, TextsHeldInObjectVariablesCountTowardTheByteBudget) {
    TempDir dir;
    const std::string megabyte = "        var t = \"x\";\n        for i in 0 .. 20 {\n            t = t + t;\n        }\n";
    dir.write("src/grow.hvs",
              "fighter holder {\n    var string s = \"x\";\n"
              "    fn Store() {\n" + megabyte + "        for i in 0 .. 400 {\n            s = t;\n        }\n        return 1;\n    }\n"
              "    fn StoreFew() {\n" + megabyte + "        for i in 0 .. 100 {\n            s = t;\n        }\n        return 2;\n    }\n"
              "    fn Grow() {\n        for i in 0 .. 64 {\n            s = s + s;\n        }\n        return 3;\n    }\n"
              "}\n");
    struct Case {
        const char* function;
        int exitCode;
        const char* out;
        const char* err;
    };
    const Case cases[] = {
        {"Store", 1, "", "warning: grow.hvs:9: script used too much memory (ScriptFault)\n"},
        {"StoreFew", 0, "2\n", ""},
        {"Grow", 1, "", "warning: grow.hvs:25: script used too much memory (ScriptFault)\n"},
    };
    // Every case starts a new process, so no budget or stored text carries over from the case
    // before.
    for (const Case& c : cases) {
        const auto run = hvs({"call", dir.path(), "fighter", "holder", c.function});
        EXPECT_EQ(run.exitCode, c.exitCode) << c.function;
        EXPECT_EQ(run.stdoutText, c.out) << c.function;
        EXPECT_EQ(run.stderrText, c.err) << c.function;
        EXPECT_LT(run.peakKilobytes, 640 * 1024) << c.function;
    }
}

}  // namespace
}  // namespace halvren
