/*
 * Builds picture files in memory as byte strings. The sprite and background writers pass over
 * their items twice: first for a table whose offsets are summed from the data sizes, then to
 * append the data in the same order. Sprite frames arrive already encoded by rawFrame or
 * runLengthFrame, and depth words can come from encodeDepthRuns. Both run encoders share one word
 * layout: the top two bits give the kind of run and the low 14 bits its length.
 */
#include "support/image_fixtures.h"

#include <algorithm>

namespace halvren::testing {

void appendU16Be(std::string& out, std::uint16_t v) {
    out.push_back(static_cast<char>(v >> 8));
    out.push_back(static_cast<char>(v & 0xFF));
}

std::string u16Words(const std::vector<std::uint16_t>& words) {
    std::string out;
    for (std::uint16_t w : words) putU16(out, w);
    return out;
}

std::string writeSprite(const std::vector<SpriteFrameFixture>& frames) {
    std::string out = "spr1";
    putU32(out, 0);
    putU32(out, static_cast<std::uint32_t>(frames.size()));
    // The head takes 12 bytes and each record 8, so with two frames the first frame's data start
    // at 28. The second loop must keep the order of the first, or the offsets point at the wrong
    // frame.
    std::uint32_t offset = static_cast<std::uint32_t>(12 + 8 * frames.size());
    for (const SpriteFrameFixture& f : frames) {
        putU32(out, offset);
        // The top bit marks a raw frame and the rest hold the width: a raw frame 32 wide is stored
        // as 0x8020. A width above 0x7FFF loses its top bit.
        putU16(out, static_cast<std::uint16_t>((f.width & 0x7FFF) | (f.raw ? 0x8000 : 0)));
        putU16(out, f.height);
        offset += static_cast<std::uint32_t>(f.data.size());
    }
    for (const SpriteFrameFixture& f : frames) out += f.data;
    return out;
}

SpriteFrameFixture rawFrame(std::uint16_t width, std::uint16_t height, std::uint32_t key,
                            const std::vector<std::uint16_t>& pixels) {
    SpriteFrameFixture f{width, height, true, {}};
    putU32(f.data, key);
    for (std::uint16_t p : pixels) putU16(f.data, p);
    return f;
}

SpriteFrameFixture runLengthFrame(std::uint16_t width, std::uint16_t height, const std::vector<std::uint16_t>& pixels,
                                  const std::vector<bool>& transparent) {
    SpriteFrameFixture f{width, height, false, {}};
    for (std::uint32_t y = 0; y < height; ++y) {
        // Word 0 is a placeholder for the row's length in words, known only once the row is
        // encoded.
        std::vector<std::uint16_t> row = {0};
        std::uint32_t x = 0;
        // An empty mask means no pixel is skipped; the test for it comes first so that the mask is
        // not indexed then.
        auto clear = [&](std::uint32_t i) { return !transparent.empty() && transparent[y * width + i]; };
        auto at = [&](std::uint32_t i) { return pixels[y * width + i]; };
        while (x < width) {
            std::uint32_t run = 1;
            if (clear(x)) {
                while (x + run < width && run < 0x3FFF && clear(x + run)) ++run;
                // A skip run has both top bits clear. It is at least 1 long, so it cannot be
                // mistaken for the 0 that ends the row.
                row.push_back(static_cast<std::uint16_t>(run));
            } else {
                while (x + run < width && run < 0x3FFF && !clear(x + run) && at(x + run) == at(x)) ++run;
                if (run > 1) {
                    row.push_back(static_cast<std::uint16_t>(0x8000 | run));
                    row.push_back(at(x));
                } else {
                    while (x + run < width && run < 0x3FFF && !clear(x + run) && at(x + run) != at(x + run - 1)) ++run;
                    // A literal stops only when a pixel equals the one before it, so it takes the
                    // first pixel of a following repeat: A B B B becomes literal A B, then a
                    // repeat of two B.
                    row.push_back(static_cast<std::uint16_t>(0xC000 | run));
                    for (std::uint32_t i = 0; i < run; ++i) row.push_back(at(x + i));
                }
            }
            x += run;
        }
        row.push_back(0);
        // The count includes itself and the closing 0. An opaque row A A A B C gives 7, 0x8003, A,
        // 0xC002, B, C, 0. The row must stay within 65535 words for the count to fit.
        row[0] = static_cast<std::uint16_t>(row.size());
        f.data += u16Words(row);
    }
    return f;
}

std::string writeBackground(std::uint32_t width, std::uint32_t height, const std::vector<BackgroundTileFixture>& tiles) {
    std::string out = "bkg1";
    putU32(out, 0);
    putU32(out, static_cast<std::uint32_t>(tiles.size()));
    putU32(out, width);
    putU32(out, height);
    // Head and records are 20 bytes each, so the pixels of a single tile start at 40.
    std::uint32_t offset = static_cast<std::uint32_t>(20 + 20 * tiles.size());
    for (const BackgroundTileFixture& t : tiles) {
        putU32(out, t.x);
        putU32(out, t.y);
        putU32(out, t.width);
        putU32(out, t.height);
        putU32(out, offset);
        offset += static_cast<std::uint32_t>(t.pixels.size() * 2);
    }
    for (const BackgroundTileFixture& t : tiles) out += u16Words(t.pixels);
    return out;
}

std::string writeDepthBuffer(std::uint32_t width, std::uint32_t height, const std::vector<std::uint16_t>& runs) {
    std::string out = "zbc1";
    putU32(out, width);
    putU32(out, height);
    out += u16Words(runs);
    return out;
}

// Runs ignore row borders, and no end word is written. The samples 0 0 5 5 7 give 2, 0x8002, 5,
// 0xC001, 7. A literal may take in a lone zero or the first of several, which changes the words
// but not the samples they stand for.
std::vector<std::uint16_t> encodeDepthRuns(const std::vector<std::uint16_t>& samples) {
    std::vector<std::uint16_t> runs;
    std::size_t i = 0;
    while (i < samples.size()) {
        std::size_t run = 1;
        while (i + run < samples.size() && run < 0x3FFF && samples[i + run] == samples[i]) ++run;
        if (samples[i] == 0) {
            runs.push_back(static_cast<std::uint16_t>(run));
        } else if (run > 1) {
            runs.push_back(static_cast<std::uint16_t>(0x8000 | run));
            runs.push_back(samples[i]);
        } else {
            while (i + run < samples.size() && run < 0x3FFF && samples[i + run] != samples[i + run - 1]) ++run;
            runs.push_back(static_cast<std::uint16_t>(0xC000 | run));
            for (std::size_t k = 0; k < run; ++k) runs.push_back(samples[i + k]);
        }
        i += run;
    }
    return runs;
}

std::string write3df(std::string_view format, std::uint32_t smallest, std::uint32_t largest, std::uint32_t widthRatio,
                     std::uint32_t heightRatio, std::string_view tables, std::string_view texels) {
    std::string out = "3df v1.0\n";
    out += std::string(format) + "\n";
    out += "lod range: " + std::to_string(smallest) + " " + std::to_string(largest) + "\n";
    out += "aspect ratio: " + std::to_string(widthRatio) + " " + std::to_string(heightRatio) + "\n";
    out += tables;
    out += texels;
    return out;
}

std::string argb8888Texels(const std::vector<std::uint8_t>& rgba) {
    std::string out;
    // Testing i + 3 drops an incomplete last pixel and also copes with empty input, where size() -
    // 3 would wrap around.
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
        out.push_back(static_cast<char>(rgba[i + 3]));
        out.push_back(static_cast<char>(rgba[i]));
        out.push_back(static_cast<char>(rgba[i + 1]));
        out.push_back(static_cast<char>(rgba[i + 2]));
    }
    return out;
}

std::uint16_t rgb565(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    // The low bits are cut off, not rounded: (200, 100, 50) becomes 25, 25 and 6, packed as
    // 0xCB26.
    return static_cast<std::uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

}  // namespace halvren::testing
