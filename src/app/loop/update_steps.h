#pragma once

// The run loop's named update steps, which the batch modes call too.

#include <cstdint>
#include <span>

#include "base/result.h"

namespace halvren::app {

struct App;

// What the run loop's update steps share in one frame.
struct UpdateContext {
    std::uint64_t now = 0;      // ms of the world clock
    bool videoPlaying = false;  // the world is held behind a video
    bool ended = false;         // a step ended the update: later steps pass
    bool transitionDone = false;  // the battle transition reached its switch frame
};

// One entry of the run loop's update list.
struct UpdateStep {
    const char* name;
    void (*run)(App&, UpdateContext&);
};

// The run loop's update, in order; each step belongs to the subsystem it calls.
std::span<const UpdateStep> updateSteps();

// The steps the batch modes share with the list: the list's world entry runs
// tickWorld for every tick its clock gives, its camera entry stepCamera, so
// that a --shot or --frames picture shows what play shows after as many
// ticks. A new per-tick or per-camera-step action goes in these two.

// One world tick of the view's world.
Status tickWorld(App& app);
// Once the game view replaced or dropped its World, the play view lets go
// of the objects it pointed at (the item held or given, the popup's, the
// inventory's) and the battle report's card is reset.
void followWorldChanges(App& app);

// `steps` steps of the view's camera over its World.
void stepCamera(App& app, std::uint64_t steps);

}  // namespace halvren::app
