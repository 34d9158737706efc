#pragma once

// The drawing primitives every effect drawer uses: a billboard of an effect
// texture, a textured quad through the projection, a screen rectangle of an
// effect texture, an additively blended model, and the clouds.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/result.h"
#include "render/effects/effect_sprite.h"
#include "render/scene/draw_context.h"

struct SDL_Texture;

namespace halvren::render {

// RGBA, each 0 to 1.
using EffectColour = std::array<float, 4>;

// The four corners projected (and the scroll taken off) and drawn as two
// triangles with one colour. A corner that is not finite draws nothing.
void drawEffectQuad(DrawContext& context, const EffectView& view, SDL_Texture* texture,
                    const std::array<EffectVec3, 4>& corners, const std::array<std::array<float, 2>, 4>& uvs,
                    EffectColour colour);

// One billboard: the Material's blend (or the add mode) over the texture's
// own while it draws, the colour scaled by the alpha except under alpha
// blending (index 2), where the alpha is the vertex alpha.
void drawEffectSprite(DrawContext& context, const EffectView& view, const EffectSprite& sprite);

struct ScreenRect {
    float x = 0, y = 0, w = 0, h = 0;  // scene pixels, the scroll already taken off
};
// One frame of an effect texture over a screen rectangle, with the context
// blend mode of the index when `useIndex`, else the texture's own.
void drawEffectRect(DrawContext& context, std::string_view texture, std::uint32_t frame, ScreenRect rect, float alpha,
                    std::array<float, 3> colour, std::uint8_t blendIndex, bool useIndex);

// A named model drawn with the add mode in (alpha, alpha, alpha); nothing
// (and 0) without the model or its texture.
Status drawAdditiveModel(DrawContext& context, const EffectView& view, std::string_view model, EffectVec3 point,
                         std::array<float, 2> facing, float scale, float zStretch, float alpha);

// Each cloud grows over its grow ticks and shrinks over its shrink ticks;
// a count of 0 ticks is whole at once.
void drawClouds(DrawContext& context, const EffectView& view, const world::state::EffectCounter* clouds,
                std::size_t count, float k);

// The cloud's size fraction t: remaining / shrink while it shrinks, else age / grow up to 1.
float cloudFraction(const world::state::EffectCounter& cloud);

}  // namespace halvren::render
