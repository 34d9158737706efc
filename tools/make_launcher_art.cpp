// Draws the launcher's artwork into a folder: the 1000 × 900 JPEG home art,
// the six 48 × 48 white icons and the 256 × 256 window icon. Run once by hand;
// its output lives in assets/launcher/.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wsign-conversion"
#pragma GCC diagnostic ignored "-Wdouble-promotion"
#endif
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "app/start/seams.h"
#include "base/fs.h"
#include "data/image/png_writer.h"

namespace {

using Shape = std::function<bool(float x, float y)>;  // in a unit square, y down

// Projects the point onto the line through a and b and clamps the position t to the segment, so
// points past an end are measured to that end and strokes get round caps. For the shaft of
// backArrow, from x 0.2 to 0.82, the point (0.9, 0.5) gives t of about 1.13, clamped to 1, and a
// distance of 0.08. The two ends must differ, since equal ends divide zero by zero.
float segmentDistance(float px, float py, float ax, float ay, float bx, float by) {
    const float dx = bx - ax, dy = by - ay;
    const float t = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

// The sign of each cross product tells on which side of an edge the point lies. Mixed signs mean
// outside, so the corners may be given in either turning direction. A point on an edge gives zero,
// which is neither sign, and counts as inside.
bool insideTriangle(float x, float y, float ax, float ay, float bx, float by, float cx, float cy) {
    const auto side = [](float px, float py, float qx, float qy, float rx, float ry) {
        return (px - rx) * (qy - ry) - (qx - rx) * (py - ry);
    };
    const float d1 = side(x, y, ax, ay, bx, by), d2 = side(x, y, bx, by, cx, cy), d3 = side(x, y, cx, cy, ax, ay);
    const bool negative = d1 < 0 || d2 < 0 || d3 < 0, positive = d1 > 0 || d2 > 0 || d3 > 0;
    return !(negative && positive);
}

// White pixels whose alpha is the shape's coverage, 4 × 4 samples a pixel.
std::vector<std::uint8_t> whiteIcon(int side, const Shape& shape) {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(side * side * 4));
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            int hits = 0;
            // Samples sit at the centres of a 4 × 4 grid within the pixel, at 0.125, 0.375, 0.625
            // and 0.875, and are divided by side to reach the unit square the shapes use.
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx)
                    if (shape((static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / 4) / static_cast<float>(side),
                              (static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / 4) / static_cast<float>(side)))
                        ++hits;
            std::uint8_t* p = &rgba[static_cast<std::size_t>((y * side + x) * 4)];
            // The colour stays white even where alpha is 0, so smoothing between neighbouring
            // pixels brings no dark fringe into the edges.
            p[0] = p[1] = p[2] = 255;
            // Multiplies before the whole-number division: 8 hits give 2040 / 16 = 127 and 16 hits
            // give 255. Dividing first would turn every partly covered pixel transparent.
            p[3] = static_cast<std::uint8_t>(hits * 255 / 16);
        }
    }
    return rgba;
}

// The cosine of eight times the angle peaks eight times in a full turn, which makes eight teeth.
// The radius reaches 0.46 on a tooth and 0.36 between teeth, and everything within 0.15 of the
// centre is the hole. The factor must stay a whole number, or the teeth would not meet where atan2
// jumps from pi to minus pi.
bool gear(float x, float y) {
    const float dx = x - 0.5f, dy = y - 0.5f, r = std::hypot(dx, dy);
    const float a = std::atan2(dy, dx);
    const bool tooth = std::cos(a * 8) > 0.3f;
    const float outer = tooth ? 0.46f : 0.36f;
    return r < outer && r > 0.15f;
}

// As y runs downwards, the dot at 0.3 stands above the stem, which runs from 0.42 to 0.74.
bool info(float x, float y) {
    const float r = std::hypot(x - 0.5f, y - 0.5f);
    const bool ring = r < 0.46f && r > 0.38f;
    const bool dot = std::hypot(x - 0.5f, y - 0.3f) < 0.055f;
    const bool stem = std::abs(x - 0.5f) < 0.05f && y > 0.42f && y < 0.74f;
    return ring || dot || stem;
}

