/*
 * Judges whether a game can be started from the folder in the settings and turns the verdict into
 * the home pane's status text. checkGameFolder stores its findings in LauncherState, and
 * folderStatus and playAllowed read them from there without touching the disk. A folder picked in
 * the system dialog arrives through a FolderDialogResult: openFolderDialog resets it, the callback
 * fills it, and takeFolderDialogResult, polled later, moves the path into the settings and runs
 * the check again.
 */
#include "launcher/folder_check.h"

#include <SDL3/SDL.h>

#include <array>
#include <string>

#include "base/fs.h"
#include "base/log.h"
#include "base/text.h"
#include "classic/classic_texts.h"
#include "data/archive/dat_archive.h"

namespace halvren::launcher {

namespace {

// Gives 0 when the archive, its entry or the texts can't be read. editionName maps 0 to English,
// so a failed read still yields a name.
std::uint8_t readEditionNumber(const std::string& datFolder) {
    auto archive = data::openDatArchive(datFolder, "common/lang.dat");
    if (!archive) return 0;
    std::uint8_t number = 0;
    if (const data::DatEntry* entry = archive->findEntry("string.tab")) {
        if (auto bytes = data::readArchiveEntry(*archive, *entry)) {
            if (auto texts = classic::readNumberedTexts(*bytes)) number = classic::editionLanguageOf(*texts);
        }
    }
    data::closeDatArchive(*archive);
    return number;
}

// SDL may call this from another thread, so it touches nothing of LauncherState, just the result
// record handed over as user data.
void folderChosenCallback(void* userData, const char* const* fileList, int) {
    onFolderChosen(*static_cast<FolderDialogResult*>(userData), fileList);
}

}  // namespace

std::optional<std::string_view> editionName(std::uint8_t number) {
    static constexpr std::array<std::string_view, 10> names = {
        "English", "English", "Polish", "German", "French", "Russian", "Dutch", "Spanish", "Italian", "Hungarian",
    };
    if (number >= names.size()) return std::nullopt;
    return names[number];
}

// The package list is refreshed before the early returns. The edition number and the avi flag keep
// their earlier values unless the folder is found, which is the one state in which folderStatus
// reads them.
void checkGameFolder(LauncherState& state) {
    const std::string gamePath = state.settings.gamePath.str();
    state.packages = data::listModPackages(gamePath, state.settingsFolder);
    state.gameFolderState = GameFolderState::not_set;
    if (gamePath.empty()) return;
    if (!fs::isFolder(gamePath)) {
        state.gameFolderState = GameFolderState::not_found;
        return;
    }
    const std::string dat = gamePath + "/dat";
    if (!fs::isFolder(dat)) {
        state.gameFolderState = GameFolderState::no_dat;
        return;
    }
    state.editionNumber = readEditionNumber(dat);
    state.hasAviFolder = fs::isFolder(gamePath + "/avi");
    state.gameFolderState = GameFolderState::found;
}

// The pointer leads into state.packages, so it must not be kept across checkGameFolder or
// freeLauncher, which replace or clear that list.
const data::PackageListEntry* chosenPackage(const LauncherState& state) {
    const std::string_view chosen = state.settings.package.view();
    if (chosen.empty()) return nullptr;
    for (const data::PackageListEntry& entry : state.packages) {
        if (text::equalsNoCase(entry.name, chosen)) return &entry;
    }
    return nullptr;
}

bool playAllowed(const LauncherState& state) {
    if (state.gameFolderState != GameFolderState::found) return false;
    const data::PackageListEntry* chosen = chosenPackage(state);
    // A chosen package that is no longer listed doesn't block playing: the original game starts
    // instead, as folderStatus tells the player.
    return chosen == nullptr || chosen->playable;
}

StatusLines folderStatus(LauncherState& state) {
    switch (state.gameFolderState) {
    case GameFolderState::not_set:
        return {"Game folder not set", "Choose the Vardun folder (with dat and avi) to play."};
    case GameFolderState::not_found:
        return {"Game folder not found", "It may have been moved or deleted. Choose the Vardun folder again."};
    case GameFolderState::no_dat:
        return {"Not a Vardun folder", "It has no dat folder. Choose the folder with dat and avi."};
    case GameFolderState::found:
        break;
    }
    const data::PackageListEntry* chosen = chosenPackage(state);
    if (chosen && !chosen->playable) {
        return {"Package needs a newer Halvren", "Update Halvren to play it, or choose the original game."};
    }
    std::string line;
    if (!state.settings.package.empty() && !chosen) {
        line = text::cat(state.settings.package.view(), " is not in a mods folder any more: the original game starts.");
    } else {
        const auto name = editionName(state.editionNumber);
        const std::string_view rest = state.hasAviFolder ? "All required files are present."
                                                         : "No avi folder: videos and some music will not play.";
        line = name ? text::cat(*name, " edition. ", rest) : std::string(rest);
    }
    // The text moves into the state because the returned view would otherwise point into the local
    // string. The next call that gets this far overwrites it.
    state.editionLine.assign(line);
    return {"Game folder found", state.editionLine.view()};
}

// A null list (an error) or a null first entry (a cancelled dialog) leaves the length at the 0 set
// by openFolderDialog. The length stored is the uncut one, which is how the reader notices a path
// that didn't fit.
void onFolderChosen(FolderDialogResult& result, const char* const* fileList) {
    if (fileList && fileList[0]) {
        const std::string_view path(fileList[0]);
        const std::size_t kept = std::min(path.size(), result.path.size());
        path.copy(result.path.data(), kept);
        result.length = path.size();
    }
    // Must come last: this release store pairs with the acquire load in takeFolderDialogResult,
    // making the path and length visible there.
    result.done.store(true, std::memory_order_release);
}

FolderDialogResult& processFolderDialogResult() {
    static FolderDialogResult result;
    return result;
}

FolderDialogResult& dialogResultOf(LauncherState& state) {
    return state.dialogResult ? *state.dialogResult : processFolderDialogResult();
}

void openFolderDialog(LauncherState& state) {
    // One result record serves one dialog at a time, so a second request is dropped until the
    // first has been taken.
    if (state.folderDialogPending) return;
    FolderDialogResult& result = dialogResultOf(state);
    const std::string_view gamePath = state.settings.gamePath.view();
    const std::string location(gamePath);
    result.length = 0;
    result.done.store(false, std::memory_order_relaxed);
    state.folderDialogPending = true;
    SDL_ShowOpenFolderDialog(folderChosenCallback, &result, state.window, gamePath.empty() ? nullptr : location.c_str(),
                             false);
}

void takeFolderDialogResult(LauncherState& state) {
    if (!state.folderDialogPending) return;
    FolderDialogResult& result = dialogResultOf(state);
    if (!result.done.load(std::memory_order_acquire)) return;
    // Cleared before the length is looked at, so a cancelled or overlong choice also lets the
    // dialog be opened again.
    state.folderDialogPending = false;
    if (result.length == 0) return;
    // With a 1,024-byte buffer, a path of 1,030 bytes gives kept = 1,024; the length exceeds it
    // and the path is refused below.
    const std::size_t kept = std::min(result.length, result.path.size());
    const std::string_view path(result.path.data(), kept);
    if (result.length > kept) {
        // Cut to the field's size it would name another folder: keep the old one.
        logWarningf("path longer than ", PathField::capacity, " bytes ignored: ", path.substr(0, 64), "...");
        return;
    }
    if (setPathField(state.settings.gamePath, path)) checkGameFolder(state);
}

std::uint64_t launcherNow(const LauncherState& state) { return state.clock ? state.clock() : SDL_GetTicks(); }

void freeLauncher(LauncherState& state) {
    state.packages.clear();
    for (platform::TextureHandle& icon : state.icons) icon.reset();
    state.homeArt.reset();
}

}  // namespace halvren::launcher
