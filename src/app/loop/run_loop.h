#pragma once

// The interactive run loop: the 30-tick world clock, mixing, drawing and pacing.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "app/config/command_line.h"
#include "base/result.h"
#include "world/levels/game_view.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_AudioStream;

namespace halvren::app {

struct App;
struct InputScript;

// What main hands to the run loop.
struct LoopContext {
    SDL_Window* window = nullptr;      // borrowed
    SDL_Renderer* renderer = nullptr;  // borrowed
    const config::CommandLineOptions* options = nullptr;
    std::vector<float>* mixDump = nullptr;  // only with --mix-dump
    // --- the pointer routing ---
    float dragDistance = 0.0f;  // |dx| + |dy| since the press that started a view drag
    bool viewDrag = false;
    bool pressConsumed = false;  // the matching release does nothing
};

constexpr std::uint64_t worldStepMs = 33;

// A menu page holds the whole update (the world, its clock, the camera and
// the sound director) unless a video plays behind it, such as the credits'.
bool updateHeldByMenu(const App& app);

// On the menu pages SDL's text input is on exactly while a save name is
// typed; the open console keeps its own.
void keepTextInputInStep(App& app, SDL_Window* window);

// Runs the world ticks due at `now` on the 33 ms clock (speed ticks per step,
// no cap on catch-up). A failed tick is logged, stops the world and drops the
// remaining ticks. Returns the ticks run.
std::uint64_t advanceWorldClock(world::WorldClock& clock, std::uint64_t now, const std::function<Status()>& tick);

struct PaceInputs {
    bool fixedStep = false;
    bool hidden = false;
    bool unfocused = false;
    std::uint32_t fpsBackground = 0;
    std::uint32_t fpsLimit = 0;
};

// Frames per second to pace at; 0 leaves the pace to vsync (or none).
std::uint32_t framePace(const PaceInputs& inputs);

// The time of one frame at a pace, in ns; 0 for pace 0.
std::uint64_t frameBudgetNs(std::uint32_t pace);

struct RedrawKey;

// Whether this frame is drawn, and the pace it waits for: an unchanged key
// skips the drawing, and then pace 0 becomes 120 (no present, no vsync wait).
struct DrawDecision {
    bool draw = true;
    std::uint32_t pace = 0;
};
DrawDecision decideDraw(bool alwaysDraw, const RedrawKey& key, std::optional<RedrawKey>& lastDrawn,
                        std::uint32_t pace);

// Camera steps for the ticks since the last animated tick: at most 30, 0 when
// the counter went back.
std::uint64_t cameraSteps(std::uint64_t tickCounter, std::uint64_t lastAnimatedTick);

// table[i] = round((i / 255) ^ (1 / max(gamma / 100, 0.1)) × 255).
void buildGammaTable(float gamma, std::array<std::uint8_t, 256>& table);

// The interactive mode: one frame after another until quit, the deadline,
// the script's end or an error.
Status runGameLoop(App& app, LoopContext& context, InputScript& script, SDL_AudioStream* stream, bool audioOn,
                   std::optional<std::uint64_t> quitDeadline);

// "<folder>/<number>.png" with at least `digits` digits, within 600 bytes (NoSpaceLeft).
Result<std::string> numberedPngPath(std::string_view folder, std::uint64_t number, int digits);

}  // namespace halvren::app
