/*
 * Looks up loose files by name under the game's and the user's mods folders. readOverrideFile
 * turns one name into up to four relative paths and tries them all in the game folder before the
 * user folder, while listOverrideNames collects the files in a level's subfolder. Both check their
 * texts as path components before joining them to a folder, and both find the real spelling
 * through existingPath.
 */
#include "data/archive/override_files.h"

#include "base/fs.h"
#include "base/text.h"
#include "data/archive/safe_path.h"

namespace halvren::data {

namespace {

constexpr std::size_t nameLimit = 256;
constexpr std::size_t levelPathLimit = 512;

// The path under the folder, its exact spelling first and then resolved
// ASCII case-insensitively, as the files were named on Windows.
std::optional<std::string> existingPath(const std::string& folder, std::string_view relative) {
    std::string exact = fs::join(folder, relative);
    if (fs::exists(exact)) return exact;
    auto resolved = fs::resolvePathNoCase(folder, relative);
    if (!resolved) return std::nullopt;
    return fs::join(folder, *resolved);
}

Result<std::string> readUnder(const std::string& folder, std::string_view relative) {
    auto path = existingPath(folder, relative);
    // A folder with the wanted name counts as not found, so the search moves on to the next
    // candidate.
    if (!path || !fs::isFile(*path)) return Error::FileNotFound;
    return fs::readFile(*path, overrideFileLimit);
}

}  // namespace

Result<std::string> readOverrideFile(const ModsFolders& mods, std::string_view level, std::string_view name) {
    if (name.size() > nameLimit) return Error::NameTooLong;
    if (!isSafePathComponent(name)) return Error::BadPathName;
    if (!mods.game && !mods.user) return Error::FileNotFound;
    const bool levelUsable = isSafePathComponent(level);
    const std::string lowered = text::toLowerAscii(name);
    // Level "L1" and name "A.txt" give L1/A.txt, L1/a.txt, A.txt and a.txt, in that order. A level
    // that fails the check leaves only the last two.
    std::vector<std::string> candidates;
    for (std::string_view file : {name, std::string_view(lowered)}) {
        std::string path = text::cat(level, "/", file);
        if (levelUsable && path.size() <= levelPathLimit) candidates.push_back(std::move(path));
    }
    candidates.emplace_back(name);
    candidates.push_back(lowered);
    Error failed = Error::FileNotFound;
    for (const std::optional<std::string>* folder : {&mods.game, &mods.user}) {
        if (!*folder) continue;
        for (const std::string& candidate : candidates) {
            auto bytes = readUnder(**folder, candidate);
            if (bytes) return bytes;
            // Once a real read error is held it stays, so a later missing candidate cannot hide
            // it.
            if (failed == Error::FileNotFound) failed = bytes.error();
        }
    }
    return failed;
}

std::vector<std::string> listOverrideNames(const ModsFolders& mods, std::string_view level) {
    std::vector<std::string> names;
    if (!isSafePathComponent(level)) return names;
    // The lists are joined as they are: a file present in both folders appears twice.
    for (const std::optional<std::string>* folder : {&mods.game, &mods.user}) {
        if (!*folder) continue;
        auto subfolder = existingPath(**folder, level);
        if (!subfolder) continue;
        auto entries = fs::listFolder(*subfolder);
        if (!entries) continue;
        for (const fs::FolderEntry& entry : *entries) {
            if (entry.kind == fs::EntryKind::file) names.push_back(entry.name);
        }
    }
    return names;
}

}  // namespace halvren::data
