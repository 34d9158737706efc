#include <gtest/gtest.h>

#include "support/script_rig.h"

namespace halvren::script::runtime {
namespace {

// Every function start advances the serial, an inner call a compiled body
// makes on its own as much as one the interpreter makes.
TEST(CallSerial, AdvancesAtEveryFunctionStartCompiledOrNot) {
    for (const bool compiled : {false, true}) {
        test::ScriptRig rig(
            "component T { fn Inner(a) { return a + 1; } fn Outer() { var int n = Inner(1); n = Inner(n); return n; } }");
        ASSERT_TRUE(rig.ok()) << rig.error;
        rig.linkCalls();
        rig.runtime->compileBodies = compiled;
        rig.runtime->compileEveryBody = compiled;
        const std::uint64_t before = rig.runtime->callSerial;
        EXPECT_EQ(rig.outcome("Outer"), "3") << compiled;
        EXPECT_EQ(rig.runtime->callSerial - before, 3u) << compiled;
    }
}

}  // namespace
}  // namespace halvren::script::runtime
