/*
 * Builds the file paths of save slots and fills the screen state with what a list of saves shows:
 * a label, a picture and the newest slot. Listing walks the slots in order, and one slot's missing
 * or unreadable file doesn't stop the others. The label comes from the start of the save text, the
 * picture from a PNG beside it that is measured before it is decoded. The save writer uses the
 * same path functions, so both sides agree on the names.
 */
#include "world/saves/save_slots.h"

#include <stb_image.h>

#include <cstring>
#include <limits>

#include "base/fs.h"
#include "base/text.h"
#include "data/image/texture_set.h"

namespace halvren::world {

namespace {

constexpr std::size_t kSlotPathLimit = 512;
constexpr std::size_t kThumbnailPathLimit = 520;
constexpr std::size_t kLabelBytes = 1024;
constexpr std::size_t kThumbnailLimit = 1u << 20;
constexpr std::uint64_t kThumbnailSideLimit = 4096;

// "name " over "current ", up to the first "world " line.
std::string labelOf(std::string_view head) {
    // The last non-empty name line wins, while among current lines the first non-empty one stays.
    // From "current cave" followed by "name Before the gate" the label is "Before the gate";
    // without the name line it is "cave". A line cut off by the end of the buffer counts as it
    // stands.
    std::string_view label;
    bool named = false;
    std::size_t at = 0;
    while (at < head.size()) {
        const std::size_t feed = head.find('\n', at);
        const std::size_t end = feed == std::string_view::npos ? head.size() : feed;
        std::string_view line = head.substr(at, end - at);
        at = end + 1;
        if (line.starts_with("world ")) break;
        const bool isName = line.starts_with("name ");
        if (!isName && !line.starts_with("current ")) continue;
        line.remove_prefix(isName ? 5 : 8);
        while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) continue;
        if (isName) {
            label = line;
            named = true;
        } else if (!named && label.empty()) {
            label = line;
        }
    }
    return std::string(label);
}

std::optional<data::RgbaImage> decodeThumbnail(const std::string& path) {
    auto bytes = fs::readFile(path, kThumbnailLimit + 1);
    if (!bytes || bytes->size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return std::nullopt;
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes->data());
    const int length = static_cast<int>(bytes->size());
    int width = 0, height = 0, channels = 0;
    // The header alone gives the size here, so an oversized picture is turned away before its
    // pixels take memory. At 4096 by 4096 the four-byte pixels already need 67108864 bytes.
    if (!stbi_info_from_memory(data, length, &width, &height, &channels)) return std::nullopt;
    if (width <= 0 || height <= 0 || static_cast<std::uint64_t>(width) > kThumbnailSideLimit ||
        static_cast<std::uint64_t>(height) > kThumbnailSideLimit)
        return std::nullopt;
    // The last argument asks for four channels whatever the file holds; channels receives the
    // file's own count and isn't used.
    stbi_uc* pixels = stbi_load_from_memory(data, length, &width, &height, &channels, 4);
    if (pixels == nullptr) return std::nullopt;
    data::RgbaImage image;
    image.width = static_cast<std::uint32_t>(width);
    image.height = static_cast<std::uint32_t>(height);
    const std::uint64_t size = std::uint64_t{image.width} * image.height * 4;
    image.pixels.assign(pixels, pixels + size);
    stbi_image_free(pixels);
    return image;
}

}  // namespace

std::optional<std::string> saveSlotPath(const std::optional<std::string>& savesFolder, std::uint64_t slotIndex) {
    if (!savesFolder || savesFolder->empty() || slotIndex >= state::kSaveSlots) return std::nullopt;
    std::string path = text::cat(*savesFolder, "/slot", slotIndex + 1, ".hvsave");
    // The buffer of 512 bytes held its closing NUL too.
    if (path.size() >= kSlotPathLimit) return std::nullopt;
    return path;
}

Result<std::string> slotThumbnailPath(const std::string& slotPath) {
    std::string path = slotPath + ".png";
    // A path from saveSlotPath has at most 511 bytes, so with the four added here it reaches 515
    // and fits.
    if (path.size() >= kThumbnailPathLimit) return Error::NoSpaceLeft;
    return path;
}

void loadSaveSlotList(state::ScreenState& screen, const std::optional<std::string>& savesFolder,
                      SDL_Renderer* renderer) {
    screen.newest_slot = 0;
    screen.newest_found = false;
    std::int64_t best = std::numeric_limits<std::int64_t>::min();
    for (std::size_t slot = 0; slot < state::kSaveSlots; ++slot) {
        platform::TextureHandle& thumbnail = screen.slot_thumbnails[slot];
        const std::optional<std::string> path = saveSlotPath(savesFolder, slot);
        if (!path) {
            thumbnail.reset();
            continue;
        }
        // Strictly later wins, so of two saves with equal times the lower slot stays the newest.
        if (auto time = fs::modificationTime(*path); time && *time > best) {
            best = *time;
            screen.newest_slot = slot;
            screen.newest_found = true;
        }
        auto file = fs::ReadFile::open(*path);
        if (!file) {
            screen.slot_labels[slot].clear();
            thumbnail.reset();
            continue;
        }
        char head[kLabelBytes];
        const auto read = file->readAt(0, head, sizeof head);
        file->close();
        screen.slot_labels[slot] = labelOf(std::string_view(head, read ? *read : 0));
        auto thumbnailPath = slotThumbnailPath(*path);
        if (!thumbnailPath) continue;
        std::optional<data::RgbaImage> image = decodeThumbnail(*thumbnailPath);
        // Dropped before a new picture is made, so a slot whose PNG is missing or broken doesn't
        // go on showing an earlier save's picture.
        thumbnail.reset();
        if (!image || renderer == nullptr) continue;
        if (auto made = data::createTextureFromRgba(renderer, *image)) thumbnail = std::move(*made);
    }
}

}  // namespace halvren::world
