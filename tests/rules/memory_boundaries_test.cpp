/*
 * Makes memory run out at chosen points in a project load, a script parse, a registry build and a
 * log line, and checks what is left behind. runFailingAfter runs a callable with a given number of
 * allocations allowed and tells whether the failing one was reached. The sweeps start at 0 and
 * raise the allowance until the operation gets through, so they fail at one allocation after
 * another. A failed round must report OutOfMemory, and the project and registry sweeps also check
 * the state it leaves.
 */
#include <gtest/gtest.h>

#include <new>
#include <string>
#include <utility>
#include <vector>

#include "base/log.h"
#include "base/program_state.h"
#include "rules/project.h"
#include "rules/rules.h"
#include "script/arena.h"
#include "script/registry.h"
#include "script/script_file.h"
#include "support/failing_allocation.h"
#include "support/game_folder.h"
#include "support/temp_dir.h"

namespace halvren::rules {
namespace {

using testing::runFailingAfter;

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Copies the names into strings of its own, so a list taken before a load can still be compared
// once that load has replaced the published project.
Pairs locationPairs() {
    Pairs pairs;
    for (const BattleLocation& entry : battleLocations()) pairs.emplace_back(entry.battle, entry.folder);
    return pairs;
}

class MemoryBoundaries : public ::testing::Test {
protected:
    void SetUp() override {
        resetProgramState();
        // Writing an empty file creates game/dat, inside the folder that the manifests below name
        // as game.
        dir.write("game/dat/keep", "");
    }
    void TearDown() override { resetProgramState(); }

    Result<std::string> load(std::vector<ProjectSourceFile> sources) {
        ProjectDescription description;
        description.manifest.game = "game";
        return loadProject(dir.path(), std::move(description), std::move(sources));
    }

    testing::TempDir dir;
};

// Out of memory anywhere inside a project load (row parse, data blocks,
// link, battle list) comes back as OutOfMemory from the load, and the
// project loaded before stays published with its own battle list.
TEST_F(MemoryBoundaries, AFailedAllocationAnywhereInAProjectLoadIsOutOfMemory) {
    ASSERT_TRUE(load({{"required.hvs", testing::requiredProjectRows()}, {"a.hvs", "battle a { }"},
                      {"locations/town/a.hvs", "level::Load(\"a\");"}}));
    ASSERT_EQ(locationPairs(), (Pairs{{"a", "town"}}));

    // Kept as a master copy, since each round moves its own copy of the sources into the load.
    const std::vector<ProjectSourceFile> next = {
        {"required.hvs", testing::requiredProjectRows()},
        {"b.hvs", "battle b { }\nValue(name = crit_pm, value = 3);"},
        {"locations/fort/b.hvs", "level::Load(\"b\");"},
    };
    // Each allowance fails one allocation further in, until a load runs
    // through without reaching the failing one.
    int failures = 0;
    bool reachedTheEnd = false;
    // The limit keeps the sweep finite; running into it fails the reachedTheEnd check below.
    for (long allowed = 0; !reachedTheEnd && allowed < 1000000; ++allowed) {
        // The inputs are built before runFailingAfter, so their allocations don't use up the
        // allowance.
        ProjectDescription description;
        description.manifest.game = "game";
        std::vector<ProjectSourceFile> sources = next;
        const std::string base = dir.path();
        // Taken again in each round, because a load can succeed despite a failed allocation. From
        // then on b and fort are the published project that a later failure must leave alone.
        const LoadedProject* published = loadedProject();
        const Pairs publishedPairs = locationPairs();
        Result<std::string> dat = Error::OutOfMemory;
        const bool failed = runFailingAfter(
            allowed, [&] { dat = loadProject(base, std::move(description), std::move(sources)); });
        // The sweep ends when no allocation failed, not at the first load that succeeds.
        reachedTheEnd = !failed;
        if (dat) {
            // Only a lost cache may fail and let the load go on.
            EXPECT_NE(loadedProject(), published) << "allowed " << allowed;
            EXPECT_EQ(locationPairs(), (Pairs{{"b", "fort"}})) << "allowed " << allowed;
            continue;
        }
        // An error in a round where no allocation failed is a genuine load error, so the test
        // stops instead of sweeping on.
        ASSERT_TRUE(failed) << "allowed " << allowed << ": " << errorName(dat.error());
        EXPECT_EQ(dat.error(), Error::OutOfMemory) << "allowed " << allowed;
        EXPECT_EQ(loadedProject(), published) << "allowed " << allowed;
        EXPECT_EQ(locationPairs(), publishedPairs) << "allowed " << allowed;
        ++failures;
    }
    ASSERT_TRUE(reachedTheEnd);
    // The sweep crossed many allocations (the parser keeps its lists from parse to parse, so fewer than once).
    EXPECT_GT(failures, 50);
    EXPECT_EQ(locationPairs(), (Pairs{{"b", "fort"}}));
}

}  // namespace
}  // namespace halvren::rules

