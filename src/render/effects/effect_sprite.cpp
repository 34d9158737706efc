/*
 * Works out what an effect sprite looks like at a given frame and where its corners lie. A
 * material row holds five curves, which are stepped from their start values to the wanted frame,
 * and the result is multiplied by the caller's alpha and tint into a sprite. Limits, wrapping and
 * flips act after every step, so a value depends on all the steps before it and cannot be computed
 * directly. Far frames go through one static memo without a lock, so such calls must stay on one
 * thread.
 */
#include "render/effects/effect_sprite.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>
#include <unordered_map>

#include "classic/object_row_cache.h"
#include "rules/rows/extra_store.h"
#include "rules/rules.h"

namespace halvren::render {

namespace {

constexpr float kCos30 = 0.8660254f;
// Frames up to this many steps are stepped out on every call; beyond it the
// memo continues from the last frame it stepped to.
constexpr std::uint32_t kMemoFrom = 4096;

// One curve's running state: the rate is kept with the value because a flip changes its sign on
// the way.
struct Curve {
    float v = 0, rate = 0;
};

struct CurveSet {
    std::array<Curve, 5> curves{};  // red, green, blue, alpha, k
    std::uint32_t frame = 0;        // the steps taken
};

CurveValue valueOf(const rules::MaterialChannel& c) {
    return {c.v, c.rate, c.min, c.max, c.wrap, c.flipAt};
}

// Step i (from 1) of one curve; the flip turns the rate for the next steps.
void step(const CurveValue& c, Curve& s, std::uint64_t i, std::uint32_t frameCount) {
    s.v = s.v + s.rate;
    // A NaN limit means there is none. The lower limit is applied last, so it wins should the two
    // cross.
    if (!std::isnan(c.high)) s.v = std::fmin(s.v, c.high);
    if (!std::isnan(c.low)) s.v = std::fmax(s.v, c.low);
    if (c.wrap != 0.0f) {
        s.v = std::fmod(s.v, c.wrap);
        // With wrap 1, a value of -0.25 becomes 0.75. The second fmod catches a tiny negative
        // value whose sum rounds up to the wrap itself.
        if (s.v < 0.0f) s.v = std::fmod(s.v + c.wrap, c.wrap);
    }
    // With 20 frames and a flip at 5, step 15 still uses the old rate and step 16 is the first to
    // run backwards. A frame count of 0 leaves 0 at every step, and so never flips.
    const std::int64_t left = std::max<std::int64_t>(std::int64_t(frameCount) - static_cast<std::int64_t>(i), 0);
    if (c.flip_at != 0 && left == c.flip_at) s.rate = -s.rate;
}

std::array<CurveValue, 5> curvesOf(const rules::MaterialRow& row) {
    return {valueOf(row.rgb[0]), valueOf(row.rgb[1]), valueOf(row.rgb[2]), valueOf(row.alpha), valueOf(row.k)};
}

CurveSet startOf(const std::array<CurveValue, 5>& curves) {
    CurveSet set;
    // Frame 0 is the bare start value; limits and wrapping apply from step 1 on.
    for (std::size_t n = 0; n < 5; ++n) set.curves[n] = {curves[n].start, curves[n].rate};
    return set;
}

void advance(const std::array<CurveValue, 5>& curves, CurveSet& set, std::uint32_t frame, std::uint32_t frameCount) {
    // The counter has 64 bits so that it can pass the largest 32-bit frame and end the loop. The
    // set must not already be beyond the frame, since steps cannot be taken back.
    for (std::uint64_t i = std::uint64_t(set.frame) + 1; i <= frame; ++i)
        for (std::size_t n = 0; n < 5; ++n) step(curves[n], set.curves[n], i, frameCount);
    set.frame = frame;
}

// The frame count is part of the key because it decides at which step a curve flips.
struct MemoKey {
    std::string material;
    std::uint32_t frameCount = 0;
    bool operator==(const MemoKey&) const = default;
};
struct MemoHash {
    std::size_t operator()(const MemoKey& k) const { return std::hash<std::string>()(k.material) ^ (k.frameCount * 0x9E3779B97F4A7C15ull); }
};

// Per material and frame count, the last far frame stepped to; emptied when the rules change.
struct Memo {
    std::uint64_t stamp = 0;
    std::unordered_map<MemoKey, CurveSet, MemoHash> sets;
};

Memo& memo() {
    static Memo m;
    return m;
}

CurveSet curvesAt(std::string_view name, const std::array<CurveValue, 5>& curves, std::uint32_t frame,
                  std::uint32_t frameCount) {
    if (frame <= kMemoFrom) {
        CurveSet set = startOf(curves);
        advance(curves, set, frame, frameCount);
        return set;
    }
    Memo& m = memo();
    // New rules may change a material's curves, which would make every stored state wrong.
    if (m.stamp != rules::rulesGeneration()) {
        m.sets.clear();
        m.stamp = rules::rulesGeneration();
    }
    try {
        auto [at, made] = m.sets.try_emplace(MemoKey{std::string(name), frameCount}, startOf(curves));
        // Going back means starting over. With a state at frame 5000, asking for 5010 takes ten
        // steps, but asking for 4500 takes 4500.
        if (at->second.frame > frame) at->second = startOf(curves);
        advance(curves, at->second, frame, frameCount);
        return at->second;
    } catch (const std::bad_alloc&) {
        // Without memory for an entry the same steps run on a local set, so the result is equal
        // and only slower.
        CurveSet set = startOf(curves);
        advance(curves, set, frame, frameCount);
        return set;
    }
}

}  // namespace

// Translates a blend word into the index used for the context's blend modes; an unknown word is
// treated as add.
std::uint8_t blendWordIndex(std::uint8_t blend) {
    switch (blend) {
    case kBlendAdd: return 1;
    case kBlendAlpha: return 2;
    case kBlendScreen: return 4;
    default: return 1;
    }
}

// Uses the same step as the material curves, so both agree at every frame, but starts from frame 0
// on each call.
float stepCurve(const CurveValue& curve, std::uint32_t frame, std::uint32_t frameCount) {
    Curve s{curve.start, curve.rate};
    for (std::uint64_t i = 1; i <= frame; ++i) step(curve, s, i, frameCount);
    return s.v;
}

EffectSprite materialSprite(const MaterialColour& c, float alpha, std::array<float, 3> tint) {
    EffectSprite sprite;
    // The product is not limited here; the drawing code clamps it to the range from 0 to 1.
    sprite.alpha = c.alpha * alpha;
    sprite.red = c.red * tint[0];
    sprite.green = c.green * tint[1];
    sprite.blue = c.blue * tint[2];
    sprite.k = c.k;
    sprite.blend = c.blend_given != 0 ? c.blend : 0;
    sprite.blend_given = c.blend_given;
    sprite.program = c.program;
    return sprite;
}

MaterialColour materialColourAt(std::string_view material, std::uint32_t frame, std::uint32_t frameCount) {
    // No material, or one without a row, gives the default colour.
    if (material.empty()) return {};
    const rules::MaterialRow* row = rules::findMaterialRow(material);
    if (row == nullptr) return {};
    const std::array<CurveValue, 5> curves = curvesOf(*row);
    const CurveSet set = curvesAt(material, curves, frame, frameCount);
    MaterialColour c;
    c.red = set.curves[0].v;
    c.green = set.curves[1].v;
    c.blue = set.curves[2].v;
    c.alpha = set.curves[3].v;
    c.k = set.curves[4].v;
    c.blend = static_cast<std::uint8_t>(row->blend);
    c.blend_given = row->hasBlend ? 1 : 0;
    c.program = static_cast<std::uint8_t>(static_cast<std::uint8_t>(row->program) & 3u);
    return c;
}

std::array<EffectVec3, 4> billboardCorners(const world::state::CameraProjection& camera, EffectVec3 p, float s) {
    if (camera.present == 0) {
        // Without a camera the square lies flat at the height of p, turned by 30 degrees. For s =
        // 10 the half axes are about (8.66, -5) and (5, 8.66), which stay perpendicular.
        const EffectVec3 r{s * kCos30, s * -0.5f, 0.0f}, u{s * 0.5f, s * kCos30, 0.0f};
        return {EffectVec3{p.x - r.x - u.x, p.y - r.y - u.y, p.z}, EffectVec3{p.x + r.x - u.x, p.y + r.y - u.y, p.z},
                EffectVec3{p.x + r.x + u.x, p.y + r.y + u.y, p.z}, EffectVec3{p.x - r.x + u.x, p.y - r.y + u.y, p.z}};
    }
    // The eye in world units: camera space holds the height second.
    const float q = camera.worldScale;
    const EffectVec3 e{camera.eye.x / q, camera.eye.z / q, camera.eye.y / q};
    EffectVec3 d{e.x - p.x, e.y - p.y, e.z - p.z};
    const float n = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // Each length is tested before dividing, so a zero vector stays zero instead of turning into
    // NaN.
    if (n > 0.0f) d = {d.x / n, d.y / n, d.z / n};
    const float h = std::sqrt(d.x * d.x + d.y * d.y);
    // The first axis is horizontal and at right angles to the view direction; the second is their
    // cross product. With the eye along +x they are (0, 1, 0) and (0, 0, 1), so the square stands
    // upright and faces the eye.
    const EffectVec3 r = h > 0.0f ? EffectVec3{-d.y / h, d.x / h, 0.0f} : EffectVec3{};
    EffectVec3 u{d.y * r.z - d.z * r.y, d.z * r.x - d.x * r.z, d.x * r.y - d.y * r.x};
    const float un = std::sqrt(u.x * u.x + u.y * u.y + u.z * u.z);
    if (un > 0.0f) u = {u.x / un, u.y / un, u.z / un};
    // The corners run around the edge, as the triangle pairs in the drawing code expect.
    return {EffectVec3{p.x + s * (r.x + u.x), p.y + s * (r.y + u.y), p.z + s * (r.z + u.z)},
            EffectVec3{p.x + s * (-r.x + u.x), p.y + s * (-r.y + u.y), p.z + s * (-r.z + u.z)},
            EffectVec3{p.x - s * (r.x + u.x), p.y - s * (r.y + u.y), p.z - s * (r.z + u.z)},
            EffectVec3{p.x + s * (r.x - u.x), p.y + s * (r.y - u.y), p.z + s * (r.z - u.z)}};
}

const rules::GlowRow* glowRowFor(std::string_view className, std::string_view objectName, std::int32_t classicId) {
    const classic::ObjectRowKey key{className, objectName, static_cast<std::uint32_t>(classicId)};
    const rules::GlowRow* best = nullptr;
    int bestScore = 0;
    for (const rules::GlowRow& row : rules::activeRules().view<rules::GlowRow>()) {
        const int score = classic::objectRowScore(row.fighter.name, row.fighter.id, key);
        // Only a score above 0 counts as a match, and of equal scores the first row wins, so row
        // order matters. Without a match the result is null.
        if (score > bestScore) {
            best = &row;
            bestScore = score;
        }
    }
    return best;
}

}  // namespace halvren::render
