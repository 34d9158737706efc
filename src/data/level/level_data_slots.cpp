/*
 * Small rules on bytes and names, free of any file access: they read counts and sizes from headers
 * and sort or build archive entry names.
 */
#include "data/level/level_data_slots.h"

#include "base/text.h"
#include "data/little_endian.h"

namespace halvren::data {

namespace {

constexpr std::size_t entryNameBufferSize = 112;

// Does no bounds check; callers test the header's size first.
std::uint32_t u32At(std::string_view bytes, std::size_t offset) {
    return readU32(reinterpret_cast<const unsigned char*>(bytes.data() + offset));
}

}  // namespace

std::uint32_t spriteFrameCountFromHeader(std::string_view header) {
    if (header.size() != 12 || header.substr(0, 4) != "spr1") return 0;
    std::uint32_t count = u32At(header, 8);
    // Capped so that the count also fits a signed 32-bit integer.
    return count > 2147483647u ? 2147483647u : count;
}

BackgroundSize backgroundSizeFromHeader(std::string_view header) {
    // The height's four bytes start at 16, so 20 is the least that holds both.
    if (header.size() < 20) return {};
    return {u32At(header, 12), u32At(header, 16), true};
}

std::vector<std::string> gamestartNamesOf(const std::vector<std::string_view>& entryNames) {
    std::vector<std::string> names;
    for (std::string_view name : entryNames) {
        // The prefix has 10 characters; a longer name is required so that the bare folder gives no
        // empty name.
        if (name.size() > 10 && text::startsWithNoCase(name, "gamestart\\")) names.emplace_back(name.substr(10));
    }
    return names;
}

std::vector<std::string> commonDataFileCandidates(std::string_view fileName) {
    std::vector<std::string> candidates;
    for (std::string_view folder : {"classes\\", "scriptlets\\", "gamestart\\"}) {
        std::string candidate = text::cat(folder, fileName);
        // Ends the list and keeps the candidates before it.
        if (candidate.size() > entryNameBufferSize) break;
        candidates.push_back(std::move(candidate));
    }
    return candidates;
}

}  // namespace halvren::data
