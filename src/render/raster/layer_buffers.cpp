/*
 * Builds a model layer whose views point into vectors that the same object owns. Each vector is
 * filled before its address is taken, and resizing one later would leave the layer with a stale
 * pointer.
 */
#include "render/raster/layer_buffers.h"

namespace halvren::render::raster {

namespace {

// An empty vector may still give a non-null data(), so zero bytes is turned into null here.
world::state::ViewBuffer over(void* data, std::uint64_t bytes, std::uint64_t align) {
    return world::state::ViewBuffer{bytes != 0 ? data : nullptr, bytes, align};
}

}  // namespace

LayerBuffers::LayerBuffers(std::uint32_t width, std::uint32_t height, float sceneDepth, std::uint32_t factor) {
    // Widened first, so that the product does not wrap at 32 bits.
    const std::uint64_t pixels = std::uint64_t{width} * height;
    colour.assign(pixels * 4, 0);
    additive.assign(pixels * 4, 0);
    screen.assign(pixels * 4, 0);
    depth.assign(pixels, sceneDepth);
    layer.colour.buffer = over(colour.data(), colour.size(), 1);
    layer.additive.buffer = over(additive.data(), additive.size(), 1);
    layer.screen.buffer = over(screen.data(), screen.size(), 1);
    layer.colour.width = layer.additive.width = layer.screen.width = width;
    layer.colour.height = layer.additive.height = layer.screen.height = height;
    layer.depth = over(depth.data(), depth.size() * sizeof(float), alignof(float));
    if (factor > 1) {
        // Rounded up, so that a partial cell at the edge counts: width 10 at factor 4 gives (10 +
        // 3) / 4 = 3 columns.
        const std::uint32_t columns = (width + factor - 1) / factor, rows = (height + factor - 1) / factor;
        coarse.assign(std::uint64_t{columns} * rows, sceneDepth);
        layer.downsample = over(coarse.data(), coarse.size() * sizeof(float), alignof(float));
        layer.downsample_width = columns;
        layer.downsample_factor = factor;
        layer.downsample_on = 1;
    }
    layer.scale = factor;
    // The cover shares the additive layer's bytes, so a write to one shows in the other.
    layer.cover_pixels = additive.empty() ? nullptr : additive.data();
    layer.cover_bytes = additive.size();
    layer.lights.ambient[0] = layer.lights.ambient[1] = layer.lights.ambient[2] = 0.3f;
    for (float& c : layer.lights.directional_color) c = 0.5f;
    layer.present = 1;
}

}  // namespace halvren::render::raster
