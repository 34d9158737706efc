/*
 * Runs the classic_tool program as a separate process on small folders written to a temporary
 * directory, then compares its exit code and output. Its class command prints loaded classes, call
 * runs one function with arguments from the command line, and entities prints the table built from
 * a project's sources. Results and script errors go to standard output and warnings to standard
 * error, so the tests check the two streams separately.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

namespace halvren {
namespace {

// Takes the folder of the main binary and puts the tool's name after it, so both programs must sit
// side by side. If the path has no slash, npos + 1 wraps to 0 and the bare name is left.
std::string tool() {
    std::string path = HALVREN_BINARY;
    return path.substr(0, path.find_last_of('/') + 1) + "classic_tool";
}

TEST(ClassicTool, PrintsLoadedClassesAndErrors) {
    testing::TempDir dir;
    dir.write("Classes/Weapon.s", "int nameID;\nint ammoUsed;\nfunction init() {}\nfunction Fire() {}\n");
    // The file names, the include and the command line differ in case and slashes on purpose, and
    // must still meet. The class's own fire replaces the Fire of weapon.s although the include
    // comes later, so function names match without regard to case. Variables keep text order,
    // which puts the included ones before speed.
    dir.write("Classes/Gun.WPN", "function fire() { return 1; }\n#include classes\\weapon.s\nfloat speed;\n");
    dir.write("Classes/Actor.s", "string meshFile;\nfunction Walk(int x) {}\n");
    dir.write("Classes/fighter.s", "#include Classes/Actor.s\nint prFire;\nfunction init() {}\n");
    // The inherit line gives no extension, and the output shows the parent resolved to
    // classes\fighter.s. That file in turn brings in Walk from actor.s.
    dir.write("Classes/Hero.hro", "#inherit classes\\Fighter\nint level;\nfunction Talk() {}\n");
    dir.write("Classes/bad.obs", "int ok;\n#include classes/broken.s\n");
    dir.write("Classes/broken.s", "\n\nif (a) {\n");
    // The last argument asks for the first class again in other letter case. Seven files are
    // loaded in this run, so reading gun.wpn and weapon.s a second time would push the count past
    // the expected 8.
    auto run = testing::runProgram(tool(), {"class", dir.path(), "classes\\gun.wpn", "Classes\\Hero.HRO",
                                            "classes/bad.obs", "classes/none.itm", "../outside.s", "CLASSES\\GUN.WPN"});
    // One failing class makes the exit code 1, but the classes before and after it are still
    // printed in full.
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
    // Only the path that leaves the folder draws a warning. The missing file is reported on
    // standard output alone.
    EXPECT_EQ(run.stderrText, "warning: class ../outside.s: not a safe path\n");

    auto fine = testing::runProgram(tool(), {"class", dir.path(), "classes/fighter.s"});
    EXPECT_EQ(fine.exitCode, 0);
    // The two expected lines are 24 and 39 characters long with their line breaks, hence 63.
    EXPECT_EQ(fine.stdoutText.substr(0, 63),
              "class classes/fighter.s\nkind other hero 0 fighter 0 obstacle 0\n");
}

TEST(ClassicTool, CallsOneFunctionOfAClass) {
    testing::TempDir dir;
    dir.write("Fighter.s", "int hp;\n");
    // With the arguments 4, 2.5 and x1, i becomes 8, prFire becomes 9 and tag becomes x1. Since 8
    // > 5 the call returns f, which is 2.5. Calls to unknown functions do not stop the script:
    // they are counted by name, two for Nonsense and one for Other.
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

    // The missing include sits in broken alone, so go ran from the same file above, and the error
    // appears only when broken itself is called.
    auto failed = testing::runProgram(tool(), {"call", dir.path(), "classes/hero.ftr", "broken"});
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_EQ(failed.stdoutText, "error ScriptNotFound\n");
    auto missing = testing::runProgram(tool(), {"call", dir.path(), "classes/none.ftr", "go"});
    EXPECT_EQ(missing.stdoutText, "error ScriptNotFound\n");
}

TEST(ClassicTool, PrintsAProjectsEntityTable) {
    testing::TempDir dir;
    dir.write("halvren.mod", "format=1\nlanguage=PL\n");
    // Each source line leads to something in the output: cal imports bob and so shares id 2, bo
    // shares the id of coin, and party_order rather than party sets the order bob, ann. The eighth
    // line has no key or id and must be refused with a warning.
    dir.write("src/a.hvs",
              "game main { party = [ann]; party_order = [bob, ann]; }\n"
              "hero ann { classic_id = 1; name = \"\xD0\x90\xD0\xBD\xD1\x8F\"; }\n"
              "module m { hero bob { classic_id = 2; } }\n"
              "hero cal { import m::bob; }\n"
              "level town { item coin { examine = \"A coin\"; } actor bo { import \"town/coin\"; } }\n"
              "UiText(key = menu_new_game, text = \"New\");\n"
              "AreaExamine(id = 7, text = \"Hall\");\n"
              "UiText(text = \"no id\");\n");
    dir.write("src/sub/bad.hvs", "broken {\n");
    // Holds the same broken text as the file in sub, yet no warning names it, so src/assets is not
    // read as source.
    dir.write("src/assets/skip.hvs", "broken {\n");
    auto run = testing::runProgram(tool(), {"entities", dir.path()});
    // Bad source lines and files cause warnings but no failure, and the remaining entities are
    // still printed.
    EXPECT_EQ(run.exitCode, 0);
    // FNV-1a of "town/coin" modulo 900,000,000 plus 1,000,000.
    EXPECT_EQ(run.stdoutText,
              "entity ann 1 0\n"
              "entity cal 2 4\n"
              "entity m::bob 2 4\n"
              "entity town/coin 666818391 4\n"
              "entity town/bo 666818391 4\n"
              "alias cal m::bob\n"
              "alias town/bo town/coin\n"
              "party bob\n"
              "party ann\n"
              "language 2\n"
              "text names 1 C0EDFF\n"
              "text names 300 4E6577\n"
              "text examine 666818391 4120636F696E\n"
              "text area 7 48616C6C\n");
    // Paths in warnings are relative to src. The text lines on standard output show bytes in
    // hexadecimal: New is 4E6577, and the three two-byte UTF-8 letters of ann's name come out as
    // C0, ED and FF, their single-byte Windows-1251 codes.
    EXPECT_EQ(run.stderrText,
              "warning: sub/bad.hvs:1: expected a declaration or a call\n"
              "warning: a.hvs:8: UiText needs id and text\n");
}

}  // namespace
}  // namespace halvren
