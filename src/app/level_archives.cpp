/*
 * Finds the archives that hold level assets beneath the data folder, and registers the folders
 * that mods are read from. The search collects candidate paths relative to the data folder, sorts
 * them, then opens each one and keeps those with a recognised kind of entry. Registering is a
 * separate job that shares only the folder check, and it hands both mods folders to the data layer
 * in one call.
 */
#include "app/level_archives.h"

#include "app/start_path.h"

#include <algorithm>

#include "base/fs.h"
#include "base/text.h"
#include "data/archive/asset_kind.h"
#include "data/archive/asset_roots.h"
#include "data/archive/dat_archive.h"
#include "data/archive/game_folders.h"
#include "platform/env.h"

namespace halvren::app {

namespace {

// The data folder itself is depth 0, so folders down to depth 32 are listed and a deeper one
// returns at once, which bounds the recursion.
constexpr int walkDepthLimit = 32;
constexpr std::size_t userModsPathLimit = 600;

// Exactly "dat" after the last ".", which is not the name's first byte.
bool hasDatExtension(std::string_view name) {
    std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return false;
    return text::equalsNoCase(name.substr(dot + 1), "dat");
}

void walkArchives(const std::string& dataFolder, const std::string& relative, int depth, std::vector<std::string>& out) {
    if (depth > walkDepthLimit) return;
    auto entries = fs::listFolder(fs::join(dataFolder, relative));
    // A folder that can't be listed adds nothing, and the walk goes on with its siblings.
    if (!entries) return;
    for (const fs::FolderEntry& entry : *entries) {
        std::string path = relative.empty() ? entry.name : relative + "/" + entry.name;
        if (entry.kind == fs::EntryKind::folder) {
            // An empty relative path marks the data folder itself, so a .dat lying directly in it
            // is passed over, while "levels/a.dat" is collected.
            walkArchives(dataFolder, path, depth + 1, out);
        } else if (entry.kind == fs::EntryKind::file && !relative.empty() && hasDatExtension(entry.name)) {
            out.push_back(std::move(path));
        }
    }
}

// An archive that fails to open counts as holding no level data, so one bad file doesn't end the
// listing.
bool holdsLevelData(const std::string& dataFolder, const std::string& path) {
    auto archive = data::openDatArchive(dataFolder, path);
    if (!archive) return false;
    bool any = std::any_of(archive->entries.begin(), archive->entries.end(),
                           [](const data::DatEntry& e) { return data::assetKindOf(e.name) != data::AssetKind::other; });
    // The answer is worked out before the close because it reads the archive's own entries.
    data::closeDatArchive(*archive);
    return any;
}

std::optional<std::string> openedFolder(std::string path) {
    if (!fs::isFolder(path)) return std::nullopt;
    return path;
}

}  // namespace

Result<std::vector<std::string>> listLevelArchives(const std::string& dataFolder) {
    std::vector<std::string> paths;
    // An empty or "." data folder is never walked, so it ends in NoArchives.
    if (!dataFolder.empty() && dataFolder != ".") walkArchives(dataFolder, "", 0, paths);
    std::stable_sort(paths.begin(), paths.end());
    std::vector<std::string> archives;
    for (std::string& path : paths) {
        if (holdsLevelData(dataFolder, path)) archives.push_back(std::move(path));
    }
    if (archives.empty()) return Error::NoArchives;
    return archives;
}

void openModsFolders(const std::string& startPath, const SettingsPaths& paths) {
    data::ModsFolders folders;
    folders.game = openedFolder(data::writeModsFolder(projectFolderOf(startPath)));
    // A non-empty variable wins outright: if it names no existing folder, the user folder stays
    // unset and the settings path isn't tried.
    if (auto env = platform::getEnv("HALVREN_MODS"); env && !env->empty()) {
        folders.user = openedFolder(*env);
    } else if (paths.folder) {
        std::string user = data::writeModsFolder(*paths.folder);
        // A path of 600 bytes or more is ignored, leaving the user folder unset.
        if (user.size() < userModsPathLimit) folders.user = openedFolder(std::move(user));
    }
    data::setModsFolders(std::move(folders));
}

}  // namespace halvren::app
