#pragma once

// The dialogue box of the play view: the current page of the speech with
// the speaker's name, portrait and continue arrow, in the dialogue font, or
// a plain fallback in the debug font when there is none.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.h"
#include "data/image/bitmap_font.h"
#include "data/image/rgba_image.h"
#include "platform/sdl_handles.h"

namespace halvren::world::state {
struct World;
struct DialogPage;
struct DialogBox;
}  // namespace halvren::world::state

namespace halvren::ui {

inline constexpr std::uint32_t kDialogueTextWidth = 530;
inline constexpr std::uint32_t kDialogueTextHeight = 63;

// The text image of the page shown last, kept across frames: it is made
// again only when the speaker, the speech or the page changes.
struct DialogueTextCache {
    platform::TextureHandle texture;
    std::string speaker, text;
    std::uint32_t page = 0;
};

// The box's top: 348, 338 for a run of the "dialog" kind, 388 under the letterbox.
float dialogueBoxTop(const world::state::World& world);

// The page shown, the page index capped at the last page, and whether the
// continue arrow shows (pages follow it).
struct DialoguePageShown {
    std::uint32_t page = 0;
    bool arrow = false;
};
DialoguePageShown shownDialoguePage(const world::state::DialogBox& box);

// The 64-byte name line: the shown name and ":", or the speaker's own name
// when that does not fit.
std::string dialogueNameLine(std::string_view shownName, std::string_view speaker);

// The page's text image: the name line at (70, 6), each of the page's rows
// at x 110 from y 24, one line height and a pixel apart, trailing blanks
// left out, each over its shadow one pixel down and right.
Result<data::RgbaImage> renderDialoguePage(const data::BitmapFont& font, std::string_view nameLine,
                                           std::string_view text, const world::state::DialogPage& page);

// The fallback's lines: at most 8 of at most 76 bytes, a longer rest cut
// before its last blank among its first 76 bytes (at 76 without one), the
// blanks at the start of the next line skipped.
inline constexpr std::size_t kFallbackLines = 8;
inline constexpr std::size_t kFallbackLineBytes = 76;
struct FallbackLines {
    std::array<std::string_view, kFallbackLines> lines{};
    std::size_t count = 0;
};
FallbackLines splitFallbackSpeech(std::string_view text);

// The fallback's name line: the shown name and ":", cut to its 128-byte
// buffer (a long name never ends the frame).
std::string fallbackNameLine(std::string_view shownName);

}  // namespace halvren::ui
