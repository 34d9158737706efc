#pragma once

// The launcher's palette and its reusable widgets. Each widget is declared
// while its parent element is open; a click is a press in this frame over the
// widget's box of the previous frame.

#include <span>
#include <string_view>

#include "launcher/launcher_state.h"
#include "launcher/layout.h"

struct SDL_Texture;

namespace halvren::launcher {

namespace palette {
inline constexpr layout::Color ink{233, 231, 222, 255};
inline constexpr layout::Color accent{242, 139, 25, 255};
inline constexpr layout::Color accentHover{255, 165, 43, 255};
inline constexpr layout::Color playBorder{255, 174, 68, 255};
inline constexpr layout::Color darkText{21, 16, 10, 255};
inline constexpr layout::Color softText{200, 197, 188, 255};
inline constexpr layout::Color dimTab{165, 165, 155, 255};
inline constexpr layout::Color disabled{111, 112, 104, 255};
inline constexpr layout::Color clear{17, 19, 16, 255};
}  // namespace palette

enum class LauncherIcon : int { gear = 0, info = 1, back = 2, check = 3, warning = 4, play = 5 };

// A text element in one of the launcher's fonts.
struct TextStyle {
    LauncherFont font = LauncherFont::text;
    float size = 13;
    layout::Color color = palette::ink;
    float letterSpacing = 0;
    float lineHeight = 0;
    bool wrap = false;
};
void launcherText(LauncherState& state, std::string_view text, const TextStyle& style);

// A box with nothing in it (spacers).
void spacer(LauncherState& state, layout::SizingAxis width, layout::SizingAxis height);

bool pointerOver(const LauncherState& state, layout::ElementId id);
bool clickedOn(const LauncherState& state, layout::ElementId id);

bool textButton(LauncherState& state, layout::ElementId id, std::string_view label);
bool iconButton(LauncherState& state, layout::ElementId id, int icon);
void iconImage(LauncherState& state, int icon, float size, layout::Color tint);
bool packageChip(LauncherState& state, std::uint32_t index, std::string_view label, bool selected, bool enabled);
void settingRowFrame(LauncherState& state, layout::ElementId id, std::string_view label, std::string_view explanation,
                     bool lastRow, bool enabled);
void headingRow(LauncherState& state, std::string_view label, std::string_view explanation, bool lastRow);
void toggleRow(LauncherState& state, layout::ElementId id, std::string_view label, std::string_view explanation,
               bool& flag, bool lastRow);

struct ChoiceClick {
    bool clicked = false;
    std::uint32_t index = 0;
};
ChoiceClick choiceRow(LauncherState& state, std::string_view id, std::string_view label, std::string_view explanation,
                      std::span<const std::string_view> choices, std::uint32_t selected, bool hasSelection,
                      bool enabled, bool lastRow);

// The path, or "…" and the longest tail that fits `room` pixels of text 13,
// cut at a UTF-8 character boundary; the whole path when nothing fits.
void shortenPath(const FontAtlas* atlas, std::string_view path, float room, PathFieldDisplay& display);

void pathField(LauncherState& state, std::string_view id, PathFieldDisplay& display, std::string_view path,
               std::string_view placeholder, float maxWidth);

// A static RGBA texture of a PNG or JPEG; null when it cannot be made.
platform::TextureHandle loadImageTexture(LauncherState& state, std::string_view encoded);

// The embedded asset names of the icons and the home art.
std::string_view iconAssetName(int icon);
inline constexpr std::string_view homeArtAssetName = "launcher/home.jpg";

}  // namespace halvren::launcher
