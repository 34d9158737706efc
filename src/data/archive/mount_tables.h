#pragma once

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

// The logical path of an archive entry; nothing when no row fits.
std::optional<std::string> logicalPathOfEntry(std::string_view archivePath, std::string_view entryName);

}  // namespace halvren::data
