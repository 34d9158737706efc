#pragma once

// A project: its manifest, source files and the loaded game definition.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "data/archive/package_archive.h"
#include "script/arena.h"
#include "script/script_file.h"

namespace halvren::rules {

// One script of a project: its path under `src/` with "/" separators, and
// its whole text.
struct ProjectSourceFile {
    std::string path;
    std::string text;
};

// The seven manifest fields, copied.
struct ProjectManifest {
    std::string format;
    std::string engine;
    std::string id;
    std::string title;
    std::string base;
    std::string language;
    std::string game;
};

// What start-up hands to loadProject.
struct ProjectDescription {
    ProjectManifest manifest;
    std::string manifestText;
    std::optional<std::string> assetsFolder;  // project folders only
    std::optional<std::string> srcFolder;
    std::unique_ptr<data::PackageArchive> package;  // packages only
    bool isPackage = false;
    // Vardun's folder as start-up settled it; none: the manifest's `game`.
    std::optional<std::string> vardunFolder;
};

// The program's one loaded project.
struct LoadedProject {
    bool loaded = false;
    ProjectDescription description;
    std::string datFolder;  // Vardun's `dat`
    std::vector<ProjectSourceFile> sources;
    // The sources that parsed, linked; their records live in the arena and
    // view the texts of `sources`, declared first so that it goes last.
    std::unique_ptr<script::Arena> scriptArena;
    std::vector<script::ScriptFile> scriptFiles;
};

// A battle the scripts launch and the folder under `locations/` (or
// `battles/`) of the place it is launched from.
struct BattleLocation {
    std::string battle;
    std::string folder;
};

// Opens Vardun's folder (the one start-up settled, else the manifest's
// `game`, relative to `baseFolder`) and its `dat`, resets the rules, builds
// the project's definition and keeps it as the loaded project, replacing any
// earlier one, and works out where each battle is launched from. Returns
// the `dat` folder. Errors: NoGame, FileNotFound, NotDir (all before any
// rules state changes), MissingRow, OutOfMemory, and those of loading the
// data blocks and linking. Project mode is on from the reset, also after a
// failure.
Result<std::string> loadProject(const std::string& baseFolder, ProjectDescription description,
                                std::vector<ProjectSourceFile> sources);

// The battles' launch places of the last project load; empty after a
// Vardun start.
const std::vector<BattleLocation>& battleLocations();
void clearBattleLocations();

// The seven kinds a project must give, tested in order; the message of the
// first one missing, logged as "rules: <message>" by loadProject.
std::optional<std::string> missingRequiredRow(const std::vector<script::ScriptFile>& files);

// The message of the required row the last load missed; empty when none.
const std::string& missingRowMessage();

// The launch places the scripts name (scene, location and battle passes).
std::vector<BattleLocation> findBattleLocations(const std::vector<ProjectSourceFile>& sources,
                                                const std::vector<script::ScriptFile>& files);

// The loaded project, or null.
const LoadedProject* loadedProject();

// Closes the loaded project's package and forgets it.
void closeLoadedProject();

// The name of the first data block of kind `battle` of the loaded project
// (modules in order); nothing without a project or such a block.
std::optional<std::string> firstBattleBlockName();

}  // namespace halvren::rules
