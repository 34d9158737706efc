#include <gtest/gtest.h>

#include <string>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace halvren {
namespace {

std::string tool() {
    std::string path = HALVREN_BINARY;
    return path.substr(0, path.find_last_of('/') + 1) + "classic_tool";
}

TEST(ClassicTool, PrintsLoadedClassesAndErrors) {
    testing::TempDir dir;
    dir.write("Classes/Weapon.s", "int nameID;\nint ammoUsed;\nfunction init() {}\nfunction Fire() {}\n");
    dir.write("Classes/Gun.WPN", "function fire() { return 1; }\n#include classes\\weapon.s\nfloat speed;\n");
    dir.write("Classes/Actor.s", "string meshFile;\nfunction Walk(int x) {}\n");
    dir.write("Classes/fighter.s", "#include Classes/Actor.s\nint prFire;\nfunction init() {}\n");
    dir.write("Classes/Hero.hro", "#inherit classes\\Fighter\nint level;\nfunction Talk() {}\n");
    dir.write("Classes/bad.obs", "int ok;\n#include classes/broken.s\n");
    dir.write("Classes/broken.s", "\n\nif (a) {\n");
    auto run = testing::runProgram(tool(), {"class", dir.path(), "classes\\gun.wpn", "Classes\\Hero.HRO",
                                            "classes/bad.obs", "classes/none.itm", "../outside.s", "CLASSES\\GUN.WPN"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.stdoutText,
              "class classes\\gun.wpn\n"
              "kind weapon hero 0 fighter 0 obstacle 0\n"
              "group weapon\n"
              "parent none\n"
              "var nameID\n"
              "var ammoUsed\n"
              "var speed\n"
              "function fire classes\\gun.wpn\n"
              "function init classes\\weapon.s\n"
              "class classes\\hero.hro\n"
              "kind actor hero 1 fighter 1 obstacle 0\n"
              "group fighter\n"
              "parent classes\\fighter.s\n"
              "var meshFile\n"
              "var prFire\n"
              "var level\n"
              "function init classes\\fighter.s\n"
              "function Talk classes\\hero.hro\n"
              "function Walk classes/actor.s\n"
              "class classes/bad.obs\n"
              "error ParseError\n"
              "classes/broken.s:4: unexpected end of file, expected '}'\n"
              "class classes/none.itm\n"
              "error ScriptNotFound\n"
              "class ../outside.s\n"
              "error ScriptNotFound\n"
              "class classes\\gun.wpn\n"
              "kind weapon hero 0 fighter 0 obstacle 0\n"
              "group weapon\n"
              "parent none\n"
              "var nameID\n"
              "var ammoUsed\n"
              "var speed\n"
              "function fire classes\\gun.wpn\n"
              "function init classes\\weapon.s\n"
              "reads 8\n");
    EXPECT_EQ(run.stderrText, "warning: class ../outside.s: not a safe path\n");

    auto fine = testing::runProgram(tool(), {"class", dir.path(), "classes/fighter.s"});
    EXPECT_EQ(fine.exitCode, 0);
    EXPECT_EQ(fine.stdoutText.substr(0, 63),
              "class classes/fighter.s\nkind other hero 0 fighter 0 obstacle 0\n");
}

TEST(ClassicTool, CallsOneFunctionOfAClass) {
    testing::TempDir dir;
    dir.write("Fighter.s", "int hp;\n");
    dir.write("classes/Hero.ftr",
              "#include Fighter.s\nint prFire;\nstring tag;\n"
              "function go(int a, float f, string s) {\n int i; i = a * 2;\n prFire = i + 1;\n tag = s;\n"
              " Nonsense(3);\n Nonsense(4);\n Other();\n if (i > 5) return f;\n return 0;\n}\n"
              "function broken() {\n#include missing.ss\n}\n");
    auto run = testing::runProgram(tool(), {"call", dir.path(), "classes/hero.ftr", "go", "4", "2.5", "x1"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.stdoutText,
              "result 2.5\n"
              "var hp = 0\n"
              "var resist_fire = 9\n"
              "var tag = \"x1\"\n"
              "unknown Nonsense 2\n"
              "unknown Other 1\n");

    auto failed = testing::runProgram(tool(), {"call", dir.path(), "classes/hero.ftr", "broken"});
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_EQ(failed.stdoutText, "error ScriptNotFound\n");
    auto missing = testing::runProgram(tool(), {"call", dir.path(), "classes/none.ftr", "go"});
    EXPECT_EQ(missing.stdoutText, "error ScriptNotFound\n");
}

}  // namespace
}  // namespace halvren
