#pragma once

// The menu screen: the lit title screen with the page's floating items, and
// the scrolling credits; with the menu's per-frame steps (hover, the 33 ms
// step clock, hover scrolling of the slot lists, held sliders).

#include <cstdint>
#include <string_view>

#include "base/result.h"
#include "data/level/model.h"
#include "world/state/view/screen_state.h"

struct SDL_Renderer;

namespace halvren::render {
struct ModelCache;
}

namespace halvren::ui {

struct FrameSources;
struct MenuResources;

// The steps before a menu frame (not on the credits): hover, the step clock
// and the cursor cap. `now` is the menu clock in ms.
void runMenuSteps(world::state::ScreenState& screen, float pointerX, float pointerY, std::uint64_t now);

// The menu procedure (every page but the credits) and the credits procedure;
// the title model is looked up in `models` (none: no title model).
Status drawMenuPage(SDL_Renderer* renderer, MenuResources& menu, render::ModelCache* models,
                    world::state::ScreenState& screen, float pointerX, float pointerY, std::uint64_t now);
Status drawCredits(SDL_Renderer* renderer, MenuResources& menu, world::state::ScreenState& screen, std::uint64_t now);

// The title model's frame: its clip's first frame plus 30 a second since the
// model clock started, wrapped within the clip; 0 without the clip.
std::uint32_t titleModelFrame(const data::Model& model, std::string_view clipName, std::int64_t elapsedMs);

// The grey level of the caret: the flash level clamped to 0..1 first.
std::uint8_t caretGrey(float flashLevel);
// The shadow's shift against the pointer: clamp(trunc((p - at) × −10) >> 8, −20, 20).
std::int32_t menuShadowShift(float pointer, float at);

}  // namespace halvren::ui
