#pragma once

// The screens' loaded resources: fonts, cursor and pictures.

#include <string>
#include <vector>

#include <SDL3/SDL.h>

#include "app/config/command_line.h"
#include "base/result.h"
#include "ui/archive_viewer.h"
#include "ui/ui_assets.h"

namespace halvren::ui {

using config::CommandLineOptions;

// The screens' resources the start-up loads, released in reverse order.
struct ScreenResources {
    SharedUiAssets shared;  // first: the others point into it
    GameUi game;
    InventoryUi inventory;
    SafeUi safe;
    MenuResources menu;  // play mode only
};

// The five blocks of the start-up asset loading, in order.
void loadScreenResources(ScreenResources& assets, SDL_Renderer* renderer, const std::string& datFolder, bool playMode);

// Menu resources, safe, inventory, then game UI, each when present; then
// what they share.
void releaseScreenResources(ScreenResources& assets);

// The viewer's first view: the `--archive` choice (ArchiveNotFound, logged,
// when it is not in the list; index 0 without it), the archive opened and
// `--image` applied. `--level` is the caller's: it enters the play view.
Status startArchiveViewer(ArchiveViewer& viewer, SDL_Renderer* renderer, const std::string& datFolder,
                          const std::vector<std::string>& levelArchives, const CommandLineOptions& options);

}  // namespace halvren::ui
