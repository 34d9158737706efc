/*
 * Draws lit, textured triangles into a model layer with depth tests, either at once or from a
 * queue. submitTriangle clips a triangle to the layer, records the touched rectangles, picks a mip
 * level and queues or fills it. runRasterJob then cuts the layer into bands of rows that threads
 * claim from a shared counter; each band walks the whole queue in order and writes its own rows,
 * so threads never share a pixel. Within a band, opaque triangles first record the winning
 * triangle per pixel in a thread's scratch and are shaded at the resolve, which has to run before
 * a blended or light triangle is filled. The queue must stay untouched until the threads are done.
 */
#include "render/raster/rasteriser.h"

#include <algorithm>
#include <cmath>
#include <limits>

#if defined(__unix__)
#include <sys/mman.h>
#else
#include <cstdlib>
#endif

namespace halvren::render::raster {

namespace {

using world::state::MaterialEffect;
using world::state::PixelLayer;
using world::state::RasterImage;

// Coordinates beyond this are clamped before they become integers.
constexpr float kCoordinateLimit = 1073741824.0f;  // 2^30
// As a depth, NaN means that nothing is known at the pixel, and both depth tests let a triangle
// through there.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// NaN comes through unchanged and has no integer value, so boxOf's callers run finiteCorners
// first.
float clampCoordinate(float v) { return v < -kCoordinateLimit ? -kCoordinateLimit : (v > kCoordinateLimit ? kCoordinateLimit : v); }
// NaN becomes the lower end.
float clampUnit(float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; }
// Cuts the fraction off, so 127.9 gives 127; NaN gives 0.
int toByte(float v) { return static_cast<int>(v > 0.0f ? (v < 255.0f ? v : 255.0f) : 0.0f); }

bool finiteCorners(const ScreenVertex* v) {
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(v[i].x) || !std::isfinite(v[i].y)) return false;
    return true;
}

// Rows and columns of the layer a triangle's corners cover; empty when x0 > x1 or y0 > y1.
struct Box {
    // Both ends are inside the box, and the default is an empty one.
    std::int64_t x0 = 0, y0 = 0, x1 = -1, y1 = -1;
    bool empty() const { return x0 > x1 || y0 > y1; }
};

// The box may be a pixel too wide, since the scan decides coverage: x from 2.3 to 4.2 gives
// columns 2 to 5. A triangle wholly left of the layer gets a negative x1 against x0 = 0 and so is
// empty.
Box boxOf(const ScreenVertex* v, std::uint32_t width, std::uint32_t height) {
    const float minX = std::min(std::min(v[0].x, v[1].x), v[2].x), maxX = std::max(std::max(v[0].x, v[1].x), v[2].x);
    const float minY = std::min(std::min(v[0].y, v[1].y), v[2].y), maxY = std::max(std::max(v[0].y, v[1].y), v[2].y);
    Box box;
    box.x0 = std::max<std::int64_t>(static_cast<std::int64_t>(std::floor(clampCoordinate(minX))), 0);
    box.y0 = std::max<std::int64_t>(static_cast<std::int64_t>(std::floor(clampCoordinate(minY))), 0);
    box.x1 = std::min<std::int64_t>(static_cast<std::int64_t>(std::ceil(clampCoordinate(maxX))), std::int64_t{width} - 1);
    box.y1 = std::min<std::int64_t>(static_cast<std::int64_t>(std::ceil(clampCoordinate(maxY))), std::int64_t{height} - 1);
    return box;
}

// Twice the area, its sign telling the winding: (0,0), (4,0), (0,3) gives 12, and swapping two
// corners gives -12.
float signedArea(const ScreenVertex* v) {
    return (v[1].x - v[0].x) * (v[2].y - v[0].y) - (v[2].x - v[0].x) * (v[1].y - v[0].y);
}

// What the fill writes and reads of a layer, checked once per call; an
// empty or short layer has none.
struct Target {
    std::uint8_t* pixels = nullptr;
    float* depth = nullptr;
    const float* coarse = nullptr;
    std::uint64_t coarseCount = 0;
    std::uint32_t cell = 0, stride = 0;
    std::uint32_t width = 0, height = 0;
    std::uint8_t* cover = nullptr;
    std::uint64_t coverBytes = 0;
};

bool targetOf(ModelLayer& layer, Target& target) {
    const std::uint64_t pixels = std::uint64_t{layer.colour.width} * layer.colour.height;
    // The pixel and depth indices in the fills are not checked again, so both buffers must hold
    // the full width × height here. Dividing the byte counts keeps the comparison from
    // overflowing.
    if (pixels == 0 || layer.colour.buffer.data == nullptr || layer.colour.buffer.bytes / 4 < pixels ||
        layer.depth.data == nullptr || layer.depth.bytes / sizeof(float) < pixels)
        return false;
    target.pixels = static_cast<std::uint8_t*>(layer.colour.buffer.data);
    target.depth = static_cast<float*>(layer.depth.data);
    target.width = layer.colour.width;
    target.height = layer.colour.height;
    // The factor becomes a divisor in sceneDepth, so zero leaves the coarse depth out.
    if ((layer.downsample_on & 1) != 0 && layer.downsample.data != nullptr && layer.downsample_factor != 0) {
        target.coarse = static_cast<const float*>(layer.downsample.data);
        target.coarseCount = layer.downsample.bytes / sizeof(float);
        target.cell = layer.downsample_factor;
        target.stride = layer.downsample_width;
    }
    target.cover = layer.cover_pixels;
    target.coverBytes = layer.cover_pixels != nullptr ? layer.cover_bytes : 0;
    return true;
}

// The layer's own depth wins where it has been written; NaN falls back to the coarse grid. With
// cells of 4 and a stride of 10, pixel (9, 6) reads cell 1 × 10 + 2 = 12. Past the grid's end the
// depth is unknown.
float sceneDepth(const Target& target, std::uint32_t x, std::uint32_t y, std::uint64_t index) {
    const float fine = target.depth[index];
    if (!std::isnan(fine) || target.coarse == nullptr) return fine;
    const std::uint64_t cell = std::uint64_t{y / target.cell} * target.stride + x / target.cell;
    return cell < target.coarseCount ? target.coarse[cell] : kNaN;
}

bool passesMainDepth(float z, float bias, float scene) {
    // Smaller is nearer, and a positive bias pulls the triangle nearer whatever the sign of z:
    // with 0.01, 10 becomes 9.9 and -10 becomes -10.1. Equal depths fail, so the triangle drawn
    // first keeps the pixel.
    const float biased = z - std::fabs(z) * bias;
    return biased < scene || std::isnan(scene);
}

bool passesLightDepth(float z, float bias, float scene) {
    const float biased = z - std::fabs(z) * bias;
    // Light passes repeat the surface the main pass has just written, so equal depth must pass,
    // with some slack for rounding: at a scene depth of 10 the slack is 0.002. The negated test
    // also passes when either depth is NaN.
    return !(biased > scene + std::fabs(scene) * 0.0001f + 0.001f);
}

// A material that cannot be sampled whole draws untextured.
RasterMaterial usableMaterial(const RasterMaterial& material) {
    const RasterImage& image = material.image;
    // texelOf reads texels without checking the byte count and relies on this test. Dividing the
    // bytes rather than multiplying the sides avoids an overflow.
    if ((material.textured & 1) == 0 || image.pixels == nullptr || image.width == 0 || image.height == 0 ||
        image.bytes / 4 / image.width < image.height)
        return RasterMaterial{};
    return material;
}

// The triangle as the fill reads it: corners, the weights' set-up and the
// path it takes.
struct Triangle {
    const QueuedTriangle* source = nullptr;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // inv is one over twice the signed area; the steps are what each weight gains when x grows by
    // one pixel.
    float inv = 0, step0 = 0, step1 = 0, step2 = 0;
};

bool setUp(const QueuedTriangle& source, Triangle& t) {
    const ScreenVertex* v = source.vertices;
    t.source = &source;
    t.x0 = v[0].x, t.y0 = v[0].y, t.x1 = v[1].x, t.y1 = v[1].y, t.x2 = v[2].x, t.y2 = v[2].y;
    // Dividing by the signed area makes the weights positive inside for either winding. A zero
    // area gives infinity and the triangle is refused.
    t.inv = 1.0f / signedArea(v);
    if (!std::isfinite(t.inv)) return false;
    t.step0 = -(t.y2 - t.y1) * t.inv;
    t.step1 = -(t.y0 - t.y2) * t.inv;
    t.step2 = -(t.y1 - t.y0) * t.inv;
    return true;
}

// Calls visit(x, y, w0, w1, w2) for each pixel inside the box's rows y0 .. y1,
// each row's weights evaluated at its first pixel and then stepped, and the
// row left once the scan has come out of the triangle.
template <class Visit>
void scanTriangle(const Triangle& t, const Box& box, Visit&& visit) {
    // Pixels are sampled at their centres.
    const float px = static_cast<float>(box.x0) + 0.5f;
    for (std::int64_t y = box.y0; y <= box.y1; ++y) {
        const float py = static_cast<float>(y) + 0.5f;
        // Each weight is 1 at its own corner and 0 along the opposite edge. Starting afresh on
        // each row keeps the stepping error within that row, and gives a row the same weights
        // whichever band it is filled in.
        float w0 = ((t.x2 - t.x1) * (py - t.y1) - (t.y2 - t.y1) * (px - t.x1)) * t.inv;
        float w1 = ((t.x0 - t.x2) * (py - t.y2) - (t.y0 - t.y2) * (px - t.x2)) * t.inv;
        float w2 = ((t.x1 - t.x0) * (py - t.y0) - (t.y1 - t.y0) * (px - t.x0)) * t.inv;
        bool entered = false;
        for (std::int64_t x = box.x0; x <= box.x1; ++x) {
            // Zero counts as inside, so two triangles that share an edge can both visit a pixel
            // centred on it.
            if (w0 >= 0.0f && w1 >= 0.0f && w2 >= 0.0f) {
                entered = true;
                visit(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), w0, w1, w2);
            } else if (entered) {
                // A triangle is convex, so once a row has left it, no later pixel of that row is
                // inside.
                break;
            }
            w0 += t.step0;
            w1 += t.step1;
            w2 += t.step2;
        }
    }
}

