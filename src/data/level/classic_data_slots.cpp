/*
 * Answers lookups for level data from the archives held in the source state and from the asset
 * roots. Named files are sought in the level's archive before the common one, and scriptlets,
 * variables and dialogue come from the common archives alone. Sprite frame counts and background
 * sizes are taken from file headers, without decoding pixels.
 */
#include "data/level/classic_data_slots.h"

#include <limits>

#include <stb_image.h>

#include "base/fs.h"
#include "base/text.h"
#include "data/archive/asset_probe.h"
#include "data/level/level_background.h"
#include "data/level/level_data_slots.h"

namespace halvren::data {

namespace {

constexpr std::size_t archivePathLimit = 256;
constexpr std::size_t logicalPathLimit = 256;

// Wraps the bytes in an optional so that callers can tell a missing entry, an empty optional, from
// one that exists but fails to read.
Result<std::optional<std::string>> readEntry(const DatArchive& archive, const DatEntry& entry) {
    HV_TRY_ASSIGN(std::string bytes, readArchiveEntry(archive, entry));
    return std::optional<std::string>{std::move(bytes)};
}

}  // namespace

// The first entry found decides: if reading it fails, that error is returned and no further
// candidate is tried.
Result<std::optional<std::string>> readClassicDataFile(ClassicDataSourceState& state, std::string_view fileName) {
    if (const DatEntry* entry = state.levelOther.findEntry(fileName)) return readEntry(state.levelOther, *entry);
    for (const std::string& candidate : commonDataFileCandidates(fileName)) {
        if (const DatEntry* entry = state.commonOther.findEntry(candidate)) return readEntry(state.commonOther, *entry);
    }
    return std::optional<std::string>{};
}

Result<std::optional<std::string>> findInLevelArchives(ClassicDataSourceState& state,
                                                       std::optional<std::string_view> levelFolder,
                                                       std::string_view fileName) {
    std::vector<std::string> folders;
    // With a folder given only that one is searched. Otherwise each folder under the data folder
    // is tried in listing order, and the first archive with the entry wins.
    if (levelFolder) {
        folders.emplace_back(*levelFolder);
    } else {
        HV_TRY_ASSIGN(std::vector<fs::FolderEntry> entries, fs::listFolder(state.datFolder));
        for (fs::FolderEntry& entry : entries) {
            if (entry.kind == fs::EntryKind::folder) folders.push_back(std::move(entry.name));
        }
    }
    for (const std::string& folder : folders) {
        std::string path = text::cat(folder, "/other.dat");
        // An overlong path or an archive that does not open only skips its folder, so one bad
        // level does not end the search.
        if (path.size() > archivePathLimit) continue;
        auto archive = openDatArchive(state.datFolder, path);
        if (!archive) continue;
        const DatEntry* entry = archive->findEntry(fileName);
        if (!entry) {
            closeDatArchive(*archive);
            continue;
        }
        // The bytes are read before the archive is closed, and the result is kept unexamined so
        // that the archive is closed on a read error too.
        auto bytes = readEntry(*archive, *entry);
        closeDatArchive(*archive);
        return bytes;
    }
    return std::optional<std::string>{};
}

Result<std::vector<VarPair>> readClassicVariablesFile(ClassicDataSourceState& state, std::string_view objectName) {
    HV_TRY_ASSIGN(std::string name, variablesEntryName(objectName));
    const DatEntry* entry = state.commonOther.findEntry(name);
    // An object without a variables file is normal and gives an empty list, not an error.
    if (!entry) return std::vector<VarPair>{};
    HV_TRY_ASSIGN(std::string bytes, readArchiveEntry(state.commonOther, *entry));
    return parseVariables(bytes);
}

std::uint32_t classicSpriteFrameCount(ClassicDataSourceState& state, std::string_view spriteName) {
    return levelSpriteFrameCount(state.roots, state.level, spriteName);
}

BackgroundSize classicBackgroundSize(ClassicDataSourceState& state) { return levelBackgroundSize(state.roots, state.level); }

std::uint32_t levelSpriteFrameCount(AssetRoots& roots, std::string_view level, std::string_view spriteName) {
    std::string path = text::cat("levels/", level, "/sprites/", spriteName, ".spr");
    if (path.size() > logicalPathLimit) return 0;
    // Only the first 12 bytes are fetched, and the view passed on covers just those actually read.
    char header[12];
    AssetHeader read = readAssetHeader(roots, path, header, sizeof header);
    if (!read.found) return 0;
    return spriteFrameCountFromHeader(std::string_view(header, read.bytesRead));
}

BackgroundSize levelBackgroundSize(AssetRoots& roots, std::string_view level) {
    auto bkgPath = backgroundFilePath(level, "bkg");
    // An existing .bkg settles the matter: if its header cannot be read, the .jpg is not tried as
    // a substitute.
    if (bkgPath && findAsset(roots, *bkgPath)) {
        char header[20];
        AssetHeader read = readAssetHeader(roots, *bkgPath, header, sizeof header);
        return backgroundSizeFromHeader(std::string_view(header, read.found ? read.bytesRead : 0));
    }
    auto jpgPath = backgroundFilePath(level, "jpg");
    if (!jpgPath || !findAsset(roots, *jpgPath)) return {};
    // stb_image takes an int size: larger pictures are refused before they are read.
    auto bytes = readAsset(roots, *jpgPath, std::uint64_t{1} << 31);
    if (!bytes) return {};
    int width = 0, height = 0, channels = 0;
    // This call parses the picture's headers for its size and does not decode the pixels, though
    // the whole file has been read into memory.
    if (!stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(bytes->data()), static_cast<int>(bytes->size()), &width,
                               &height, &channels)) {
        return {};
    }
    return {static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), true};
}

