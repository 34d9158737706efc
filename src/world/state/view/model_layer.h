#pragma once

// The level view's model layer: the software-rasterised picture of the
// world's objects with its scene depth, light layers and triangle queue.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

#include "data/image/rgba_image.h"
#include "data/level/model_source.h"

namespace halvren::world::state {

// Where a view's long-lived buffers come from; the default is the heap. A
// null answer is a failed allocation; `zeroed` asks for zero bytes. `resize`,
// where the allocator has it, grows a block in place or answers false.
struct ViewAllocator {
    void* (*allocate)(void* context, std::uint64_t bytes, std::uint64_t align, bool zeroed) = nullptr;
    void (*release)(void* context, void* pointer, std::uint64_t bytes, std::uint64_t align) = nullptr;
    void* context = nullptr;
    bool (*resize)(void* context, void* pointer, std::uint64_t bytes, std::uint64_t newBytes,
                   std::uint64_t align) = nullptr;
};
ViewAllocator heapAllocator();

// A buffer of a view's allocator, with the size and alignment it was made
// with. A move leaves the source empty, so that a view moved into the cache
// and its cleared source never both hold the buffer.
struct ViewBuffer {
    void* data = nullptr;
    std::uint64_t bytes = 0;
    std::uint64_t align = 1;

    ViewBuffer() = default;
    ViewBuffer(void* d, std::uint64_t b, std::uint64_t a) : data(d), bytes(b), align(a) {}
    ViewBuffer(ViewBuffer&& other) noexcept { *this = std::move(other); }
    ViewBuffer& operator=(ViewBuffer&& other) noexcept {
        data = std::exchange(other.data, nullptr);
        bytes = std::exchange(other.bytes, 0);
        align = std::exchange(other.align, 1);
        return *this;
    }
    ViewBuffer(const ViewBuffer&) = delete;
    ViewBuffer& operator=(const ViewBuffer&) = delete;
};

// One entry of the column or row table: the light map cells i0 and i1 and the weight between them.
struct LightTableEntry {
    float u = 0.0f;
    float f = 0.0f;
    std::uint32_t i0 = 0;
    std::uint32_t i1 = 0;
};

// An RGBA layer of the model layer's size: the main pixels, or a light layer
// (indexed with the model layer's width).
struct PixelLayer {
    ViewBuffer buffer;  // width × height RGBA
    std::uint32_t width = 0, height = 0;
};

struct LayerRect {
    std::int32_t x0 = -1, y0 = -1, x1 = -1, y1 = -1;  // all bits set: empty
};

// A touched rectangle, x1 and y1 exclusive; the default is empty.
struct RasterRect {
    std::uint32_t x0 = 0xFFFFFFFFu, y0 = 0xFFFFFFFFu, x1 = 0, y1 = 0;
    bool empty() const { return !(x0 < x1 && y0 < y1); }
};

struct SceneLights {
    float ambient[3] = {0.0f, 0.0f, 0.0f};
    float directional_color[3] = {0.0f, 0.0f, 0.0f};  // the sun
};

struct PointLight {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float r = 0.0f, g = 0.0f, b = 0.0f;
    float radius = 0.0f;
};

// RGBA pixels the rasteriser reads, borrowed.
struct RasterImage {
    const std::uint8_t* pixels = nullptr;
    std::uint64_t bytes = 0;
    std::uint32_t width = 0, height = 0;
};

// The texture of one triangle; an untextured material is all zero.
struct RasterMaterial {
    RasterImage image;
    std::uint8_t textured = 0;
};

inline RasterMaterial materialOf(const data::RgbaImage& image) {
    return RasterMaterial{RasterImage{image.pixels.data(), image.pixels.size(), image.width, image.height}, 1};
}

// The effect names of the Material rows.
enum class MaterialEffect : std::uint8_t { none = 0, dissolve = 1, heat = 2, tint = 3 };

// The drawing parameters of one triangle.
struct TriangleStyle {
    PixelLayer* light_layer = nullptr;  // null: the main layer
    const data::RgbaImage* mip_levels = nullptr;  // level 0 first; may be none
    std::uint64_t mip_count = 0;
    float opacity = 1.0f;
    float uv_scale = 1.0f;
    float uv_offset[2] = {0.0f, 0.0f};
    float depth_bias = 0.0f;  // relative
    float effect_amount = 0.0f;  // heat phase, tint amount or dissolve threshold
    std::uint8_t depth_write = 0;
    std::uint8_t wrap = 0;
    std::uint8_t texture_alpha = 0;
    std::uint8_t screen_blend = 0;
    MaterialEffect material_effect = MaterialEffect::none;
    std::uint8_t spare[3] = {0, 0, 0};
};

struct ScreenVertex {
    float x = 0.0f, y = 0.0f, depth = 0.0f;
};
struct TexCoord {
    float u = 0.0f, v = 0.0f;
};
struct LightColour {
    float r = 0.0f, g = 0.0f, b = 0.0f;
};

// A triangle waiting for the raster job, copied by value; its style has no
// mip levels (the level is chosen before queueing).
struct QueuedTriangle {
    RasterMaterial material;
    TriangleStyle style;
    ScreenVertex vertices[3];
    TexCoord uv[3];
    LightColour light[3];
};

// The queued triangles, in the allocator they grow through (the heap when it
// has no operations). Owns its block.
struct TriangleQueue {
    QueuedTriangle* items = nullptr;
    std::uint64_t count = 0, capacity = 0;
    ViewAllocator allocator{};

