#include <gtest/gtest.h>

#include <string>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace halvren {
namespace {

std::string tool() {
    std::string path = HALVREN_BINARY;
    return path.substr(0, path.find_last_of('/') + 1) + "hvs_rules";
}

TEST(HvsRules, LoadsDispatchesAndPrints) {
    testing::TempDir dir;
    dir.write("v.hvs",
              "Value(name = crit_pm, value = 1500);\n"
              "Value(name = CRIT_PM, value = 1);\n"
              "module m {\n"
              "  Value(name = rage_pm);\n"
              "  Value(name = \"rage_pm\", value = 2500);\n"
              "}\n"
              "Canvas(width = 0);\n"
              "Value(name = rage_pm);\n");
    dir.write("broken.hvs", "Value(name = ;\n");
    auto run = testing::runProgram(tool(), {dir.file("v.hvs"), dir.file("broken.hvs")});
    EXPECT_EQ(run.exitCode, 0);
    // The rules' rows, then the extra kinds' current rows (here the built-in ones).
    EXPECT_EQ(run.stdoutText.substr(0, 72),
              "Value(value = 1500, name = crit_pm)\n"
              "Value(value = 2500, name = rage_pm)\n");
    EXPECT_TRUE(run.stdoutText.ends_with("\nCanvas(width = 640, height = 480)\n")) << run.stdoutText;
    const std::string v = dir.file("v.hvs");
    // The file's top level comes before its nested modules.
    EXPECT_EQ(run.stderrText, "warning: rules " + v + ":2: Value: unknown name\n" +
                                  "warning: rules " + v + ":7: Canvas: number out of range\n" +
                                  "warning: rules " + v + ":8: Value: a field without a default is missing\n" +
                                  "warning: rules " + v + ":4: Value: a field without a default is missing\n" +
                                  "warning: rules " + dir.file("broken.hvs") + ":1: expected a value\n");

    auto builtin = testing::runProgram(tool(), {"--builtin"});
    EXPECT_EQ(builtin.exitCode, 0);
    EXPECT_EQ(builtin.stdoutText.substr(0, 39), "Value(value = 1800, name = idle_ticks)\n");
    EXPECT_NE(builtin.stdoutText.find("Value(value = 1, name = lose_on_hero_death)\n"), std::string::npos);

    auto printed = testing::runProgram(tool(), {"--print", dir.file("v.hvs")});
    EXPECT_EQ(printed.exitCode, 0);
    EXPECT_EQ(printed.stdoutText,
              "Value(name = crit_pm, value = 1500)\n"
              "Value(name = CRIT_PM, value = 1)\n"
              "Canvas(width = 0)\n"
              "Value(name = rage_pm)\n"
              "Value(name = rage_pm)\n"
              "Value(name = \"rage_pm\", value = 2500)\n");

    EXPECT_EQ(testing::runProgram(tool(), {}).exitCode, 2);
    EXPECT_EQ(testing::runProgram(tool(), {dir.file("missing.hvs")}).exitCode, 1);
}

}  // namespace
}  // namespace halvren
