#pragma once

// Skipping the dialogue line shown and the running scene: the Space and Esc
// keys and the console do the same.

#include "world/state/world.h"

namespace halvren::world {

// With a dialogue line on screen: its next page, or the line done after its
// last page. False, with nothing changed, when no line is shown.
bool skipDialogLine(state::World& world);

// The running scene set to run through: the line shown dropped, a wait on
// ticks, an actor, a line or an animation ended. False, with nothing
// changed, when no scene runs, it forbids skipping or is skipped already.
bool skipRunningScene(state::World& world);

}  // namespace halvren::world
