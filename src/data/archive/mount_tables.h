#pragma once

// The mount tables that map logical asset paths onto archives.

#include <optional>
#include <string>
#include <string_view>

namespace halvren::data {

// Where a logical path lies in Vardun's archives.
struct MappedPath {
    std::string archivePath;  // relative to the `dat` folder
    std::string entryName;    // "\"-separated, as Vardun stores it
};

// The buffers these texts are built in (256 bytes each).
constexpr std::size_t mappedTextLimit = 256;

// Maps a logical path through the common and level mount tables; nothing when
// no row fits, a text does not fit its buffer, or the level name is not one
// safe path component.
std::optional<MappedPath> mapLogicalPath(std::string_view logicalPath);

// The caller's buffers of a mapping made without allocating.
struct MappedBuffers {
    char archivePath[mappedTextLimit];
    char entryName[mappedTextLimit];
};
struct MappedView {
    std::string_view archivePath;  // the mount table's own text when `fixedArchive`
    std::string_view entryName;
    bool fixedArchive = false;
};

// mapLogicalPath into the caller's buffers, with the entry name taken from
// `loweredPath` (the same path folded to ASCII lower case, as the archive
// index compares it): the rows are still matched against `logicalPath`.
std::optional<MappedView> mapLogicalPathInto(std::string_view logicalPath, std::string_view loweredPath,
                                             MappedBuffers& buffers);

// mapLogicalPathInto folding the entry name from `logicalPath` itself as it
// is copied; nothing as well when the path holds a NUL byte.
std::optional<MappedView> mapLogicalPathFolding(std::string_view logicalPath, MappedBuffers& buffers);

// The logical path of an archive entry; nothing when no row fits.
std::optional<std::string> logicalPathOfEntry(std::string_view archivePath, std::string_view entryName);

}  // namespace halvren::data
