#include "rules/project.h"

#include "base/fs.h"
#include "data/archive/game_folders.h"
#include "rules/rules.h"

namespace halvren::rules {

namespace {

std::unique_ptr<LoadedProject>& current() {
    static std::unique_ptr<LoadedProject> project;
    return project;
}

Result<std::string> openFolder(const std::string& path) {
    if (!fs::exists(path)) return Error::FileNotFound;
    if (!fs::isFolder(path)) return Error::NotDir;
    return path;
}

// The script front end and the game definition loader fill this step in:
// data blocks and rule rows read and installed, modules parsed and linked,
// the required rows checked. Until then the sources are only kept.
Status buildProjectDefinition(LoadedProject& project) {
    (void)project;
    return {};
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