float interpolate(float w0, float w1, float w2, float a, float b, float c) { return w0 * a + w1 * b + w2 * c; }

struct Rgba {
    int r = 0, g = 0, b = 0, a = 0;
};

// The texel of a pixel, the same on every path.
Rgba texelOf(const QueuedTriangle& q, float w0, float w1, float w2, bool lightLayer) {
    const RasterMaterial& material = q.material;
    // White on a light layer lets the light colour through unchanged; the main layer gets a light
    // grey.
    if ((material.textured & 1) == 0) return lightLayer ? Rgba{255, 255, 255, 255} : Rgba{200, 200, 200, 255};
    const TriangleStyle& style = q.style;
    float u = interpolate(w0, w1, w2, q.uv[0].u, q.uv[1].u, q.uv[2].u) * style.uv_scale + style.uv_offset[0];
    float v = interpolate(w0, w1, w2, q.uv[0].v, q.uv[1].v, q.uv[2].v) * style.uv_scale + style.uv_offset[1];
    // Shifts u by at most 0.03 in a wave along v, with effect_amount as its phase. It comes before
    // the wrap so a shifted u is still brought into range.
    if (style.material_effect == MaterialEffect::heat) u += std::sin(v * 25.0f + style.effect_amount) * 0.03f;
    // Wrapping keeps the fraction, so -0.25 becomes 0.75. Without it the clamp below holds the
    // edge of the image, and it turns NaN into 0 before the conversion to integers.
    if ((style.wrap & 1) != 0) {
        u -= std::floor(u);
        v -= std::floor(v);
    }
    u = clampUnit(u);
    v = clampUnit(v);
    const RasterImage& image = material.image;
    const std::int64_t w = image.width, h = image.height;
    // Texel centres lie at halves. With width 4, u = 0.5 gives tx = 1.5, an even mix of texels 1
    // and 2.
    const float tx = static_cast<float>(image.width) * u - 0.5f, ty = static_cast<float>(image.height) * v - 0.5f;
    const float fx = tx - std::floor(tx), fy = ty - std::floor(ty);
    const std::int64_t c0 = std::clamp<std::int64_t>(static_cast<std::int64_t>(std::floor(tx)), 0, w - 1);
    const std::int64_t r0 = std::clamp<std::int64_t>(static_cast<std::int64_t>(std::floor(ty)), 0, h - 1);
    const std::int64_t c1 = std::min(c0 + 1, w - 1), r1 = std::min(r0 + 1, h - 1);
    const std::uint8_t* t00 = image.pixels + (r0 * w + c0) * 4;
    const std::uint8_t* t01 = image.pixels + (r0 * w + c1) * 4;
    const std::uint8_t* t10 = image.pixels + (r1 * w + c0) * 4;
    const std::uint8_t* t11 = image.pixels + (r1 * w + c1) * 4;
    int mixed[4];
    for (int c = 0; c < 4; ++c) {
        const float value = (1.0f - fy) * ((1.0f - fx) * static_cast<float>(t00[c]) + fx * static_cast<float>(t01[c])) +
                            fy * ((1.0f - fx) * static_cast<float>(t10[c]) + fx * static_cast<float>(t11[c]));
        // Rounded to the nearest here, because toByte alone would cut the fraction off.
        mixed[c] = toByte(std::round(value));
    }
    Rgba texel{mixed[0], mixed[1], mixed[2], mixed[3]};
    if (style.material_effect == MaterialEffect::tint) {
        // Pulls each channel towards the brightness: k = 0 leaves the colour, k = 1 gives grey.
        // The three factors add up to 1, so a grey keeps its value, and alpha is not touched.
        const float lum = 0.299f * static_cast<float>(texel.r) + 0.587f * static_cast<float>(texel.g) +
                          0.114f * static_cast<float>(texel.b);
        const float k = style.effect_amount;
        const auto tint = [&](int c) { return toByte(static_cast<float>(c) + (lum - static_cast<float>(c)) * k); };
        texel = Rgba{tint(texel.r), tint(texel.g), tint(texel.b), texel.a};
    }
    return texel;
}

