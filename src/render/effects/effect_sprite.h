#pragma once

// What every effect drawer projects with, the parameters of one billboard,
// and the plain look-ups they share: a Material's colour at a frame, the
// corners of a billboard, and the Glow row of an object.

#include <array>
#include <cstdint>
#include <string_view>

#include "render/raster/frame_arena.h"
#include "rules/rows/fighter_rows.h"
#include "world/state/effects/flight_records.h"
#include "world/state/view/camera_projection.h"

namespace halvren::render {

using world::state::EffectVec3;

// The frame's arena (model vertices come from it), the World's camera, and
// the scroll taken off every projected point.
struct EffectView {
    raster::FrameArena* arena = nullptr;
    world::state::CameraProjection camera;
    float scroll[2] = {0.0f, 0.0f};
};

// The Material blend words; their context blend indices are add 1, alpha 2, screen 4.
inline constexpr std::uint8_t kBlendAdd = 0, kBlendAlpha = 1, kBlendScreen = 2;
std::uint8_t blendWordIndex(std::uint8_t blend);

// One billboard. A frame not below the texture's count is taken modulo it.
struct EffectSprite {
    std::string_view texture;
    std::uint32_t frame = 0;
    EffectVec3 position;
    float half_size = 0.0f;
    float alpha = 1.0f;
    float red = 1.0f, green = 1.0f, blue = 1.0f;
    float k = 0.0f;               // the Material's k: the dissolve program fades by it
    std::uint8_t additive = 0;    // bit 0: the add mode when no blend is given
    std::uint8_t blend = 0;       // the Material blend word
    std::uint8_t blend_given = 0; // 1: `blend` decides over the texture's own mode
    std::uint8_t program = 0;     // none 0, dissolve 1, heat 2, tint 3
};

// A Material's values at a frame; the default without a Material.
struct MaterialColour {
    float red = 1.0f, green = 1.0f, blue = 1.0f, alpha = 1.0f, k = 0.0f;
    std::uint8_t blend = 0, blend_given = 0, program = 0;
};

// The named Material row (exactly that name) stepped `frame` times; the
// flips count down from the frame count. Frames far along come from a memo
// made by the same steps.
MaterialColour materialColourAt(std::string_view material, std::uint32_t frame, std::uint32_t frameCount);

// A sprite drawn under a Material's values: its alpha scaled by `alpha`,
// its colour tinted by `tint`, the Material's blend (when given) and program.
EffectSprite materialSprite(const MaterialColour& c, float alpha, std::array<float, 3> tint = {1.0f, 1.0f, 1.0f});

// One curve stepped so, for the drawers that step their own curves.
struct CurveValue {
    float start = 0, rate = 0, low = 0, high = 0, wrap = 0;
    std::int32_t flip_at = 0;
};
float stepCurve(const CurveValue& curve, std::uint32_t frame, std::uint32_t frameCount);

// The corners 0..3 of a billboard of half-size s at p: in the ground plane
// in the isometric view, facing the eye through a camera.
std::array<EffectVec3, 4> billboardCorners(const world::state::CameraProjection& camera, EffectVec3 p, float s);

// The Glow row of an object: its name scores 3, its class (or an alias) 2,
// a row keyed by classic id 1; the first of the best, none below 1.
const rules::GlowRow* glowRowFor(std::string_view className, std::string_view objectName, std::int32_t classicId);

}  // namespace halvren::render