namespace halvren::script {
namespace {

using testing::runFailingAfter;

// A file parse and a registry rebuild are boundaries of their own.
TEST(ScriptMemoryBoundaries, AFileParseAndARegistryRebuildTurnAFailedAllocationIntoOutOfMemory) {
    const std::string text = "module m {\n  fn F() { }\n  enum E { a }\n  battle b { }\n}\nbattle c { }\n";
    int parseFailures = 0;
    bool parsed = false;
    for (long allowed = 0; !parsed; ++allowed) {
        // A new arena for each round keeps a failed parse from affecting the next one.
        Arena arena;
        ParseDiagnostic diagnostic;
        Result<ScriptFile> file = Error::OutOfMemory;
        const bool failed = runFailingAfter(allowed, [&] { file = parseScriptFile(arena, text, "a.hvs", diagnostic); });
        if (file) {
            parsed = true;
            break;
        }
        ASSERT_TRUE(failed) << errorName(file.error());
        EXPECT_EQ(file.error(), Error::OutOfMemory);
        ++parseFailures;
    }
    EXPECT_GT(parseFailures, 0);

    Arena arena;
    ParseDiagnostic parseDiagnostic;
    // Parsed once without a limit; the rounds below share this file and differ in the allowance.
    auto file = parseScriptFile(arena, text, "a.hvs", parseDiagnostic);
    ASSERT_TRUE(file);
    int registerFailures = 0;
    for (long allowed = 0;; ++allowed) {
        PackageRegistry registry;
        registry.files.push_back(*file);
        ScriptDiagnostic diagnostic;
        Status status = Error::OutOfMemory;
        const bool failed = runFailingAfter(allowed, [&] { status = registerPackages(registry, diagnostic); });
        if (status) {
            // A rebuild after a failed one starts clean.
            EXPECT_TRUE(findBlock(registry, "m", "battle", "b"));
            break;
        }
        ASSERT_TRUE(failed) << errorName(status.error());
        EXPECT_EQ(status.error(), Error::OutOfMemory);
        ++registerFailures;
        // The retry uses the same registry that has just failed, not a new one, and runs with no
        // allowance limit.
        ASSERT_TRUE(registerPackages(registry, diagnostic));
        EXPECT_TRUE(findBlock(registry, "m", "battle", "b"));
    }
    EXPECT_GT(registerFailures, 0);
}

// A file added to maps that ran out of memory half-way is not added on top
// of them: the next registration rebuilds.
TEST(ScriptMemoryBoundaries, AnAddedFileThatRanOutOfMemoryLeavesNoHalfRegistration) {
    Arena arena;
    ParseDiagnostic parseDiagnostic;
    auto first = parseScriptFile(arena, "module m { fn F() { } battle b { } }", "a.hvs", parseDiagnostic);
    auto second = parseScriptFile(arena, "module n { fn G() { } fn H() { } battle c { } }", "b.hvs", parseDiagnostic);
    ASSERT_TRUE(first && second);
    int failures = 0;
    for (long allowed = 0;; ++allowed) {
        PackageRegistry registry;
        registry.files.push_back(*first);
        ScriptDiagnostic diagnostic;
        // The first file is registered in full beforehand, so the allowance covers just the adding
        // of the second.
        ASSERT_TRUE(registerPackages(registry, diagnostic));
        registry.files.push_back(*second);
        Status status = Error::OutOfMemory;
        const bool failed = runFailingAfter(allowed, [&] { status = registerAddedFile(registry, diagnostic); });
        if (status) break;
        ASSERT_TRUE(failed) << errorName(status.error());
        EXPECT_EQ(status.error(), Error::OutOfMemory);
        ++failures;
        ASSERT_TRUE(registerAddedFile(registry, diagnostic)) << diagnostic.message;
        // F comes from the first file, G and H from the second.
        EXPECT_EQ(registry.functions.size(), 3u);
        EXPECT_TRUE(findBlock(registry, "n", "battle", "c"));
        EXPECT_TRUE(findBlock(registry, "m", "battle", "b"));
    }
    EXPECT_GT(failures, 0);
}

}  // namespace
}  // namespace halvren::script

namespace halvren {
namespace {

using testing::runFailingAfter;

TEST(LogMemoryBoundaries, ALogLineThatRanOutOfMemoryLeavesLoggingWorking) {
    LogCapture capture;
    // Built outside the callable, and long enough that a string holding it doesn't fit in the
    // usual inline buffer and has to allocate.
    const std::string message(100, 'x');
    bool threw = false;
    runFailingAfter(0, [&] {
        // The exception is caught inside the callable to record that logWarning lets bad_alloc
        // through to its caller.
        try {
            logWarning(message);
        } catch (const std::bad_alloc&) {
            threw = true;
        }
    });
    ASSERT_TRUE(threw);
    logWarning("after");
    // The exact text shows that no part of the interrupted line reached the capture.
    EXPECT_EQ(capture.text(), "warning: after\n");
}

}  // namespace
}  // namespace halvren