struct Rgb {
    int r = 0, g = 0, b = 0;
};

// The light is interpolated and multiplied in per pixel: a texel of 200 under 0.5 gives 100.
// toByte holds the product at 255 when the light is above 1.
Rgb litColourOf(const QueuedTriangle& q, const Rgba& texel, float w0, float w1, float w2) {
    const LightColour* l = q.light;
    const float lr = interpolate(w0, w1, w2, l[0].r, l[1].r, l[2].r);
    const float lg = interpolate(w0, w1, w2, l[0].g, l[1].g, l[2].g);
    const float lb = interpolate(w0, w1, w2, l[0].b, l[1].b, l[2].b);
    return Rgb{toByte(static_cast<float>(texel.r) * lr), toByte(static_cast<float>(texel.g) * lg),
               toByte(static_cast<float>(texel.b) * lb)};
}

bool dissolved(const TriangleStyle& style, std::uint32_t x, std::uint32_t y) {
    // dissolveValue runs from 0 to just under 1, so an amount of 0 drops no pixel and an amount of
    // 1 drops them all.
    return style.material_effect == MaterialEffect::dissolve && style.effect_amount > dissolveValue(x, y);
}

bool isOpaque(const TriangleStyle& style) {
    // Such a triangle replaces the pixel's colour outright, which is what allows its shading to
    // wait for the resolve. An opacity above 1 counts as opaque; NaN becomes 0 and does not.
    return style.light_layer == nullptr && (style.texture_alpha & 1) == 0 && clampUnit(style.opacity) == 1.0f;
}

