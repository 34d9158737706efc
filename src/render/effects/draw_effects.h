#pragma once

// The effects pass of the scene: fire on burning battle tiles, flames over
// burning fighters, glows at named model points, morphs and their sparkles,
// clouds, the effect list, particle bursts, then the attack visuals. On a
// combat level the world-objects pass draws the fire tiles, glows, sparkles,
// effect list and bursts into its model layer instead.

#include <cstdint>
#include <string_view>

#include "base/result.h"
#include "world/state/view/level_view.h"

namespace halvren::render {

// 0 with no drawing context; else the first error of a model drawer.
Status drawEffects(world::state::LevelView& view, float scrollX, float scrollY);

// The particle opacity of a rest count r with the rest time T and blend start B.
float particleOpacity(std::int32_t rest, std::int32_t restTime, std::int32_t blendStart);

// Calls `visit` with each name of a Glow row's links (commas and spaces separate; no empty names).
template <class Visit>
void forEachLink(std::string_view links, Visit&& visit) {
    std::size_t i = 0;
    while (i < links.size()) {
        while (i < links.size() && (links[i] == ',' || links[i] == ' ')) ++i;
        std::size_t end = i;
        while (end < links.size() && links[end] != ',' && links[end] != ' ') ++end;
        if (end > i) visit(links.substr(i, end - i));
        i = end;
    }
}

}  // namespace halvren::render
