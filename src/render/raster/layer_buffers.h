#pragma once

// A model layer over buffers of its own, for drivers and tests without a level view.

#include <cstdint>
#include <vector>

#include "world/state/view/model_layer.h"

namespace halvren::render::raster {

// width × height pixels, all empty, the scene depth `depth` everywhere; at a
// factor above 1 also the coarse depth, one cell per factor × factor pixels.
// The additive layer is the cover. Neither copied nor moved: queued
// triangles point at its light layers.
class LayerBuffers {
public:
    LayerBuffers(std::uint32_t width, std::uint32_t height, float depth, std::uint32_t factor = 1);
    LayerBuffers(const LayerBuffers&) = delete;
    LayerBuffers& operator=(const LayerBuffers&) = delete;

    world::state::ModelLayer layer;
    std::vector<std::uint8_t> colour, additive, screen;
    std::vector<float> depth, coarse;
};

}  // namespace halvren::render::raster