void eraseCover(const Target& target, std::uint64_t index) {
    // The cover is optional and may be shorter than the layer; pixels past its end have none.
    if (target.cover == nullptr || index * 4 + 4 > target.coverBytes) return;
    std::uint8_t* cover = target.cover + index * 4;
    if (cover[3] != 0) cover[0] = cover[1] = cover[2] = cover[3] = 0;
}

void writeOpaque(std::uint8_t* pixel, const Rgb& colour) {
    pixel[0] = static_cast<std::uint8_t>(colour.r);
    pixel[1] = static_cast<std::uint8_t>(colour.g);
    pixel[2] = static_cast<std::uint8_t>(colour.b);
    pixel[3] = 255;
}

// The whole fill of one triangle over rows bandStart .. bandEnd - 1.
// The rows of the band that the triangle covers, and its weights' set-up;
// false when it covers none.
bool prepare(const Target& target, const QueuedTriangle& q, std::uint64_t bandStart, std::uint64_t bandEnd, Box& box,
             Triangle& t) {
    if (!finiteCorners(q.vertices) || bandStart >= bandEnd) return false;
    box = boxOf(q.vertices, target.width, target.height);
    // Cuts the box to the band. Both limits are held to the height before the cast, so a huge
    // bandEnd cannot turn negative.
    box.y0 = std::max<std::int64_t>(box.y0, static_cast<std::int64_t>(std::min<std::uint64_t>(bandStart, target.height)));
    box.y1 = std::min<std::int64_t>(box.y1, static_cast<std::int64_t>(std::min<std::uint64_t>(bandEnd, target.height)) - 1);
    // setUp runs only for a box with pixels in it, and refuses areas whose inverse is not finite.
    return !box.empty() && setUp(q, t);
}

// The opaque main-layer scan: the depth test, depth write and cover erase,
// then shade(index, w0, w1, w2) for each pixel that passes.
template <class Shade>
void scanOpaque(Target& target, const QueuedTriangle& q, const Triangle& t, const Box& box, Shade&& shade) {
    const TriangleStyle& style = q.style;
    const ScreenVertex* v = q.vertices;
    const std::uint32_t width = target.width;
    const bool writeDepth = (style.depth_write & 1) != 0;
    scanTriangle(t, box, [&](std::uint32_t x, std::uint32_t y, float w0, float w1, float w2) {
        const std::uint64_t index = std::uint64_t{y} * width + x;
        const float z = interpolate(w0, w1, w2, v[0].depth, v[1].depth, v[2].depth);
        if (!passesMainDepth(z, style.depth_bias, sceneDepth(target, x, y, index))) return;
        // The stored depth is without the bias, so a bias helps this triangle's test and does not
        // move the surface for later ones. It is written before the shading, so later triangles
        // can be tested while the colour is still pending.
        if (writeDepth) target.depth[index] = z;
        eraseCover(target, index);
        shade(index, w0, w1, w2);
    });
}

