#pragma once

// The debug layers the console switches, and the built-in words' status lines.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace halvren::console {

struct WordTargets;

enum class DebugLayer : std::uint8_t { walk = 0, walk2 = 1, cells = 2, areas = 3, objects = 4, hud = 5, depth = 6, shadows = 7 };

// The layer of a name, matched exactly (case-sensitive).
std::optional<DebugLayer> debugLayerNamed(std::string_view name);
// Whether the layer needs a level view.
bool layerNeedsLevel(DebugLayer layer);

// Shows or hides a layer. walk and walk2 share one selector; cells can be
// shown only on a map with a combat grid; depth is stored as the depth-off flag.
void setDebugLayer(const WordTargets& targets, DebugLayer layer, bool show);

// A status line longer than the 256-byte line buffer (its terminator
// included) is none: nothing is printed.
inline constexpr std::size_t kStatusLineBytes = 256;
std::optional<std::string> fittedStatusLine(std::string line);

std::optional<std::string> writeDebugLayerList(const WordTargets& targets);
std::optional<std::string> writeTilePosLine(float x, float y, float screenX, float screenY);
std::optional<std::string> writeShadowStatLine(std::uint64_t lit, std::uint64_t cut);
std::optional<std::string> writeBackLine(std::string_view location);
std::optional<std::string> writeModelScaleLine(float percent);
std::optional<std::string> writeWorldSpeedLine(std::uint32_t speed);

}  // namespace halvren::console
