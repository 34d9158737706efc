/*
 * Loads and releases the screens' resources and opens the archive viewer's first archive. Loading
 * fills the shared fonts first, because the game and inventory loaders take them, and ends by
 * binding the popup's text; releasing runs the other way and starts with the unbinding. The viewer
 * start turns an archive name into an index of the level list before opening it.
 */
#include "ui/screen_resources.h"

#include "ui/screen_hits.h"

#include "base/log.h"
#include "classic/classic_texts.h"
#include "data/archive/dat_archive.h"

namespace halvren::ui {

void loadScreenResources(ScreenResources& assets, SDL_Renderer* renderer, const std::string& datFolder, bool playMode) {
    const UiAssetNames& names = activeUiAssetNames();
    const std::uint32_t language = classic::editionLanguage();
    loadDialogueFont(assets.shared.dialogueFont, datFolder, names, language);
    assets.shared.fonts = loadUiFonts(datFolder, names, language);
    loadGameUi(assets.game, assets.shared.fonts, renderer, datFolder, names, language);
    loadInventoryUi(assets.inventory, assets.shared, renderer, datFolder, names);
    loadSafeUi(assets.safe, renderer, datFolder, names);
    if (playMode) loadMenuResources(assets.menu, renderer, datFolder, names, language);
    // The binding keeps the address of assets.shared, so the record must stay where it is until
    // the release.
    if (assets.inventory.present) bindPopupText(assets.inventory.smallFont, &assets.shared);
}

void releaseScreenResources(ScreenResources& assets) {
    // Comes first because the popup's layout would otherwise keep pointers into resources released
    // below.
    bindPopupText(nullptr, nullptr);
    if (assets.menu.present) releaseMenuResources(assets.menu);
    if (assets.safe.present) releaseSafeUi(assets.safe);
    if (assets.inventory.present) releaseInventoryUi(assets.inventory);
    if (assets.game.present) releaseGameUi(assets.game);
    assets.shared = SharedUiAssets{};
}

Status startArchiveViewer(ArchiveViewer& viewer, SDL_Renderer* renderer, const std::string& datFolder,
                          const std::vector<std::string>& levelArchives, const CommandLineOptions& options) {
    std::size_t index = 0;
    if (!options.archive.empty()) {
        const auto found = findLevelArchive(levelArchives, options.archive);
        if (!found) {
            // Damaged archives are left out of the list; say what is wrong with one.
            auto damaged = data::openDatArchive(datFolder, options.archive);
            // An archive that opens but is not in the list is closed again and reported as not
            // found, just like a missing file.
            if (damaged) {
                data::closeDatArchive(*damaged);
            } else if (damaged.error() != Error::FileNotFound) {
                logErrorf("archive ", options.archive, ": ", errorName(damaged.error()));
                return damaged.error();
            }
            logArchiveNotFound(options.archive);
            return Error::ArchiveNotFound;
        }
        index = *found;
    }
    HV_TRY(openViewerArchive(viewer, renderer, datFolder, levelArchives, index));
    applyImageOption(viewer, renderer, options.image);
    return {};
}

}  // namespace halvren::ui
