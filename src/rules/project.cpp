/*
 * Loads one project into a single process-wide slot and answers questions about it. A load opens
 * the game folder, resets the rules, loads the data blocks, parses and links the scripts, checks
 * the required rows and works out where battles are launched, and only then swaps the new project
 * in. The slot, the launch places and the last missing-row message are shared state that loads
 * rewrite and a program reset clears. Script records view the source texts, so a loaded project
 * holds its sources and its arena together.
 */
#include "rules/project.h"

#include <new>
#include <unordered_map>
#include <unordered_set>

#include "base/fs.h"
#include "base/log.h"
#include "base/memory_boundary.h"
#include "base/program_state.h"
#include "base/text.h"
#include "data/key_line.h"
#include "rules/load/data_blocks.h"
#include "rules/rules.h"
#include "script/link.h"

namespace halvren::rules {

namespace {

// A function-local static is built on first use, so the slot is ready even for code that runs
// during static initialisation. It stays null until a load succeeds.
std::unique_ptr<LoadedProject>& current() {
    static std::unique_ptr<LoadedProject> project;
    return project;
}

std::vector<BattleLocation>& locations() {
    static std::vector<BattleLocation> list;
    return list;
}

std::string& missingMessage() {
    static std::string message;
    return message;
}

// The constant exists for its initialiser, which registers the reset. Afterwards the state is that
// before the first load: null project, empty list, empty message.
const bool projectReset = registerProgramStateReset([] {
    current().reset();
    locations().clear();
    missingMessage().clear();
});

Result<std::string> openFolder(const std::string& path) {
    if (!fs::exists(path)) return Error::FileNotFound;
    if (!fs::isFolder(path)) return Error::NotDir;
    return path;
}

// Parses and links the project's scripts as modules. A file that does not
// parse is left out silently: the data-block load has reported it. The
// records view the project's own texts, which live as long as the arena.
Status buildProjectDefinition(LoadedProject& project) {
    // The sources must already hold their final texts, because editing or freeing one after
    // parsing would leave the records viewing dead characters.
    project.scriptArena = std::make_unique<script::Arena>();
    script::Arena& arena = *project.scriptArena;
    project.scriptFiles.clear();
    for (const ProjectSourceFile& source : project.sources) {
        script::ParseDiagnostic diagnostic;
        auto file = script::parseScriptFile(arena, source.text, source.path, diagnostic);
        if (!file) {
            // Running out of memory is the one parse failure that ends the load; skipping it like
            // a bad file would silently drop a good script.
            if (file.error() == Error::OutOfMemory) return Error::OutOfMemory;
            continue;
        }
        project.scriptFiles.push_back(*file);
    }
    HV_TRY_ASSIGN(script::LinkResult linked, script::linkProject(arena, project.scriptFiles));
    if (linked.hasWarning) script::logScriptWarning(linked.warning);
    return {};
}

std::string folded(std::string_view text) { return text::toLowerAscii(text); }

// The zero byte keeps the parts apart: without it battle "ab" in "c" and battle "a" in "bc" would
// share the key "abc". Folding both makes spellings that differ only in ASCII case one pair.
std::string pairKey(std::string_view battle, std::string_view folder) {
    std::string key = folded(battle);
    key += '\0';
    key += folded(folder);
    return key;
}

// Every quoted argument of `call` in `text`, in text order.
template <class Visit>
void forEachCallArgument(std::string_view text, std::string_view call, Visit&& visit) {
    // The search resumes just past the call text, not past its argument, so a second call on the
    // same line is found too. A call without a quoted argument is skipped.
    for (std::size_t at = text.find(call); at != std::string_view::npos; at = text.find(call, at + call.size())) {
        if (std::optional<std::string_view> argument = data::quotedOnLine(text, at + call.size())) visit(*argument);
    }
}

// The folder of a file under locations/ or battles/; nothing for a file
// lying directly there or a folder that is not one plain name.
std::optional<std::string_view> locationFolder(std::string_view path) {
    // "locations/harbor/door" gives "harbor", while "locations/door" has no further slash and
    // gives nothing. The result views `path` and must not outlive it.
    for (std::string_view prefix : {std::string_view("locations/"), std::string_view("battles/")}) {
        if (!path.starts_with(prefix)) continue;
        std::string_view rest = path.substr(prefix.size());
        std::size_t slash = rest.find('/');
        if (slash == std::string_view::npos || slash == 0) return std::nullopt;
        std::string_view folder = rest.substr(0, slash);
        if (folder == "." || folder == "..") return std::nullopt;
        return folder;
    }
    return std::nullopt;
}

}  // namespace

// Gathers what all scripts give before testing anything, so the answer does not depend on which
// file holds a row. Row kinds compare without ASCII case, while the block kind "game" and its
// field names must match exactly.
std::optional<std::string> missingRequiredRow(const std::vector<script::ScriptFile>& files) {
    struct Required {
        std::string_view kind;
        std::string_view gameField;  // empty: no game-block field stands in
        std::string_view message;
    };
    // An empty gameField means only a row will do, and an empty message selects the generated text
    // at the end of the loop. UiSounds thus needs its row, while ExeMusic passes with either its
    // row or a `music` field in a game block.
    static constexpr Required kRequired[] = {
        {"Campaign", "start", "no game start: the game block needs start = ~l\"\u2026\" (the level a new game opens)"},
        {"Windows", "", ""},
        {"MainMenu", "", ""},
        {"ExeMusic", "music",
         "no game music: the game block needs music = Music(level_up = \"\u2026\", battle_enter = \"\u2026\", \u2026)"},
        {"UiSounds", "", ""},
        {"ExeAnims", "anims",
         "no game anims: the game block needs anims = Anims(fight_look = \"\u2026\", fight_look_two_handed = "
         "\"\u2026\", hide_back = \"\u2026\")"},
        {"HoldPoints", "holds",
         "no game holds: the game block needs holds = Holds(one_hand = \"\u2026\", two_hands = \"\u2026\", back = "
         "\"\u2026\")"},
    };
    std::unordered_set<std::string> rowKinds;
    std::unordered_set<std::string_view> gameFields;
    for (const script::ScriptFile& file : files) {
        for (const script::ScriptModule* module : file.modules) {
            for (const script::ExprNode* call : module->calls)
                if (call->kind == script::ExprKind::call) rowKinds.insert(folded(call->ops.call->name));
            for (const script::DataBlock& block : module->blocks)
                if (block.kind == "game")
                    for (const script::BlockField& field : block.fields) gameFields.insert(field.name);
        }
    }
    for (const Required& required : kRequired) {
        if (rowKinds.contains(folded(required.kind))) continue;
        if (!required.gameField.empty() && gameFields.contains(required.gameField)) continue;
        if (!required.message.empty()) return std::string(required.message);
        return text::cat("no ", required.kind, "(\u2026) row: a project needs one (no Classic default stands in)");
    }
    return std::nullopt;
}

// The three passes depend on their order: scenes are mapped to the battles they load, location
// files then turn direct launches and scene starts into pairs, and last come folders that are
// themselves battles. Names matching no declared battle block are dropped. The views kept in
// between point into `sources`; the returned list owns its strings.
std::vector<BattleLocation> findBattleLocations(const std::vector<ProjectSourceFile>& sources,
                                                const std::vector<script::ScriptFile>& files) {
    std::unordered_set<std::string> battles;
    for (const script::ScriptFile& file : files)
        for (const script::ScriptModule* module : file.modules)
            for (const script::DataBlock& block : module->blocks)
                if (block.kind == "battle") battles.insert(folded(block.name));
    auto isBattle = [&](std::string_view name) { return battles.contains(folded(name)); };

    // Scene pass: the battles each scene loads, by folded scene name.
    std::unordered_map<std::string, std::vector<std::string_view>> sceneBattles;
    for (const ProjectSourceFile& source : sources) {
        std::string_view text = source.text;
        if (!std::string_view(source.path).starts_with("scenes/")) continue;
        std::optional<std::string_view> scene = data::findKeyLine(text, "scene ");
        if (!scene) continue;
        // Scene files whose folded names agree add to one list, and a scene that loads no battle
        // simply gets an empty one.
        std::vector<std::string_view>& loaded = sceneBattles[folded(*scene)];
        auto add = [&](std::string_view battle) {
            if (isBattle(battle)) loaded.push_back(battle);
        };
        forEachCallArgument(text, "LOADLEVEL(", add);
        forEachCallArgument(text, "level::Load(", add);
    }

    // Location pass.
    std::vector<BattleLocation> list;
    std::unordered_set<std::string> pairs;
    auto addPair = [&](std::string_view battle, std::string_view folder) {
        if (pairs.insert(pairKey(battle, folder)).second) list.push_back({std::string(battle), std::string(folder)});
    };
    for (const ProjectSourceFile& source : sources) {
        std::optional<std::string_view> folder = locationFolder(source.path);
        if (!folder) continue;
        std::string_view text = source.text;
        auto byBattle = [&](std::string_view battle) {
            if (isBattle(battle)) addPair(battle, *folder);
        };
        // The opening bracket is part of the search text, so "level::Load(" does not match
        // "level::LoadAB(" and each form needs its own search.
        forEachCallArgument(text, "level::Load(", byBattle);
        forEachCallArgument(text, "level::LoadAB(", byBattle);
        auto byScene = [&](std::string_view scene) {
            auto found = sceneBattles.find(folded(scene));
            if (found == sceneBattles.end()) return;
            for (std::string_view battle : found->second) addPair(battle, *folder);
        };
        forEachCallArgument(text, "scene::Start(", byScene);
        forEachCallArgument(text, "scene::StartNext(", byScene);
    }

    // A battle launched from a battle takes the place that battle is
    // launched from. Battles do not change here, so their index holds.
    std::unordered_map<std::string, std::vector<std::size_t>> byBattle;
    for (std::size_t i = 0; i < list.size(); ++i) byBattle[folded(list[i].battle)].push_back(i);
    // With entries (duel, ambush) and (ambush, harbor), where ambush is a battle, the first
    // becomes (duel, harbor). When no entry for ambush has a folder that is not a battle, the
    // folder stays as it was.
    for (BattleLocation& entry : list) {
        if (!isBattle(entry.folder)) continue;
        auto found = byBattle.find(folded(entry.folder));
        if (found == byBattle.end()) continue;
        for (std::size_t i : found->second) {
            if (!isBattle(list[i].folder)) {
                entry.folder = list[i].folder;
                break;
            }
        }
    }
    return list;
}

namespace {

// Closes the package on every way out of a failed load, a thrown
// std::bad_alloc included, unless the load succeeded and kept it.
class PackageCloser {
public:
    // Borrows the package and accepts null when there is none. Copying is deleted because two
    // closers would close the same package twice.
    explicit PackageCloser(data::PackageArchive* package) : package_(package) {}
    PackageCloser(const PackageCloser&) = delete;
    PackageCloser& operator=(const PackageCloser&) = delete;
    ~PackageCloser() {
        if (package_) data::closePackageArchive(*package_);
    }
    void keep() { package_ = nullptr; }

private:
    data::PackageArchive* package_;
};

Result<std::string> loadProjectSteps(const std::string& baseFolder, ProjectDescription& description,
                                     std::vector<ProjectSourceFile>& sources) {
    // Declared first so the package is closed before the project that may
    // own it by then goes.
    std::unique_ptr<LoadedProject> project;
    // The pointer stays right when the description is moved into the project below, since moving a
    // unique_ptr leaves the archive it owns in place.
    PackageCloser closer(description.package.get());
    const std::optional<std::string>& settled = description.vardunFolder;
    // A settled folder wins even when it is empty, which then ends in NoGame without trying the
    // manifest. The emptiness test must come before front() is called.
    std::string gamePath = settled ? *settled : description.manifest.game;
    if (gamePath.empty()) return Error::NoGame;
    if (gamePath.front() != '/') gamePath = fs::join(baseFolder, gamePath);
    HV_TRY_ASSIGN(std::string gameFolder, openFolder(gamePath));
    HV_TRY_ASSIGN(std::string datFolder, openFolder(fs::join(gameFolder, "dat")));

    project = std::make_unique<LoadedProject>();
    project->description = std::move(description);
    project->datFolder = datFolder;
    project->sources = std::move(sources);

    resetRules();
    setProjectMode(true);
    // Cleared before the steps that can fail, so a load stopped by a parse or link error does not
    // show the message of an earlier one.
    missingMessage().clear();
    HV_TRY(loadDataBlocks(project->sources));
    HV_TRY(buildProjectDefinition(*project));
    // With no source files at all the load succeeds with nothing: the
    // required rows are asked of a project that has scripts.
    std::optional<std::string> missing;
    if (!project->sources.empty()) missing = missingRequiredRow(project->scriptFiles);
    if (missing) {
        logWarningf("rules: ", *missing);
        missingMessage() = std::move(*missing);
        return Error::MissingRow;
    }
    // Everything that allocates is done before the project is published.
    std::vector<BattleLocation> found =
        project->sources.empty() ? std::vector<BattleLocation>{} : findBattleLocations(project->sources, project->scriptFiles);
    project->loaded = true;
    // This closes whatever the slot holds, so it must run before the new project is put there;
    // later it would close the package just loaded. keep() then passes the duty to close from this
    // function to closeLoadedProject.
    closeLoadedProject();
    closer.keep();
    current() = std::move(project);
    locations() = std::move(found);
    return datFolder;
}

}  // namespace

Result<std::string> loadProject(const std::string& baseFolder, ProjectDescription description,
                                std::vector<ProjectSourceFile> sources) {
    return withMemoryBoundary([&] { return loadProjectSteps(baseFolder, description, sources); });
}

const std::string& missingRowMessage() { return missingMessage(); }

const std::vector<BattleLocation>& battleLocations() { return locations(); }
void clearBattleLocations() { locations().clear(); }

// The pointer is only borrowed: it dangles once another load succeeds or closeLoadedProject runs.
const LoadedProject* loadedProject() {
    const auto& project = current();
    return project && project->loaded ? project.get() : nullptr;
}

void closeLoadedProject() {
    auto& project = current();
    // The archive is closed while the project that owns it is still alive. With an empty slot the
    // whole call does nothing.
    if (project && project->description.package) data::closePackageArchive(*project->description.package);
    project.reset();
}

std::optional<std::string> firstBattleBlockName() {
    const LoadedProject* project = loadedProject();
    if (!project) return std::nullopt;
    for (const script::ScriptFile& file : project->scriptFiles)
        for (const script::ScriptModule* module : file.modules)
            for (const script::DataBlock& block : module->blocks)
                if (block.kind == "battle") return std::string(block.name);
    return std::nullopt;
}

}  // namespace halvren::rules