// All three strokes start at the tip (0.2, 0.5), where their round caps merge into one joint. The
// 0.06 is half the stroke width, so a stroke in a 48 pixel icon is about 5.8 pixels wide.
bool backArrow(float x, float y) {
    return segmentDistance(x, y, 0.2f, 0.5f, 0.82f, 0.5f) < 0.06f ||
           segmentDistance(x, y, 0.2f, 0.5f, 0.46f, 0.24f) < 0.06f ||
           segmentDistance(x, y, 0.2f, 0.5f, 0.46f, 0.76f) < 0.06f;
}

// The two strokes share the corner (0.4, 0.76); move it in both calls or the mark comes apart.
bool checkMark(float x, float y) {
    return segmentDistance(x, y, 0.16f, 0.52f, 0.4f, 0.76f) < 0.08f ||
           segmentDistance(x, y, 0.4f, 0.76f, 0.86f, 0.26f) < 0.08f;
}

// The bar and the dot are cut out of the triangle, so the background shows through them.
bool warning(float x, float y) {
    const bool body = insideTriangle(x, y, 0.5f, 0.06f, 0.96f, 0.9f, 0.04f, 0.9f);
    const bool bar = std::abs(x - 0.5f) < 0.05f && y > 0.34f && y < 0.64f;
    const bool dot = std::hypot(x - 0.5f, y - 0.76f) < 0.055f;
    return body && !bar && !dot;
}

bool playTriangle(float x, float y) { return insideTriangle(x, y, 0.2f, 0.1f, 0.88f, 0.5f, 0.2f, 0.9f); }

// An orange rounded square holding a dark "H".
std::vector<std::uint8_t> windowIcon(int side) {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(side * side * 4));
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(side);
            const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(side);
            // Distance to a rounded square: qx and qy say how far the point lies beyond an inner
            // square of half side 0.3, and 0.16 is the corner radius. The outline is therefore
            // 0.46 from the centre: at u 0.96 and v 0.5, qx is 0.16 and edge is 0. Negative values
            // are inside.
            const float qx = std::max(std::abs(u - 0.5f) - 0.3f, 0.0f), qy = std::max(std::abs(v - 0.5f) - 0.3f, 0.0f);
            const float edge = std::hypot(qx, qy) - 0.16f;
            // Multiplying by side turns the distance into pixels, so alpha falls from 1 half a
            // pixel inside the outline to 0 half a pixel outside, with 0.5 on it.
            const float alpha = std::clamp(0.5f - edge * static_cast<float>(side), 0.0f, 1.0f);
            // Two uprights around u 0.34 and 0.66 and a crossbar around v 0.5. The box on the
            // second line ends the uprights at top and bottom and keeps the crossbar from running
            // across the whole icon.
            const bool letter = (std::abs(u - 0.34f) < 0.06f || std::abs(u - 0.66f) < 0.06f || std::abs(v - 0.5f) < 0.05f) &&
                                u > 0.28f && u < 0.72f && v > 0.24f && v < 0.76f;
            // Darkens the orange from full at the top to three quarters at the bottom, so red goes
            // from about 242 to 181. The letter is not shaded.
            const float shade = 1.0f - 0.25f * v;
            std::uint8_t* p = &rgba[static_cast<std::size_t>((y * side + x) * 4)];
            if (letter) {
                p[0] = 28, p[1] = 22, p[2] = 14;
            } else {
                p[0] = static_cast<std::uint8_t>(242 * shade), p[1] = static_cast<std::uint8_t>(139 * shade),
                p[2] = static_cast<std::uint8_t>(25 * shade);
            }
            p[3] = static_cast<std::uint8_t>(alpha * 255);
        }
    }
    return rgba;
}

