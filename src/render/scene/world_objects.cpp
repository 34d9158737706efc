// The world-objects pass, step 8 of the scene: the model layer's frame
// around its phases (depth, shadow casting, models, shadows), the worker
// jobs, and the upload of what changed.
#include "render/scene/world_objects.h"

#include <SDL3/SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "base/log.h"
#include "base/memory_boundary.h"
#include "platform/pieces.h"
#include "render/effects/combat_visuals.h"
#include "render/raster/rasteriser.h"
#include "render/scene/draw_context.h"
#include "render/scene/object_submit.h"
#include "render/scene/scene_depth.h"
#include "render/scene/scene_passes.h"
#include "script/runtime/runtime.h"
#include "script/runtime/trait_calls.h"
#include "world/state/world.h"

namespace halvren::render {

namespace {

using world::state::ModelLayer;
using world::state::PointLight;
using world::state::RasterRect;

// objectPassState stores this beside the state it creates, as the function that frees it.
void destroyState(ObjectPassState* state) { delete state; }

// Adds the ticks since `start` to a part's sum on the way out.
class PartTimer {
public:
    // The sum is held by reference and must outlive the timer. What is counted is the enclosing
    // scope, including one left early by a failed step.
    explicit PartTimer(std::atomic<std::uint64_t>& sum) : sum_(sum), start_(SDL_GetPerformanceCounter()) {}
    ~PartTimer() { sum_.fetch_add(SDL_GetPerformanceCounter() - start_); }
    PartTimer(const PartTimer&) = delete;
    PartTimer& operator=(const PartTimer&) = delete;

private:
    std::atomic<std::uint64_t>& sum_;
    std::uint64_t start_;
};

// A light flash's colour: its own where the record has one, else white, × its level.
template <class Flash>
PointLight flashLight(const Flash& flash) {
    // Starts as white times the level. The test for colour fields is settled at compile time, so a
    // record without them still compiles. Red 0.5 at level 0.8 gives 0.4.
    PointLight light{flash.x, flash.y, flash.z, flash.level, flash.level, flash.level, flash.radius};
    if constexpr (requires { flash.red; flash.green; flash.blue; }) {
        light.r = flash.red * flash.level;
        light.g = flash.green * flash.level;
        light.b = flash.blue * flash.level;
    }
    return light;
}

// Bytes set to one value: rows of the layer's buffers.
struct ClearRegion {
    std::uint8_t* data = nullptr;
    std::uint64_t bytes = 0;
    int fill = 0;
};

// The rows y0 .. y1 − 1 of a buffer of `width` elements of `bytes` each, to be set to `fill` bytes.
ClearRegion rowsOf(void* data, std::uint64_t total, std::uint32_t width, std::uint32_t bytes, std::uint32_t y0,
                   std::uint32_t y1, int fill) {
    // A missing buffer or zero width yields a region of 0 bytes. clearRegions gives such a region
    // no pieces, so its null pointer never reaches memset.
    if (data == nullptr || width == 0) return {};
    const std::uint64_t row = std::uint64_t{width} * bytes;
    // Whole rows that the buffer really holds; y1 is cut to this count, so a range beyond the
    // buffer's end shrinks instead of writing past it.
    const std::uint64_t rows = total / row;
    const std::uint64_t end = std::min<std::uint64_t>(y1, rows);
    if (y0 >= end) return {};
    return {static_cast<std::uint8_t*>(data) + y0 * row, (end - y0) * row, fill};
}

// The regions set in pieces over the pool: at a factor of 4 they are tens of
// megabytes, the longest step of the frame on one thread.
void clearRegions(std::span<const ClearRegion> regions, platform::WorkerPool* pool) {
    constexpr std::uint64_t kPiece = platform::kMemoryPieceBytes;
    // Running piece totals, one more than the four regions resetLayer can pass. With a piece size
    // P, regions of 2.5 P and 1 P give 0, 3, 4, so piece 3 is the start of the second region.
    std::array<std::uint64_t, 5> first{};
    const std::size_t count = std::min<std::size_t>(regions.size(), first.size() - 1);
    for (std::size_t r = 0; r < count; ++r) first[r + 1] = first[r] + (regions[r].bytes + kPiece - 1) / kPiece;
    platform::runPieces(pool, first[count], [&](std::uint64_t piece) {
        // Finds the region whose range holds this piece. An empty region has equal totals on both
        // sides and is stepped over.
        std::size_t r = 0;
        while (first[r + 1] <= piece) ++r;
        const std::uint64_t offset = (piece - first[r]) * kPiece;
        // The minimum shortens a region's last piece to the bytes that are left, here 0.5 P for
        // the first region of the example.
        std::memset(regions[r].data + offset, regions[r].fill, std::min(kPiece, regions[r].bytes - offset));
    }, platform::kMemoryPiecesPerHelper);
}

// The last frame's tile slots, merged, as the only places it wrote: every
// pixel a triangle or a shadow writes lies in a slot, and everything outside
// them is clear already. Cleared in pieces of rows over the pool: less than
// the bounds' whole rows where the objects stand apart.
bool clearSlots(ModelLayer& layer, platform::WorkerPool* pool) {
    // Returns false before writing anything when it cannot work from the slots. resetLayer then
    // clears the full rows of the dirty bounds instead.
    const std::uint32_t w = layer.colour.width, h = layer.colour.height;
    const std::uint64_t pixels = std::uint64_t{w} * h;
    const bool fineDepth = layer.scale >= 2;
    if (layer.slot_count == 0 || layer.slot_count > world::state::kTileSlots || pixels == 0 ||
        layer.colour.buffer.data == nullptr || layer.colour.buffer.bytes / 4 < pixels ||
        (fineDepth && (layer.depth.data == nullptr || layer.depth.bytes / 4 < pixels)))
        return false;
    std::array<RasterRect, world::state::kTileSlots> rects;
    std::size_t count = 0;
    for (std::uint64_t i = 0; i < layer.slot_count; ++i) {
        const RasterRect& slot = layer.tile_slots[i];
        // Slots are cut to the layer and those left without area are dropped. The row size is
        // therefore above 0 when it divides the piece size below.
        const RasterRect r{slot.x0, slot.y0, std::min(slot.x1, w), std::min(slot.y1, h)};
        if (r.x0 < r.x1 && r.y0 < r.y1) rects[count++] = r;
    }
    // Besides saving work, merging makes the rectangles disjoint, so two workers never write the
    // same pixels at the same time.
    count = mergeOverlappingRects(std::span<RasterRect>(rects.data(), count));
    // Pieces of about 256 KiB of rows of one rectangle.
    std::array<std::uint64_t, world::state::kTileSlots + 1> first{};
    std::array<std::uint32_t, world::state::kTileSlots> rowsPer{};
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint64_t rowBytes = std::uint64_t{rects[i].x1 - rects[i].x0} * 4;
        const std::uint32_t rows = rects[i].y1 - rects[i].y0;
        // At least one row per piece, even if a row is larger than a piece. With pieces of 256
        // KiB, a rectangle 1024 pixels wide has 4096 bytes a row and takes 64 rows per piece, so
        // 150 rows make 3 pieces.
        rowsPer[i] = static_cast<std::uint32_t>(std::clamp<std::uint64_t>(platform::kMemoryPieceBytes / rowBytes, 1, rows));
        first[i + 1] = first[i] + (rows + rowsPer[i] - 1) / rowsPer[i];
    }
    auto* colour = static_cast<std::uint8_t*>(layer.colour.buffer.data);
    auto* depth = static_cast<std::uint8_t*>(layer.depth.data);
    platform::runPieces(pool, first[count], [&](std::uint64_t piece) {
        std::size_t i = 0;
        while (first[i + 1] <= piece) ++i;
        const RasterRect& r = rects[i];
        // Pieces count on from the rectangle's first one. In the example above, the third starts
        // 128 rows down and the minimum below ends it after 22.
        const std::uint32_t y0 = r.y0 + static_cast<std::uint32_t>(piece - first[i]) * rowsPer[i];
        const std::uint32_t y1 = std::min(r.y1, y0 + rowsPer[i]);
        const std::uint64_t rowBytes = std::uint64_t{r.x1 - r.x0} * 4;
        for (std::uint32_t y = y0; y < y1; ++y) {
            // Both buffers use four bytes per pixel and the layer's full width as the row length,
            // so one offset serves colour and depth.
            const std::uint64_t at = (std::uint64_t{y} * w + r.x0) * 4;
            std::memset(colour + at, 0, rowBytes);
            if (fineDepth) std::memset(depth + at, 0xFF, rowBytes);
        }
    }, platform::kMemoryPiecesPerHelper);
    return true;
}

// Step 4: the layer emptied where the last frame drew.
void resetLayer(ModelLayer& layer, ObjectPassState& state, platform::WorkerPool* pool) {
    const std::uint32_t w = layer.colour.width, h = layer.colour.height;
    // At factor 1 the depth buffer is left alone here; from factor 2 up it is filled with 0xFF
    // bytes alongside the colour.
    const bool fineDepth = layer.scale >= 2;
    std::array<ClearRegion, 4> regions;
    std::size_t count = 0;
    // Once the whole layer has been cleared, only the last frame's marks need removing.
    // drawWorldObjects sets the flag back to 0 when the buffer, size or factor changes, which
    // leads to a full clear again.
    if (state.cleared_once != 0) {
        const RasterRect& b = layer.dirty_bounds;
        // clearSlots does its clearing at once. Regions are queued for clearRegions only when it
        // declines, and empty bounds need neither.
        if (!b.empty() && !clearSlots(layer, pool)) {
            regions[count++] = rowsOf(layer.colour.buffer.data, layer.colour.buffer.bytes, w, 4, b.y0, b.y1, 0);
            if (fineDepth) regions[count++] = rowsOf(layer.depth.data, layer.depth.bytes, w, 4, b.y0, b.y1, 0xFF);
        }
    } else {
        regions[count++] = rowsOf(layer.colour.buffer.data, layer.colour.buffer.bytes, w, 4, 0, h, 0);
        if (fineDepth) regions[count++] = rowsOf(layer.depth.data, layer.depth.bytes, w, 4, 0, h, 0xFF);
        state.cleared_once = 1;
    }
    // Bounds and slots start empty for the new frame, but only after the code above has read them
    // to know what to clear.
    layer.dirty_bounds = RasterRect{};
    layer.slot_count = 0;
    // The two light layers share one set of bounds, and each is cleared only if the last frame
    // marked it as drawn.
    if (!layer.light_bounds.empty()) {
        if (layer.add_drawn != 0)
            regions[count++] = rowsOf(layer.additive.buffer.data, layer.additive.buffer.bytes, w, 4,
                                      layer.light_bounds.y0, layer.light_bounds.y1, 0);
        if (layer.screen_drawn != 0)
            regions[count++] = rowsOf(layer.screen.buffer.data, layer.screen.buffer.bytes, w, 4,
                                      layer.light_bounds.y0, layer.light_bounds.y1, 0);
    }
    clearRegions(std::span<const ClearRegion>(regions.data(), count), pool);
    // These records are reset after their last use as the list of what to clear; resetting them
    // earlier would leave old light in the buffers.
    layer.light_bounds = RasterRect{};
    layer.add_drawn = 0;
    layer.screen_drawn = 0;
    // A frame that ended between casting and runShadowJobs can leave triangles behind. Emptying
    // both here keeps them out of this frame's mask.
    state.shadow_tiles.fill({});
    state.shadow_triangles.clear();
}

// Used for counting the lights and again for filling them, so that both walks agree on which
// projectiles count.
bool rocketLit(const world::state::Projectile& flight) { return flight.rocket == 1 && flight.finished == 0; }

// Step 6: the level's lights, then the flashes, the rockets in flight and the shocked actors.
Status setLights(world::state::LevelView& view, ObjectPassState& state) {
    ModelLayer& layer = view.light_layers;
    const world::state::World& world = *view.world;
    const data::LevelBackground& bg = view.background;
    // The lights are counted first, allocated once and then filled. Each condition here must match
    // its twin in the filling part below, otherwise more lights would be written than the array
    // holds.
    std::size_t count = world.light_flashes.size();
    if (bg.hasLighting) count += bg.lights.size();
    count += static_cast<std::size_t>(std::count_if(world.projectiles.begin(), world.projectiles.end(), rocketLit));
    if (world.runtime)
        for (const auto& object : world.runtime->objects)
            if (object->engine != nullptr && object->engine->kind == world::state::ObjectKind::actor &&
                object->engine->placed == 1 && object->engine->shock_state == 1)
                ++count;
    // The array lives in the arena, so the pointer given to the layer is good only until
    // drawWorldObjects resets the arena for the next drawn frame.
    PointLight* lights = count != 0 ? state.arena.array<PointLight>(count) : nullptr;
    if (count != 0 && lights == nullptr) return Error::OutOfMemory;
    std::size_t made = 0;
    if (bg.hasLighting) {
        for (const data::OmniLight& l : bg.lights)
            lights[made++] = {l.pos[0], l.pos[1], l.pos[2], l.color[0], l.color[1], l.color[2], l.range};
        for (int k = 0; k < 3; ++k) {
            layer.lights.ambient[k] = bg.ambient[k];
            layer.lights.directional_color[k] = bg.directionalColor[k];
        }
    } else {
        // A level without lighting of its own gets an even grey: 0.3 ambient and 0.5 directional
        // in each channel.
        for (int k = 0; k < 3; ++k) {
            layer.lights.ambient[k] = 0.3f;
            layer.lights.directional_color[k] = 0.5f;
        }
    }
    for (const world::state::LightFlash& flash : world.light_flashes) lights[made++] = flashLight(flash);
    const float scale = actorScaleValue(world.level_object);
    // A rocket's light is orange (1, about 0.5, about 0.25) and its range follows the actor scale:
    // at scale 0.5 it reaches 450.
    for (const world::state::Projectile& flight : world.projectiles)
        if (rocketLit(flight))
            lights[made++] = {flight.position.x, flight.position.y, flight.position.z, 1.0f, 128.0f / 255.0f, 64.0f / 255.0f,
                              900.0f * scale};
    if (world.runtime)
        for (const auto& object : world.runtime->objects) {
            const world::state::WorldObject* r = object->engine;
            // The counting condition turned round: whatever was not counted above is skipped here.
            if (r == nullptr || r->kind != world::state::ObjectKind::actor || r->placed != 1 || r->shock_state != 1)
                continue;
            const script::runtime::Point3 at = script::runtime::positionOf(*object);
            // A bluish light raised above the actor's position. Height and range both follow the
            // actor scale, so a light level of 60 at scale 0.5 lifts it by 30.
            lights[made++] = {at.x, at.y, at.z + r->shock_light_level * scale, 0.5f, 0.5f, 1.0f,
                              r->shock_light_range * scale};
        }
    // Pointer and count are published together once the array is filled. Without lights the
    // pointer is null and the count 0.
    layer.point_lights = lights;
    layer.point_light_count = made;
    return {};
}

// Step 10: the mask, its reduction, the darkening, and the shadowed tiles as slots.
void runShadowJobs(world::state::LevelView& view, ObjectPassState& state, platform::WorkerPool* pool) {
    ModelLayer& layer = view.light_layers;
    // The mask, its coverage and spans depend on the triangles alone: the
    // same triangles as the last mask's (a still frame) keep all three.
    const std::vector<raster::ShadowTriangle>& triangles = state.shadow_triangles;
    // Sizes are compared first so that memcmp reads equal lengths, and empty lists skip it because
    // their data may be null. Comparing bytes errs to one side: values that are equal but stored
    // differently only cost a new mask.
    const bool sameMask = state.mask_valid != 0 && state.mask_triangles.size() == triangles.size() &&
                          (triangles.empty() || std::memcmp(state.mask_triangles.data(), triangles.data(),
                                                            triangles.size() * sizeof(raster::ShadowTriangle)) == 0);
    // The job sits on this stack frame and is shared by pointer with the helpers, so the group
    // must be waited for before the function goes on.
    raster::ShadowMaskJob mask;
    mask.mask = state.shadow_mask.data();
    mask.triangles = triangles;
    // Each band reduces its own coverage rows as it ends.
    mask.coverage = state.shadow_coverage.data();
    mask.spans = state.shadow_spans.data();
    if (!sameMask) {
        std::fill(state.shadow_mask.begin(), state.shadow_mask.end(), std::uint8_t{0});
        // The old mask is gone from here on. The flag returns to 1 only when the triangles that
        // made the new one have been kept for comparison.
        state.mask_valid = 0;
        platform::WorkGroup group;
        const std::uint32_t helpers = platform::helpersFor(pool, raster::kShadowMaskSide / 32);
        if (helpers != 0) pool->enqueueCopies(group, &raster::rasterShadowMaskTask, &mask, helpers);
        // The calling thread works on the same job as the helpers, and does all of it when there
        // are none.
        raster::rasterShadowMask(mask);
        if (pool != nullptr) pool->wait(group);
        (void)withMemoryBoundary([&]() -> Status {
            state.mask_triangles.assign(triangles.begin(), triangles.end());
            return {};
        });
        // The copy's result is discarded, so the size tells whether it was made. If it was not,
        // the flag stays 0 and the next call draws the mask again.
        state.mask_valid = state.mask_triangles.size() == triangles.size() ? 1 : 0;
    }
    // The local name refers to this same list, so it may be emptied only after the mask is drawn
    // and the copy taken.
    state.shadow_triangles.clear();
    // The arena hands out raw bytes: the job is constructed in place below and destroyed by hand
    // at the end. Without memory the function returns and the layer keeps its undarkened pixels.
    auto* apply = static_cast<raster::ShadowApplyJob*>(state.arena.allocate(sizeof(raster::ShadowApplyJob),
                                                                             alignof(raster::ShadowApplyJob)));
    if (apply == nullptr) return;
    new (apply) raster::ShadowApplyJob();
    raster::startShadowApply(*apply, layer);
    apply->coverage = state.shadow_coverage.data();
    apply->spans = state.shadow_spans.data();
    apply->tiles = state.shadow_tiles.data();
    apply->camera = view.world->projection;
    apply->strength = view.background.shadowIntensity;
    apply->bias = shadowDepthBias(view, state);
    {
        platform::WorkGroup group;
        const std::uint32_t helpers = platform::helpersFor(pool, apply->item_count);
        if (helpers != 0) pool->enqueueCopies(group, &raster::applyShadowTilesTask, apply, helpers);
        // This thread shares the tiles with the helpers as for the mask. The wait after it makes
        // the counters and tile bounds read below final.
        raster::applyShadowTiles(*apply);
        if (pool != nullptr) pool->wait(group);
    }
    // The counter is signed, so a negative value is raised to 0 before the cast; as an unsigned
    // number, −1 would become enormous.
    layer.shadow_lit = static_cast<std::uint64_t>(std::max(apply->lit.load(), 0));
    layer.shadow_cut_bg = static_cast<std::uint64_t>(std::max(apply->cut_bg.load(), 0));
    const std::uint32_t factor = layer.scale != 0 ? layer.scale : 1;
    for (std::uint32_t i = 0; i < raster::kShadowTiles; ++i) {
        const std::uint64_t x0 = apply->minima[i].x.load(), y0 = apply->minima[i].y.load();
        const std::uint64_t x1 = apply->maxima[i].x.load(), y1 = apply->maxima[i].y.load();
        // A tile whose smallest x is not below its largest has no shadowed area and takes no slot.
        if (!(x0 < x1)) continue;
        // A new slot is opened when there is none yet, or when the last one is in use and the
        // table has room. An empty last slot is reused. With a full table, further tiles widen the
        // last slot, so the next clear and upload still cover them, with a larger rectangle.
        if (layer.slot_count == 0 ||
            (layer.slot_count < world::state::kTileSlots && !layer.tile_slots[layer.slot_count - 1].empty())) {
            layer.tile_slots[layer.slot_count] = RasterRect{};
            ++layer.slot_count;
        }
        // Tile bounds are multiplied by the factor to become layer pixels: 10 to 20 at factor 2
        // becomes 20 to 40. The product is formed in 64 bits and capped to fit 32.
        const auto scaled = [factor](std::uint64_t v) {
            return static_cast<std::uint32_t>(std::min<std::uint64_t>(v * factor, 0xFFFFFFFFu));
        };
        // Both records must grow together: the slots drive the upload and the piecewise clear,
        // while the bounds are the fallback when clearSlots declines.
        raster::mergeRect(layer.dirty_bounds, scaled(x0), scaled(y0), scaled(x1), scaled(y1));
        raster::mergeRect(layer.tile_slots[layer.slot_count - 1], scaled(x0), scaled(y0), scaled(x1), scaled(y1));
    }
    apply->~ShadowApplyJob();
}

// A signature of what the pass draws besides the tick: the view's settings and
// each object's placement and look, so that an edit in a frozen world shows.
std::uint64_t sceneRevision(const world::state::LevelView& view) {
    // Each byte is mixed in by xor and multiply, so order matters as well as content. Equal
    // signatures let drawWorldObjects reuse the last picture, so a new setting or object property
    // that changes the picture has to be added here.
    std::uint64_t h = 1469598103934665603ull;
    const auto mix = [&h](const void* data, std::size_t bytes) {
        const auto* p = static_cast<const std::uint8_t*>(data);
        for (std::size_t i = 0; i < bytes; ++i) h = (h ^ p[i]) * 1099511628211ull;
    };
    // Hashes the value's own bytes. For a pointer that is the address and not what it points to,
    // so text goes through mix directly.
    const auto add = [&mix](const auto& value) { mix(&value, sizeof(value)); };
    add(view.no_depth);
    add(view.shadow_debug);
    add(view.model_scale);
    add(view.draw_shadows);
    add(view.objects);
    if (view.world == nullptr || !view.world->runtime) return h;
    const world::state::World& world = *view.world;
    // These lists enter by length only. Changes inside a list of unchanged length are left to the
    // tick in the cache key and the effect clock below.
    add(world.morphs.size());
    add(world.light_flashes.size());
    // What a combat level queues into the layer moves with the effect clock and the lists.
    add(world.effect_tick);
    add(world.effects.size());
    add(world.particle_groups.size());
    add(world.projectiles.size());
    add(world.trails.size());
    for (const auto& object : world.runtime->objects) {
        const world::state::WorldObject* r = object->engine;
        if (r == nullptr || r->kind == world::state::ObjectKind::level) continue;
        const script::runtime::Point3 at = script::runtime::positionOf(*object);
        // The object's address makes a replacement count as a change even if it looks and stands
        // exactly the same.
        add(object.get());
        add(object->active);
        add(at);
        add(r->disabled);
        add(r->drawn);
        add(r->placed);
        add(r->alpha);
        add(r->fade_state);
        add(r->fade_ticks);
        add(r->shock_state);
        add(r->draw_frame);
        add(r->angle);
        add(r->scale);
        // The mesh name is hashed by its characters, so a new name of the same length still
        // changes the signature.
        const std::string_view mesh = script::runtime::meshmorphName(*object);
        mix(mesh.data(), mesh.size());
        if (const script::runtime::VarSlot* angle = script::runtime::angleSlot(*object))
            add(script::runtime::valueAsFloat(angle->value));
    }
    return h;
}

// Only the far edges are cut. A rectangle wholly outside comes back with its start at or past its
// end, which callers test for.
RasterRect clipped(RasterRect r, std::uint32_t width, std::uint32_t height) {
    r.x1 = std::min(r.x1, width);
    r.y1 = std::min(r.y1, height);
    return r;
}

// An empty rectangle is passed over instead of merged; its zero corners would otherwise stretch
// the union to the layer's top left.
RasterRect unionOf(const RasterRect& a, const RasterRect& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    return RasterRect{std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

// A texture of the same kind, size and drawing modes; none when refused.
platform::TextureHandle sameKindOf(SDL_Texture* texture) {
    // A null texture leads to an empty result without a query, and so does any property or mode
    // that cannot be read.
    SDL_Renderer* renderer = texture != nullptr ? SDL_GetRendererFromTexture(texture) : nullptr;
    const SDL_PropertiesID props = texture != nullptr ? SDL_GetTextureProperties(texture) : 0;
    SDL_BlendMode blend = SDL_BLENDMODE_NONE;
    SDL_ScaleMode scale = SDL_SCALEMODE_NEAREST;
    if (renderer == nullptr || props == 0 || !SDL_GetTextureBlendMode(texture, &blend) ||
        !SDL_GetTextureScaleMode(texture, &scale))
        return {};
    platform::TextureHandle made(SDL_CreateTexture(
        renderer, static_cast<SDL_PixelFormat>(SDL_GetNumberProperty(props, SDL_PROP_TEXTURE_FORMAT_NUMBER, 0)),
        static_cast<SDL_TextureAccess>(SDL_GetNumberProperty(props, SDL_PROP_TEXTURE_ACCESS_NUMBER, 0)),
        static_cast<int>(SDL_GetNumberProperty(props, SDL_PROP_TEXTURE_WIDTH_NUMBER, 0)),
        static_cast<int>(SDL_GetNumberProperty(props, SDL_PROP_TEXTURE_HEIGHT_NUMBER, 0))));
    // Both modes must match the original, because the two textures take turns on screen. A copy
    // that refuses either is dropped with its handle.
    if (!made || !SDL_SetTextureBlendMode(made.get(), blend) || !SDL_SetTextureScaleMode(made.get(), scale)) return {};
    return made;
}

// The spare set, made on first use like the view's, traded for the view's
// with each set's own last rectangles; the view's then holds the set this
// frame writes. A set that cannot be made whole leaves one set in use.
void tradeLayerTextures(world::state::LevelView& view, ObjectPassState& state) {
    SpareLayerTextures& spare = state.spare;
    // The last trade noted which texture it left in the view. If another is there now, the view's
    // textures were remade and the spare set no longer matches. Resetting it also clears the mark
    // of an earlier attempt.
    if (spare.left != nullptr && spare.left != view.blend_layer.get()) spare = SpareLayerTextures{};
    if (!spare.model) {
        // One attempt per set of view textures: after a refusal, later frames go on with a single
        // set instead of trying each time.
        if (spare.tried != 0) return;
        spare.tried = 1;
        // Built in a local first, so that a set missing one of its textures is released on return
        // and never traded into the view.
        SpareLayerTextures made;
        made.model = sameKindOf(view.blend_layer.get());
        if (view.add_layer) made.additive = sameKindOf(view.add_layer.get());
        if (view.screen_layer) made.screen = sameKindOf(view.screen_layer.get());
        if (!made.model || (view.add_layer && !made.additive) || (view.screen_layer && !made.screen)) return;
        spare.model = std::move(made.model);
        spare.additive = std::move(made.additive);
        spare.screen = std::move(made.screen);
    }
    std::swap(view.blend_layer, spare.model);
    std::swap(view.add_layer, spare.additive);
    std::swap(view.screen_layer, spare.screen);
    // The previous rectangles describe what one particular texture holds, so they travel with it.
    // With sets A and B, frame 3 writes A again and must wipe what frame 1 drew there, not what
    // frame 2 drew in B.
    std::swap(state.previous_count, spare.previous_count);
    std::swap(state.previous, spare.previous);
    std::swap(state.previous_additive, spare.previous_additive);
    std::swap(state.previous_screen, spare.previous_screen);
    spare.left = view.blend_layer.get();
}

// Step 12: the changed rectangles into the textures, then the textures over the scene.
Status uploadAndDraw(world::state::LevelView& view, ObjectPassState& state, SDL_Renderer* renderer,
                     platform::WorkerPool* pool, std::uint8_t textureSets) {
    PartTimer timer(scenePartTimes().upload_ticks);
    ModelLayer& layer = view.light_layers;
    // The trade comes before the previous rectangles are read, since it replaces them with those
    // of the set about to be written.
    if (textureSets > 1) tradeLayerTextures(view, state);
    // 1. and 2. The rectangles the last upload into these textures wrote and
    // this frame's, this frame's kept for the next.
    std::array<RasterRect, 2 * world::state::kTileSlots> rects;
    std::size_t count = 0;
    // Old rectangles are copied even where nothing is drawn now: the layer is clear there, and
    // copying that removes the last picture from the texture.
    for (std::uint64_t i = 0; i < state.previous_count; ++i) rects[count++] = state.previous[i];
    std::uint64_t slots = layer.slot_count;
    // The last slot may have been opened without receiving anything; it is neither copied nor
    // remembered.
    if (slots != 0 && layer.tile_slots[slots - 1].empty()) --slots;
    for (std::uint64_t i = 0; i < slots; ++i) rects[count++] = layer.tile_slots[i];
    // Remembered from the layer's own slots, because the merge below rewrites and reorders the
    // working list.
    state.previous_count = slots;
    for (std::uint64_t i = 0; i < slots; ++i) state.previous[i] = layer.tile_slots[i];
    // 3. and 4. Merged, then copied.
    count = mergeOverlappingRects(std::span<RasterRect>(rects.data(), count));
    const std::span<const std::uint8_t> pixels(static_cast<const std::uint8_t*>(layer.colour.buffer.data),
                                               layer.colour.buffer.bytes);
    for (std::size_t i = 0; i < count; ++i)
        HV_TRY(uploadLayerRect(view.blend_layer.get(), pixels, layer.colour.width, rects[i], pool));
    // 5. The light layers with their own previous rectangles.
    const auto light = [&](world::state::PixelLayer& source, SDL_Texture* texture, std::uint8_t used,
                           RasterRect& previous) -> Status {
        // An unused light layer keeps its previous rectangle. Its texture may still hold old
        // light, but redrawObjectLayers does not draw it, and the next frame that uses it wipes
        // that area through the union.
        if (used == 0 || texture == nullptr) return {};
        const RasterRect u = unionOf(previous, layer.light_bounds);
        // Replaced only after the union has taken in the old value.
        previous = layer.light_bounds;
        if (u.empty()) return {};
        return uploadLayerRect(texture,
                               std::span<const std::uint8_t>(static_cast<const std::uint8_t*>(source.buffer.data),
                                                             source.buffer.bytes),
                               layer.colour.width, u, pool);
    };
    HV_TRY(light(layer.additive, view.add_layer.get(), layer.add_drawn, state.previous_additive));
    HV_TRY(light(layer.screen, view.screen_layer.get(), layer.screen_drawn, state.previous_screen));
    // 6. Over the scene: the texture holds nothing outside what was copied now.
    state.shown.assign(rects.begin(), rects.begin() + static_cast<std::ptrdiff_t>(count));
    return redrawObjectLayers(view, renderer, view.blend_layer.get(), layer, state.shown);
}

}  // namespace

// One set of sums for the whole process, created on the first call; the timers in this pass add to
// it.
ScenePartTimes& scenePartTimes() {
    static ScenePartTimes times;
    return times;
}

ObjectPassState& objectPassState(world::state::LevelView& view) {
    // Made on the first call and returned unchanged after that. Mask and coverage get their full
    // size here because the shadow jobs write through plain pointers into them.
    if (view.objects_pass.state == nullptr) {
        view.objects_pass.state = new ObjectPassState();
        view.objects_pass.destroy = &destroyState;
        view.objects_pass.state->shadow_mask.assign(std::size_t{raster::kShadowMaskSide} * raster::kShadowMaskSide, 0);
        view.objects_pass.state->shadow_coverage.assign(
            std::size_t{raster::kShadowCoverageSide} * raster::kShadowCoverageSide, 0);
    }
    return *view.objects_pass.state;
}

// Unlike objectPassState it creates nothing, so the result is null until a pass has made the
// state.
const ObjectPassState* findObjectPassState(const world::state::LevelView& view) { return view.objects_pass.state; }

Status uploadLayerRect(SDL_Texture* texture, std::span<const std::uint8_t> pixels, std::uint32_t stride,
                       RasterRect rect, platform::WorkerPool* pool) {
    // Nothing to write to counts as success, as does a rectangle that lies outside the texture.
    if (texture == nullptr) return {};
    float tw = 0.0f, th = 0.0f;
    // Cut before locking, since the locked area has to lie within the texture. If the size cannot
    // be read, the rectangle is used as given.
    if (SDL_GetTextureSize(texture, &tw, &th)) rect = clipped(rect, static_cast<std::uint32_t>(tw), static_cast<std::uint32_t>(th));
    if (rect.x0 >= rect.x1 || rect.y0 >= rect.y1) return {};
    const SDL_Rect area{static_cast<int>(rect.x0), static_cast<int>(rect.y0), static_cast<int>(rect.x1 - rect.x0),
                        static_cast<int>(rect.y1 - rect.y0)};
    void* locked = nullptr;
    int pitch = 0;
    if (!SDL_LockTexture(texture, &area, &locked, &pitch)) {
        logSdlError();
        return Error::Sdl;
    }
    // A lock that succeeds without an address copies nothing, but the texture is still unlocked
    // below.
    if (locked != nullptr) {
        const std::uint64_t rowBytes = std::uint64_t{rect.x1 - rect.x0} * 4;
        // At least 1 after the check above, which the clamp needs to keep its lower limit from
        // exceeding its upper one.
        const std::uint32_t rows = rect.y1 - rect.y0;
        // Pieces of about 256 KiB.
        const std::uint32_t perPiece =
            static_cast<std::uint32_t>(std::clamp<std::uint64_t>(platform::kMemoryPieceBytes / std::max<std::uint64_t>(rowBytes, 1), 1, rows));
        platform::runPieces(pool, (rows + perPiece - 1) / perPiece, [&](std::uint64_t piece) {
            const std::uint32_t first = rect.y0 + static_cast<std::uint32_t>(piece) * perPiece;
            const std::uint32_t last = std::min(rect.y1, first + perPiece);
            for (std::uint32_t y = first; y < last; ++y) {
                // Source and target count differently: the source row starts from the layer's top
                // left with the stride in pixels, while locked memory starts at the rectangle's
                // own corner with a pitch in bytes.
                const std::uint64_t from = (std::uint64_t{stride} * y + rect.x0) * 4;
                // Stops before reading past the source. Later rows start further on, so the rest
                // of the piece would not fit either.
                if (from + rowBytes > pixels.size()) break;
                std::memcpy(static_cast<std::uint8_t*>(locked) +
                                std::uint64_t{y - rect.y0} * static_cast<std::uint64_t>(pitch),
                            pixels.data() + from, rowBytes);
            }
        }, platform::kMemoryPiecesPerHelper);
    }
    // The pieces write through the locked address, so the unlock has to follow them.
    SDL_UnlockTexture(texture);
    return {};
}

// Exact comparison is intended: a 1280 × 960 texture on a 640 × 480 view at scale 2 passes, a
// scale of 1.5 does not. Scales of 1, 2 and 4 also keep the divisions in unscaledPart exact.
bool mapsUnscaled(float texW, float texH, float viewW, float viewH, float sx, float sy) {
    return sx == sy && (sx == 1.0f || sx == 2.0f || sx == 4.0f) && viewW * sx == texW && viewH * sy == texH;
}

std::optional<LayerPart> unscaledPart(RasterRect r, float texW, float texH, float scale) {
    r = clipped(r, static_cast<std::uint32_t>(texW), static_cast<std::uint32_t>(texH));
    if (r.x0 >= r.x1 || r.y0 >= r.y1) return std::nullopt;
    const SDL_FRect source{static_cast<float>(r.x0), static_cast<float>(r.y0), static_cast<float>(r.x1 - r.x0),
                           static_cast<float>(r.y1 - r.y0)};
    // The source is in texture pixels and the target in view units. At scale 2, x 20 to 40 and y
    // 10 to 30 give source (20, 10, 20, 20) and target (10, 5, 10, 10).
    return LayerPart{source, SDL_FRect{source.x / scale, source.y / scale, source.w / scale, source.h / scale}};
}

std::optional<std::vector<LayerPart>> unscaledParts(std::span<const RasterRect> rects, float texW, float texH,
                                                    float viewW, float viewH, float sx, float sy) {
    // No value means that the rectangles cannot be drawn one by one; an empty list means that they
    // can, but none is visible.
    if (!mapsUnscaled(texW, texH, viewW, viewH, sx, sy)) return std::nullopt;
    std::vector<LayerPart> out;
    out.reserve(rects.size());
    for (const RasterRect& r : rects)
        if (const std::optional<LayerPart> part = unscaledPart(r, texW, texH, sx)) out.push_back(*part);
    return out;
}

Status redrawObjectLayers(world::state::LevelView& view, SDL_Renderer* renderer, SDL_Texture* modelTexture,
                          const ModelLayer& layer, std::optional<std::span<const RasterRect>> shown) {
    const auto draw = [renderer](SDL_Texture* texture) -> Status {
        if (!SDL_RenderTexture(renderer, texture, nullptr, nullptr)) {
            logSdlError();
            return Error::Sdl;
        }
        return {};
    };
    // The layer blended whole costs a full-frame pass; its rectangles cost
    // what they cover and give the same pixels.
    float tw = 0.0f, th = 0.0f, sx = 0.0f, sy = 0.0f;
    SDL_Rect viewport{};
    // The queries run left to right, so mapsUnscaled sees filled values. If one fails, or no
    // rectangles were given, the whole texture is drawn; an empty list draws no model pixels at
    // all.
    const bool byParts = modelTexture != nullptr && shown && SDL_GetTextureSize(modelTexture, &tw, &th) &&
                         SDL_GetRenderScale(renderer, &sx, &sy) && SDL_GetRenderViewport(renderer, &viewport) &&
                         mapsUnscaled(tw, th, static_cast<float>(viewport.w), static_cast<float>(viewport.h), sx, sy);
    if (byParts) {
        // The rectangles must not overlap, or their shared pixels would be blended twice. The list
        // from uploadAndDraw has been merged for that.
        for (const RasterRect& rect : *shown) {
            const std::optional<LayerPart> part = unscaledPart(rect, tw, th, sx);
            if (part && !SDL_RenderTexture(renderer, modelTexture, &part->source, &part->target)) {
                logSdlError();
                return Error::Sdl;
            }
        }
    } else if (modelTexture != nullptr) {
        HV_TRY(draw(modelTexture));
    }
    // The light layers follow the model layer and are drawn whole, each only if this layer's
    // contents include it.
    if (layer.add_drawn != 0 && view.add_layer) HV_TRY(draw(view.add_layer.get()));
    if (layer.screen_drawn != 0 && view.screen_layer) HV_TRY(draw(view.screen_layer.get()));
    return {};
}

std::size_t mergeOverlappingRects(std::span<RasterRect> rects) {
    std::size_t count = rects.size();
    // A grown rectangle can reach one that was already passed, so the passes repeat until one
    // merges nothing. Each merge shortens the list, so this ends.
    for (bool merged = true; merged;) {
        merged = false;
        for (std::size_t i = 0; i < count; ++i)
            for (std::size_t j = i + 1; j < count;) {
                const RasterRect& a = rects[i];
                const RasterRect& b = rects[j];
                // Strict comparisons: x ranges 0 to 10 and 10 to 20 only touch and stay apart.
                // Ranges 0 to 10 and 5 to 20 share pixels and, if the rows do too, become 0 to 20.
                if (a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1) {
                    rects[i] = RasterRect{std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1),
                                          std::max(a.y1, b.y1)};
                    // The last rectangle fills the gap and j stays, so it is tested next. The
                    // order is not kept, and entries from the returned count on are leftovers.
                    rects[j] = rects[count - 1];
                    --count;
                    merged = true;
                } else {
                    ++j;
                }
            }
    }
    return count;
}

void runModelRasterJob(ModelLayer& layer, platform::WorkerPool* pool) {
    // The caller raises this flag before queueing. A layer without it has nothing to rasterise
    // here.
    if (layer.deferred == 0) return;
    layer.deferred = 0;
    if (pool != nullptr) {
        raster::runRasterJob(layer, *pool);
    } else {
        // A pool made with 0 workers lets the same job run without a shared pool.
        platform::WorkerPool inline0(0);
        raster::runRasterJob(layer, inline0);
    }
    // Emptied so that the combat effects' job later in the frame does not draw the models a second
    // time.
    layer.queued.count = 0;
}

Status drawWorldObjects(world::state::LevelView& view, SDL_Renderer* renderer, const SceneInput& input) {
    // 1. Guards.
    ModelLayer& layer = view.light_layers;
    // A view that has nothing to draw into, or no world, is a success and leaves the cached state
    // untouched.
    if (view.lists_word == 0 || layer.present == 0 || view.world == nullptr || !view.blend_layer) return {};
    DrawContext* draw = view.draw_context;
    if (draw == nullptr || draw->modelCache == nullptr) return {};
    layer.shadow_debug = view.shadow_debug != 0 ? 1 : 0;
    ObjectPassState& state = objectPassState(view);
    const world::state::World& world = *view.world;
    const float scrollX = input.scrollX, scrollY = input.scrollY;

    // 2. The layer cache.
    LayerCacheKey key;
    key.world = &world;
    key.tick = world.tick;
    key.scroll_x = scrollX;
    key.scroll_y = scrollY;
    key.pixels = layer.colour.buffer.data;
    key.width = layer.colour.width;
    key.height = layer.colour.height;
    key.shadows = view.draw_shadows & 1;
    key.overlay_screen_open = view.overlay_screen_open & 1;
    // Computed last among the key's parts and compared with them: the tick covers a running world,
    // the signature covers edits while it stands still.
    key.revision = sceneRevision(view);
    const LayerCacheKey& old = state.key;
    if (view.layer_cache != 0 && state.key_valid != 0 && old.world == key.world && old.tick == key.tick &&
        old.scroll_x == key.scroll_x && old.scroll_y == key.scroll_y && old.pixels == key.pixels &&
        old.width == key.width && old.height == key.height && old.shadows == key.shadows &&
        old.overlay_screen_open == key.overlay_screen_open && old.revision == key.revision) {
        // Neither the layer nor the textures are touched on a match; the textures still hold the
        // last upload. If that frame drew nothing, nothing is drawn now.
        if (state.has_content != 0) return redrawObjectLayers(view, renderer, view.blend_layer.get(), layer, state.shown);
        return {};
    }
    state.key = key;
    state.key_valid = 1;
    // Returns to 1 only after the upload and draw have succeeded.
    state.has_content = 0;
    state.selected_box = {};
    // Ends the life of the last frame's lights and shadow job, so it must come before this frame
    // allocates its own.
    state.arena.reset();
    state.drawn = 0;
    // A layer remade at another size or factor starts clean: nothing of the old one is uploaded again.
    if (state.layer_pixels != layer.colour.buffer.data || state.layer_width != layer.colour.width ||
        state.layer_height != layer.colour.height || state.layer_factor != layer.scale) {
        state.layer_pixels = layer.colour.buffer.data;
        state.layer_width = layer.colour.width;
        state.layer_height = layer.colour.height;
        state.layer_factor = layer.scale;
        state.previous_count = 0;
        state.previous_additive = {};
        state.previous_screen = {};
        // The spare textures have the old layer's size. Dropping them also lets tradeLayerTextures
        // make a new set.
        state.spare = SpareLayerTextures{};
        state.cleared_once = 0;
    }
    // The subtraction is unsigned, so a tick that went backwards gives 0 instead of wrapping, as
    // does the first draw. From tick 100 to 105 it is 5.
    const std::uint64_t sinceDrawn = state.drawn_once != 0 && world.tick >= state.last_drawn_tick
                                         ? world.tick - state.last_drawn_tick
                                         : 0;
    // The tick is stored however the frame ends.
    struct StoreTick {
        // The destructor runs on each return after this point, failures included. A frame served
        // from the cache has left earlier and does not count as drawn.
        ObjectPassState& state;
        std::uint64_t tick;
        ~StoreTick() {
            state.last_drawn_tick = tick;
            state.drawn_once = 1;
        }
    } storeTick{state, world.tick};

    // 3. The depth mapping.
    chooseDepthMapping(view, state);
    platform::WorkerPool* pool = draw->pool;
    SubmitContext context{view, state, *draw->modelCache, scrollX, scrollY, sinceDrawn};
    // Shadows need the level's own lighting as well as the option.
    const bool shadows = view.draw_shadows != 0 && view.background.hasLighting;
    {
        // 4. to 7. The layer reset, the scene depth, the lights and the depth sprites.
        PartTimer timer(scenePartTimes().depth_prep_ticks);
        layer.screen_origin[0] = scrollX;
        layer.screen_origin[1] = scrollY;
        // The reset has to come before the scene depth: from factor 2 up it fills depth rows with
        // 0xFF and would wipe what was put there.
        resetLayer(layer, state, pool);
        fillSceneDepth(view, state, scrollX, scrollY, pool);
        HV_TRY(setLights(view, state));
        stampDepthSprites(view, state, scrollX, scrollY);
    }
    // 8. The shadow casters.
    if (shadows) {
        PartTimer timer(scenePartTimes().shadow_cast_ticks);
        HV_TRY(castShadows(context));
    }
    {
        // 9. The models, queued and rasterised in bands.
        PartTimer timer(scenePartTimes().model_raster_ticks);
        layer.queued.allocator = view.allocator;
        // runModelRasterJob does nothing without this flag, so it is raised before the models are
        // queued.
        layer.deferred = 1;
        layer.queued.count = 0;
        // Wrapped in a lambda so that a failed step returns here and not from the whole function,
        // which leaves room to take the flag and queue back.
        const Status submitted = [&]() -> Status {
            HV_TRY(submitGroundItems(context));
            HV_TRY(submitActors(context));
            HV_TRY(submitMorphModels(context));
            return submitAttachedEffects(context);
        }();
        // What was queued before a failure is not drawn: the frame ends here.
        if (!submitted) {
            layer.deferred = 0;
            layer.queued.count = 0;
            return submitted;
        }
        runModelRasterJob(layer, pool);
    }
    // 10. The shadows.
    if (shadows) {
        PartTimer timer(scenePartTimes().shadow_apply_ticks);
        // Runs after the models are in the layer, so they can be darkened, and before the combat
        // effects, which are therefore not darkened by it.
        runShadowJobs(view, state, pool);
        // Set even if no tile was shadowed, so with shadows on the upload runs each drawn frame
        // and wipes the places models have left.
        state.drawn = 1;
    }
    // 11. A combat level's effects, queued into the layer as quads and rasterised by a second job.
    if (world.level_object != nullptr && script::runtime::isCombatLevel(world.level_object->cls)) {
        // Counted into the same sum as the models, since it is a second run of the same
        // rasteriser.
        PartTimer timer(scenePartTimes().model_raster_ticks);
        layer.queued.allocator = view.allocator;
        layer.deferred = 1;
        layer.queued.count = 0;
        // The drawn mark is passed along because effects may be the only thing in the layer this
        // frame.
        queueCombatVisuals(view, layer, *draw->modelCache, &state.drawn);
        runModelRasterJob(layer, pool);
    }
    // 12. Upload and draw what this frame drew.
    if (state.drawn != 0) {
        // Without a mark nothing is uploaded or shown. The previous rectangles stay recorded, so
        // the next upload still wipes them.
        HV_TRY(uploadAndDraw(view, state, renderer, pool, draw->layerTextureSets));
        state.has_content = 1;
    }
    // 13. The tick is stored by storeTick.
    return {};
}

}  // namespace halvren::render