void fillQueued(Target& target, const QueuedTriangle& q, std::uint64_t bandStart, std::uint64_t bandEnd) {
    Box box;
    Triangle t;
    if (!prepare(target, q, bandStart, bandEnd, box, t)) return;
    const TriangleStyle& style = q.style;
    const ScreenVertex* v = q.vertices;
    const std::uint32_t width = target.width;

    if (style.light_layer != nullptr) {
        PixelLayer& light = *style.light_layer;
        // The light layer is indexed with the target's width, so it must hold at least as many
        // pixels.
        if (light.buffer.data == nullptr || light.buffer.bytes / 4 < std::uint64_t{width} * target.height) return;
        auto* pixels = static_cast<std::uint8_t*>(light.buffer.data);
        const bool screen = (style.screen_blend & 1) != 0;
        scanTriangle(t, box, [&](std::uint32_t x, std::uint32_t y, float w0, float w1, float w2) {
            const std::uint64_t index = std::uint64_t{y} * width + x;
            const float z = interpolate(w0, w1, w2, v[0].depth, v[1].depth, v[2].depth);
            // The light path reads the scene depth but never writes it.
            if (!passesLightDepth(z, style.depth_bias, sceneDepth(target, x, y, index)) || dissolved(style, x, y)) return;
            const Rgb colour = litColourOf(q, texelOf(q, w0, w1, w2, true), w0, w1, w2);
            std::uint8_t* pixel = pixels + index * 4;
            const int channels[3] = {colour.r, colour.g, colour.b};
            for (int c = 0; c < 3; ++c) {
                const int dest = pixel[c];
                // 100 over 100 gives 100 + 100 × 155 / 255 = 160 with the screen blend, and 200 by
                // plain adding, which stops at 255.
                pixel[c] = static_cast<std::uint8_t>(screen ? channels[c] + dest * (255 - channels[c]) / 255
                                                            : std::min(255, dest + channels[c]));
            }
            pixel[3] = 255;
        });
        return;
    }

    if (isOpaque(style)) {
        scanOpaque(target, q, t, box, [&](std::uint64_t index, float w0, float w1, float w2) {
            writeOpaque(target.pixels + index * 4, litColourOf(q, texelOf(q, w0, w1, w2, false), w0, w1, w2));
        });
        return;
    }

    const bool writeDepth = (style.depth_write & 1) != 0;

    const float opacity = clampUnit(style.opacity);
    const bool textureAlpha = (style.texture_alpha & 1) != 0;
    scanTriangle(t, box, [&](std::uint32_t x, std::uint32_t y, float w0, float w1, float w2) {
        const std::uint64_t index = std::uint64_t{y} * width + x;
        const float z = interpolate(w0, w1, w2, v[0].depth, v[1].depth, v[2].depth);
        if (!passesMainDepth(z, style.depth_bias, sceneDepth(target, x, y, index)) || dissolved(style, x, y)) return;
        const Rgba texel = texelOf(q, w0, w1, w2, false);
        float a = opacity;
        if (textureAlpha) {
            a = static_cast<float>(texel.a) * a / 255.0f;
            // A fully clear texel leaves before the depth is written, so holes in a texture do not
            // hide what is drawn behind them later.
            if (!(a > 0.0f)) return;
        }
        if (writeDepth) target.depth[index] = z;
        if (target.cover != nullptr && index * 4 + 4 <= target.coverBytes) {
            std::uint8_t* cover = target.cover + index * 4;
            // The cover fades by the share this pixel hides: at a = 0.25 its colour keeps three
            // quarters. Its alpha stays as it was.
            if (cover[3] != 0)
                for (int c = 0; c < 3; ++c) cover[c] = static_cast<std::uint8_t>(static_cast<float>(cover[c]) * (1.0f - a));
        }
        std::uint8_t* pixel = target.pixels + index * 4;
        const float da = static_cast<float>(pixel[3]) / 255.0f;
        // The alpha of the new colour laid over the old: 0.5 over 0.5 gives 0.75.
        const float out = (1.0f - a) * da + a;
        // Zero when the pixel was clear and a is 0; the colours below are divided by out.
        if (!(out > 0.0f)) return;
        const Rgb colour = litColourOf(q, texel, w0, w1, w2);
        const int channels[3] = {colour.r, colour.g, colour.b};
        for (int c = 0; c < 3; ++c)
            pixel[c] = static_cast<std::uint8_t>(
                toByte((a * static_cast<float>(channels[c]) + (1.0f - a) * da * static_cast<float>(pixel[c])) / out));
        pixel[3] = static_cast<std::uint8_t>(toByte(out * 255.0f));
    });
}

// --- The band scratch: a visibility buffer per thread ---

struct Cell {
    // The number in the job's triangle list, with -1 for an empty cell. The weights are kept so
    // the resolve can shade without another scan.
    std::int32_t triangle = -1;
    float w0 = 0, w1 = 0, w2 = 0;
};

