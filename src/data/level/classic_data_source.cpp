/*
 * Opens a Vardun level folder and packs it into a DataSource: name lists, plain function pointers
 * and one state pointer. openClassicDataSource first hands the request to a project opener if one
 * is installed. Otherwise openState checks the level name and opens four archives, the name lists
 * are gathered, and fillSlots points the slots at readers that work on those archives. The slots
 * share the one ClassicDataSourceState behind the void pointer, so they work only until release
 * closes the archives and deletes it.
 */
#include "data/level/classic_data_source.h"

#include <memory>

#include "base/fs.h"
#include "base/memory_boundary.h"
#include "base/text.h"
#include "data/archive/asset_probe.h"
#include "data/level/classic_data_slots.h"
#include "data/level/classic_state.h"
#include "data/level/level_background.h"
#include "data/level/level_data_slots.h"
#include "data/archive/override_files.h"
#include "data/archive/safe_path.h"

namespace halvren::data {

namespace {

constexpr std::size_t sourceArchivePathLimit = 256;

// A function-local static holds the opener for the whole process. The returned reference lets the
// install function write it and openClassicDataSource read it.
DataSourceOpener& projectOpener() {
    static DataSourceOpener opener = nullptr;
    return opener;
}

ClassicDataSourceState& stateOf(void* state) { return *static_cast<ClassicDataSourceState*>(state); }

// Closes in the reverse order of opening. openState also calls this after a failed step, so
// closeDatArchive has to accept archives that were never opened.
void closeState(ClassicDataSourceState& state) {
    closeDatArchive(state.commonLang);
    closeDatArchive(state.commonOther);
    closeAssetRoots(state.roots);
    closeDatArchive(state.levelOther);
}

// Null does nothing. Any other pointer must be a state that openClassicDataSource gave away,
// because it is deleted here.
void releaseClassicDataSource(void* state) {
    auto* classic = static_cast<ClassicDataSourceState*>(state);
    if (!classic) return;
    closeState(*classic);
    delete classic;
}

std::vector<std::string> entryNames(const DatArchive& archive) {
    std::vector<std::string> names;
    names.reserve(archive.entries.size());
    for (const DatEntry& entry : archive.entries) names.emplace_back(entry.name);
    return names;
}

// The views borrow the archive's names for this call only; gamestartNamesOf copies the ones it
// keeps.
std::vector<std::string> gamestartNames(const DatArchive& archive) {
    std::vector<std::string_view> names;
    names.reserve(archive.entries.size());
    for (const DatEntry& entry : archive.entries) names.push_back(entry.name);
    return gamestartNamesOf(names);
}

// Each slot that answers a Result is a memory boundary: the level load calls
// them one file at a time.
void fillSlots(DataSource& source) {
    // The slots are plain function pointers, so these lambdas can capture nothing and reach the
    // archives only through the state passed first.
    source.readDataFile = [](void* s, std::string_view name) {
        return withMemoryBoundary([&] { return readClassicDataFile(stateOf(s), name); });
    };
    source.findInLevelArchives = [](void* s, std::optional<std::string_view> folder, std::string_view name) {
        return withMemoryBoundary([&] { return findInLevelArchives(stateOf(s), folder, name); });
    };
    source.readVariablesFile = [](void* s, std::string_view name) {
        return withMemoryBoundary([&] { return readClassicVariablesFile(stateOf(s), name); });
    };
    source.spriteFrameCount = [](void* s, std::string_view name) { return classicSpriteFrameCount(stateOf(s), name); };
    source.backgroundSize = [](void* s) { return classicBackgroundSize(stateOf(s)); };
    source.readOverrideFile = [](void* s, std::string_view name) {
        ClassicDataSourceState& state = stateOf(s);
        return data::readOverrideFile(state.mods, state.level, name);
    };
    source.levelGeometry = [](void* s) {
        return withMemoryBoundary([&] { return readLevelGeometry(stateOf(s).roots, stateOf(s).level); });
    };
    source.hasVoice = [](void* s, std::string_view name) { return hasVoiceFile(stateOf(s).roots, name); };
    source.sceneScripts = [](void* s, std::string_view name) {
        return withMemoryBoundary([&] { return readScriptletFiles(stateOf(s), name); });
    };
    source.dialog = [](void* s, std::string_view name, std::uint32_t language) {
        return withMemoryBoundary([&] { return readDialogFile(stateOf(s), name, language); });
    };
    source.levelBackground = [](void* s) {
        return withMemoryBoundary([&] { return readLevelBackground(stateOf(s).roots, stateOf(s).level); });
    };
    source.release = releaseClassicDataSource;
}

Result<std::unique_ptr<ClassicDataSourceState>> openState(const std::string& datFolder, std::string_view level) {
    // The level name becomes a folder under `dat` and under the mods folders.
    if (!isSafePathComponent(level)) return Error::BadPathName;
    const std::string otherPath = text::cat(level, "/other.dat");
    const std::string spritePath = text::cat(level, "/sprite.dat");
    // The sprite path is the longer by one character and so decides: a level name of 245
    // characters gives exactly 256 and passes, one of 246 is refused.
    if (otherPath.size() > sourceArchivePathLimit || spritePath.size() > sourceArchivePathLimit) return fs::pathTooLong(spritePath);

    auto state = std::make_unique<ClassicDataSourceState>();
    state->datFolder = datFolder;
    state->level = std::string(level);
    // Nothing else is open yet, so a failure may return directly. The later steps have to call
    // closeState before they return.
    HV_TRY_ASSIGN(state->levelOther, openDatArchive(datFolder, otherPath));
    state->roots.roots.push_back(ArchivesRoot{datFolder, {}});
    // Opening through the root's cache makes sprite.dat its first entry, and openClassicDataSource
    // takes the sprite names from that entry. Another archive cached earlier would give the wrong
    // names.
    auto sprite = openArchiveCached(std::get<ArchivesRoot>(state->roots.roots.front()), spritePath);
    if (!sprite) {
        closeState(*state);
        return sprite.error();
    }
    auto commonOther = openDatArchive(datFolder, "common/other.dat");
    if (!commonOther) {
        closeState(*state);
        return commonOther.error();
    }
    state->commonOther = std::move(commonOther).value();
    auto commonLang = openDatArchive(datFolder, "common/lang.dat");
    if (!commonLang) {
        closeState(*state);
        return commonLang.error();
    }
    state->commonLang = std::move(commonLang).value();
    state->mods = modsFolders();
    return state;
}

}  // namespace

void installProjectDataSourceOpener(DataSourceOpener opener) { projectOpener() = opener; }

Result<DataSource> openClassicDataSource(const std::string& datFolder, std::string_view levelName) {
    // The opener gets the level name alone; datFolder plays no part while one is installed.
    if (DataSourceOpener opener = projectOpener()) return opener(levelName);
    // A level open is a memory boundary; a half-built state closes as it goes.
    return withMemoryBoundary([&]() -> Result<DataSource> {
        HV_TRY_ASSIGN(std::unique_ptr<ClassicDataSourceState> state, openState(datFolder, levelName));

        DataSource source;
        auto& roots = std::get<ArchivesRoot>(state->roots.roots.front());
        source.spriteNames = entryNames(*roots.cache.front().archive);
        source.gamestartNames = gamestartNames(state->commonOther);
        source.overrideNames = listOverrideNames(state->mods, state->level);
        fillSlots(source);
        source.state = state.get();
        source.stateAgain = state.get();
        // The unique_ptr lets go only after the lists, whose building can throw, are done. From
        // here the release slot has to free the state, once: stateAgain is the same pointer, not a
        // second state.
        state.release();
        return source;
    });
}

}  // namespace halvren::data
