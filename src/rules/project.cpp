#include "rules/project.h"

#include "base/program_state.h"

#include "base/fs.h"
#include "data/archive/game_folders.h"
#include "rules/rules.h"
#include "script/link.h"

#include <new>

namespace halvren::rules {

namespace {

std::unique_ptr<LoadedProject>& current() {
    static std::unique_ptr<LoadedProject> project;
    return project;
}

const bool projectReset = registerProgramStateReset([] { current().reset(); });

Result<std::string> openFolder(const std::string& path) {
    if (!fs::exists(path)) return Error::FileNotFound;
    if (!fs::isFolder(path)) return Error::NotDir;
    return path;
}

// Parses and links the project's scripts. The game definition loader adds
// the rest of this step: data blocks and rule rows read and installed, the
// required rows checked.
Status buildProjectDefinition(LoadedProject& project) {
    try {
        project.scriptArena = std::make_unique<script::Arena>();
        script::Arena& arena = *project.scriptArena;
        project.scriptFiles.clear();
        for (const ProjectSourceFile& source : project.sources) {
            script::ParseDiagnostic diagnostic;
            auto file = script::parseScriptFile(arena, arena.copyText(source.text), arena.copyText(source.path), diagnostic);
            if (!file) {
                if (file.error() == Error::OutOfMemory) return Error::OutOfMemory;
                continue;  // the level start reports parse faults
            }
            project.scriptFiles.push_back(*file);
        }
        script::LinkResult linked = script::linkProject(arena, project.scriptFiles);
        if (linked.error) return *linked.error;
        if (linked.hasWarning) script::logScriptWarning(linked.warning);
        return {};
    } catch (const std::bad_alloc&) {
        return Error::OutOfMemory;
    }
}

}  // namespace

Result<std::string> loadProject(const std::string& baseFolder, ProjectDescription description,
                                std::vector<ProjectSourceFile> sources) {
    const std::optional<std::string>& settled = data::vardunFolder();
    std::string gamePath = settled ? *settled : description.manifest.game;
    if (gamePath.empty()) return Error::NoGame;
    if (gamePath.front() != '/') gamePath = fs::join(baseFolder, gamePath);
    HV_TRY_ASSIGN(std::string gameFolder, openFolder(gamePath));
    HV_TRY_ASSIGN(std::string datFolder, openFolder(fs::join(gameFolder, "dat")));

    auto project = std::make_unique<LoadedProject>();
    project->description = std::move(description);
    project->datFolder = datFolder;
    project->sources = std::move(sources);

    resetRules();
    setProjectMode(true);
    HV_TRY(buildProjectDefinition(*project));

    project->loaded = true;
    closeLoadedProject();
    current() = std::move(project);
    return datFolder;
}

const LoadedProject* loadedProject() {
    const auto& project = current();
    return project && project->loaded ? project.get() : nullptr;
}

void closeLoadedProject() {
    auto& project = current();
    if (project && project->description.package) data::closePackageArchive(*project->description.package);
    project.reset();
}

std::optional<std::string> firstBattleBlockName() {
    // Data blocks arrive with the script front end.
    return std::nullopt;
}

}  // namespace halvren::rules
