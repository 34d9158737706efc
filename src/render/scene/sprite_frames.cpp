/*
 * Enlarges sprite frames with an edge-directed filter and picks, for a draw, between the enlarged
 * copy and the set's own texture. spriteFrameTexture keeps a frame's copy in the set beside the
 * factor it was made for, and calls upscaleXbr when the wanted factor differs. upscaleXbr reduces
 * the source pixels to features, judges the four corners of each pixel, then mixes the output
 * sub-pixels from the pixel's colour and the corners' blend colours. Colours stay premultiplied
 * until writePixel divides the alpha out, so transparent neighbours add no tint.
 */
#include "render/scene/sprite_frames.h"

#include <SDL3/SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <new>
#include <vector>

#include "base/memory_boundary.h"

namespace halvren::render {

namespace {

using data::RgbaImage;

struct Colour4 {
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;
};

// What the filter compares and blends of one source pixel.
struct PixelFeatures {
    std::uint32_t raw = 0;  // 0 for every transparent pixel, so that they compare equal
    Colour4 colour;         // premultiplied
    Colour4 yuv;            // premultiplied luma, chroma and alpha
};

// The verdict on one corner of a source pixel. edr implies edri, and left and up need edr, so
// without edri the corner blends nothing.
struct Corner {
    Colour4 blend;
    bool edri = false, edr = false, left = false, up = false;
};

// A transparent pixel keeps all features at zero whatever colour bytes it holds, so hidden colours
// cannot raise an edge. Luma and chroma are scaled by alpha, which makes faint pixels count for
// less in distance.
PixelFeatures featuresOf(const std::uint8_t* p) {
    PixelFeatures f;
    if (p[3] == 0) return f;
    f.raw = std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
    const float r = static_cast<float>(p[0]) / 255.0f, g = static_cast<float>(p[1]) / 255.0f,
                b = static_cast<float>(p[2]) / 255.0f, a = static_cast<float>(p[3]) / 255.0f;
    f.colour = {r * a, g * a, b * a, a};
    const float y = 0.299f * r + 0.587f * g + 0.114f * b;
    const float u = 0.564f * (b - y), v = 0.713f * (r - y);
    f.yuv = {y * a, u * a, v * a, a};
    return f;
}

// Luma and alpha weigh far more than chroma: opaque black to opaque white gives 48, opaque black
// to transparent also 48, and opaque white to transparent 96.
float distance(const PixelFeatures& p, const PixelFeatures& q) {
    return 48.0f * std::fabs(p.yuv.r - q.yuv.r) + 7.0f * std::fabs(p.yuv.g - q.yuv.g) +
           6.0f * std::fabs(p.yuv.b - q.yuv.b) + 48.0f * std::fabs(p.yuv.a - q.yuv.a);
}

// For two opaque greys the limit of 15 is a luma gap of 0.3125: 79 levels out of 255 count as
// near, 80 do not.
bool near(const PixelFeatures& p, const PixelFeatures& q) { return distance(p, q) < 15.0f; }

// The neighbours as named for the lower right corner, offsets from E.
enum Neighbour { B, C, D, F, G, H, I, F4, I4, H5, I5, kNeighbours };
constexpr std::array<std::array<int, 2>, kNeighbours> kOffsets{{
    {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}, {2, 0}, {2, 1}, {0, 2}, {1, 2},
}};

// Judges whether an edge cuts off one corner of pixel (x, y). The tests are written for the lower
// right corner; orientation turns the neighbour offsets by that many quarter turns, so 1 is the
// upper right, 2 the upper left and 3 the lower left. subPixelMasks must number its orientations
// the same way.
Corner analyseCorner(const std::vector<PixelFeatures>& features, std::int64_t w, std::int64_t h, std::int64_t x,
                     std::int64_t y, int orientation) {
    std::array<const PixelFeatures*, kNeighbours> n{};
    for (int i = 0; i < kNeighbours; ++i) {
        int dx = kOffsets[i][0], dy = kOffsets[i][1];
        for (int k = 0; k < orientation; ++k) {
            const int turned = dy;
            dy = -dx;
            dx = turned;
        }
        // Neighbours past the border repeat the nearest border pixel.
        const std::int64_t px = std::clamp<std::int64_t>(x + dx, 0, w - 1);
        const std::int64_t py = std::clamp<std::int64_t>(y + dy, 0, h - 1);
        n[i] = &features[static_cast<std::size_t>(py * w + px)];
    }
    const PixelFeatures& e = features[static_cast<std::size_t>(y * w + x)];
    const auto d = [&](const PixelFeatures& p, const PixelFeatures& q) { return distance(p, q); };
    const PixelFeatures &b = *n[B], &c = *n[C], &dd = *n[D], &f = *n[F], &g = *n[G], &hh = *n[H], &i = *n[I],
                        &f4 = *n[F4], &i4 = *n[I4], &h5 = *n[H5], &i5 = *n[I5];
    // wd1 adds up differences along the diagonal from H to F, wd2 along the one from E to I, each
    // with its middle pair counted four times. A smaller wd1 means that colours run on from H to
    // F, so an edge separates E from the corner.
    const float wd1 = d(e, c) + d(e, g) + d(i, h5) + d(i, f4) + 4.0f * d(hh, f);
    const float wd2 = d(hh, dd) + d(hh, i5) + d(f, i4) + d(f, b) + 4.0f * d(e, i);
    // Where E equals F or H exactly, E's own colour reaches into the corner and there is nothing
    // to cut.
    const bool lv0 = e.raw != f.raw && e.raw != hh.raw;
    const bool lv1 = lv0 && ((!near(f, b) && !near(hh, dd)) || near(e, g) || near(e, c) ||
                             (near(e, i) && !near(f, i4) && !near(hh, i5)));
    Corner corner;
    // A tie can set only edri, whose mask covers less of the pixel than that of edr.
    corner.edri = lv0 && wd1 <= wd2;
    corner.edr = lv1 && wd1 < wd2;
    // left and up mark edges flatter or steeper than 45 degrees. With d(hh, c) at 20, a d(f, g) of
    // 10 allows left and 11 does not.
    corner.left = corner.edr && e.raw != g.raw && dd.raw != g.raw && d(hh, c) >= 2.0f * d(f, g);
    corner.up = corner.edr && e.raw != c.raw && b.raw != c.raw && d(f, g) >= 2.0f * d(hh, c);
    // The corner takes the colour of whichever of F and H is closer to E; F wins a tie.
    corner.blend = d(e, f) <= d(e, hh) ? f.colour : hh.colour;
    return corner;
}

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// The four blend amounts of one sub-pixel and orientation (m45i, m45, m30,
// m60), which depend only on where the sub-pixel lies.
struct SubPixelMasks {
    float m45i = 0.0f, m45 = 0.0f, m30 = 0.0f, m60 = 0.0f;
};

// Returns n × n × 4 entries, ordered by row, column and orientation. An amount is a ramp across a
// line through the pixel: 0.5 on the line, falling to 0 before it and rising to 1 beyond. For n =
// 2 the lower right sub-pixel lies at (0.75, 0.75), so orientation 0 has fx = 1.5 and m45 = (1.5 +
// 0.5 - 1.5) / 1 = 0.5, while m45i is 0.25 and m30 and m60 are both 0.75.
std::vector<SubPixelMasks> subPixelMasks(std::uint32_t n) {
    constexpr float Ao[4] = {1.0f, -1.0f, -1.0f, 1.0f}, Bo[4] = {1.0f, 1.0f, -1.0f, -1.0f},
                    Co[4] = {1.5f, 0.5f, -0.5f, 0.5f}, Bx[4] = {0.5f, 2.0f, -0.5f, -2.0f},
                    Cx[4] = {1.0f, 1.0f, -0.5f, 0.0f}, By[4] = {2.0f, 0.5f, -2.0f, -0.5f},
                    Cy[4] = {2.0f, 0.0f, -1.0f, 0.5f};
    const float nf = static_cast<float>(n);
    const float delta = 1.0f / nf;
    const float deltaL[4] = {0.5f / nf, 1.0f / nf, 0.5f / nf, 1.0f / nf};
    const float deltaU[4] = {1.0f / nf, 0.5f / nf, 1.0f / nf, 0.5f / nf};
    std::vector<SubPixelMasks> masks(static_cast<std::size_t>(n) * n * 4);
    for (std::uint32_t r = 0; r < n; ++r) {
        for (std::uint32_t c = 0; c < n; ++c) {
            const float fpx = (static_cast<float>(c) + 0.5f) / nf, fpy = (static_cast<float>(r) + 0.5f) / nf;
            for (int k = 0; k < 4; ++k) {
                const float fx = Ao[k] * fpy + Bo[k] * fpx;
                const float fxl = Ao[k] * fpy + Bx[k] * fpx;
                const float fxu = Ao[k] * fpy + By[k] * fpx;
                SubPixelMasks& m = masks[(static_cast<std::size_t>(r) * n + c) * 4 + static_cast<std::size_t>(k)];
                m.m45i = clamp01((fx + delta - Co[k] - 0.25f) / (2.0f * delta));
                m.m45 = clamp01((fx + delta - Co[k]) / (2.0f * delta));
                m.m30 = clamp01((fxl + deltaL[k] - Cx[k]) / (2.0f * deltaL[k]));
                m.m60 = clamp01((fxu + deltaU[k] - Cy[k]) / (2.0f * deltaU[k]));
            }
        }
    }
    return masks;
}

Colour4 lerp(Colour4 a, Colour4 b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

float departure(Colour4 e, Colour4 v) {
    return std::fabs(e.r - v.r) + std::fabs(e.g - v.g) + std::fabs(e.b - v.b) + std::fabs(e.a - v.a);
}

std::uint8_t toByte(float v) { return static_cast<std::uint8_t>(std::round(clamp01(v) * 255.0f)); }

// An alpha of at most half a byte step, 1/510, becomes fully transparent black, which also keeps a
// zero alpha out of the divisions.
void writePixel(std::uint8_t* out, Colour4 res) {
    if (res.a <= 1.0f / 510.0f) {
        out[0] = out[1] = out[2] = out[3] = 0;
        return;
    }
    out[0] = toByte(res.r / res.a);
    out[1] = toByte(res.g / res.a);
    out[2] = toByte(res.b / res.a);
    out[3] = toByte(res.a);
}

// The texture's colour, alpha and blend mode onto the copy; a read that
// fails gives white, 1 and alpha blending.
void copyModulation(SDL_Texture* from, SDL_Texture* to) {
    float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;
    if (!SDL_GetTextureColorModFloat(from, &r, &g, &b)) r = g = b = 1.0f;
    if (!SDL_GetTextureAlphaModFloat(from, &a)) a = 1.0f;
    SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
    if (!SDL_GetTextureBlendMode(from, &mode)) mode = SDL_BLENDMODE_BLEND;
    SDL_SetTextureColorModFloat(to, r, g, b);
    SDL_SetTextureAlphaModFloat(to, a);
    SDL_SetTextureBlendMode(to, mode);
}

}  // namespace

Result<RgbaImage> upscaleXbr(const RgbaImage& image, std::uint32_t factor) {
    const std::uint64_t w = image.width, h = image.height, n = factor;
    // A factor outside 2 to 4 or a pixel buffer that is too short is refused with the same error.
    // The cap below is inclusive: 2048 × 2048 at factor 4 gives exactly 2^26 pixels and passes.
    if (w == 0 || h == 0 || n < 2 || n > 4 || image.pixels.size() < w * h * 4) return Error::OutOfMemory;
    const std::uint64_t outW = w * n, outH = h * n;
    if (outW * outH > kMaxUpscaledPixels) return Error::OutOfMemory;
    return withMemoryBoundary([&]() -> Result<RgbaImage> {
        std::vector<PixelFeatures> features(static_cast<std::size_t>(w * h));
        for (std::uint64_t i = 0; i < w * h; ++i) features[i] = featuresOf(image.pixels.data() + i * 4);
        std::vector<std::array<Corner, 4>> corners(static_cast<std::size_t>(w * h));
        const auto sw = static_cast<std::int64_t>(w), sh = static_cast<std::int64_t>(h);
        for (std::int64_t y = 0; y < sh; ++y)
            for (std::int64_t x = 0; x < sw; ++x)
                for (int k = 0; k < 4; ++k)
                    corners[static_cast<std::size_t>(y * sw + x)][static_cast<std::size_t>(k)] =
                        analyseCorner(features, sw, sh, x, y, k);
        const std::vector<SubPixelMasks> masks = subPixelMasks(factor);
        RgbaImage out;
        out.width = static_cast<std::uint32_t>(outW);
        out.height = static_cast<std::uint32_t>(outH);
        out.pixels.assign(static_cast<std::size_t>(outW * outH * 4), 0);
        for (std::uint64_t y = 0; y < h; ++y) {
            for (std::uint64_t x = 0; x < w; ++x) {
                const std::size_t at = static_cast<std::size_t>(y * w + x);
                const Colour4 e = features[at].colour;
                const std::array<Corner, 4>& corner = corners[at];
                for (std::uint32_t r = 0; r < factor; ++r) {
                    for (std::uint32_t c = 0; c < factor; ++c) {
                        const SubPixelMasks* m = &masks[(static_cast<std::size_t>(r) * factor + c) * 4];
                        float mk[4];
                        for (int k = 0; k < 4; ++k) {
                            const Corner& q = corner[static_cast<std::size_t>(k)];
                            mk[k] = std::max(std::max(q.edri ? m[k].m45i : 0.0f, q.edr ? m[k].m45 : 0.0f),
                                             std::max(q.left ? m[k].m30 : 0.0f, q.up ? m[k].m60 : 0.0f));
                        }
                        // An amount of 0 for corner 1 leaves corner 0's blend alone, and an amount
                        // of 1 takes corner 1's in full; corners 2 and 3 pair up likewise.
                        const Colour4 resA = lerp(lerp(e, corner[0].blend, mk[0]), lerp(e, corner[1].blend, mk[1]), mk[1]);
                        const Colour4 resB = lerp(lerp(e, corner[2].blend, mk[2]), lerp(e, corner[3].blend, mk[3]), mk[3]);
                        // The pair that changed the pixel more is kept. With no corner flagged
                        // both equal E, so flat areas keep their colour.
                        const Colour4 res = departure(e, resB) >= departure(e, resA) ? resB : resA;
                        writePixel(out.at(static_cast<std::uint32_t>(x * n + c), static_cast<std::uint32_t>(y * n + r)),
                                   res);
                    }
                }
            }
        }
        return out;
    });
}

// The set keeps the copy, and a later call for the frame with another factor from 2 to 4 resets
// it, so the pointer should be fetched anew for each draw.
FrameTexture spriteFrameTexture(data::TextureSet& set, SDL_Renderer* renderer, std::size_t frame,
                                std::uint32_t factor) {
    if (frame >= set.textures.size()) return {};
    SDL_Texture* own = set.textures[frame].get();
    const bool kept = frame < set.pixels.size() && frame < set.upscaled.size() && frame < set.upscaleFactors.size();
    if (!set.keepPixels || factor < 2 || factor > 4 || !kept) return {own, 1.0f};
    platform::TextureHandle& copy = set.upscaled[frame];
    if (set.upscaleFactors[frame] != factor) {
        // The factor is recorded first, so that a failed copy is not tried again until it changes.
        copy.reset();
        set.upscaleFactors[frame] = static_cast<std::uint8_t>(factor);
        if (Result<RgbaImage> image = upscaleXbr(set.pixels[frame], factor)) {
            if (Result<platform::TextureHandle> made = data::createTextureFromRgba(renderer, *image))
                copy = std::move(*made);
        }
    }
    if (!copy) return {own, 1.0f};
    copyModulation(own, copy.get());
    return {copy.get(), static_cast<float>(factor)};
}

std::optional<std::string> levelSpritePath(std::string_view level, std::string_view sprite,
                                           std::string_view extension) {
    constexpr std::size_t kCapacity = 256;  // with its terminator
    std::string path;
    // 7, 9 and 1 are the lengths of levels/, /sprites/ and the dot: level a, sprite b and
    // extension spr give 22.
    const std::size_t length = 7 + level.size() + 9 + sprite.size() + 1 + extension.size();
    if (length >= kCapacity) return std::nullopt;
    path.reserve(length);
    path.append("levels/").append(level).append("/sprites/").append(sprite).append(".").append(extension);
    return path;
}

}  // namespace halvren::render
