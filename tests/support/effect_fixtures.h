#pragma once

// A Vardun folder whose common/other.dat holds the effects the scene draws,
// each frame a 16 × 16 disc whose radius grows with the frame number:
// explosion1 (20 frames, add), flame (15, add), flare1 (4, add), redcircle
// (4, alpha), poswiata (4, add) and smoke (4, alpha, a cloud's); the morph
// model "nowy" with its texture; and "glowbox", a model of one bone with the
// named points t1 to t6 on a ring.

#include <cstdint>
#include <string>
#include <vector>

namespace halvren::testing {

struct EffectFixture {
    std::string name;
    std::string blendTag;  // "[add]", "[alpha]" or empty
    std::uint32_t frames = 1;
    std::uint8_t red = 255, green = 255, blue = 255, alpha = 255;
    bool band = false;  // a band along the texture's u, fading to its v edges, in place of the disc
};

const std::vector<EffectFixture>& sceneEffectFixtures();

// A 16 × 16 argb8888 3DF of one level: a disc of the colour, radius 2 + frame
// × 6 / count (at least 1), transparent around it; or a band of the colour
// whose opacity falls off toward the top and bottom rows, less so each frame.
std::string effectFrame3df(const EffectFixture& effect, std::uint32_t frame);

void writeEffectsGameFolder(const std::string& folder);

}  // namespace halvren::testing
