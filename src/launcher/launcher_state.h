#pragma once

// The launcher's one record while its window is open. Begun here with what
// the layout, the fonts and the drawing read; the window, the settings and
// the panes add theirs.

#include <array>
#include <cstdint>

#include "launcher/fonts.h"
#include "launcher/layout.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Window;

namespace halvren::launcher {

inline constexpr std::uint32_t maxRegisteredScrollContainers = 128;
inline constexpr std::uint32_t maxScrollbars = 256;

// One drawn scrollbar of a scroll container, in logical pixels.
struct ScrollbarRecord {
    layout::ElementId container;
    layout::Rect track;
    layout::Rect thumb;
    bool vertical = true;
    bool dragged = false;
};

struct ScrollbarDrag {
    bool dragging = false;
    layout::ElementId container;
    bool vertical = true;
    float grabOffset = 0;  // the pointer's distance from the thumb's start
    bool buttonWasDown = false;
};

struct RememberedScroll {
    layout::ElementId id;
    layout::Vec2 position;
};

// The scroll containers of the frames, their bars and the bar being dragged.
struct ScrollState {
    std::array<layout::ElementId, maxRegisteredScrollContainers> registered{};
    std::uint32_t registeredCount = 0;
    std::array<RememberedScroll, maxRegisteredScrollContainers> remembered{};
    std::uint32_t rememberedCount = 0;
    std::array<ScrollbarRecord, maxScrollbars> bars{};
    std::uint32_t barCount = 0;
    ScrollbarDrag drag;
};

struct LauncherState {
    SDL_Texture* homeArt = nullptr;  // none: the background art is a plain fill
    SDL_Renderer* renderer = nullptr;
    SDL_Window* window = nullptr;
    FontAtlas* fontAtlas = nullptr;
    layout::Layout* layout = nullptr;  // the frame's layout; its arena is the loop's
    layout::Dimensions layoutSize;     // logical pixels
    layout::Vec2 pointer{-1, -1};      // (-1, -1) while outside the window
    bool pointerPressed = false;       // a left press since the last frame
    bool pointerDown = false;          // the left button is held
    ScrollState scroll;
};

}  // namespace halvren::launcher
