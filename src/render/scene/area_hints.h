#pragma once

// What the scene shows of a location's areas and verbs: the pulsing glints
// on areas near the party, and the action list of a clicked area.

#include "base/result.h"
#include "render/scene/draw_scene.h"

namespace halvren::render {

// The glint texture (loaded once per view) on every present, enabled area
// whose hint is not hidden while a party hero stands within 250 pixels of
// its outline's box centre, pulsing in size and brightness with the clock.
Status drawHintGlints(world::state::LevelView& view, SDL_Renderer* renderer, const SceneInput& input);

// The open action list's rows under its point: a 70 × 14 box each, the one
// under the pointer's background point lit, its text in the debug font.
Status drawActionList(const world::state::VerbPopup& list, SDL_Renderer* renderer, const SceneInput& input);

}  // namespace halvren::render
