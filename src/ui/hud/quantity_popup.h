#pragma once

// The quantity popup: how many of a stack to move, with its minus, plus,
// Accept and Cancel buttons.

#include <cstdint>

#include "base/result.h"
#include "world/state/view/play_view.h"

struct SDL_Renderer;

namespace halvren::ui {

struct InventoryUi;

// Where the pointer and the press stand.
struct PopupPointer {
    float x = 0.0f, y = 0.0f;
    bool pressed = false;  // a mouse button is held, since (pressX, pressY)
    float pressX = 0.0f, pressY = 0.0f;
};

// The button that looks pressed: the one under both the press point and
// the pointer; -1 for none.
std::int32_t pressedAmountButton(const PopupPointer& pointer);

// The popup over the frame while the prompt is open; nothing otherwise.
Status drawAcceptCancel(InventoryUi& ui, SDL_Renderer* renderer, const world::state::QuantityPrompt& prompt,
                        const PopupPointer& pointer, std::uint32_t upscale);

}  // namespace halvren::ui
