#pragma once

// The DataSource of a level or battle declared by a project's scripts. Its
// files come from the project's assets and then Vardun's archives; its paths,
// scenes and dialogues come from the declarations, which only the floors
// above can read: they install the readers below at start-up.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "data/archive/package_archive.h"
#include "data/key_line.h"
#include "data/level/data_source.h"

namespace halvren::data {

// One row of the table that turns a scene command of the scripts into
// Vardun's scriptlet command word.
struct SceneCommandRow {
    std::string_view word;
    std::string_view scriptName;
    std::string_view signature;  // one letter per argument
    bool selectorValue = false;
    bool hasSelector = false;
};

// The 67 rows, first match first.
std::span<const SceneCommandRow> sceneCommandTable();

// Where the loaded project lives.
struct ProjectPlace {
    const PackageArchive* package = nullptr;  // a project loaded from a package
    std::optional<std::string> srcFolder;     // a project folder
    std::string datFolder;                    // Vardun's
};

// A `level` or `battle` declaration: its name as spelled and its registry key.
struct ProjectLevel {
    std::string_view name;
    std::string key;
};

struct ProjectDeclarationReaders {
    // Nothing while no project is loaded.
    std::optional<ProjectPlace> (*place)() = nullptr;
    // The first declaration of that name; nothing when none.
    std::optional<ProjectLevel> (*findLevel)(std::string_view name) = nullptr;
    // The `path` declarations of every level or battle spelled exactly so.
    Result<std::vector<LevelPath>> (*paths)(std::string_view exactName) = nullptr;
    Result<Scriptlet> (*scene)(std::string_view name) = nullptr;
    Result<std::vector<DialogueLine>> (*dialog)(std::string_view name) = nullptr;
};

void installProjectDeclarationReaders(const ProjectDeclarationReaders& readers);

// NoProject without a loaded project (or readers), NoSuchLevel when the
// project declares no such level or battle or the name is no single safe
// path component, OutOfMemory.
Result<DataSource> openProjectDataSource(std::string_view name);

}  // namespace halvren::data
