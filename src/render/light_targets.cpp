/*
 * Builds, rebuilds and frees the pixel buffers, lookup tables and streaming textures behind a
 * level view's light layers. createLightTargets releases the previous set, checks the sizes,
 * allocates through the view's allocator, fills the tables and only then marks the layers present.
 * A failed allocation rolls back whatever the same call had made, so a view holds either the full
 * set of buffers or none. Textures come last and may be missing without making the call fail. The
 * blend modes for the two light textures are composed here as well.
 */
#include "render/light_targets.h"

#include <SDL3/SDL.h>

#include <cmath>
#include <limits>


namespace halvren::render {

namespace {

using world::state::LevelView;
using world::state::LightLayers;
using world::state::LightTableEntry;
using world::state::ViewAllocator;
using world::state::ViewBuffer;

// a × b, or nothing when it does not fit 64 bits.
bool multiply(std::uint64_t a, std::uint64_t b, std::uint64_t& out) {
    // Dividing the maximum avoids computing an overflowing product: with a = 2^32 the quotient is
    // 2^32 - 1, so b = 2^32 is refused. A zero a skips the division.
    if (a != 0 && b > std::numeric_limits<std::uint64_t>::max() / a) return false;
    out = a * b;
    return true;
}

// The buffers this call made, freed in reverse order when a later one fails.
struct Allocations {
    const ViewAllocator& allocator;
    // Nine slots match the nine take calls in createLightTargets, and take does not check the
    // bound, so a tenth buffer needs a larger array. The pointers refer to the ViewBuffers
    // themselves, which must stay in place until rollBack.
    ViewBuffer* made[9] = {};
    int count = 0;

    bool take(ViewBuffer& buffer, std::uint64_t count64, std::uint64_t elementBytes, std::uint64_t align,
              bool zeroed = false) {
        std::uint64_t bytes = 0;
        // A product of zero bytes is refused too, which is how a base with a zero side ends as
        // OutOfMemory. The upper limit keeps each buffer within what a pointer difference can
        // express.
        if (!multiply(count64, elementBytes, bytes) || bytes == 0 ||
            bytes > static_cast<std::uint64_t>(std::numeric_limits<std::ptrdiff_t>::max()))
            return false;
        void* data = allocator.allocate(allocator.context, bytes, align, zeroed);
        if (data == nullptr) return false;
        // Size and alignment are kept with the pointer because the allocator's release is handed
        // both again.
        buffer = ViewBuffer{data, bytes, align};
        made[count++] = &buffer;
        return true;
    }
    void rollBack() {
        while (count > 0) {
            ViewBuffer& buffer = *made[--count];
            allocator.release(allocator.context, buffer.data, buffer.bytes, buffer.align);
            buffer = ViewBuffer{};
        }
    }
};

// A buffer that was never made is skipped, and clearing it afterwards makes a second release do
// nothing.
void release(const ViewAllocator& allocator, ViewBuffer& buffer) {
    if (buffer.data != nullptr) allocator.release(allocator.context, buffer.data, buffer.bytes, buffer.align);
    buffer = ViewBuffer{};
}

// Maps each target pixel's centre to a position in base pixels and then to a pair of neighbouring
// cells on a 0 to 255 scale. With factor 2, base 510 and i = 3, u is 3.5 / 2 = 1.75 and v is
// 0.875, giving cells 0 and 1 with fraction 0.875. The buffer must hold length entries, and factor
// and base must not be zero.
void fillTable(ViewBuffer& buffer, std::uint64_t length, std::uint32_t factor, std::uint32_t base) {
    auto* entries = static_cast<LightTableEntry*>(buffer.data);
    for (std::uint64_t i = 0; i < length; ++i) {
        const float u = (static_cast<float>(i) + 0.5f) / static_cast<float>(factor);
        const float v = u * 255.0f / static_cast<float>(base);
        const float cell = std::floor(v);
        const auto clampCell = [](float c) {
            return static_cast<std::uint32_t>(c < 0.0f ? 0.0f : (c > 255.0f ? 255.0f : c));
        };
        // The second cell needs the clamp at the far edge: when cell is 255 its neighbour would be
        // 256, so both become 255.
        entries[i] = LightTableEntry{u, v - cell, clampCell(cell), clampCell(cell + 1.0f)};
    }
}

// One streaming layer texture; null when the renderer refuses it or its blend mode.
platform::TextureHandle makeLayerTexture(SDL_Renderer* renderer, std::uint32_t width, std::uint32_t height,
                                         SDL_BlendMode mode) {
    if (renderer == nullptr) return {};
    platform::TextureHandle texture(SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STREAMING,
                                                      static_cast<int>(width), static_cast<int>(height)));
    if (!texture) return {};
    // Custom blend modes are not supported by every renderer, so a refusal here gives an empty
    // handle instead of a texture that would blend wrongly.
    if (!SDL_SetTextureScaleMode(texture.get(), SDL_SCALEMODE_NEAREST) ||
        !SDL_SetTextureBlendMode(texture.get(), mode))
        return {};
    return texture;
}

}  // namespace

// Colour becomes source plus destination, so 0.25 over 0.5 gives 0.75, while the destination's
// alpha is kept.
SDL_BlendMode additiveBlendMode() {
    return SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD,
                                      SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD);
}

// Colour becomes source + destination × (1 - source), so 0.5 over 0.5 gives 0.75 and the sum
// cannot pass 1 for inputs up to 1. Destination alpha is kept.
SDL_BlendMode screenBlendMode() {
    return SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_COLOR,
                                      SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE,
                                      SDL_BLENDOPERATION_ADD);
}

