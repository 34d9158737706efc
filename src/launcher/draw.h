#pragma once

// Drawing the layout's render commands with SDL's renderer: soft-edged
// rounded shapes, borders, text, images and tinted icons, clipping, the
// background art, and draggable scrollbars for the scroll containers.

#include <array>
#include <cstdint>
#include <span>

#include "launcher/launcher_state.h"
#include "launcher/layout.h"

struct SDL_Renderer;

namespace halvren::launcher {

inline constexpr int maxClipDepth = 8;
inline constexpr int outlinePointCount = 36;

// Custom tags of the background art.
inline constexpr int homeBackgroundTag = 1;
inline constexpr int settingsBackgroundTag = 2;

// An element's user data that marks its image as an icon, tinted with the
// element's background colour.
void* iconMarker();

// The rectangle grown by `offset` on every side, its corners (top left, top
// right, bottom right, bottom left) each a quarter circle of 9 points.
std::array<layout::Vec2, outlinePointCount> roundedOutline(layout::Rect rect, layout::CornerRadius radii, float offset);

// A rounded rectangle whose edge fades out over 0.6 pixels.
void fillRoundedRect(SDL_Renderer* renderer, layout::Rect rect, layout::CornerRadius radii, layout::Color color);

// Registers a scroll container of this frame and gives its child offset: the
// remembered scroll position, else the layout's.
layout::Vec2 registerScrollContainer(LauncherState& state, layout::ElementId id);

// The bars of the containers registered in the frame, from the layout's last
// finished frame, into state.scroll.bars; gives their count.
std::uint32_t collectScrollbars(LauncherState& state);

// At the start of a frame, before the layout: starts, continues or ends a
// thumb drag, remembers the scroll positions and empties the registrations.
void updateScrollbarDrag(LauncherState& state);

// Draws the commands in order (collecting this frame's scrollbars first).
void drawRenderCommands(LauncherState& state, std::span<const layout::RenderCommand> commands);

}  // namespace halvren::launcher
