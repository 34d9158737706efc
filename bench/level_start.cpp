// Starting a level. A generated project of 50 modules, 2,000 data blocks and
// 5,000 entities (the blocks and the members of the modules' 50 levels), its
// first level started, beside the script stage alone over the same sources
// (the stage is the start's first part). A Vardun level of 300 class
// objects, beside compiling its 300 classes alone. One tick of
// readAllowRender over 500 anims, beside their allowRender calls alone.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "app/start/start_path.h"
#include "base/log.h"
#include "base/text.h"
#include "classic/class_loading.h"
#include "classic/classic_entities.h"
#include "classic/project_declarations.h"
#include "core/hooks/source_name.h"
#include "data/level/classic_data_source.h"
#include "rules/project.h"
#include "rules/rules.h"
#include "script/runtime/runtime.h"
#include "script/runtime/trait_calls.h"
#include "side_by_side.h"
#include "support/byte_writer.h"
#include "support/dat_writer.h"
#include "support/game_folder.h"
#include "support/temp_dir.h"
#include "world/levels/game_view.h"
#include "world/levels/level_setup.h"
#include "world/levels/level_start.h"
#include "world/levels/script_stage.h"
#include "world/state/world.h"

namespace {

using namespace halvren;

// 50 modules of 40 blocks give the 2,000 blocks.
constexpr int kModules = 50;
constexpr int kBlocksPerModule = 40;  // the level among them
constexpr int kMembersPerLevel = 60;  // 2,000 blocks + 3,000 members = 5,000 entities

// Module k: a component, a base fighter, fighters on it, heroes, items, and
// a level whose members are fighters of the module and items.
std::string unitModule(int k) {
    const std::string m = std::to_string(k);
    std::string text = "module part" + m + " {\n";
    // The component has a default armor of 1, which the base fighter raises to 2, so creating a
    // fighter runs a script function that reads an attached parameter.
    text += "    component Guard for fighter { param int armor = 1; var int hits = 0;\n"
            "        fn OnCreate() { hits = armor; } }\n";
    text += "    fighter base { hp = 5; walk_range = 3; attach Guard(armor = 2); }\n";
    // Starts at 1 for the base fighter, and the loop stops at 39 to leave the fortieth place to
    // the level. The component isn't counted. That makes 38 blocks here: 13 fighters, 13 heroes
    // and 12 items.
    int blocks = 1;
    for (int i = 0; blocks < kBlocksPerModule - 1; ++i, ++blocks) {
        const std::string n = std::to_string(i);
        if (i % 3 == 0) text += "    fighter f" + n + " : base { hp = " + std::to_string(10 + i) + "; }\n";
        else if (i % 3 == 1) text += "    hero h" + n + " { hp = 20; walk_range = 4; var int morale = " + n + "; }\n";
        else text += "    item it" + n + " { count = " + std::to_string(1 + i % 9) + "; }\n";
    }
    text += "    level camp" + m + " {\n";
    for (int j = 0; j < kMembersPerLevel; ++j) {
        const std::string n = std::to_string(j);
        // Member names carry the module number as well, as in guard3_0, while the blocks above
        // repeat the same names in every module. Even members are fighters and odd ones items, 30
        // of each.
        if (j % 2 == 0) text += "        fighter guard" + m + "_" + n + " : base { hp = " + std::to_string(j) + "; }\n";
        else text += "        item loot" + m + "_" + n + " { count = 2; }\n";
    }
    text += "    }\n}\n";
    return text;
}

// The project folder beside a minimal Vardun folder.
struct GeneratedProject {
    // Declared first and so destroyed last: the folder is still there while the destructor closes
    // the project.
    testing::TempDir dir;
    std::string dat;
    bool ok = false;

