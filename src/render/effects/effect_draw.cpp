/*
 * Draws effects straight through the SDL renderer, which keeps no depth, so later calls cover or
 * add to earlier ones. Clouds become sprites coloured by their material, a sprite becomes four
 * billboard corners, and those are projected into a quad that ends in one geometry call; the
 * screen rectangle joins at that last step because its points are already in pixels. The blend
 * mode belongs to the shared SDL texture rather than to the draw. Each path that changes it
 * therefore sets it before drawing and puts a mode back afterwards.
 */
#include "render/effects/effect_draw.h"

#include <SDL3/SDL.h>

#include <algorithm>
#include <cmath>

#include "render/effects/effect_textures.h"
#include "render/model_cache.h"
#include "render/raster/model_draw.h"
#include "world/state/view/projected_point.h"

namespace halvren::render {

namespace {

constexpr std::array<std::array<float, 2>, 4> kQuadUvs{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}};
// Both triangles share the diagonal from corner 0 to corner 2, so points and UVs must run around
// the edge of the quad; a crosswise order would fold it.
constexpr int kQuadIndices[6] = {0, 1, 2, 0, 2, 3};

bool finitePoint(EffectVec3 p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// std::clamp would hand a NaN through, so NaN is turned into 0 first and the item fades out
// completely.
float drawClamp01(float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }

// The colour scaled by the clamped alpha, or under alpha blending (index 2)
// carried as the vertex alpha.
EffectColour blendColour(float red, float green, float blue, float alpha, std::uint8_t index) {
    const float a = drawClamp01(alpha);
    if (index == 2) return {red, green, blue, a};
    // Here fading means darkening: red 0.8 at alpha 0.5 becomes 0.4 with vertex alpha 1, while
    // index 2 would keep 0.8 and carry 0.5 as the alpha.
    return {red * a, green * a, blue * a, 1.0f};
}

void setBlend(SDL_Texture* texture, std::uint32_t mode) { setEffectBlend(texture, mode); }

void drawVertices(DrawContext& context, SDL_Texture* texture, const std::array<std::array<float, 2>, 4>& points,
                  const std::array<std::array<float, 2>, 4>& uvs, EffectColour colour) {
    if (context.renderer == nullptr) return;
    SDL_Vertex vertices[4];
    for (int i = 0; i < 4; ++i) {
        vertices[i].position = {points[i][0], points[i][1]};
        vertices[i].color = {colour[0], colour[1], colour[2], colour[3]};
        vertices[i].tex_coord = {uvs[i][0], uvs[i][1]};
    }
    SDL_RenderGeometry(context.renderer, texture, vertices, 4, kQuadIndices, 6);
}

}  // namespace

void drawEffectQuad(DrawContext& context, const EffectView& view, SDL_Texture* texture,
                    const std::array<EffectVec3, 4>& corners, const std::array<std::array<float, 2>, 4>& uvs,
                    EffectColour colour) {
    std::array<std::array<float, 2>, 4> points{};
    for (int i = 0; i < 4; ++i) {
        // Nothing is drawn until all four corners have passed, so one bad corner drops the whole
        // quad rather than bending it.
        if (!finitePoint(corners[i])) return;
        const world::state::ProjectedPoint p =
            world::state::projectWorldPoint(view.camera, {corners[i].x, corners[i].y, corners[i].z});
        points[i] = {p.x - view.scroll[0], p.y - view.scroll[1]};
        // Finite corners do not guarantee a finite screen point, so the projected result gets its
        // own test.
        if (!std::isfinite(points[i][0]) || !std::isfinite(points[i][1])) return;
    }
    drawVertices(context, texture, points, uvs, colour);
}

void drawEffectSprite(DrawContext& context, const EffectView& view, const EffectSprite& sprite) {
    if (!finitePoint(sprite.position) || !std::isfinite(sprite.half_size)) return;
    float alpha = sprite.alpha;
    // Program 1 uses k as a fade: alpha 0.8 with k 0.25 draws at 0.6.
    if (sprite.program == 1) alpha *= 1.0f - sprite.k;
    // -1 means no override. A blend given by the sprite wins over its additive flag, and with
    // neither the texture draws in the mode it already has.
    int override = -1;
    if (sprite.blend_given == 1) override = blendWordIndex(sprite.blend);
    else if ((sprite.additive & 1u) != 0) override = 1;
    const EffectTextures textures = effectTexturesByName(context, sprite.texture);
    if (textures.loaded == 0 || textures.count == 0) return;
    SDL_Texture* texture = textures.frame(sprite.frame);
    const std::uint8_t index = override >= 0 ? static_cast<std::uint8_t>(override) : textures.blendKind;
    if (override >= 0) setBlend(texture, contextBlendMode(context, index));
    drawEffectQuad(context, view, texture, billboardCorners(view.camera, sprite.position, sprite.half_size), kQuadUvs,
                   blendColour(sprite.red, sprite.green, sprite.blue, alpha, index));
    if (override >= 0) {
        // The effect is looked up again after the draw to find its own blend. If it is no longer
        // loaded, the index just used stands in for it.
        const EffectTextures again = effectTexturesByName(context, sprite.texture);
        const std::uint8_t own = again.loaded != 0 ? again.blendKind : index;
        setBlend(texture, contextBlendMode(context, own));
    }
}

void drawEffectRect(DrawContext& context, std::string_view name, std::uint32_t frame, ScreenRect rect, float alpha,
                    std::array<float, 3> colour, std::uint8_t blendIndex, bool useIndex) {
    const EffectTextures textures = effectTexturesByName(context, name);
    if (textures.loaded == 0 || textures.count == 0) return;
    SDL_Texture* texture = textures.frame(frame);
    const std::uint8_t index = useIndex ? blendIndex : textures.blendKind;
    setBlend(texture, contextBlendMode(context, index));
    const std::array<std::array<float, 2>, 4> points{
        {{rect.x, rect.y}, {rect.x + rect.w, rect.y}, {rect.x + rect.w, rect.y + rect.h}, {rect.x, rect.y + rect.h}}};
    bool placed = true;
    // A bad point only clears the flag instead of returning, because the blend mode set above
    // still has to be put back below.
    for (const auto& p : points) placed = placed && std::isfinite(p[0]) && std::isfinite(p[1]);
    if (placed) drawVertices(context, texture, points, kQuadUvs, blendColour(colour[0], colour[1], colour[2], alpha, index));
    setBlend(texture, contextBlendMode(context, textures.blendKind));
}

Status drawAdditiveModel(DrawContext& context, const EffectView& view, std::string_view name, EffectVec3 point,
                         std::array<float, 2> facing, float scale, float zStretch, float alpha) {
    if (context.modelCache == nullptr) return {};
    const data::Model* model = modelByName(*context.modelCache, name);
    if (model == nullptr) return {};
    SDL_Texture* texture = raster::modelTexture(context, *model);
    if (texture == nullptr) return {};
    // The preset value is what gets restored if SDL cannot report the current mode.
    SDL_BlendMode before = SDL_BLENDMODE_BLEND;
    SDL_GetTextureBlendMode(texture, &before);
    setBlend(texture, contextBlendMode(context, 1));
    raster::ModelDrawView modelView;
    modelView.arena = view.arena;
    modelView.camera = &view.camera;
    modelView.offset[0] = view.scroll[0];
    modelView.offset[1] = view.scroll[1];
    const Status drawn = raster::drawModelByName(context, modelView, name, texture, {point.x, point.y, point.z},
                                                 {facing[0], facing[1], 0.0f}, 0.0f, scale, zStretch,
                                                 {alpha, alpha, alpha, 1.0f});
    // The saved value is an SDL mode and not a context index, so it goes back through SDL
    // directly, whether or not the model drew.
    SDL_SetTextureBlendMode(texture, before);
    return drawn;
}

float cloudFraction(const world::state::EffectCounter& cloud) {
    // A running countdown wins over age, so a cloud can start to shrink before it is fully grown.
    // With countdown 5 and shrink 20 the result is 0.25. The zero tests on shrink and grow keep
    // both divisions defined.
    if (cloud.countdown != 0)
        return cloud.shrink == 0 ? 1.0f : static_cast<float>(cloud.countdown) / static_cast<float>(cloud.shrink);
    if (cloud.grow == 0) return 1.0f;
    return std::min(static_cast<float>(cloud.age) / static_cast<float>(cloud.grow), 1.0f);
}

void drawClouds(DrawContext& context, const EffectView& view, const world::state::EffectCounter* clouds,
                std::size_t count, float k) {
    for (std::size_t i = 0; i < count; ++i) {
        const world::state::EffectCounter& cloud = clouds[i];
        // With a frame count of 0 the steps left are 0 from the start, so a curve's flip never
        // triggers for clouds.
        const MaterialColour c = materialColourAt(cloud.material, cloud.age, 0);
        // The fraction multiplies the sprite's alpha; the half-size set below comes from the
        // cloud's size and k alone.
        EffectSprite sprite = materialSprite(c, cloudFraction(cloud));
        sprite.texture = cloud.texture;
        sprite.frame = cloud.age / 2;
        sprite.position = cloud.position;
        sprite.half_size = cloud.size * k;
        drawEffectSprite(context, view, sprite);
    }
}

}  // namespace halvren::render
