/*
 * Rasterises effect billboards in software into a level's model layer. A queued sprite first gets
 * its frame images, loaded on first use and kept in the level view, then a blend word, then four
 * corners in layer pixels, and goes out as two triangles. The blend word picks the target: alpha
 * blending uses opacity in the main layer, while add and screen put alpha-scaled light into their
 * own light layers and mark them as drawn. The frame images are only borrowed, so they last no
 * longer than their cache entry.
 */
#include "render/effects/effect_quads.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/memory_boundary.h"
#include "base/text.h"
#include "data/archive/safe_path.h"
#include "render/effects/effect_textures.h"
#include "render/raster/rasteriser.h"
#include "render/scene/draw_context.h"
#include "world/state/view/projected_point.h"
#include "world/state/world.h"

namespace halvren::render {

namespace {

// Two bits per descriptor kind, lowest kind in the lowest bits: kinds 0 and 2 give word 1, kinds 3
// to 6 give word 2, and kinds 1 and 7 give word 0.
constexpr std::uint32_t kBlendMap = 0x2A91;

float quadClamp01(float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }

// The view's own source, else its layer's, else the drawing context's (a bare view has only that).
const data::TextureSource* textureSourceOf(const world::state::LevelView& view) {
    if (view.texture_source != nullptr) return view.texture_source;
    if (view.light_layers.texture_source != nullptr) return view.light_layers.texture_source;
    return view.draw_context != nullptr ? view.draw_context->textures : nullptr;
}

}  // namespace

std::optional<EffectFrames> effectFrameImages(world::state::LevelView& view, ModelCache& models, std::string_view name) {
    if (name.empty() || name.size() > kLongestEffectName) return std::nullopt;
    // The answer is filled in as the last step of the work below, and the returned status is
    // dropped, so a caller sees any failure as an empty answer.
    std::optional<EffectFrames> answer;
    (void)withMemoryBoundary([&]() -> Status {
        std::string key = text::toLowerAscii(name);
        if (auto found = view.effect_frames.find(key); found != view.effect_frames.end()) {
            // An empty stored list records an earlier load that produced no images, and the files
            // are not tried again.
            if (!found->second.empty()) answer = EffectFrames{found->second.data(), found->second.size()};
            return {};
        }
        const data::EffectDescriptor* descriptor = effectDescriptorByName(models, name);
        if (descriptor == nullptr) return {};
        std::vector<data::RgbaImage> images;
        const data::TextureSource* source = textureSourceOf(view);
        for (const std::string& frame : descriptor->frames) {
            if (source == nullptr) break;
            const Result<std::string> path = effectFramePath(name, frame);
            // A frame that cannot be resolved or loaded is left out and the later ones move up. If
            // the second of three fails, index 1 is the third frame's image.
            if (!path || !data::isSafeRelativePath(*path)) continue;
            Result<data::RgbaImage> image = data::loadTexture3dfImage(const_cast<data::TextureSource&>(*source), *path);
            if (image) images.push_back(std::move(*image));
        }
        images.shrink_to_fit();
        // The load factor is set just once per view, before the first entry goes in.
        if (view.effect_frames.empty()) view.effect_frames.max_load_factor(0.8f);
        auto& stored = view.effect_frames.emplace(std::move(key), std::move(images)).first->second;
        // The pointer is taken from the stored vector, since the local one has been moved from.
        if (!stored.empty()) answer = EffectFrames{stored.data(), stored.size()};
        return {};
    });
    return answer;
}

std::uint8_t effectQuadBlend(const EffectSprite& sprite, std::uint8_t descriptorKind) {
    std::uint32_t m = 0;
    if ((sprite.blend_given & 1u) != 0) m = sprite.blend;
    else if ((sprite.additive & 1u) != 0) m = kBlendAdd;
    else m = (kBlendMap >> (2u * (descriptorKind & 7u))) & 3u;
    m &= 3u;
    // Two bits can also hold 3, which is drawn as add.
    return static_cast<std::uint8_t>(m == 3u ? kBlendAdd : m);
}

void queueEffectQuad(const EffectQuadContext& context, const EffectSprite& sprite) {
    if (context.view == nullptr || context.layer == nullptr || context.models == nullptr) return;
    const std::optional<EffectFrames> frames = effectFrameImages(*context.view, *context.models, sprite.texture);
    if (!frames) return;
    const data::EffectDescriptor* descriptor = effectDescriptorByName(*context.models, sprite.texture);
    if (descriptor == nullptr) return;
    const std::uint8_t blend = effectQuadBlend(sprite, static_cast<std::uint8_t>(descriptor->blend));

    world::state::ModelLayer& layer = *context.layer;
    // The conditional makes a copy of the projection, and binding it to this reference keeps that
    // copy alive until the function ends.
    const world::state::CameraProjection& camera =
        context.view->world != nullptr ? context.view->world->projection : world::state::CameraProjection{};
    const auto corners = billboardCorners(camera, sprite.position, sprite.half_size);
    // A scale of 0 counts as 1, which keeps the quad from collapsing to a point. With scale 2 and
    // origin 100, a projected x of 150 lands on layer pixel 100.
    const float factor = static_cast<float>(layer.scale == 0 ? 1u : layer.scale);
    world::state::ScreenVertex screen[4];
    for (int i = 0; i < 4; ++i) {
        const EffectVec3 c = corners[i];
        // All corners are checked before anything is submitted, so a bad one leaves the layer and
        // its flags untouched.
        if (!std::isfinite(c.x) || !std::isfinite(c.y) || !std::isfinite(c.z)) return;
        const world::state::ProjectedPoint p = world::state::projectWorldPoint(camera, {c.x, c.y, c.z});
        // The layer's depth grows with the distance, the projection's shrinks.
        screen[i] = {(p.x - layer.screen_origin[0]) * factor, (p.y - layer.screen_origin[1]) * factor, -p.depth};
    }

    // Frames repeat past the end: frame 7 of 3 shows image 1. The count cannot be 0 here, because
    // an empty list is never returned as an answer.
    const data::RgbaImage& image = frames->images[sprite.frame % frames->count];
    const world::state::RasterMaterial material = world::state::materialOf(image);
    world::state::TriangleStyle style;
    style.mip_levels = nullptr;
    style.mip_count = 0;
    style.uv_scale = 1.0f;
    style.depth_bias = 0.0f;
    style.effect_amount = sprite.k;
    // The quad leaves no depth behind, so it does not hide things submitted after it.
    style.depth_write = 0;
    style.wrap = 0;
    style.material_effect = static_cast<world::state::MaterialEffect>(sprite.program & 3u);
    world::state::LightColour light{sprite.red, sprite.green, sprite.blue};
    if (blend == kBlendAlpha) {
        style.light_layer = nullptr;
        style.opacity = quadClamp01(sprite.alpha);
        style.texture_alpha = 1;
    } else {
        const float a = quadClamp01(sprite.alpha);
        light = {light.r * a, light.g * a, light.b * a};
        // The alpha is already in the light colour, so full opacity keeps it from being applied
        // twice.
        style.opacity = 1.0f;
        if (blend == kBlendScreen) {
            style.light_layer = &layer.screen;
            style.screen_blend = 1;
            layer.screen_drawn = 1;
        } else {
            style.light_layer = &layer.additive;
            layer.add_drawn = 1;
        }
    }
    const raster::LightColours lights{light, light, light};
    raster::submitTriangle(layer, {screen[0], screen[1], screen[2]}, {{{0, 0}, {1, 0}, {1, 1}}}, material, lights, style);
    raster::submitTriangle(layer, {screen[0], screen[2], screen[3]}, {{{0, 0}, {1, 1}, {0, 1}}}, material, lights, style);
    // The flag is only ever set here, never cleared, so one flag can serve a whole run of sprites
    // if the caller resets it first.
    if (context.drawn != nullptr) *context.drawn = 1;
}

}  // namespace halvren::render
