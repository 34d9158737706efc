/*
 * Checks the launcher's logic by driving a LauncherState through plain function calls. Game
 * folders and packages are built in temporary folders, their paths are put into state.settings,
 * and checkGameFolder turns them into the fields that folderStatus and playAllowed answer from.
 * That check has to run before those answers mean anything, and before a Return key can start the
 * game. Folder dialog results arrive in two steps, first in a separate slot and then, once it is
 * marked done, in the settings. Events set finished and quitRequested, which launcherOutcome turns
 * into play or closed.
 */
#include "launcher/folder_check.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/fs.h"
#include "base/log.h"
#include "launcher/launcher_run.h"
#include "support/dat_writer.h"
#include "support/hvp_writer.h"
#include "support/temp_dir.h"

namespace halvren::launcher {
namespace {

using testing::TempDir;

// A Vardun folder whose lang.dat holds a string.tab with text 950 (none
// when `edition950` is empty, no archive at all when `withLangDat` is false).
void writeGameFolder(const TempDir& dir, const std::string& folder, bool withLangDat, const std::string& edition950,
                     bool withAvi) {
    ASSERT_TRUE(fs::createFolders(dir.file(folder + "/dat")));
    if (withAvi) {
        ASSERT_TRUE(fs::createFolders(dir.file(folder + "/avi")));
    }
    if (!withLangDat) return;
    // Text 1 is in the table whatever the arguments, so an empty `edition950` gives a readable
    // table without text 950, which is a different case from a folder with no archive.
    std::string table = "1=one\n";
    if (!edition950.empty()) table += "950=" + edition950 + "\n";
    // Three entries test which table is read. Folder "russian" passes 5 and expects edition 5, so
    // the upper-case STRING.TAB has to be found by a search that ignores case and stops at the
    // first match. An answer of 9 would mean the wrong file was read, and 3 the later duplicate.
    // With no text 950 in the first table the result is 0, so the duplicate is no fallback either.
    testing::writeDatArchive(dir.file(folder + "/dat/common/lang.dat"),
                             {{"other.tab", "950=9\n"}, {"STRING.TAB", table}, {"string.tab", "950=3\n"}});
}

void writePackage(const std::string& path, const std::string& manifest) {
    testing::writeHvpPackage(path, {{"halvren.mod", manifest}, {"src/main.hvs", "x"}});
}

TEST(CheckGameFolder, StatesEditionsAndVideos) {
    TempDir dir;
    writeGameFolder(dir, "russian", true, "5", true);
    writeGameFolder(dir, "nolang", false, "", true);
    writeGameFolder(dir, "twelve", true, "12", true);
    // Edition 12 is kept as a number but 300 is read as 0, and so is the long run of digits below,
    // whose value of 9999 sits behind many zeros. "7b" gives 7, since reading stops at the first
    // character that is not a digit.
    writeGameFolder(dir, "big", true, "300", true);
    writeGameFolder(dir, "long", true, "00000000000000000000000000000000000009999", true);
    writeGameFolder(dir, "letter", true, "7b", false);
    writeGameFolder(dir, "no950", true, "", true);
    writeGameFolder(dir, "polish", true, "2", false);
    ASSERT_TRUE(fs::createFolders(dir.file("plain/avi")));
    // A plain file at the path is reported like a missing folder.
    dir.write("file", "not a folder");

    struct Case {
        std::string path;
        GameFolderState state;
        int edition;
        // Expected true for an empty, missing or non-folder path as well, so the note about a
        // missing avi folder is given for a found game folder alone.
        bool avi;
        const char* heading;
        const char* detail;
    };
    const std::vector<Case> cases = {
        {"", GameFolderState::not_set, 0, true, "Game folder not set",
         "Choose the Vardun folder (with dat and avi) to play."},
        {dir.file("missing"), GameFolderState::not_found, 0, true, "Game folder not found",
         "It may have been moved or deleted. Choose the Vardun folder again."},
        {dir.file("file"), GameFolderState::not_found, 0, true, "Game folder not found", nullptr},
        {dir.file("plain"), GameFolderState::no_dat, 0, true, "Not a Vardun folder",
         "It has no dat folder. Choose the folder with dat and avi."},
        {dir.file("russian"), GameFolderState::found, 5, true, "Game folder found",
         "Russian edition. All required files are present."},
        {dir.file("nolang"), GameFolderState::found, 0, true, "Game folder found",
         "English edition. All required files are present."},
        {dir.file("twelve"), GameFolderState::found, 12, true, "Game folder found", "All required files are present."},
        {dir.file("big"), GameFolderState::found, 0, true, "Game folder found", nullptr},
        {dir.file("long"), GameFolderState::found, 0, true, "Game folder found", nullptr},
        {dir.file("letter"), GameFolderState::found, 7, false, "Game folder found",
         "Spanish edition. No avi folder: videos and some music will not play."},
        {dir.file("no950"), GameFolderState::found, 0, true, "Game folder found", nullptr},
        {dir.file("polish"), GameFolderState::found, 2, false, "Game folder found",
         "Polish edition. No avi folder: videos and some music will not play."},
    };
    for (const Case& c : cases) {
        LauncherState state;
        ASSERT_TRUE(setPathField(state.settings.gamePath, c.path));
        checkGameFolder(state);
        EXPECT_EQ(state.gameFolderState, c.state) << c.path;
        EXPECT_EQ(state.editionNumber, c.edition) << c.path;
        EXPECT_EQ(state.hasAviFolder, c.avi) << c.path;
        const StatusLines lines = folderStatus(state);
        EXPECT_EQ(lines.heading, c.heading) << c.path;
        if (c.detail) {
            EXPECT_EQ(lines.detail, c.detail) << c.path;
        }
        EXPECT_EQ(playAllowed(state), c.state == GameFolderState::found) << c.path;
    }
    // Twelve has no name; 13 and above neither.
    EXPECT_FALSE(editionName(12));
    EXPECT_EQ(*editionName(9), "Hungarian");
    EXPECT_EQ(*editionName(0), "English");
}

// Packages are gathered from the settings folder's mods even when there is no game folder to look
// in, so checkGameFolder must not return on an empty path before listing them.
TEST(CheckGameFolder, AnEmptyPathStillListsTheSettingsFolderPackages) {
    TempDir settings;
    writePackage(settings.file("mods/one.hvp"), "title = One");
    LauncherState state;
    state.settingsFolder = settings.path();
    checkGameFolder(state);
    EXPECT_EQ(state.gameFolderState, GameFolderState::not_set);
    ASSERT_EQ(state.packages.size(), 1u);
    EXPECT_EQ(state.packages[0].title, "One");
}

TEST(CheckGameFolder, PackageStatusAndPlay) {
    TempDir dir;
    // Text 950 is 1 in this folder and the details below still say English, the same name that 0
    // gets.
    writeGameFolder(dir, "game", true, "1", true);
    writePackage(dir.file("game/mods/new.hvp"), "title = New\nengine = 0.9");
    writePackage(dir.file("game/mods/ok.hvp"), "title = Fine");
    struct Case {
        std::string package;
        const char* heading;
        const char* detail;
        bool play;
    };
    // The sentence added to a missing package's name is 60 bytes long, so 150 bytes of name make
    // 210, ten more than the line holds. For gone.hvp the sum is 68 and the text is shown whole.
    const std::string longName(150, 'p');
    // A package that is too new blocks play, while one that is no longer there does not, since the
    // original game can start instead. "OK.hvp" matches the file ok.hvp, so package names are
    // compared without regard to case.
    const Case cases[] = {
        {"", "Game folder found", "English edition. All required files are present.", true},
        {"OK.hvp", "Game folder found", "English edition. All required files are present.", true},
        {"new.hvp", "Package needs a newer Halvren", "Update Halvren to play it, or choose the original game.", false},
        {"gone.hvp", "Game folder found", "gone.hvp is not in a mods folder any more: the original game starts.", true},
        // Past the line's 200 bytes the detail is shown empty.
        {longName, "Game folder found", "", true},
    };
    for (const Case& c : cases) {
        LauncherState state;
        ASSERT_TRUE(setPathField(state.settings.gamePath, dir.file("game")));
        ASSERT_TRUE(setPathField(state.settings.package, c.package));
        checkGameFolder(state);
        const StatusLines lines = folderStatus(state);
        EXPECT_EQ(lines.heading, c.heading) << c.package;
        EXPECT_EQ(lines.detail, c.detail) << c.package;
        EXPECT_EQ(playAllowed(state), c.play) << c.package;
    }
}

// Covers the hand-over between the dialog callback and the launcher. onFolderChosen fills the slot
// and sets done, and takeFolderDialogResult later moves the path into the settings. The slot lies
// between them because SDL may call a dialog callback from another thread, where the state must
// not be touched.
TEST(FolderDialog, ResultsAreTakenAfterDoneAndLongPathsKeepTheOldFolder) {
    TempDir dir;
    writeGameFolder(dir, "game", false, "", true);
    const std::string chosen = dir.file("game");
    const std::string tooLong(2000, 'x');
    struct Case {
        const char* name;
        std::vector<const char*> list;  // empty: a failed dialog (no list)
        // SDL passes a null list when the dialog fails, and a list that starts with a null entry
        // when the user cancels. They are separate cases because the first entry of a null list
        // must not be read.
        bool nullList;
        std::string gamePath;           // after the result is taken
        GameFolderState state;
        bool warned;
    };
    const Case cases[] = {
        {"chosen", {chosen.c_str(), nullptr}, false, chosen, GameFolderState::found, false},
        {"cancelled", {nullptr}, false, "/old", GameFolderState::not_set, false},
        {"failed", {}, true, "/old", GameFolderState::not_set, false},
        {"2,000 bytes", {tooLong.c_str(), nullptr}, false, "/old", GameFolderState::not_set, true},
    };
    for (const Case& c : cases) {
        LauncherState state;
        FolderDialogResult result;
        state.dialogResult = &result;
        ASSERT_TRUE(setPathField(state.settings.gamePath, "/old"));
        state.folderDialogPending = true;
        result.length = 0;
        // Not done yet: nothing is taken.
        takeFolderDialogResult(state);
        EXPECT_TRUE(state.folderDialogPending) << c.name;

        onFolderChosen(result, c.nullList ? nullptr : c.list.data());
        // Done is set after a cancel or a failure too. Otherwise the pending flag would not clear
        // and openFolderDialog would refuse to show another dialog.
        EXPECT_TRUE(result.done.load()) << c.name;
        LogCapture log;
        takeFolderDialogResult(state);
        EXPECT_FALSE(state.folderDialogPending) << c.name;
        EXPECT_EQ(state.settings.gamePath.str(), c.gamePath) << c.name;
        // A chosen folder is checked as soon as it is taken, hence found. In the other cases no
        // check runs: one on "/old" would have changed the state from not_set, which is the answer
        // for an empty path.
        EXPECT_EQ(state.gameFolderState, c.state) << c.name;
        EXPECT_EQ(log.contains("path longer than 1024 bytes ignored: " + std::string(64, 'x') + "..."), c.warned)
            << c.name;
    }
    // The slot keeps the first 1,024 bytes and the whole length.
    FolderDialogResult result;
    const char* list[] = {tooLong.c_str(), nullptr};
    onFolderChosen(result, list);
    // Length records 2,000 although path has room for 1,024, so a cut path can be told from one
    // that fits.
    EXPECT_EQ(result.length, 2000u);
    EXPECT_EQ(std::string(result.path.data(), result.path.size()), std::string(1024, 'x'));
}

TEST(FolderDialog, APendingDialogIsNotOpenedTwice) {
    LauncherState state;
    FolderDialogResult result;
    state.dialogResult = &result;
    state.folderDialogPending = true;
    // An arbitrary mark: the first dialog may still write to this slot, so a second call must
    // leave it as it is.
    result.length = 7;
    openFolderDialog(state);
    EXPECT_EQ(result.length, 7u);  // untouched: no second dialog was set up
}

// Each key event made here counts as a repeat, so these tests also require the handler to act on a
// held key.
SDL_Event keyDown(SDL_Keycode key) {
    SDL_Event e{};
    e.type = SDL_EVENT_KEY_DOWN;
    e.key.key = key;
    e.key.repeat = true;
    return e;
}

SDL_Event eventOf(SDL_EventType type) {
    SDL_Event e{};
    e.type = type;
    return e;
}

TEST(LauncherEvents, KeysByPane) {
    using config::LauncherTab;
    struct Case {
        const char* name;
        bool settingsOpen;
        LauncherTab tab;
        SDL_Keycode key;
        bool open;
        LauncherTab tabAfter;
        bool finished;
        bool quit;
    };
    // Right and Down step display, game, advanced and back to display; Left and Up go the other
    // way. The play tab is outside that cycle and steps right to game, as display does. Escape
    // closes an open pane first and quits from the home pane, where the right arrow does nothing.
    const Case cases[] = {
        {"right: display to game", true, LauncherTab::display, SDLK_RIGHT, true, LauncherTab::game, false, false},
        {"down: advanced to display", true, LauncherTab::advanced, SDLK_DOWN, true, LauncherTab::display, false, false},
        {"right from play shows game", true, LauncherTab::play, SDLK_RIGHT, true, LauncherTab::game, false, false},
        {"left: display to advanced", true, LauncherTab::display, SDLK_LEFT, true, LauncherTab::advanced, false, false},
        {"up: game to display", true, LauncherTab::game, SDLK_UP, true, LauncherTab::display, false, false},
        {"arrows on the home pane", false, LauncherTab::play, SDLK_RIGHT, false, LauncherTab::play, false, false},
        {"escape closes the pane", true, LauncherTab::game, SDLK_ESCAPE, false, LauncherTab::game, false, false},
        {"escape on home quits", false, LauncherTab::play, SDLK_ESCAPE, false, LauncherTab::play, true, true},
        {"other keys", true, LauncherTab::game, SDLK_A, true, LauncherTab::game, false, false},
    };
    for (const Case& c : cases) {
        LauncherState state;
        state.settingsOpen = c.settingsOpen;
        state.settingsTab = c.tab;
        LoopInput input;
        handleLauncherEvent(state, keyDown(c.key), input);
        EXPECT_EQ(state.settingsOpen, c.open) << c.name;
        EXPECT_EQ(state.settingsTab, c.tabAfter) << c.name;
        EXPECT_EQ(state.finished, c.finished) << c.name;
        EXPECT_EQ(state.quitRequested, c.quit) << c.name;
    }
    // Holding Right cycles the three tabs.
    LauncherState state;
    state.settingsOpen = true;
    state.settingsTab = LauncherTab::display;
    LoopInput input;
    std::vector<LauncherTab> seen;
    for (int i = 0; i < 4; ++i) {
        handleLauncherEvent(state, keyDown(SDLK_RIGHT), input);
        seen.push_back(state.settingsTab);
    }
    EXPECT_EQ(seen, (std::vector<LauncherTab>{LauncherTab::game, LauncherTab::advanced, LauncherTab::display,
                                              LauncherTab::game}));
}

// A finished state without quitRequested means play. Return sets it when the last check allows a
// start, so a missing folder or a too new package leaves the launcher open, and a package that is
// gone does not.
TEST(LauncherEvents, ReturnPlaysOnlyWhenAllowed) {
    TempDir dir;
    writeGameFolder(dir, "game", false, "", true);
    writePackage(dir.file("game/mods/new.hvp"), "engine = 0.9");
    struct Case {
        const char* name;
        std::string gamePath;
        std::string package;
        SDL_Keycode key;
        bool finished;
    };
    const Case cases[] = {
        {"not set", "", "", SDLK_RETURN, false},
        {"not found", dir.file("nothing"), "", SDLK_RETURN, false},
        {"needs a newer engine", dir.file("game"), "new.hvp", SDLK_RETURN, false},
        {"found", dir.file("game"), "", SDLK_RETURN, true},
        {"keypad enter", dir.file("game"), "", SDLK_KP_ENTER, true},
        {"a package no longer listed", dir.file("game"), "gone.hvp", SDLK_RETURN, true},
    };
    for (const Case& c : cases) {
        LauncherState state;
        ASSERT_TRUE(setPathField(state.settings.gamePath, c.gamePath));
        ASSERT_TRUE(setPathField(state.settings.package, c.package));
        // Without this call the state would still be not_set and Return would not finish the
        // launcher, even with a valid path in the settings.
        checkGameFolder(state);
        LoopInput input;
        handleLauncherEvent(state, keyDown(c.key), input);
        EXPECT_EQ(state.finished, c.finished) << c.name;
        EXPECT_FALSE(state.quitRequested) << c.name;
        EXPECT_EQ(launcherOutcome(state).end, c.finished ? LauncherEnd::play : LauncherEnd::closed) << c.name;
    }
}

TEST(LauncherEvents, PointerWheelAndClose) {
    LauncherState state;
    LoopInput input;
    SDL_Event motion = eventOf(SDL_EVENT_MOUSE_MOTION);
    motion.motion.x = 12;
    motion.motion.y = 34;
    handleLauncherEvent(state, motion, input);
    EXPECT_EQ(state.pointer.x, 12);
    EXPECT_EQ(state.pointer.y, 34);
    SDL_Event right = eventOf(SDL_EVENT_MOUSE_BUTTON_DOWN);
    right.button.button = SDL_BUTTON_RIGHT;
    handleLauncherEvent(state, right, input);
    EXPECT_FALSE(state.pointerPressed);
    SDL_Event left = right;
    left.button.button = SDL_BUTTON_LEFT;
    handleLauncherEvent(state, left, input);
    // pointerDown follows the button while pointerPressed stays set after the release, so a click
    // that starts and ends between two passes is not lost.
    EXPECT_TRUE(state.pointerPressed);
    EXPECT_TRUE(state.pointerDown);
    left.type = SDL_EVENT_MOUSE_BUTTON_UP;
    handleLauncherEvent(state, left, input);
    EXPECT_FALSE(state.pointerDown);
    EXPECT_TRUE(state.pointerPressed);  // until the next pass clears it
    // Wheel steps add up until the loop uses them: two events of 1.5 give 3.0. Both are exact as
    // floats, so EXPECT_EQ is enough.
    SDL_Event wheel = eventOf(SDL_EVENT_MOUSE_WHEEL);
    wheel.wheel.y = 1.5f;
    handleLauncherEvent(state, wheel, input);
    handleLauncherEvent(state, wheel, input);
    EXPECT_EQ(input.wheel, 3.0f);
    handleLauncherEvent(state, eventOf(SDL_EVENT_WINDOW_MOUSE_LEAVE), input);
    // -1 lies outside the window, so nothing is under the pointer after it leaves; a newly
    // initialised state has x at -1 too.
    EXPECT_EQ(state.pointer.x, -1);
    EXPECT_EQ(state.pointer.y, -1);
    handleLauncherEvent(state, eventOf(SDL_EVENT_WINDOW_RESIZED), input);
    EXPECT_TRUE(input.resized);
    EXPECT_FALSE(state.finished);

    // Closing the window ends the launcher at once, even with the settings pane open, where Escape
    // would just close the pane.
    for (SDL_EventType type : {SDL_EVENT_QUIT, SDL_EVENT_WINDOW_CLOSE_REQUESTED}) {
        LauncherState closing;
        closing.settingsOpen = true;
        ASSERT_TRUE(setPathField(closing.settings.gamePath, "/edited"));
        handleLauncherEvent(closing, eventOf(type), input);
        EXPECT_TRUE(closing.finished);
        EXPECT_TRUE(closing.quitRequested);
        EXPECT_EQ(launcherOutcome(closing).end, LauncherEnd::closed);
    }
}

TEST(LauncherState, StartsFromTheSettingsAndTheCommandLine) {
    config::Settings settings;
    ASSERT_TRUE(setPathField(settings.gamePath, "/from/settings"));
    struct Case {
        config::LauncherTab tab;
        std::string gameFolder;
        bool withFolder;
        bool open;
        const char* gamePath;
        const char* filePath;
    };
    // The command line's folder wins over the saved one when it is given and fits; an empty or
    // 2,000-byte value leaves the saved path. A tab other than play opens the settings pane on
    // that tab. With no settings folder the file name is relative, so it refers to the current
    // folder.
    const Case cases[] = {
        {config::LauncherTab::play, "", true, false, "/from/settings", "/cfg/halvren.cfg"},
        {config::LauncherTab::advanced, "/from/args", true, true, "/from/args", "/cfg/halvren.cfg"},
        {config::LauncherTab::game, std::string(2000, 'a'), false, true, "/from/settings", "halvren.cfg"},
    };
    for (const Case& c : cases) {
        config::CommandLineOptions options;
        options.launcherTab = c.tab;
        options.gameFolder = c.gameFolder;
        config::SettingsPaths paths;
        if (c.withFolder) {
            paths.folder = "/cfg";
            paths.file = "/cfg/halvren.cfg";
        }
        LauncherState state;
        initLauncherState(state, options, settings, paths);
        EXPECT_EQ(state.settingsOpen, c.open);
        EXPECT_EQ(state.settingsTab, c.tab);
        EXPECT_EQ(state.settings.gamePath.str(), c.gamePath);
        EXPECT_EQ(state.settingsFilePath, c.filePath);
        EXPECT_EQ(state.pointer.x, -1);
        EXPECT_TRUE(state.hasAviFolder);
        EXPECT_FALSE(state.finished || state.quitRequested || state.folderDialogPending);
    }
}

}  // namespace
}  // namespace halvren::launcher
