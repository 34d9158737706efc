/*
 * Lets a viewer step through the displayable entries of one level archive at a time.
 * openViewerArchive drops the previous archive, lists the entries worth showing and loads the
 * first; applyImageOption moves the position and loads again. A failure to open is returned to the
 * caller, while a failure to load an image is kept in the viewer's error field.
 */
#include "ui/archive_viewer.h"

#include <new>

#include "base/log.h"
#include "data/archive/asset_kind.h"

namespace halvren::ui {

namespace {

// Both slash styles match, so "a\b.dat" equals "a/b.dat"; letter case still counts.
bool sameArchivePath(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const char x = a[i] == '\\' ? '/' : a[i];
        const char y = b[i] == '\\' ? '/' : b[i];
        if (x != y) return false;
    }
    return true;
}

}  // namespace

std::optional<std::size_t> findLevelArchive(const std::vector<std::string>& levelArchives, std::string_view name) {
    for (std::size_t i = 0; i < levelArchives.size(); ++i) {
        if (sameArchivePath(levelArchives[i], name)) return i;
    }
    return std::nullopt;
}

// Takes the folder directly above the file: "levels/forest/a.dat" gives "forest". A bare file
// name, an empty folder name as in "/a.dat", and "common" give none.
std::optional<std::string> levelNameOfArchive(std::string_view archivePath) {
    const std::size_t last = archivePath.find_last_of("/\\");
    if (last == std::string_view::npos) return std::nullopt;
    std::string_view parent = archivePath.substr(0, last);
    const std::size_t before = parent.find_last_of("/\\");
    if (before != std::string_view::npos) parent.remove_prefix(before + 1);
    if (parent.empty() || parent == "common") return std::nullopt;
    return std::string(parent);
}

// Can be repeated, as archiveOpen keeps the archive from being closed twice. Position and error
// stay as they were.
void closeViewerArchive(ArchiveViewer& viewer) {
    data::freeTextureSet(viewer.image);
    if (viewer.archiveOpen) data::closeDatArchive(viewer.archive);
    viewer.archive = data::DatArchive{};
    viewer.archiveOpen = false;
    viewer.viewable.clear();
}

Status openViewerArchive(ArchiveViewer& viewer, SDL_Renderer* renderer, const std::string& datFolder,
                         const std::vector<std::string>& levelArchives, std::size_t index) {
    closeViewerArchive(viewer);
    // Set before the range check, so the requested index is remembered even when opening fails.
    viewer.archiveIndex = index;
    if (index >= levelArchives.size()) return Error::ArchiveNotFound;
    HV_TRY_ASSIGN(viewer.archive, data::openDatArchive(datFolder, levelArchives[index]));
    viewer.archiveOpen = true;
    // viewable holds entry indexes: if entry 0 is of kind other and entry 1 is not, position 0
    // stands for entry 1.
    for (std::size_t i = 0; i < viewer.archive.entries.size(); ++i) {
        if (data::assetKindOf(viewer.archive.entries[i].name) != data::AssetKind::other) viewer.viewable.push_back(i);
    }
    viewer.position = 0;
    loadViewerImage(viewer, renderer);
    return {};
}

void loadViewerImage(ArchiveViewer& viewer, SDL_Renderer* renderer) {
    // The old image goes first, so after a failed load nothing stale is shown beside the error. An
    // empty list or a position past its end leaves neither image nor error.
    data::freeTextureSet(viewer.image);
    viewer.error.reset();
    viewer.shownFrame = 0;
    viewer.scrollX = viewer.scrollY = 0;
    if (viewer.viewable.empty() || viewer.position >= viewer.viewable.size()) return;
    const data::DatEntry& entry = viewer.archive.entries[viewer.viewable[viewer.position]];
    auto bytes = data::readArchiveEntry(viewer.archive, entry);
    if (!bytes) {
        viewer.error = bytes.error();
        return;
    }
    auto set = data::loadImageAsset(renderer, entry.name, *bytes, false);
    if (!set) {
        viewer.error = set.error();
        return;
    }
    viewer.image = std::move(set).value();
}

void applyImageOption(ArchiveViewer& viewer, SDL_Renderer* renderer, std::uint64_t n) {
    if (n == 0 || viewer.viewable.empty()) return;
    const std::uint64_t count = viewer.viewable.size();
    // Reducing n first keeps the sum from overflowing. With 5 images at position 3, n = 7 gives 2
    // + 3 = 5, which wraps to 0.
    viewer.position = static_cast<std::size_t>((n % count + viewer.position) % count);
    loadViewerImage(viewer, renderer);
}

void logArchiveNotFound(std::string_view name) { logErrorf("archive not found: ", name); }

void logLevelError(std::string_view name, Error error) { logErrorf("level ", name, ": ", errorName(error)); }

}  // namespace halvren::ui
