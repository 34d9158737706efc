// The start path as the player meets it: build/halvren on fixture folders.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/dat_writer.h"
#include "support/game_folder.h"
#include "support/hvp_writer.h"
#include "support/isolated_run.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace halvren {
namespace {

using testing::ProgramRun;
using testing::TempDir;

// Begins with a colon because it is glued straight onto the rejected value: for area:x the
// expected line reads "error: --start area:x: location:<level>[@<area>] | ...".
constexpr const char* startSyntax =
    ": location:<level>[@<area>] | battle:<battle> | test-room:<character>[@<battle>]";

// Gives a test its own fixture folder and a fixed English locale, on top of the settings folder
// and run options it inherits. Paths in expected messages are built from dir and appData, since
// their location is not known beforehand.
struct StartRun : testing::IsolatedRun {
    TempDir dir;

    StartRun() {
        options.env["LANG"] = "C.UTF-8";
        // LC_ALL and LC_MESSAGES outrank LANG, and LANGUAGE can override the choice of
        // translation. With these three left without a value, a test switches language by changing
        // LANG alone.
        options.env["LC_ALL"] = std::nullopt;
        options.env["LC_MESSAGES"] = std::nullopt;
        options.env["LANGUAGE"] = std::nullopt;
    }
    void settings(const std::string& text) { appData.write("Halvren/halvren.cfg", text); }
};

// Matches the end of stderr, so fuller explanations may come before the bare error name; tests
// look for those separately with find.
bool endsWithError(const ProgramRun& run, const std::string& name) {
    const std::string line = "error: " + name + "\n";
    // The length check has to come first: on a shorter stderr the subtraction below would wrap
    // round and compare would throw out_of_range.
    return run.exitCode == 1 && run.stderrText.size() >= line.size() &&
           run.stderrText.compare(run.stderrText.size() - line.size(), line.size(), line) == 0;
}

// Past the start path steps; what the later steps do with the tiny fixture
// is not this test's business. --quit-after keeps an interactive run short.
bool startedPastStartPath(const ProgramRun& run) {
    // Besides the error names, the list holds the warning printed when a package is passed over
    // for the original game. Without it, a run that fell back would count as a successful start of
    // the package.
    for (const char* line : {"error: NoGame", "error: Usage", "error: NoArchives", "error: FileNotFound",
                             "error: BadPackage", "error: EngineTooNew", "warning: package "}) {
        if (run.stderrText.find(line) != std::string::npos) return false;
    }
    // Other non-zero exit codes pass, because a later step may still fail on the fixture.
    return run.exitCode != -1;
}

TEST(StartEndToEnd, MissingVardunEnglishAndRussian) {
    StartRun r;
    // The game line supplies the path quoted in both messages. The test relies on the machine
    // having no Vardun at /opt/vardun.
    testing::writeProjectFolder(r.dir.file("quest"), "format = hvs\ngame = /opt/vardun\n");
    ProgramRun english = r.run({r.dir.file("quest")});
    EXPECT_TRUE(endsWithError(english, "NoGame")) << english.stderrText;
    EXPECT_NE(english.stderrText.find("error: quest needs the installed Vardun, which is not in \"/opt/vardun\". "
                                      "Choose your Vardun folder in the launcher (hold Shift when starting Halvren) "
                                      "or set HALVREN_GAME to it.\n"),
              std::string::npos)
        << english.stderrText;

    // Changing LANG translates the explanation, while the closing "error: NoGame" stays the same
    // in both languages.
    r.options.env["LANG"] = "ru_RU.UTF-8";
    ProgramRun russian = r.run({r.dir.file("quest")});
    EXPECT_TRUE(endsWithError(russian, "NoGame")) << russian.stderrText;
    EXPECT_NE(russian.stderrText.find("error: Для quest нужна установленная Vardun, а в «/opt/vardun» её нет. Укажите "
                                      "папку Vardun в окне запуска (удерживайте Shift при запуске Halvren) или "
                                      "задайте её в HALVREN_GAME.\n"),
              std::string::npos)
        << russian.stderrText;
}

TEST(StartEndToEnd, VardunFromTheEnvironmentLetsAProjectStart) {
    StartRun r;
    testing::writeVardunFolder(r.dir.file("vardun"));
    // Has no game line, unlike the project in the test above, so HALVREN_GAME is what leads to
    // Vardun.
    testing::writeProjectFolder(r.dir.file("quest"), "format = hvs\n");
    r.options.env["HALVREN_GAME"] = r.dir.file("vardun");
    ProgramRun run = r.run({r.dir.file("quest"), "--mute", "--quit-after", "1"});
    EXPECT_TRUE(startedPastStartPath(run)) << run.stderrText;
}

TEST(StartEndToEnd, EngineTooNew) {
    StartRun r;
    // Must stay above the version the program reads. Once that reaches 0.2 this project is no
    // longer too new, and both numbers in the expected message need raising too.
    testing::writeProjectFolder(r.dir.file("future"), "format = hvs\nengine = 0.2\n");
    ProgramRun run = r.run({r.dir.file("future")});
    EXPECT_TRUE(endsWithError(run, "EngineTooNew")) << run.stderrText;
    EXPECT_NE(run.stderrText.find("error: This game folder is an Halvren project that needs Halvren 0.2 or newer "
                                  "(this one reads 0.1). Update Halvren to play it.\n"),
              std::string::npos)
        << run.stderrText;
}

TEST(StartEndToEnd, StartTargetErrors) {
    StartRun r;
    testing::writeVardunFolder(r.dir.file("vardun"));
    // In turn: an unknown kind, a missing level before the @, a missing area after it, and a
    // battle name that climbs out of its folder.
    for (const char* bad : {"area:x", "location:@gate", "location:port@", "battle:../x"}) {
        ProgramRun run = r.run({r.dir.file("vardun"), "--start", bad});
        EXPECT_TRUE(endsWithError(run, "Usage")) << bad << "\n" << run.stderrText;
        EXPECT_NE(run.stderrText.find(std::string("error: --start ") + bad + startSyntax + "\n"), std::string::npos)
            << run.stderrText;
    }
    // Well formed, since the battle part is optional, so it gets past the syntax check and fails
    // on the folder having no battle. The closing name is still Usage, but the explanation
    // differs.
    ProgramRun noBattle = r.run({r.dir.file("vardun"), "--start", "test-room:Kestrov"});
    EXPECT_TRUE(endsWithError(noBattle, "Usage")) << noBattle.stderrText;
    EXPECT_NE(noBattle.stderrText.find("error: --start test-room:Kestrov: the project has no battle\n"),
              std::string::npos)
        << noBattle.stderrText;

    // Same folder with a valid target, which shows that the failures above came from the targets
    // and not from the fixture.
    ProgramRun good = r.run({r.dir.file("vardun"), "--start", "location:port@gate", "--mute", "--quit-after", "1"});
    EXPECT_TRUE(startedPastStartPath(good)) << good.stderrText;
}

TEST(StartEndToEnd, NoArchives) {
    StartRun r;
    // Only archives lying directly in `dat`, and a level archive of text files.
    r.dir.write("onlyflat/dat/common.dat", std::string(32, '\0'));
    testing::writeDatArchive(r.dir.file("onlyflat/dat/port/other.dat"), {{"readme.txt", "x"}});
    ProgramRun run = r.run({r.dir.file("onlyflat")});
    EXPECT_TRUE(endsWithError(run, "NoArchives")) << run.stderrText;
}

TEST(StartEndToEnd, BadPackage) {
    StartRun r;
    // A properly written package without the halvren.mod entry that the accepted package in
    // PackageSetting has; junk.hvp is not in the package format at all. Both must end in the same
    // error.
    testing::writeHvpPackage(r.dir.file("mods/plain.hvp"), {{"src/main.hvs", "x"}});
    r.dir.write("mods/junk.hvp", "not a package at all");
    for (const char* name : {"mods/plain.hvp", "mods/junk.hvp"}) {
        ProgramRun run = r.run({r.dir.file(name)});
        EXPECT_TRUE(endsWithError(run, "BadPackage")) << name << "\n" << run.stderrText;
    }
}

TEST(StartEndToEnd, PackageSetting) {
    StartRun r;
    testing::writeVardunFolder(r.dir.file("vardun"));
    // Shared by both runs so that they differ in the package line. No folder is passed on the
    // command line, so the game comes from game_path.
    const std::string base = "launcher = 0\ngame_path = " + r.dir.file("vardun") + "\n";
    r.settings(base + "package = nothere.hvp\n");
    ProgramRun missing = r.run({"--mute", "--quit-after", "1"});
    // startedPastStartPath cannot be used here: it rejects the very warning this run is expected
    // to print.
    EXPECT_NE(missing.exitCode, -1) << missing.stderrText;
    EXPECT_NE(missing.stderrText.find("warning: package nothere.hvp: not in the game's or the settings' mods/ folder, "
                                      "the original game starts\n"),
              std::string::npos)
        << missing.stderrText;

    // Found in the game's mods folder, in another letter case; it needs Vardun,
    // which the game path is.
    testing::writeHvpPackage(r.dir.file("vardun/mods/Quest.hvp"),
                             {{"halvren.mod", "format = hvs\n"}, {"src/main.hvs", "x"}});
    r.settings(base + "package = quest.HVP\n");
    ProgramRun found = r.run({"--mute", "--quit-after", "1"});
    // Passing also means no package warning was printed, so quest.HVP was matched to Quest.hvp and
    // not dropped for the original game.
    EXPECT_TRUE(startedPastStartPath(found)) << found.stderrText;
}

TEST(StartEndToEnd, NoGameFolderAnywhere) {
    StartRun r;
    ProgramRun run = r.run({"--mute"});
    EXPECT_TRUE(endsWithError(run, "Usage")) << run.stderrText;
    EXPECT_NE(run.stderrText.find("error: usage: halvren-viewer <game-dir>"), std::string::npos) << run.stderrText;
    // The path named lies in the test's own settings folder, which shows that the run looked there
    // and not in the user's real settings.
    EXPECT_NE(run.stderrText.find("error: game directory not set: pass it as the first argument or set game_path in " +
                                  r.appData.file("Halvren/halvren.cfg") + "\n"),
              std::string::npos)
        << run.stderrText;
}

TEST(StartEndToEnd, MissingStartFolder) {
    StartRun r;
    ProgramRun run = r.run({r.dir.file("nowhere")});
    EXPECT_TRUE(endsWithError(run, "FileNotFound")) << run.stderrText;
    // A mistyped folder must not be reported as a missing Vardun installation.
    EXPECT_EQ(run.stderrText.find("Vardun"), std::string::npos) << run.stderrText;
}

// What a start cannot read is named: a missing src/ folder, not Vardun; a
// script over the size cap is left out by name, as hvs leaves it out.
TEST(StartEndToEnd, StartProblemsNameTheFileAtFault) {
    StartRun r;
    testing::writeVardunFolder(r.dir.file("vardun"));
    // Vardun is made available so that neither run below can stop on NoGame before reaching the
    // problem under test.
    r.options.env["HALVREN_GAME"] = r.dir.file("vardun");
    r.dir.write("bare/halvren.mod", "format = hvs\n");
    ProgramRun bare = r.run({r.dir.file("bare"), "--mute", "--quit-after", "1"});
    EXPECT_TRUE(endsWithError(bare, "FileNotFound")) << bare.stderrText;
    EXPECT_NE(bare.stderrText.find("error: " + r.dir.file("bare") + "/src: folder not found\n"), std::string::npos)
        << bare.stderrText;
    // The search is case-sensitive, so the lower-case vardun folder of the fixture would not trip
    // it.
    EXPECT_EQ(bare.stderrText.find("Vardun"), std::string::npos) << bare.stderrText;

    testing::writeProjectFolder(r.dir.file("quest"), "format = hvs\n");
    r.dir.write("quest/src/big.hvs", "");
    // Grows the empty file to 67,108,865 bytes, one over 64 MiB, without writing the content.
    // truncate does not create files, so the write before it is needed.
    ASSERT_EQ(::truncate(r.dir.file("quest/src/big.hvs").c_str(), 64L * 1024 * 1024 + 1), 0);
    ProgramRun big = r.run({r.dir.file("quest"), "--mute", "--quit-after", "1"});
    // An oversized script costs a warning, not the start: the rest of the project still runs.
    EXPECT_TRUE(startedPastStartPath(big)) << big.stderrText;
    EXPECT_NE(big.stderrText.find("warning: big.hvs: FileTooBig\n"), std::string::npos) << big.stderrText;
}

// A linked settings file stays a link: the file it leads to gets the settings.
TEST(StartEndToEnd, ALinkedSettingsFileIsWrittenThrough) {
    StartRun r;
    testing::writeVardunFolder(r.dir.file("vardun"));
    r.dir.write("kept/settings.cfg", "");
    // Creates the Halvren folder, because symlink does not make parent folders.
    r.appData.write("Halvren/keep", "");
    const std::string link = r.appData.file("Halvren/halvren.cfg");
    // Must happen before the run, while nothing exists at the link's path: symlink fails on an
    // existing name.
    ASSERT_EQ(::symlink(r.dir.file("kept/settings.cfg").c_str(), link.c_str()), 0);
    ProgramRun run = r.run({r.dir.file("vardun"), "--play", "--mute", "--quit-after", "0"});
    EXPECT_EQ(run.exitCode, 0) << run.stderrText;
    struct stat st {};
    // lstat describes the link itself. stat would follow it and report a regular file, so the
    // check below could not succeed. Saving by renaming a new file over the link would be caught
    // here.
    ASSERT_EQ(::lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    // The target started out empty, so this line can only come from the run, written through the
    // link.
    EXPECT_NE(r.dir.read("kept/settings.cfg").find("\ngame_path = " + r.dir.file("vardun") + "\n"), std::string::npos)
        << r.dir.read("kept/settings.cfg");
}

}  // namespace
}  // namespace halvren
