/*
 * Registers three parsed files, the second of which defines m::F again, and checks that this file
 * alone is dropped while registration as a whole succeeds. It does so with warnings on and with
 * logging off, using a new world each time.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/log.h"
#include "support/script_tree.h"
#include "world/levels/level_scripts.h"
#include "world/state/world.h"

namespace halvren::world {
namespace {

TEST(LevelScripts, AFileWithADuplicateIsDroppedAndTheOthersStay) {
    auto a = test::parseScript("module m { fn F() { } }", "a.hvs");
    auto b = test::parseScript("module m {\n fn F() { } }", "b.hvs");
    auto c = test::parseScript("module n { fn G() { } }", "c.hvs");
    ASSERT_TRUE(a->file && b->file && c->file);
    for (LogLevel level : {LogLevel::warn, LogLevel::none}) {
        state::World world;
        script::Arena arena;
        setLogLevel(level);
        LogCapture capture;
        ASSERT_TRUE(registerLevelScripts(world, arena, {*a->file, *b->file, *c->file}));
        // Restored before the checks, so that an ASSERT failing below cannot leave logging off for
        // later tests.
        setLogLevel(LogLevel::warn);
        EXPECT_EQ(capture.text(), level == LogLevel::warn ? "warning: b.hvs:2: m::F is defined twice (LinkError)\n" : "");
        // The foundation file comes first, followed by a.hvs and c.hvs in the order given.
        ASSERT_EQ(world.registry.files.size(), 3u);
        EXPECT_TRUE(world.registry.files[0].foundation);
        EXPECT_EQ(world.registry.files[1].fileName, "a.hvs");
        EXPECT_EQ(world.registry.files[2].fileName, "c.hvs");
        EXPECT_EQ(world.registry.functions.count("n::G"), 1u);
        EXPECT_EQ(world.registry.types.count("foundation::Place"), 1u);
        // The fault is recorded even when nothing is logged.
        EXPECT_EQ(world.lastScriptFault.message, "m::F is defined twice");
    }
}

}  // namespace
}  // namespace halvren::world