void* pageAllocate(std::uint64_t bytes) {
#if defined(__unix__)
    void* block = mmap(nullptr, static_cast<std::size_t>(bytes), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // mmap reports failure with a value that is not null; this gives callers a single failure
    // value to test.
    return block == MAP_FAILED ? nullptr : block;
#else
    return std::malloc(static_cast<std::size_t>(bytes));
#endif
}

void pageRelease(void* block, std::uint64_t bytes) {
#if defined(__unix__)
    // Unmapping needs the length, which is why a release is passed the byte count of the
    // allocation.
    munmap(block, static_cast<std::size_t>(bytes));
#else
    (void)bytes;
    std::free(block);
#endif
}

constexpr ScratchAllocator kPageAllocator{&pageAllocate, &pageRelease};

// One thread's buffers for a band. Between bands every cell is empty and touchedCount is 0;
// resolve restores this, which lets hold reuse the buffers without clearing them.
struct BandScratch {
    Cell* cells = nullptr;
    std::uint32_t* touched = nullptr;
    std::uint64_t touchedCount = 0;
    std::uint64_t capacity = 0;  // cells
    bool ready = false;
    // A later job may bring another allocator, so the buffers remember the one that has to take
    // them back.
    ScratchAllocator from{};  // what the buffers came from

    ~BandScratch() { release(); }
    void release() {
        // The byte counts are worked out from capacity, so it must still describe the buffers at
        // this point.
        if (cells != nullptr) from.release(cells, capacity * sizeof(Cell));
        if (touched != nullptr) from.release(touched, capacity * sizeof(std::uint32_t));
        cells = nullptr;
        touched = nullptr;
        capacity = touchedCount = 0;
        ready = false;
    }
    // Room for `needed` cells, every one empty; false when it cannot be had.
    bool hold(std::uint64_t needed, const ScratchAllocator& allocator) {
        // Buffers that are large enough are kept, even when the allocator passed in is a different
        // one.
        if (ready && capacity >= needed) return true;
        release();
        // Guards the multiplication. A Cell is larger than a touched entry, so this covers both
        // allocations.
        if (needed > std::numeric_limits<std::uint64_t>::max() / sizeof(Cell)) return false;
        cells = static_cast<Cell*>(allocator.allocate(needed * sizeof(Cell)));
        touched = static_cast<std::uint32_t*>(allocator.allocate(needed * sizeof(std::uint32_t)));
        // Set before the null test: when just one allocation succeeded, release needs the
        // allocator and the size to give it back.
        from = allocator;
        capacity = needed;
        if (cells == nullptr || touched == nullptr) {
            release();
            return false;
        }
        // New memory has to be filled, because a zeroed cell would name triangle 0 instead of
        // being empty.
        std::fill(cells, cells + needed, Cell{});
        ready = true;
        return true;
    }
};

// Outlives the job, so a thread that takes part in many jobs allocates again only when a larger
// band comes.
thread_local BandScratch threadScratch;

void resolve(BandScratch& scratch, const RasterJob& job, Target& target, std::uint64_t bandStart) {
    std::uint8_t* rows = target.pixels + bandStart * target.width * 4;
    // Visits the cells written since the last resolve rather than the whole band. Each pixel is
    // shaded once, for the last triangle that passed its depth test.
    for (std::uint64_t i = 0; i < scratch.touchedCount; ++i) {
        const std::uint32_t number = scratch.touched[i];
        const Cell cell = scratch.cells[number];
        // Emptied as it is read, so the scratch can be used again at once.
        scratch.cells[number].triangle = -1;
        const QueuedTriangle& q = job.triangles[cell.triangle];
        const Rgba texel = texelOf(q, cell.w0, cell.w1, cell.w2, false);
        writeOpaque(rows + std::uint64_t{number} * 4, litColourOf(q, texel, cell.w0, cell.w1, cell.w2));
    }
    scratch.touchedCount = 0;
}

// An opaque main-layer triangle into the scratch: the depth test, depth
// write and cover erase now, the shading at the resolve.
void scratchQueued(BandScratch& scratch, Target& target, const QueuedTriangle& q, std::int32_t number,
                   std::uint64_t bandStart, std::uint64_t bandEnd) {
    Box box;
    Triangle t;
    if (!prepare(target, q, bandStart, bandEnd, box, t)) return;
    const std::uint64_t bandOrigin = bandStart * target.width;
    scanOpaque(target, q, t, box, [&](std::uint64_t index, float w0, float w1, float w2) {
        // Cells count from the band's first row, while index counts from the layer's.
        const std::uint64_t cellNumber = index - bandOrigin;
        Cell& cell = scratch.cells[cellNumber];
        // A cell is listed on its first hit alone. Later triangles overwrite it in place, so the
        // list never holds more entries than there are cells.
        if (cell.triangle < 0) scratch.touched[scratch.touchedCount++] = static_cast<std::uint32_t>(cellNumber);
        cell = Cell{number, w0, w1, w2};
    });
}

bool outsideBand(const QueuedTriangle& q, std::uint64_t bandStart, std::uint64_t bandEnd) {
    const ScreenVertex* v = q.vertices;
    const float minY = std::min(std::min(v[0].y, v[1].y), v[2].y), maxY = std::max(std::max(v[0].y, v[1].y), v[2].y);
    // A quick test with a row to spare on each side; the exact cut to the band is made in prepare.
    return static_cast<float>(bandStart) - 1.0f > maxY || minY > static_cast<float>(bandEnd) + 1.0f;
}

// The triangles queued so far, filled in queue order, then the queue emptied.
void fillQueue(ModelLayer& layer) {
    Target target;
    if (targetOf(layer, target))
        for (std::uint64_t i = 0; i < layer.queued.count; ++i) fillQueued(target, layer.queued.items[i], 0, target.height);
    // Emptied even when the layer has no usable buffers, so the triangles are dropped then.
    layer.queued.count = 0;
}

}  // namespace