void freeLevelViewBuffers(LightLayers& layers, const ViewAllocator& allocator) {
    release(allocator, layers.base_b);
    release(allocator, layers.downsample);
    release(allocator, layers.light_map);
    release(allocator, layers.columns);
    release(allocator, layers.rows);
    release(allocator, layers.additive.buffer);
    release(allocator, layers.screen.buffer);
    release(allocator, layers.depth);
    release(allocator, layers.colour.buffer);
    // Also drops cover_pixels, which only points into the additive buffer and so is not released
    // by itself, and clears present so that a later createLightTargets does not free the set
    // again.
    layers = LightLayers{};
}

Status createLightTargets(LevelView& view, std::uint32_t factor, std::uint32_t baseWidth, std::uint32_t baseHeight) {
    // 1. The old set goes first.
    if (view.light_layers.present != 0) freeLevelViewBuffers(view.light_layers, view.allocator);
    // Layers and textures are emptied before the first check that can fail, so an error return
    // cannot leave textures of the old size behind.
    view.light_layers = LightLayers{};
    view.blend_layer.reset();
    view.add_layer.reset();
    view.screen_layer.reset();

    // 2. Sizes in 64 bits; the target's sides must also fit the renderer's ints.
    std::uint64_t width = 0, height = 0, pixels = 0, basePixels = 0;
    const std::uint64_t sideLimit = static_cast<std::uint64_t>(std::numeric_limits<int>::max());
    // The checks run left to right, so pixels is computed only from sides already known to fit.
    // Base 1920 × 1080 with factor 2 gives 3840 × 2160, or 8294400 pixels.
    if (factor == 0 || !multiply(baseWidth, factor, width) || !multiply(baseHeight, factor, height) ||
        width > sideLimit || height > sideLimit || !multiply(width, height, pixels) ||
        !multiply(baseWidth, baseHeight, basePixels))
        return Error::OutOfMemory;

    LightLayers& layers = view.light_layers;
    Allocations made{view.allocator};
    const bool allocated = made.take(layers.colour.buffer, pixels, 4, 1, true) &&
                           made.take(layers.depth, pixels, 4, 4) &&
                           made.take(layers.additive.buffer, pixels, 4, 1, true) &&
                           made.take(layers.screen.buffer, pixels, 4, 1, true) &&
                           made.take(layers.light_map, world::state::kLightMapBytes, 1, 1) &&
                           (factor == 1 || made.take(layers.downsample, basePixels, 4, 4)) &&
                           made.take(layers.base_b, basePixels, 4, 4) &&
                           made.take(layers.columns, width, sizeof(LightTableEntry), 4) &&
                           made.take(layers.rows, height, sizeof(LightTableEntry), 4);
    if (!allocated) {
        // Must run before the layers are cleared, because rollBack reads the pointers and sizes
        // out of those same buffers.
        made.rollBack();
        layers = LightLayers{};
        return Error::OutOfMemory;
    }
    auto* depth = static_cast<float*>(layers.depth.data);
    // Every finite depth compares below infinity, so the buffer starts with nothing in front. The
    // allocation above did not ask for zeroed memory.
    for (std::uint64_t i = 0; i < pixels; ++i) depth[i] = std::numeric_limits<float>::infinity();

    // 3. The tables.
    fillTable(layers.columns, width, factor, baseWidth);
    fillTable(layers.rows, height, factor, baseHeight);

    // 4. The state and the view's fields.
    const auto w32 = static_cast<std::uint32_t>(width), h32 = static_cast<std::uint32_t>(height);
    layers.colour.width = layers.additive.width = layers.screen.width = w32;
    layers.colour.height = layers.additive.height = layers.screen.height = h32;
    // At factor 1 no downsample buffer was allocated, so these fields keep their cleared values.
    if (factor > 1) {
        layers.downsample_width = baseWidth;
        layers.downsample_factor = factor;
        layers.downsample_on = 1;
    }
    layers.texture_source = view.texture_source;
    // Light lying under a model pixel is erased or dimmed in the additive layer.
    layers.cover_pixels = static_cast<std::uint8_t*>(layers.additive.buffer.data);
    layers.cover_bytes = layers.additive.buffer.bytes;
    layers.queued.allocator = view.allocator;
    layers.lights.ambient[0] = layers.lights.ambient[1] = layers.lights.ambient[2] = 0.3f;
    for (float& c : layers.lights.directional_color) c = 0.5f;
    layers.scale = factor;
    layers.present = 1;
    view.lists_word = 1;
    view.scale = factor;
    view.base_width = baseWidth;
    view.base_height = baseHeight;
    view.target_rect[0] = 0;
    view.target_rect[1] = 0;
    view.target_rect[2] = w32;
    view.target_rect[3] = h32;
    const world::state::LayerRect whole{0, 0, static_cast<std::int32_t>(w32), static_cast<std::int32_t>(h32)};
    // A new streaming texture has undefined contents, so both light layers start out dirty over
    // their whole area.
    view.add_dirty = whole;
    view.screen_dirty = whole;

    // 5. The layer textures; one the renderer refuses stays empty.
    view.blend_layer = makeLayerTexture(view.renderer, w32, h32, SDL_BLENDMODE_BLEND);
    view.add_layer = makeLayerTexture(view.renderer, w32, h32, additiveBlendMode());
    view.screen_layer = makeLayerTexture(view.renderer, w32, h32, screenBlendMode());
    return {};
}

}  // namespace halvren::render
