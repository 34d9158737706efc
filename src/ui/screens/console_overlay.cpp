/*
 * Draws the open console over the frame: a translucent box, a scrollbar when the lines exceed the
 * view, the visible lines in one or two colours, and the input line with a blinking cursor. The
 * scroll offset counts lines up from the newest one and is clamped here on each draw. An SDL call
 * that fails ends the drawing, is logged and returned as an error.
 */
#include "ui/screens/console_overlay.h"

#include <SDL3/SDL.h>

#include <algorithm>
#include <array>
#include <string>

#include "base/log.h"
#include "base/text.h"

namespace halvren::ui {

namespace {

constexpr std::size_t kSplitColumn = 30;
// Includes the terminating zero, so the longest piece drawn has 199 bytes.
constexpr std::size_t kPieceBytes = 200;
constexpr float kChar = 8.0f;
constexpr float kTrackHeight = 408.0f;
constexpr std::uint64_t kBlinkMs = 400;

struct Colour {
    Uint8 r, g, b, a;
};
constexpr Colour kBox{0, 0, 0, 200};
constexpr Colour kFirstColumn{170, 230, 170, 255};
constexpr Colour kSecondColumn{150, 185, 235, 255};
constexpr Colour kTrack{60, 80, 60, 255};
constexpr Colour kThumb{170, 230, 170, 255};
constexpr Colour kNote{255, 210, 80, 255};
constexpr Colour kInput{255, 255, 255, 255};

bool setColour(SDL_Renderer* renderer, Colour c) { return SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a); }

bool fill(SDL_Renderer* renderer, Colour c, SDL_FRect rect) { return setColour(renderer, c) && SDL_RenderFillRect(renderer, &rect); }

// A piece copied with its terminating zero into the fixed buffer; a piece
// that does not fit is not drawn.
bool drawPiece(SDL_Renderer* renderer, Colour c, float x, float y, std::string_view piece) {
    // Returns true because a skipped piece is no SDL failure and must not end the overlay.
    if (piece.size() + 1 > kPieceBytes) return true;
    std::array<char, kPieceBytes> buffer{};
    std::copy(piece.begin(), piece.end(), buffer.begin());
    return setColour(renderer, c) && SDL_RenderDebugText(renderer, x, y, buffer.data());
}

Status failed() {
    logSdlError();
    return Error::Sdl;
}

}  // namespace

ScrollThumb consoleScrollThumb(std::size_t lines, std::size_t first) {
    const float n = static_cast<float>(lines);
    const float height = std::max(16320.0f / n, 8.0f);
    return {static_cast<float>(first) * (kTrackHeight - height) / (n - 40.0f) + 4.0f, height};
}

std::optional<std::size_t> consoleSplitColumn(std::string_view line) {
    const std::size_t m = line.size();
    // From here on the line has at least 31 bytes, so the index kSplitColumn exists.
    if (m < kSplitColumn + 1) return std::nullopt;
    const std::size_t k = std::min(m, kConsoleShownChars);
    if (line[0] != ' ') {
        if (line[kSplitColumn - 1] == ' ' && line[kSplitColumn] != ' ') return kSplitColumn;
        const std::string_view shown = line.substr(0, k);
        // Only the first run of two or more spaces counts. If the text after it starts at column
        // 35 the line splits; if it starts at 12 the line stays whole, whatever gaps follow.
        const std::size_t gap = shown.find("  ");
        if (gap != std::string_view::npos) {
            const std::size_t next = line.find_first_not_of(' ', gap);
            if (next != std::string_view::npos && next >= kSplitColumn) return kSplitColumn;
        }
        return std::nullopt;
    }
    // An indented line splits only when its first 30 bytes are all blank, so that its text belongs
    // wholly to the second column.
    if (line.substr(0, kSplitColumn).find_first_not_of(' ') == std::string_view::npos) return kSplitColumn;
    return std::nullopt;
}

Status drawConsoleOverlay(SDL_Renderer* renderer, console::Console& console, std::uint64_t clockMs) {
    if (!console.open) return {};
    if (!SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND)) return failed();
    if (!fill(renderer, kBox, SDL_FRect{0.0f, 0.0f, 640.0f, 416.0f})) return failed();

    const std::size_t n = console.scrollback.size();
    console.scrollOffset = std::min(console.scrollOffset, n > kConsoleViewLines ? n - kConsoleViewLines : 0);
    const std::size_t end = n - console.scrollOffset;
    const std::size_t first = end > kConsoleViewLines ? end - kConsoleViewLines : 0;

    if (n > kConsoleViewLines) {
        const ScrollThumb thumb = consoleScrollThumb(n, first);
        if (!fill(renderer, kTrack, SDL_FRect{634.0f, 4.0f, 3.0f, kTrackHeight}) ||
            !fill(renderer, kThumb, SDL_FRect{633.0f, thumb.y, 5.0f, thumb.height}))
            return failed();
    }
    if (console.scrollOffset > 0 &&
        !drawPiece(renderer, kNote, 410.0f, 404.0f, text::cat("-- ", console.scrollOffset, " more below (End) --")))
        return failed();

    for (std::size_t i = first; i < end; ++i) {
        const std::string& line = console.scrollback[i];
        const std::string_view shown = std::string_view(line).substr(0, kConsoleShownChars);
        const float y = 4.0f + 10.0f * static_cast<float>(i - first);
        const std::optional<std::size_t> split = consoleSplitColumn(line);
        // The split is found on the whole line but applied to the shortened one; the minimum keeps
        // substr(cut) within range.
        const std::size_t cut = split ? std::min(*split, shown.size()) : shown.size();
        if (!drawPiece(renderer, kFirstColumn, 4.0f, y, shown.substr(0, cut))) return failed();
        if (split && !drawPiece(renderer, kSecondColumn, 4.0f + kChar * static_cast<float>(*split), y, shown.substr(cut)))
            return failed();
    }

    // The cursor shows for 400 ms and hides for the next 400. A space takes its place.
    const bool cursorOn = (clockMs / kBlinkMs) % 2 == 0;
    if (!drawPiece(renderer, kInput, 4.0f, 404.0f, text::cat("] ", console.input, cursorOn ? "_" : " "))) return failed();
    return {};
}

}  // namespace halvren::ui
