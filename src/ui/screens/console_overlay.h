#pragma once

// The developer console drawn over the top of the screen while it is open.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "base/result.h"
#include "console/console.h"

struct SDL_Renderer;

namespace halvren::ui {

inline constexpr std::size_t kConsoleViewLines = 40;
inline constexpr std::size_t kConsoleShownChars = 79;

// The column where a shown line's second part starts in the other colour;
// none for a line drawn in one colour.
std::optional<std::size_t> consoleSplitColumn(std::string_view line);

// The scrollbar's thumb for a scrollback of `lines` (41 or more) shown from
// line `first`: 16,320 / lines high, at least 8, moving down the 408-pixel track.
struct ScrollThumb {
    float y = 0.0f, height = 0.0f;
};
ScrollThumb consoleScrollThumb(std::size_t lines, std::size_t first);

// The console's box, its last 40 lines at the scroll offset (clamped and
// stored back), the scrollbar, the note of lines below and the input line
// with its cursor, which blinks 400 ms on and 400 ms off by `clockMs`.
// Nothing while the console is closed; Sdl after a failed draw (logged).
Status drawConsoleOverlay(SDL_Renderer* renderer, console::Console& console, std::uint64_t clockMs);

}  // namespace halvren::ui
