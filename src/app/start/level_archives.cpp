#include "app/start/level_archives.h"

#include "app/start/start_path.h"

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

constexpr std::size_t userModsPathLimit = 600;

// Exactly "dat" after the last ".", which is not the name's first byte.
bool hasDatExtension(std::string_view name) {
    std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return false;
    return text::equalsNoCase(name.substr(dot + 1), "dat");
}

// The ".dat" files in the data folder's sub-folders (not its own files).
void walkArchives(const std::string& dataFolder, std::vector<std::string>& out) {
    (void)fs::walkFolder(
        dataFolder,
        [&out](const fs::WalkEntry& entry) {
            if (entry.kind == fs::EntryKind::file && entry.depth > 0 && hasDatExtension(entry.name)) {
                out.push_back(entry.path);
            }
            return fs::WalkStep::enter;
        },
        fs::ListFailure::skip);
}

// Scanned rather than opened: every start lists every archive, and a huge
// directory need not be held to learn what kinds it names.
bool holdsLevelData(const std::string& dataFolder, const std::string& path) {
    bool any = false;
    Status scanned = data::scanDatArchive(dataFolder, path, [&any](const data::DatEntry& e) {
        any = any || data::assetKindOf(e.name) != data::AssetKind::other;
    });
    return scanned && any;
}

std::optional<std::string> openedFolder(std::string path) {
    if (!fs::isFolder(path)) return std::nullopt;
    return path;
}

}  // namespace

Result<std::vector<std::string>> listLevelArchives(const std::string& dataFolder) {
    std::vector<std::string> paths;
    if (!dataFolder.empty() && dataFolder != ".") walkArchives(dataFolder, paths);
    // The order is that of the paths joined with "\\", which sorts above the digits.
    std::stable_sort(paths.begin(), paths.end(), [](const std::string& a, const std::string& b) {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
            auto key = [](char c) { return static_cast<unsigned char>(c == '/' ? '\\' : c); };
            return key(x) < key(y);
        });
    });
    std::vector<std::string> archives;
    for (std::string& path : paths) {
        if (holdsLevelData(dataFolder, path)) archives.push_back(std::move(path));
    }
    if (archives.empty()) return Error::NoArchives;
    return archives;
}

void openModsFolders(const std::string& startPath, const config::SettingsPaths& paths) {
    data::ModsFolders folders;
    folders.game = openedFolder(data::writeModsFolder(projectFolderOf(startPath)));
    if (auto env = platform::getEnv("HALVREN_MODS"); env && !env->empty()) {
        folders.user = openedFolder(*env);
    } else if (paths.folder) {
        std::string user = data::writeModsFolder(*paths.folder);
        if (user.size() < userModsPathLimit) folders.user = openedFolder(std::move(user));
    }
    data::setModsFolders(std::move(folders));
}

}  // namespace halvren::app
