/*
 * Classifies an asset by name alone, without opening it: the last path component's extension is
 * looked up in a small table, ignoring ASCII case.
 */
#include "data/archive/asset_kind.h"

#include <array>

#include "base/text.h"

namespace halvren::data {

namespace {

struct KindRow {
    std::string_view extension;
    AssetKind kind;
};

constexpr std::array<KindRow, 8> kindRows{{
    {".spr", AssetKind::sprite},
    {".spz", AssetKind::sprite},
    {".bkg", AssetKind::background},
    {".jpg", AssetKind::jpeg},
    {".zbf", AssetKind::depth},
    {".3df", AssetKind::texture},
    {".wav", AssetKind::sound},
    {".mp3", AssetKind::sound},
}};

}  // namespace

// Trailing separators are dropped first, so "art/a.SPR/" still gives sprite.
AssetKind assetKindOf(std::string_view name) {
    while (!name.empty() && (name.back() == '/' || name.back() == '\\')) name.remove_suffix(1);
    std::size_t separator = name.find_last_of("/\\");
    std::string_view component = separator == std::string_view::npos ? name : name.substr(separator + 1);
    std::size_t dot = component.rfind('.');
    // A leading dot starts a name, not an extension, so ".spr" is other.
    if (dot == std::string_view::npos || dot == 0) return AssetKind::other;
    // The dot stays in the extension, matching the table's spelling.
    std::string_view extension = component.substr(dot);
    for (const KindRow& row : kindRows) {
        if (text::equalsNoCase(extension, row.extension)) return row.kind;
    }
    return AssetKind::other;
}

}  // namespace halvren::data
