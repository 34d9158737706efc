#pragma once

// The launcher's record outside the drawing: the game-folder check, the
// status lines of the home pane, the folder dialog and the release.

#include <optional>
#include <string_view>

#include "launcher/launcher_state.h"

struct SDL_DialogFileFilter;

namespace halvren::launcher {

// The edition's name by its number; none from 10 on.
std::optional<std::string_view> editionName(std::uint8_t number);

// Refreshes the package list (even for an empty game path), the folder state,
// the edition number and whether there are videos. Reports nothing.
void checkGameFolder(LauncherState& state);

// The listed entry whose name is the chosen package (ASCII
// case-insensitively); null when none is chosen or it is not listed.
const data::PackageListEntry* chosenPackage(const LauncherState& state);

// The folder found, and the chosen package playable when it is listed.
bool playAllowed(const LauncherState& state);

struct StatusLines {
    std::string_view heading;
    std::string_view detail;  // may point into state.editionLine
};

// The home pane's status heading and detail for the folder and package.
StatusLines folderStatus(LauncherState& state);

// The dialog's completion callback: the first chosen path (its first 1,024
// bytes, with its whole length), then `done`.
void onFolderChosen(FolderDialogResult& result, const char* const* fileList);

// The process-wide result the system's dialog answers into.
FolderDialogResult& processFolderDialogResult();
FolderDialogResult& dialogResultOf(LauncherState& state);

// Opens the system's folder dialog unless one is pending.
void openFolderDialog(LauncherState& state);

// After the event drain: takes a finished dialog's path into game_path and
// checks the folder again. A path over 1,024 bytes leaves game_path as it
// was, with the path field's warning.
void takeFolderDialogResult(LauncherState& state);

// The SDL clock, or the state's own.
std::uint64_t launcherNow(const LauncherState& state);

// Releases the package list and the textures that exist.
void freeLauncher(LauncherState& state);

}  // namespace halvren::launcher
