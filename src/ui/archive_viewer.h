#pragma once

// The archive viewer: the pictures of an archive shown one by one.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <SDL3/SDL.h>

#include "base/result.h"
#include "data/archive/dat_archive.h"
#include "data/image/texture_set.h"

namespace halvren::ui {

// The archive viewer's fields of the App: one level archive open at a time,
// its pictures shown one entry at a time.
struct ArchiveViewer {
    data::DatArchive archive;
    bool archiveOpen = false;
    std::vector<std::uint64_t> viewable;  // entry indices whose asset kind is not "other"
    std::size_t position = 0;
    std::size_t archiveIndex = 0;
    data::TextureSet image;
    std::size_t shownFrame = 0;
    std::optional<Error> error;  // of the last image load
    float scrollX = 0;
    float scrollY = 0;
};

// The first list path of the same length equal to `name`, "\" and "/"
// counting as equal (otherwise exact and case-sensitive).
std::optional<std::size_t> findLevelArchive(const std::vector<std::string>& levelArchives, std::string_view name);

// The level a level archive belongs to: its parent folder's name; nothing
// without one or for the folder "common" (exact).
std::optional<std::string> levelNameOfArchive(std::string_view archivePath);

// Empties the image and closes the open archive.
void closeViewerArchive(ArchiveViewer& viewer);

// Opens archive `index` of the list in the `dat` folder, lists its viewable
// entries and loads the first; the archive's open error is returned.
Status openViewerArchive(ArchiveViewer& viewer, SDL_Renderer* renderer, const std::string& datFolder,
                         const std::vector<std::string>& levelArchives, std::size_t index);

// Loads the entry at the current position; the outcome is the viewer error.
void loadViewerImage(ArchiveViewer& viewer, SDL_Renderer* renderer);

// `--image N` (N not 0): moves N entries on, wrapping, and loads the entry.
void applyImageOption(ArchiveViewer& viewer, SDL_Renderer* renderer, std::uint64_t n);

void logArchiveNotFound(std::string_view name);
void logLevelError(std::string_view name, Error error);

}  // namespace halvren::ui