float dissolveValue(std::uint32_t x, std::uint32_t y) {
    constexpr std::uint32_t m = 0x5bd1e995u;
    // Unsigned arithmetic wraps, so a pixel gets the same value on every run and in every band,
    // and the pattern stays fixed to the layer's pixels.
    std::uint32_t k = y * m;
    k ^= k >> 24;
    k *= m;
    std::uint32_t h = (k ^ 0xfcd5ccbbu) * m;
    std::uint32_t j = x * m;
    j ^= j >> 24;
    j *= m;
    h ^= j;
    h ^= h >> 13;
    h *= m;
    h ^= h >> 15;
    // The low ten bits give 1024 even steps from 0 up to 1023/1024.
    return static_cast<float>(h & 1023u) / 1024.0f;
}

void mergeRect(RasterRect& rect, std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1) {
    rect.x0 = std::min(rect.x0, x0);
    rect.y0 = std::min(rect.y0, y0);
    rect.x1 = std::max(rect.x1, x1);
    rect.y1 = std::max(rect.y1, y1);
}

void fillTriangle(ModelLayer& layer, const QueuedTriangle& triangle, std::uint64_t bandStart, std::uint64_t bandEnd) {
    Target target;
    if (targetOf(layer, target)) fillQueued(target, triangle, bandStart, bandEnd);
}

void fillTriangle(ModelLayer& layer, const Vertices& vertices, const TexCoords& uv, const RasterMaterial& material,
                  const LightColours& light, const TriangleStyle& style, std::uint64_t bandStart,
                  std::uint64_t bandEnd) {
    // The material is taken as given; choosing a mip level is left to submitTriangle.
    QueuedTriangle q{usableMaterial(material), style, {vertices[0], vertices[1], vertices[2]}, {uv[0], uv[1], uv[2]},
                     {light[0], light[1], light[2]}};
    fillTriangle(layer, q, bandStart, bandEnd);
}

void submitTriangle(ModelLayer& layer, const Vertices& vertices, const TexCoords& uv, const RasterMaterial& material,
                    const LightColours& light, const TriangleStyle& style) {
    // 1. The box on the layer.
    const std::uint32_t width = layer.colour.width, height = layer.colour.height;
    if (!finiteCorners(vertices.data())) return;
    const Box box = boxOf(vertices.data(), width, height);
    if (box.empty()) return;
    // 2. The area, either winding.
    const float area = signedArea(vertices.data());
    // Slivers are dropped before they can grow a rectangle. The negated test also stops a NaN
    // area.
    if (!(std::fabs(area) >= 1e-6f)) return;
    // 3. The dirty rectangles.
    const auto x0 = static_cast<std::uint32_t>(box.x0), y0 = static_cast<std::uint32_t>(box.y0);
    // The box includes its last row and column while the rectangles end one past them, hence the
    // 1. The box ends at width - 1 at most, so x1 does not pass the width.
    const auto x1 = static_cast<std::uint32_t>(box.x1 + 1), y1 = static_cast<std::uint32_t>(box.y1 + 1);
    if (style.light_layer != nullptr) {
        mergeRect(layer.light_bounds, x0, y0, x1, y1);
    } else {
        mergeRect(layer.dirty_bounds, x0, y0, x1, y1);
        // Triangles may come without queueObjectModel having opened a slot; the first one then
        // opens it.
        if (layer.slot_count == 0) {
            layer.tile_slots[0] = RasterRect{};
            layer.slot_count = 1;
        }
        // The last slot belongs to the model being queued now.
        mergeRect(layer.tile_slots[layer.slot_count - 1], x0, y0, x1, y1);
    }
    // 4. The material and its mip level.
    QueuedTriangle q{usableMaterial(material), style, {vertices[0], vertices[1], vertices[2]}, {uv[0], uv[1], uv[2]},
                     {light[0], light[1], light[2]}};
    // The level is settled here, so the queued triangle does not hold on to the chain's array.
    q.style.mip_levels = nullptr;
    q.style.mip_count = 0;
    if ((q.material.textured & 1) != 0 && style.mip_levels != nullptr && style.mip_count > 1) {
        const float s = style.uv_scale;
        const float p = std::fabs(area) * s * s;
        const float uvArea = (uv[1].u - uv[0].u) * (uv[2].v - uv[0].v) - (uv[2].u - uv[0].u) * (uv[1].v - uv[0].v);
        const float t = static_cast<float>(std::uint64_t{q.material.image.width} * q.material.image.height) *
                        std::fabs(uvArea);
        if (p > 0.0f && p < t) {
            // Each level has a quarter of the texels of the one before, so half the base 2
            // logarithm of the ratio counts levels, rounded to the nearest. A ratio of 16 gives
            // floor(0.5 × 4 + 0.5) = 2.
            const float level = std::floor(0.5f * std::log2(t / p) + 0.5f);
            const std::uint64_t last = style.mip_count - 1;
            // Compared as floats before the cast, so a huge level ends at the last one instead of
            // overflowing.
            const std::uint64_t chosen = level >= static_cast<float>(last) ? last : static_cast<std::uint64_t>(level);
            q.material = usableMaterial(world::state::materialOf(style.mip_levels[chosen]));
        }
    }
    // 5. Queued, in order even when the queue cannot grow.
    if ((layer.deferred & 1) != 0) {
        world::state::TriangleQueue& queue = layer.queued;
        if (queue.count < queue.capacity ||
            queue.reserve(queue.count + 1 + (queue.count + 1) / 2 + 1)) {
            queue.items[queue.count++] = q;
            return;
        }
        // No room to grow: what is queued is filled first and this triangle straight after it,
        // which keeps the order that blending depends on.
        fillQueue(layer);
    }
    // 6. Filled at once.
    fillTriangle(layer, q, 0, height);
}