// Night over a ridge of hills, a warm glow low on the right.
std::vector<std::uint8_t> homeArt(int width, int height) {
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width * height * 3));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const float u = static_cast<float>(x) / static_cast<float>(width);
            const float v = static_cast<float>(y) / static_cast<float>(height);
            // A bell-shaped glow that is 1 at (0.72, 0.58) and fades faster vertically than
            // sideways. At its centre it lifts red to 14 + 11.6 + 150 = 175.6.
            const float glow = std::exp(-((u - 0.72f) * (u - 0.72f) * 6 + (v - 0.58f) * (v - 0.58f) * 10));
            float r = 14 + 20 * v + 150 * glow, g = 16 + 14 * v + 80 * glow, b = 14 + 6 * v + 20 * glow;
            // Both ridge lines are sums of two sine waves. The far one stays between 0.53 and 0.71
            // and the near one between 0.72 and 0.84, so they never cross; keep that gap when
            // changing the numbers.
            const float ridge = 0.62f + 0.06f * std::sin(u * 9.0f) + 0.03f * std::sin(u * 23.0f + 1.3f);
            const float nearRidge = 0.78f + 0.04f * std::sin(u * 5.0f + 2.0f) + 0.02f * std::sin(u * 31.0f);
            if (v > ridge) r *= 0.45f, g *= 0.45f, b *= 0.42f;
            // Comes after the far ridge because it replaces the colour outright: a pixel below the
            // near line is below the far one too and has already been darkened.
            if (v > nearRidge) r = 12 + 8 * glow, g = 12 + 5 * glow, b = 10;
            std::uint8_t* p = &rgb[static_cast<std::size_t>((y * width + x) * 3)];
            // Converting a float beyond 255 to a byte is undefined, so the limit guards against
            // brighter colours. With the present numbers no channel reaches it.
            p[0] = static_cast<std::uint8_t>(std::min(r, 255.0f));
            p[1] = static_cast<std::uint8_t>(std::min(g, 255.0f));
            p[2] = static_cast<std::uint8_t>(std::min(b, 255.0f));
        }
    }
    return rgb;
}

// Takes square pictures only. Reports a failure itself and returns false, so main can go on with
// the other pictures.
bool writePng(const std::string& path, int side, const std::vector<std::uint8_t>& rgba) {
    const halvren::data::PngPixels pixels{static_cast<std::uint32_t>(side), static_cast<std::uint32_t>(side), rgba};
    halvren::data::PngCompression best;
    best.level = 12;
    halvren::data::PngEncoder encoder(best);
    const auto status = halvren::data::writePngFile(path, pixels, encoder);
    if (!status) std::fprintf(stderr, "%s: %s\n", path.c_str(), std::string(halvren::errorName(status.error())).c_str());
    return static_cast<bool>(status);
}

}  // namespace

int main(int argc, char** argv) {
    halvren::app::installSeams();
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_launcher_art <folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    const std::pair<const char*, bool (*)(float, float)> icons[] = {
        {"icon_gear.png", gear},           {"icon_info.png", info},         {"icon_back.png", backArrow},
        {"icon_check.png", checkMark},     {"icon_warning.png", warning},   {"icon_play.png", playTriangle},
    };
    bool ok = true;
    // The write stands left of && so that it runs even when ok is already false; the other way
    // round, one failure would skip the remaining pictures.
    for (const auto& [name, shape] : icons) ok = writePng(folder + "/" + name, 48, whiteIcon(48, shape)) && ok;
    ok = writePng(folder + "/window_icon.png", 256, windowIcon(256)) && ok;
    const auto art = homeArt(1000, 900);
    // The 3 is the number of bytes per pixel, matching homeArt, and 88 is the JPEG quality. The
    // function returns 0 on failure.
    ok = stbi_write_jpg((folder + "/home.jpg").c_str(), 1000, 900, 3, art.data(), 88) != 0 && ok;
    return ok ? 0 : 1;
}
