#pragma once

// The short-lived panel and popup texts the screens draw and age, and the heal text.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace halvren::world::state {

// The UI settings' built-in values; no rules row carries them.
inline constexpr float kPanelTextStart = -150.0f;
inline constexpr float kPopupDelay = 700.0f;
inline constexpr float kPopupSecondTiming = 50.0f;

// The skills panel's slide: `text` its hero, `timer` its x, `x` and `y` the
// open place, `shown` while opening, `active` while on screen.
struct PanelText {
    std::string text;
    float timer = 0.0f;
    float y = 0.0f, x = 0.0f;
    std::uint8_t shown = 0, active = 0;
    std::int32_t spare = 0;
    std::uint64_t last_tick = 0;  // the World tick of the last slide step
};

struct PopupText {
    std::string text;
    float a = 0.0f, b = 0.0f;  // timing values
    float x = 0.0f;
    std::array<std::int32_t, 8> words{};  // words[0]: the count
    std::int32_t count_timer = 0;
    float speed = 0.0f;  // vertical, per step
    std::uint8_t shown = 0, active = 0, timed = 0;
    std::array<std::uint8_t, 2> count_flags{};
};

// A record still active keeps its timer.
void startPanelText(PanelText& record, float x, float y, std::string_view text);
void startPopupText(PopupText& record, float x, float y, std::string_view text, bool timed, std::int32_t count);

// "<heal>" or, with a bonus of 1 or more, "<heal>+<bonus>".
std::string formatHealText(std::int32_t heal, std::int32_t bonus);

// A 64-bit sum stored in 32 bits, saturated.
std::int32_t saturateInt32(std::int64_t value);

}  // namespace halvren::world::state
