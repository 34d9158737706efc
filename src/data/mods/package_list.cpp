/*
 * Builds the list of packages by scanning up to two mods folders into one shared vector, then
 * sorting it. Each candidate's manifest is read and parsed during the scan to get its title and
 * whether this engine can play it. Unplayable packages stay in the list with their flag false.
 */
#include "data/mods/package_list.h"

#include <algorithm>

#include "data/mods/manifest_text.h"
#include "base/fs.h"
#include "base/text.h"
#include "data/archive/asset_roots.h"
#include "data/mods/manifest.h"

namespace halvren::data {

namespace {

bool titleBefore(const PackageListEntry& a, const PackageListEntry& b) {
    std::size_t n = std::min(a.title.size(), b.title.size());
    for (std::size_t i = 0; i < n; ++i) {
        // Compared as unsigned, so the bytes of non-ASCII UTF-8 characters sort after ASCII even
        // where char is signed.
        auto ca = static_cast<unsigned char>(text::lowerAscii(a.title[i]));
        auto cb = static_cast<unsigned char>(text::lowerAscii(b.title[i]));
        if (ca != cb) return ca < cb;
    }
    // When one title is the start of the other, the shorter comes first.
    return a.title.size() < b.title.size();
}

void listFolderPackages(std::string_view folder, std::vector<PackageListEntry>& list) {
    const std::string mods = data::writeModsFolder(folder);
    auto entries = fs::listFolder(mods);
    if (!entries) return;
    for (const fs::FolderEntry& entry : *entries) {
        if (entry.kind != fs::EntryKind::file) continue;
        if (entry.name.size() < 4 || !text::endsWithNoCase(entry.name, ".hvp")) continue;
        // The list already holds the packages of the folder scanned before, which is how the game
        // folder's copy hides the settings folder's.
        bool listed = std::any_of(list.begin(), list.end(),
                                  [&](const PackageListEntry& e) { return text::equalsNoCase(e.name, entry.name); });
        if (listed) continue;
        PackageListEntry package;
        package.path = mods + "/" + entry.name;
        std::string manifestText = readPackageManifestText(package.path);
        // Skipped before it is listed, so a package without a readable manifest does not hide one
        // of the same name in the second folder.
        if (manifestText.empty()) continue;
        PackageManifest manifest = parsePackageManifest(manifestText);
        package.name = entry.name;
        package.title = manifest.title.empty() ? entry.name : manifest.title;
        package.playable = isPlayableVersion(manifest.engine);
        list.push_back(std::move(package));
    }
}

}  // namespace

std::vector<PackageListEntry> listModPackages(std::string_view gameFolder, std::string_view settingsFolder) {
    std::vector<PackageListEntry> list;
    if (!gameFolder.empty()) listFolderPackages(gameFolder, list);
    if (!settingsFolder.empty()) listFolderPackages(settingsFolder, list);
    std::stable_sort(list.begin(), list.end(), titleBefore);
    return list;
}

}  // namespace halvren::data
