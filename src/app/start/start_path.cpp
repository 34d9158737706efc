/*
 * Settles which path to start from, finds Vardun's folder and opens the path as one of three
 * kinds: a .hvp package, a project folder or a folder laid out like Vardun's. openStartPath takes
 * the data source of an earlier project out, then sorts the path by its ending and its
 * halvren.mod. Packages and project folders both end in rules::loadProject, with a description and
 * the script sources, and have the project data source installed after a successful load. A Vardun
 * folder just has the rules state reset and its dat folder returned. The loaded project and the
 * data source are program-wide state, so the order of closing, loading and installing matters.
 */
#include "app/start/start_path.h"
#include "app/start/level_archives.h"
#include "app/start/start_messages.h"
#include "app/start/start_target.h"

#include <algorithm>

#include "data/mods/manifest_text.h"
#include "app/config/tuning.h"
#include "base/fs.h"
#include "classic/project_declarations.h"
#include "base/log.h"
#include "base/text.h"
#include "data/archive/package_archive.h"
#include "data/mods/manifest.h"
#include "data/mods/package_list.h"
#include "data/mods/usable_start_path.h"
#include "platform/env.h"
#include "rules/project.h"
#include "rules/rules.h"
#include "script/script_sources.h"

namespace halvren::app {

namespace {

// This much of halvren.mod is read to learn its engine version and format; openProjectFolder later
// reads the file again under the full manifest limit.
constexpr std::size_t folderManifestPeek = 4096;
// 64 MiB (64 * 1024 * 1024).
constexpr std::size_t scriptSizeLimit = 67108864;
// All the scripts of a package together get what one file of a folder may have.
constexpr std::uint64_t packageScriptsLimit = scriptSizeLimit;

bool isPackagePath(std::string_view path) { return text::endsWithNoCase(path, ".hvp"); }

// Keeps two failures apart: nothing at the path is FileNotFound, something that is not a folder is
// NotDir.
Status openFolder(const std::string& path) {
    if (!fs::exists(path)) return Error::FileNotFound;
    if (!fs::isFolder(path)) return Error::NotDir;
    return {};
}

// Makes strings of its own from the parsed fields, so the result does not depend on the manifest
// text, which the callers move away right after.
rules::ProjectManifest copyManifest(const data::GameManifest& m) {
    return {std::string(m.format), std::string(m.engine), std::string(m.id),      std::string(m.title),
            std::string(m.base),   std::string(m.language), std::string(m.game)};
}

// The first bytes of a folder's manifest.
Result<std::string> peekManifest(const std::string& path) {
    HV_TRY_ASSIGN(fs::ReadFile file, fs::ReadFile::open(path));
    std::string text(static_cast<std::size_t>(std::min<std::uint64_t>(file.size(), folderManifestPeek)), '\0');
    std::size_t done = 0;
    // A read may return fewer bytes than asked for, so it goes on from `done` until the buffer is
    // full. A read of 0 bytes ends it early, and the resize then cuts off the unfilled zeros.
    while (done < text.size()) {
        HV_TRY_ASSIGN(std::size_t n, file.readAt(done, text.data() + done, text.size() - done));
        if (n == 0) break;
        done += n;
    }
    text.resize(done);
    return text;
}

Result<std::string> openPackageStart(const std::string& startPath, const std::optional<std::string>& vardunFolder) {
    std::string packageFolder = packageFolderOf(startPath);
    std::string projectFolder = projectFolderOf(startPath);
    HV_TRY(openFolder(packageFolder));
    HV_TRY(openFolder(projectFolder));
    // Comes after the folder checks, so a wrong path leaves a loaded project as it was. From here
    // on a failure leaves no project loaded.
    rules::closeLoadedProject();

    HV_TRY_ASSIGN(data::PackageArchive package, data::openPackageArchive("", startPath));
    const data::PackageArchiveEntry* manifestEntry = package.findEntryExact(data::PackageArchive::manifestName);
    if (!manifestEntry) return Error::BadPackage;
    // Sizes are checked before anything is read: entries may overlap, so a
    // small file can name gigabytes.
    if (manifestEntry->size >= data::manifestSizeLimit) return Error::FileTooBig;
    HV_TRY_ASSIGN(std::string manifestText, data::readPackageEntry(package, *manifestEntry));

    constexpr std::string_view srcPrefix = "src/";
    std::vector<rules::ProjectSourceFile> scripts;
    std::uint64_t scriptBytes = 0;
    // Takes the .hvs entries under src/ but not those under src/assets/, and drops the prefix:
    // "src/levels/a.hvs" is handed on as "levels/a.hvs", the same form a project folder's paths
    // have relative to its src.
    for (const data::PackageArchiveEntry& entry : package.entries) {
        if (entry.name.size() < 4 || !text::startsWith(entry.name, srcPrefix)) continue;
        if (!text::endsWithNoCase(entry.name, ".hvs") || text::startsWith(entry.name, "src/assets/")) continue;
        // With 40 MiB already counted, an entry of 24 MiB still fits (64 in all) and one of 25 is
        // refused. A single entry must stay below 64 MiB. The size test runs first and the total
        // never passes the limit, so the sum cannot overflow.
        if (entry.size >= scriptSizeLimit || scriptBytes + entry.size > packageScriptsLimit) return Error::FileTooBig;
        scriptBytes += entry.size;
        HV_TRY_ASSIGN(std::string source, data::readPackageEntry(package, entry));
        scripts.push_back({std::string(entry.name.substr(srcPrefix.size())), std::move(source)});
    }

    // A package for a newer engine is refused before its rows are loaded, as
    // a project folder is: its rows may not read as this engine's.
    if (!data::isPlayableVersion(data::parsePackageManifest(manifestText).engine)) return Error::EngineTooNew;
    rules::ProjectDescription description;
    // Has to be parsed before the next line moves the text out of manifestText.
    description.manifest = copyManifest(data::parseGameManifest(manifestText));
    description.manifestText = std::move(manifestText);
    // The description takes the archive over once the last entry is read; `package` and
    // manifestEntry are not to be used below this.
    description.package = std::make_unique<data::PackageArchive>(std::move(package));
    description.isPackage = true;
    description.vardunFolder = vardunFolder;
    return rules::loadProject(projectFolder, std::move(description), std::move(scripts));
}

// Unlike a package, a folder is read file by file, and a script that cannot be read is skipped
// with a warning instead of ending the start. The engine version is not checked here;
// openStartPathOnce has done that.
Result<std::string> openProjectFolder(const std::string& startPath, const std::optional<std::string>& vardunFolder) {
    rules::closeLoadedProject();
    HV_TRY_ASSIGN(std::string manifestText, fs::readFile(fs::join(startPath, "halvren.mod"), data::manifestSizeLimit));
    const std::string src = fs::join(startPath, "src");
    HV_TRY(openFolder(src));
    HV_TRY_ASSIGN(std::vector<std::string> paths, script::collectScriptPaths(src));
    std::vector<rules::ProjectSourceFile> scripts;
    for (std::string& path : paths) {
        // Left out with its name, as the script stage leaves out a file it cannot parse.
        auto source = fs::readFile(fs::join(src, path), scriptSizeLimit);
        if (!source) {
            // Running out of memory says nothing about the file, so it ends the load instead of
            // costing the project one script.
            if (source.error() == Error::OutOfMemory) return Error::OutOfMemory;
            logWarningf(path, ": ", errorName(source.error()));
            continue;
        }
        scripts.push_back({std::move(path), std::move(*source)});
    }

    rules::ProjectDescription description;
    description.manifest = copyManifest(data::parseGameManifest(manifestText));
    description.manifestText = std::move(manifestText);
    const std::string assets = fs::join(src, "assets");
    // The assets folder is optional: without it assetsFolder keeps its default and the load goes
    // on.
    if (fs::isFolder(assets)) description.assetsFolder = assets;
    description.srcFolder = src;
    description.vardunFolder = vardunFolder;
    return rules::loadProject(startPath, std::move(description), std::move(scripts));
}

// The old rules, battle locations and tunables are cleared before the tuning file is read, so
// values of an earlier start do not mix with the new ones. This happens even when the dat folder
// then turns out to be missing.
Result<std::string> openVardunData(const std::string& startPath) {
    rules::resetRules();
    rules::clearBattleLocations();
    config::clearTunables();
    config::readTuningFile(startPath);
    const std::string dat = fs::join(startPath, "dat");
    HV_TRY(openFolder(dat));
    return dat;
}

}  // namespace

// "mods/a.hvp" gives "mods", "a.hvp" gives "." and "/a.hvp" gives "/", where cutting at the
// separator would leave an empty path.
std::string packageFolderOf(std::string_view packagePath) {
    std::size_t separator = packagePath.find_last_of("/\\");
    if (separator == std::string_view::npos) return ".";
    if (separator == 0) return "/";
    return std::string(packagePath.data(), separator);
}

std::string projectFolderOf(const std::string& startPath) {
    if (!isPackagePath(startPath)) return startPath;
    // For "game/mods/a.hvp" this is "game/mods/..", that is, the game folder.
    return fs::join(packageFolderOf(startPath), "..");
}

Result<std::string> chooseStartPath(config::CommandLineOptions& options, config::Settings& settings, const config::SettingsPaths& paths) {
    if (!options.gameFolder.empty()) {
        // The given folder is also saved as the game path, but just when there is a settings file
        // and folder, play was asked for, the saved path is unusable and the new one is usable. A
        // working saved path is thus not overwritten by a single start with another folder.
        if (paths.file && paths.folder && options.play && !data::isUsableStartPath(settings.gamePath.str()) &&
            data::isUsableStartPath(options.gameFolder)) {
            if (setPathField(settings.gamePath, options.gameFolder)) (void)config::writeSettingsFile(settings, paths);
        }
        // Returned whether or not it was saved; the `package` setting is not looked at on this
        // way.
        return options.gameFolder;
    }
    if (settings.gamePath.empty()) {
        config::printViewerUsage();
        config::reportGameDirNotSet(paths.file);
        return Error::Usage;
    }
    std::string startPath = settings.gamePath.str();
    if (!settings.package.empty()) {
        auto packages = data::listModPackages(settings.gamePath.view(), paths.folder ? *paths.folder : "");
        auto match = std::find_if(packages.begin(), packages.end(), [&](const data::PackageListEntry& p) {
            // Names match without regard to case. When none does, the start goes on with the game
            // path after a warning.
            return text::equalsNoCase(p.name, settings.package.view());
        });
        if (match != packages.end()) {
            startPath = match->path;
        } else {
            logWarningf("package ", settings.package.view(),
                        ": not in the game's or the settings' mods/ folder, the original game starts");
        }
    }
    return startPath;
}

std::optional<std::string> findVardunFolder(const config::Settings& settings) {
    std::optional<std::string> found;
    // An empty variable counts as unset. A value is taken as it stands, without a look at the
    // folder.
    if (auto env = platform::getEnv("HALVREN_GAME"); env && !env->empty()) {
        found = *env;
    } else {
        const std::string& path = settings.gamePath.str();
        // A folder with halvren.mod is a project or a mod, not Vardun itself, so it does not count
        // even when it has a dat folder.
        if (!path.empty() && !isPackagePath(path) && fs::isFolder(path) && !fs::exists(fs::join(path, "halvren.mod")) &&
            fs::isFolder(fs::join(path, "dat"))) {
            found = path;
        }
    }
    return found;
}

namespace {

// Levels and battles open from the project after a project start, and from
// Vardun's folders after any other.
Result<std::string> selectLevelSource(Result<std::string> opened, bool project) {
    // The load has finished by the time this runs, as it is the argument `opened`. The project
    // source goes in for a successful project start; a failed one leaves it uninstalled.
    if (opened && project) {
        classic::installProjectDataSource();
    } else {
        classic::uninstallProjectDataSource();
    }
    return opened;
}

Result<std::string> openStartPathOnce(const std::string& startPath, const std::optional<std::string>& vardunFolder) {
    if (isPackagePath(startPath)) return selectLevelSource(openPackageStart(startPath, vardunFolder), true);
    HV_TRY(openFolder(startPath));
    const std::string manifestPath = fs::join(startPath, "halvren.mod");
    // A folder without a manifest is taken as the original game's.
    if (!fs::exists(manifestPath)) return openVardunData(startPath);
    HV_TRY_ASSIGN(std::string peek, peekManifest(manifestPath));
    data::PackageManifest manifest = data::parsePackageManifest(peek);
    // The version is checked before the format, so a folder of another format that asks for a
    // newer engine is refused too.
    if (!data::isPlayableVersion(manifest.engine)) return Error::EngineTooNew;
    if (manifest.format != data::PackageFormat::hvs) return openVardunData(startPath);
    return selectLevelSource(openProjectFolder(startPath, vardunFolder), true);
}

}  // namespace

Result<std::string> openStartPath(const std::string& startPath, const std::optional<std::string>& vardunFolder) {
    // Done up front because several returns of openStartPathOnce, the Vardun ones among them, do
    // not pass through selectLevelSource.
    classic::uninstallProjectDataSource();
    return openStartPathOnce(startPath, vardunFolder);
}

}  // namespace halvren::app