void rasterModelBands(RasterJob& job) {
    Target target;
    const bool usable = job.layer != nullptr && targetOf(*job.layer, target);
    const ScratchAllocator& allocator = job.scratch != nullptr ? *job.scratch : kPageAllocator;
    BandScratch& scratch = threadScratch;
    for (;;) {
        // The atomic add gives each band to exactly one thread, so no lock is needed around the
        // rows.
        const std::uint64_t band = job.next_band.fetch_add(1);
        if (band >= job.band_count) return;
        if (!usable) continue;
        const std::uint64_t bandStart = band * kBandRows;
        if (bandStart >= target.height) continue;
        const std::uint64_t bandEnd = std::min<std::uint64_t>(target.height, bandStart + kBandRows);
        // Without the scratch the band is filled directly in queue order. Hidden opaque pixels may
        // then be shaded more than once.
        if (!scratch.hold(std::uint64_t{target.width} * kBandRows, allocator)) {
            for (std::uint64_t i = 0; i < job.count; ++i)
                if (!outsideBand(job.triangles[i], bandStart, bandEnd))
                    fillQueued(target, job.triangles[i], bandStart, bandEnd);
            continue;
        }
        for (std::uint64_t i = 0; i < job.count; ++i) {
            const QueuedTriangle& q = job.triangles[i];
            if (outsideBand(q, bandStart, bandEnd)) continue;
            // A cell names its triangle in 32 bits: any beyond are filled in order instead.
            if (isOpaque(q.style) && i <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
                scratchQueued(scratch, target, q, static_cast<std::int32_t>(i), bandStart, bandEnd);
            } else {
                // A blended triangle mixes with the colours beneath it, so opaque pixels still
                // waiting in the scratch have to be written first.
                if (scratch.touchedCount != 0) resolve(scratch, job, target, bandStart);
                fillQueued(target, q, bandStart, bandEnd);
            }
        }
        // Cell numbers are relative to the band, so nothing may be left over when the next band
        // begins.
        resolve(scratch, job, target, bandStart);
    }
}

void rasterModelBandsTask(void* job) { rasterModelBands(*static_cast<RasterJob*>(job)); }

void runRasterJob(ModelLayer& layer, platform::WorkerPool& pool, const ScratchAllocator* scratch) {
    if (layer.queued.count != 0) {
        RasterJob job;
        job.layer = &layer;
        job.triangles = layer.queued.items;
        job.count = layer.queued.count;
        // Rounded up, so a last, partly filled band is counted; rasterModelBands ends it at the
        // layer's height.
        job.band_count = (std::uint64_t{layer.colour.height} + kBandRows - 1) / kBandRows;
        job.scratch = scratch;
        platform::WorkGroup group;
        const std::uint32_t helpers = platform::helpersFor(&pool, job.band_count);
        if (helpers != 0) pool.enqueueCopies(group, &rasterModelBandsTask, &job, helpers);
        // The calling thread takes bands too, so the work gets done even without helpers.
        rasterModelBands(job);
        // The helpers hold a pointer to job on this stack and to the queue's items, so the wait
        // has to come before job goes away and before the count is reset.
        pool.wait(group);
    }
    layer.queued.count = 0;
}

// Frees the calling thread's buffers alone; another thread's go when it calls this or ends.
void releaseBandScratch() { threadScratch.release(); }

}  // namespace halvren::render::raster
