// The world tool's shared parts: its record, the dump and the helpers the
// step families use. A family of steps lives in a file of its own beside
// main.cpp and enters itself with addStepFamily; its own state stays in its
// file (one Tool runs per process).
#pragma once

#include <SDL3/SDL.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "data/level/model_source.h"
#include "data/sound/sound_source.h"
#include "platform/sdl_handles.h"
#include "platform/worker_pool.h"
#include "render/model_cache.h"
#include "render/overlays/grid_lines.h"
#include "render/scene/draw_context.h"
#include "script/runtime/runtime.h"
#include "world/levels/game_view.h"
#include "world/view/level_view.h"
#include "world/state/view/play_view.h"
#include "world/state/view/screen_state.h"

namespace halvren::world_tool {

using script::runtime::ScriptObject;
using Lines = std::vector<std::string>;

// What the view step draws with: a software renderer over a surface, the
// models and textures of common/other.dat and the sound archives without a
// device. Declared before the game view, so that it outlives the view's textures.
struct ViewHost {
    std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> surface{nullptr, SDL_DestroySurface};
    platform::RendererHandle renderer;
    std::optional<data::ModelSource> models;
    std::optional<data::TextureSource> textures;
    // The models and effects by name and the raster pool the scene's model layer draws with, made with the
    // draw context.
    std::optional<render::ModelCache> modelCache;
    std::unique_ptr<platform::WorkerPool> pool;
    std::optional<render::DrawContext> drawContext;  // made with the models by the first scene step
    std::unique_ptr<data::SoundCache> sounds;
    data::Mixer mixer;
    std::vector<std::string> archives;
    std::size_t archiveIndex = 0;
    bool ready = false;
};

struct Tool {
    std::string dataFolder;
    bool project = false;
    ViewHost host;
    world::GameView view;
    std::string out;
    std::uint64_t idleCounter = 0;  // the idle chatter's, kept across steps
    std::uint64_t routeWalkers = 0;  // the route step's actors made so far
    // The menus' state the menu and answer steps act on.
    world::state::ScreenState screen;
    // Set by a step that gave up waiting: the run stops there with exit code 1.
    bool timedOut = false;
    // What the scene step draws the play view with: the pointer's modes, the
    // walk marker, and the grid lines' display state of the run.
    world::state::PlayView play;
    render::GridDisplay gridDisplay;
    // The frame step's screens and frame target, made on its first use;
    // declared last, so they go before the host's renderer.
    std::shared_ptr<void> frameState;
};


// A family of steps: the steps it answers and the lines it adds to the dump.
struct StepFamily {
    std::string_view name;   // families run and dump in the order of their names, never the link's
    std::string_view usage;  // its steps, for the usage text
    // The step's outcome; nullopt for a step the family does not know.
    std::optional<Status> (*run)(Tool& tool, std::string_view word, std::string_view rest) = nullptr;
    // Lines of the World, after the battle's.
    void (*worldLines)(Lines& out, world::state::World& w) = nullptr;
    // Lines of one object, after its record's.
    void (*objectLines)(Lines& out, world::state::World& w, const ScriptObject& object) = nullptr;
    // Runs after each world tick of the "tick" step.
    Status (*afterTick)(Tool& tool, world::state::World& w) = nullptr;
};

// Enters a family; call it from a namespace-scope initializer of the family's file.
bool addStepFamily(const StepFamily& family);
const std::vector<const StepFamily*>& stepFamilies();

// Values as the dump writes them.
std::string dumpValue(const script::ScriptValue& value);
std::string quoted(std::string_view text);
std::string number(float value);
std::string objectPart(const ScriptObject* object);
std::string twoDecimals(float value);  // no minus on a zero

// The dump: the World's lines unlike a fresh World's, then every object's.
Lines dump(world::state::World& w);
void printChanges(std::string& out, const Lines& before, const Lines& after);
void printDump(Tool& tool);

// Runs `step` over the World and prints the lines it changed; NotFound without a World.
template <class Step>
Status printingChanges(Tool& tool, Step&& step) {
    if (!tool.view.world) return Error::NotFound;
    world::state::World& w = *tool.view.world;
    const Lines before = dump(w);
    HV_TRY(step(w));
    printChanges(tool.out, before, dump(w));
    return {};
}

// Step arguments.
std::vector<std::string_view> words(std::string_view text);
script::ScriptValue argumentValue(std::string_view arg);  // digits an int, with a dot a float, else a text
Result<std::vector<float>> floatArguments(std::string_view rest, std::size_t count);
Result<ScriptObject*> namedObject(world::state::World& w, std::string_view name);  // an object with a record
Result<std::vector<ScriptObject*>> namedObjects(world::state::World& w, std::string_view rest, std::size_t count);
Result<std::int32_t> intArgument(std::string_view text);  // an optional minus and digits, within 32 bits
Result<std::uint16_t> fighterIndex(world::state::World& w, std::string_view name);  // the battle slot, case-blind

// The drawing context over the host's models, made on first use with the
// run's model cache and raster pool as the program makes them; none without models.
render::DrawContext* toolDrawContext(Tool& tool);

// The play view the clicks and the pointer steps act on; one Tool runs per process.
world::state::PlayView& toolPlayView();

// The level view over the tool's software renderer.
Status openViewHost(Tool& tool);
// The scene steps' view: a loaded level's, else a bare one over the World with light targets.
Status readySceneView(Tool& tool);
// "layer PATH": the scene drawn as "scene" does, then the model layer's pixels as PNG.
Status drawModelLayer(Tool& tool, std::string_view rest);
Status enterToolView(Tool& tool);
world::LevelViewEntry toolViewEntry(Tool& tool);

Status runStep(Tool& tool, std::string_view step);

}  // namespace halvren::world_tool