Result<Scriptlet> readScriptletFiles(ClassicDataSourceState& state, std::string_view name) {
    // Both names are built before any lookup, so a name that cannot form the .pts entry fails even
    // when the points file would be absent.
    HV_TRY_ASSIGN(std::string scrName, scriptletEntryName(name, ".scr"));
    HV_TRY_ASSIGN(std::string ptsName, scriptletEntryName(name, ".pts"));
    const DatEntry* scr = state.commonOther.findEntry(scrName);
    if (!scr) return Error::NotFound;
    Scriptlet scriptlet;
    HV_TRY_ASSIGN(std::string commands, readArchiveEntry(state.commonOther, *scr));
    HV_TRY_ASSIGN(scriptlet.commands, parseScriptletCommands(commands));
    // The points are optional, but a points file that exists and fails to read or parse fails the
    // whole scriptlet.
    if (const DatEntry* pts = state.commonOther.findEntry(ptsName)) {
        HV_TRY_ASSIGN(std::string points, readArchiveEntry(state.commonOther, *pts));
        HV_TRY_ASSIGN(scriptlet.points, parseScriptletPoints(points));
    }
    return scriptlet;
}

Result<std::vector<DialogueLine>> readDialogFile(ClassicDataSourceState& state, std::string_view name,
                                                 std::uint32_t editionLanguage) {
    const DatEntry* entry = state.commonLang.findEntry(name);
    if (!entry) {
        // The name is tried as given first, then in the form dialogFileName makes of it. If that
        // form cannot be built, the result is NotFound rather than the error of building it.
        auto withSuffix = dialogFileName(name);
        if (withSuffix) entry = state.commonLang.findEntry(*withSuffix);
    }
    if (!entry) return Error::NotFound;
    HV_TRY_ASSIGN(std::string bytes, readArchiveEntry(state.commonLang, *entry));
    return parseDialogue(bytes, name, dialogueHasSkipMark(name, editionLanguage));
}

}  // namespace halvren::data