    TriangleQueue() = default;
    TriangleQueue(TriangleQueue&& other) noexcept { *this = std::move(other); }
    TriangleQueue& operator=(TriangleQueue&& other) noexcept {
        if (this != &other) {
            release();
            items = std::exchange(other.items, nullptr);
            count = std::exchange(other.count, 0);
            capacity = std::exchange(other.capacity, 0);
            allocator = other.allocator;
        }
        return *this;
    }
    TriangleQueue(const TriangleQueue&) = delete;
    TriangleQueue& operator=(const TriangleQueue&) = delete;
    ~TriangleQueue() { release(); }

    // Room for at least `entries`, keeping what is queued: in place where the
    // allocator can, else a new block and a copy. False leaves it as it was.
    bool reserve(std::uint64_t entries) {
        if (entries <= capacity) return true;
        constexpr std::uint64_t size = sizeof(QueuedTriangle), align = alignof(QueuedTriangle);
        if (entries > std::numeric_limits<std::uint64_t>::max() / size) return false;
        if (items != nullptr && allocator.resize != nullptr &&
            allocator.resize(allocator.context, items, capacity * size, entries * size, align)) {
            capacity = entries;
            return true;
        }
        void* block = allocator.allocate != nullptr ? allocator.allocate(allocator.context, entries * size, align, false)
                                                    : ::operator new(entries * size, std::nothrow);
        if (block == nullptr) return false;
        if (count != 0) std::memcpy(block, items, count * size);
        release();
        items = static_cast<QueuedTriangle*>(block);
        capacity = entries;
        return true;
    }
    void release() {
        if (items == nullptr) return;
        constexpr std::uint64_t size = sizeof(QueuedTriangle), align = alignof(QueuedTriangle);
        if (allocator.allocate != nullptr) {
            if (allocator.release != nullptr) allocator.release(allocator.context, items, capacity * size, align);
        } else {
            ::operator delete(items);
        }
        items = nullptr;
        capacity = 0;
    }
};

inline constexpr std::uint64_t kTileSlots = 64;

// The model layer of a level view, made with its light targets: the main
// pixels with the fine and coarse scene depth, the two light layers, and what
// a frame's triangles are queued and bounded in.
struct ModelLayer {
    PixelLayer colour;  // the main layer; alpha 0 where nothing is drawn
    ViewBuffer depth;   // floats, one per pixel; NaN: the scene has no surface there
    ViewBuffer downsample;  // the coarse depth (base buffer A), only at a factor above 1
    std::uint32_t downsample_width = 0;   // cells per coarse row
    std::uint32_t downsample_factor = 0;  // side of a coarse cell in pixels
    std::uint8_t downsample_on = 0;       // bit 0: the coarse depth stands in for a NaN fine depth
    LayerRect merged;
    const data::TextureSource* texture_source = nullptr;
    SceneLights lights;
    ViewBuffer light_map;  // 256 × 256 × 4
    PixelLayer additive;
    PixelLayer screen;
    ViewBuffer base_b;
    ViewBuffer columns;  // LightTableEntry, one per target column
    ViewBuffer rows;     // one per target row
    std::uint32_t scale = 0;  // the supersampling factor, 1 to 4
    std::uint8_t shadow_debug = 0, add_drawn = 0, screen_drawn = 0;
    std::uint8_t present = 0;
    // The last drawn frame's shadow pixels: lit, and cut by the background depth.
    std::uint64_t shadow_lit = 0, shadow_cut_bg = 0;

    TriangleQueue queued;
    std::uint8_t deferred = 0;  // bit 0: submitted triangles are queued, not filled at once
    std::uint64_t slot_count = 0;  // tile slots in use, 0 to 64
    RasterRect tile_slots[kTileSlots];
    RasterRect dirty_bounds;  // touched in the main layer
    RasterRect light_bounds;  // touched in the light layers
    // The additive layer's pixels, or null: light under a model pixel is erased or dimmed there.
    std::uint8_t* cover_pixels = nullptr;
    std::uint64_t cover_bytes = 0;
    const PointLight* point_lights = nullptr;  // this frame's
    std::uint64_t point_light_count = 0;
    float screen_origin[2] = {0.0f, 0.0f};  // the scroll subtracted from projected points
    // The projected extent of the current model.
    float screen_min[2] = {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity()};
    float screen_max[2] = {-std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};
};

}  // namespace halvren::world::state
