/*
 * Switches the console's debug layers and builds the status lines of its built-in words. A layer
 * name becomes a DebugLayer by its place in a table, and setDebugLayer writes the wanted state
 * through WordTargets, where writeDebugLayerList later reads it back. The lines pass through one
 * length check, so a caller gets either a whole line or none.
 */
#include "console/commands/status_lines.h"

#include <array>

#include "base/text.h"
#include "console/builtin_words.h"

namespace halvren::console {

namespace {

// Indexed by the DebugLayer value, so the order must match the enum: "areas" at index 3 is
// DebugLayer::areas. A layer added to one has to be added to the other at the same place.
constexpr std::array<std::string_view, 8> kLayerNames = {"walk", "walk2", "cells", "areas", "objects", "hud", "depth", "shadows"};

std::string_view onOff(bool on) { return on ? "on" : "off"; }

// False without a world. Any layer other than walk is answered for the second walk map, so callers
// pass walk or walk2 only.
bool levelHasWalkMap(const WordTargets& targets, DebugLayer layer) {
    const world::state::World* world = targets.gameView.world.get();
    if (world == nullptr) return false;
    return layer == DebugLayer::walk ? world->geometry.walkMap.present : world->geometry.walkMap2.present;
}

}  // namespace

std::optional<DebugLayer> debugLayerNamed(std::string_view name) {
    for (std::size_t i = 0; i < kLayerNames.size(); ++i)
        if (kLayerNames[i] == name) return static_cast<DebugLayer>(i);
    return std::nullopt;
}

// Relies on the enum order: walk (0) to objects (4) belong to a level, hud (5) and later do not. A
// new layer must be placed on the right side of objects.
bool layerNeedsLevel(DebugLayer layer) { return static_cast<std::uint8_t>(layer) <= static_cast<std::uint8_t>(DebugLayer::objects); }

void setDebugLayer(const WordTargets& targets, DebugLayer layer, bool show) {
    switch (layer) {
    case DebugLayer::walk:
    case DebugLayer::walk2: {
        const std::uint8_t own = layer == DebugLayer::walk ? 1 : 2;
        // A show that is refused falls to the else branch and clears the selector if this layer
        // held it. Hiding walk while walk2 is shown (selector 2) changes nothing, while showing
        // walk then replaces 2 with 1.
        if (show && levelViewLoaded(targets) && levelHasWalkMap(targets, layer)) targets.walkOverlay = own;
        else if (targets.walkOverlay == own) targets.walkOverlay = 0;
        return;
    }
    case DebugLayer::cells: {
        const world::state::World* world = targets.gameView.world.get();
        // Always assigned, so asking for cells on a map without a grid also turns off a layer left
        // on.
        targets.cellsLayer = show && world != nullptr && world->gridReady;
        return;
    }
    case DebugLayer::areas: targets.showAreas = show; return;
    case DebugLayer::objects: targets.showObjects = show; return;
    case DebugLayer::hud: targets.hudLayer = show; return;
    case DebugLayer::depth: targets.scene.noDepth = !show; return;
    case DebugLayer::shadows: targets.scene.shadowDebug = show; return;
    }
}

std::optional<std::string> fittedStatusLine(std::string line) {
    // The terminator takes one of the 256 bytes: 255 characters fit, 256 do not.
    if (line.size() >= kStatusLineBytes) return std::nullopt;
    return line;
}

std::optional<std::string> writeDebugLayerList(const WordTargets& targets) {
    // Without a level view the five level layers read "off" whatever their stored switches say;
    // hud, depth and shadows are reported as stored.
    const bool level = levelViewLoaded(targets);
    return fittedStatusLine(text::cat("walk ", onOff(level && targets.walkOverlay == 1),  //
                                      ", walk2 ", onOff(level && targets.walkOverlay == 2),   //
                                      ", cells ", onOff(level && targets.cellsLayer),         //
                                      ", areas ", onOff(level && targets.showAreas),          //
                                      ", objects ", onOff(level && targets.showObjects),      //
                                      ", hud ", onOff(targets.hudLayer),                      //
                                      ", depth ", onOff(!targets.scene.noDepth),              //
                                      ", shadows ", onOff(targets.scene.shadowDebug)));
}

std::optional<std::string> writeTilePosLine(float x, float y, float screenX, float screenY) {
    return fittedStatusLine(
        text::cat("tile ", shortestFloat(x), ",", shortestFloat(y), " screen ", shortestFloat(screenX), ",", shortestFloat(screenY)));
}

std::optional<std::string> writeShadowStatLine(std::uint64_t lit, std::uint64_t cut) {
    return fittedStatusLine(text::cat("shadow lit ", lit, " cut_bg ", cut));
}

std::optional<std::string> writeBackLine(std::string_view location) { return fittedStatusLine(text::cat("back to ", location)); }

std::optional<std::string> writeModelScaleLine(float percent) {
    return fittedStatusLine(text::cat("model scale ", shortestFloat(percent), "%"));
}

std::optional<std::string> writeWorldSpeedLine(std::uint32_t speed) { return fittedStatusLine(text::cat("world speed x", speed)); }

}  // namespace halvren::console
