#include "ui/screen_resources.h"

#include "classic/classic_texts.h"

namespace halvren::ui {

void loadScreenResources(ScreenResources& assets, SDL_Renderer* renderer, const std::string& datFolder, bool playMode) {
    const UiAssetNames& names = activeUiAssetNames();
    const std::uint32_t language = classic::editionLanguage();
    loadDialogueFont(datFolder, names, language);
    loadGameUi(assets.game, renderer, datFolder, names, language);
    loadInventoryUi(assets.inventory, renderer, datFolder, names, language);
    loadSafeUi(assets.safe, renderer, datFolder, names);
    if (playMode) loadMenuResources(assets.menu, renderer, datFolder, names, language);
}

void releaseScreenResources(ScreenResources& assets) {
    if (assets.menu.present) releaseMenuResources(assets.menu);
    if (assets.safe.present) releaseSafeUi(assets.safe);
    if (assets.inventory.present) releaseInventoryUi(assets.inventory);
    if (assets.game.present) releaseGameUi(assets.game);
}

Status startArchiveViewer(ArchiveViewer& viewer, SDL_Renderer* renderer, const std::string& datFolder,
                          const std::vector<std::string>& levelArchives, const CommandLineOptions& options) {
    std::size_t index = 0;
    if (!options.archive.empty()) {
        const auto found = findLevelArchive(levelArchives, options.archive);
        if (!found) {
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