    GeneratedProject() {
        testing::writeVardunFolder(dir.file("vardun"), "camp0");
        const std::string project = dir.file("quest");
        testing::writeFixtureFile(project + "/halvren.mod", "format = hvs\n");
        std::string main = "// main\n";
        std::string rows = testing::requiredProjectRows();
        // Points the required rows at the first generated level. The 11 is the length of
        // "level::town"; if the rows lacked that text, replace would throw.
        rows.replace(rows.find("level::town"), 11, "part0::camp0");
        testing::writeFixtureFile(project + "/src/main.hvs", main + rows);
        for (int k = 0; k < kModules; ++k)
            testing::writeFixtureFile(project + "/src/part" + std::to_string(k) + ".hvs", unitModule(k));
        // On failure ok stays false and the constructor returns normally, so the destructor still
        // runs and resets the rules.
        auto opened = app::openStartPath(project, dir.file("vardun"));
        if (!opened) return;
        dat = *opened;
        classic::loadTextsAndEntities(dat, true);
        ok = true;
    }
    // The Vardun benchmarks after it start from the built-in rules.
    ~GeneratedProject() {
        // This is process-wide state, so it has to be undone here rather than left to the members'
        // own destructors.
        rules::closeLoadedProject();
        rules::resetRules();
        rules::setProjectMode(false);
        classic::uninstallProjectDataSource();
    }
};

void BM_ProjectLevelStart(benchmark::State& state) {
    setLogLevel(LogLevel::none);
    GeneratedProject project;
    if (!project.ok) return state.SkipWithError("project");
    const rules::LoadedProject* loaded = rules::loadedProject();
    world::GameView view;
    // An untimed first start proves that the level works and supplies the object count before any
    // figure is taken.
    auto first = world::switchLevel(view, project.dat, "camp0", world::LevelStartRequest{});
    if (!first) return state.SkipWithError(std::string(errorName(first.error())).c_str());
    // Copied now, because the loop destroys this world before its first timed start.
    const std::size_t objects = (*first)->runtime->objects.size();
    if (objects < kMembersPerLevel) return state.SkipWithError("the level's members were not made");
    bench::SideBySide timing;
    for (auto _ : state) {
        // Ends the previous world outside the timed part; otherwise the switch would be charged
        // for the teardown too.
        world::state::destroyWorld(view.world);
        timing.measured([&] {
            benchmark::DoNotOptimize(world::switchLevel(view, project.dat, "camp0", world::LevelStartRequest{}));
        });
        // Building and destroying the bare World lies inside this span, so the reference includes
        // both.
        timing.reference([&] {
            world::state::World alone;
            core::SourceNameContext classic;
            benchmark::DoNotOptimize(world::runScriptStage(alone, &loaded->sources, world::LevelStartOptions{}, classic));
        });
    }
    world::closeGameView(view);
    timing.report(state, 1, 1e-3, "ms");
    state.counters["objects"] = static_cast<double>(objects);
}
BENCHMARK(BM_ProjectLevelStart)->Unit(benchmark::kMillisecond);

constexpr int kClassObjects = 300;

// Makes a small class whose numbers vary with i. For i = 20, init sets hp to 20 and mood to 40,
// and post_init raises mood to 41; for i = 7, mood stays at 14. The hp values repeat after 50
// classes.
std::string classText(int i) {
    return text::cat("int hp;\nint walkRange;\nint x;\nint y;\nint mood;\n", "function init() { hp = ", i % 50,
                     "; walkRange = 3; mood = hp * 2; }\n", "function post_init() { if (hp > 10) { mood = mood + 1; } }\n");
}

void BM_VardunLevelStart(benchmark::State& state) {
    setLogLevel(LogLevel::none);
    testing::TempDir dir;
    const std::string dat = dir.file("dat");
    testing::writeDatArchive(dat + "/common/other.dat", {});
    testing::writeDatArchive(dat + "/common/lang.dat", {});
    std::vector<testing::ArchiveFile> classes, sprites;
    std::vector<std::string> paths;
    for (int i = 0; i < kClassObjects; ++i) {
        // Even numbers become .ftr classes and odd ones .itm, and each path is entered in both
        // archives of the level.
        const std::string path = text::cat("guard", i, i % 2 == 0 ? ".ftr" : ".itm");
        classes.push_back({path, classText(i)});
        sprites.push_back({path, ""});
        paths.push_back(path);
    }
    testing::writeDatArchive(dat + "/camp/other.dat", classes);
    testing::writeDatArchive(dat + "/camp/sprite.dat", sprites);
    classic::loadTextsAndEntities(dat, false);
    world::GameView view;
    auto first = world::switchLevel(view, dat, "camp", world::LevelStartRequest{});
    if (!first) return state.SkipWithError(std::string(errorName(first.error())).c_str());
    // With fewer objects than classes, the start would be doing less work than the reference it is
    // compared with.
    if ((*first)->runtime->objects.size() < kClassObjects) return state.SkipWithError("objects missing");
    bench::SideBySide timing;
    for (auto _ : state) {
        world::state::destroyWorld(view.world);
        timing.measured([&] { benchmark::DoNotOptimize(world::switchLevel(view, dat, "camp", world::LevelStartRequest{})); });
        // The classes alone, compiled in a bare World of the same level's source.
        auto source = data::openClassicDataSource(dat, "camp");
        if (!source) return state.SkipWithError("source");
        // A new World for every iteration keeps the classes loaded in one round out of the next.
        // Setting it up happens between the two timed parts.
        auto alone = std::make_unique<world::state::World>();
        // Moves the source into the World, so the local result must not be used after this.
        alone->data_source = std::move(*source);
        alone->level_name = "camp";
        // The null sources mean that no project is involved. The stage comes before the timed part
        // because loadClass below works on this World's runtime.
        if (!world::runScriptStage(*alone, nullptr, world::LevelStartOptions{}, alone->source_names))
            return state.SkipWithError("stage");
        timing.reference([&] {
            for (const std::string& path : paths) benchmark::DoNotOptimize(classic::loadClass(*alone->runtime, path));
        });
        world::state::destroyWorld(alone);
    }
    world::closeGameView(view);
    timing.report(state, 1, 1e-3, "ms");
}
BENCHMARK(BM_VardunLevelStart)->Unit(benchmark::kMillisecond);

constexpr int kAnims = 500;

void BM_ReadAllowRender(benchmark::State& state) {
    setLogLevel(LogLevel::none);
    testing::TempDir dir;
    const std::string dat = dir.file("dat");
    testing::writeDatArchive(dat + "/common/other.dat", {});
    testing::writeDatArchive(dat + "/common/lang.dat", {});
    std::vector<testing::ArchiveFile> classes, sprites;
    for (int i = 0; i < kAnims; ++i) {
        const std::string path = text::cat("torch", i, ".ba");
        // lit becomes 0, 1 or 2 by i % 3, so the anims don't all give the same answer: 167 of the
        // 500 return 0.
        classes.push_back({path, text::cat("int frame;\nint lit;\nfunction init() { lit = ", i % 3,
                                           "; }\nfunction allowRender() { return lit; }\n")});
        sprites.push_back({path, ""});
    }
    testing::writeDatArchive(dat + "/camp/other.dat", classes);
    testing::writeDatArchive(dat + "/camp/sprite.dat", sprites);
    classic::loadTextsAndEntities(dat, false);
    world::GameView view;
    auto started = world::switchLevel(view, dat, "camp", world::LevelStartRequest{});
    if (!started) return state.SkipWithError(std::string(errorName(started.error())).c_str());
    // Stays valid through the loop, because this benchmark starts the level once and doesn't
    // switch again before closing the view.
    world::state::World& world = **started;
    std::vector<script::runtime::ScriptObject*> anims;
    // Collects borrowed pointers, while the runtime's list keeps ownership. Objects without an
    // engine part are passed over before their kind is read.
    for (const auto& owned : world.runtime->objects)
        if (owned->engine != nullptr && owned->engine->kind == world::state::ObjectKind::anim) anims.push_back(owned.get());
    // The count must match exactly, since the report below works with kAnims and not with the size
    // of the list.
    if (anims.size() != kAnims) return state.SkipWithError("anims missing");
    bench::SideBySide timing;
    for (auto _ : state) {
        timing.measured([&] {
            for (script::runtime::ScriptObject* anim : anims) benchmark::DoNotOptimize(world::readAllowRender(world, *anim));
        });
        // Calls the same script function on the same anims directly, so the ratio shows what
        // readAllowRender adds around the call.
        timing.reference([&] {
            for (script::runtime::ScriptObject* anim : anims)
                benchmark::DoNotOptimize(script::runtime::callObjectFunction(*world.runtime, *anim, "allowRender", nullptr, 0));
        });
    }
    world::closeGameView(view);
    // Passing kAnims turns the time of a whole sweep into a figure for one anim: a sweep of 50,000
    // ns would read as 100.
    timing.report(state, kAnims, 1e-9, "ns_per_anim");
}
BENCHMARK(BM_ReadAllowRender);

}  // namespace
