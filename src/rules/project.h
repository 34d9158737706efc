#pragma once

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
};

// The program's one loaded project.
struct LoadedProject {
    bool loaded = false;
    ProjectDescription description;
    std::string datFolder;  // Vardun's `dat`
    std::vector<ProjectSourceFile> sources;
    // The sources that parsed, linked; their records live in the arena.
    std::unique_ptr<script::Arena> scriptArena;
    std::vector<script::ScriptFile> scriptFiles;
};

// Opens Vardun's folder (the one start-up settled, else the manifest's
// `game`, relative to `baseFolder`) and its `dat`, resets the rules, builds
// the project's definition and keeps it as the loaded project, replacing any
// earlier one. Returns the `dat` folder. Errors: NoGame, FileNotFound,
// NotDir, and those of building the definition.
Result<std::string> loadProject(const std::string& baseFolder, ProjectDescription description,
                                std::vector<ProjectSourceFile> sources);

// The loaded project, or null.
const LoadedProject* loadedProject();

// Closes the loaded project's package and forgets it.
void closeLoadedProject();

// The name of the first data block of kind `battle` of the loaded project
// (modules in order); nothing without a project or such a block.
std::optional<std::string> firstBattleBlockName();

}  // namespace halvren::rules
