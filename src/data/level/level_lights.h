#pragma once

// A level's lights file and background configuration.

#include <array>
#include <string_view>
#include <vector>

#include "base/result.h"

// lights.lts and background.cfg of a level folder.
namespace halvren::data {

struct OmniLight {
    std::array<float, 3> pos{};
    std::array<float, 3> color{};
    float range = 0.0f;
};

struct LevelLighting {
    std::vector<OmniLight> lights;
    std::array<float, 3> ambient{};
    std::array<float, 3> directionalColor{};
    std::array<float, 3> shadowLight{};
    float shadowIntensity = 0.0f;
};

// BadSyntax for any line that breaks the format.
Result<LevelLighting> parseLightsFile(std::string_view text);

// What background.cfg says: three depth-scale numbers or a camera.
struct BackgroundConfig {
    float gscale = 0.0f, g0 = 0.0f, g1 = 0.0f;
    bool hasDepthScale = false;
    float vx = 0.0f, vy = 0.0f, vz = 0.0f, tx = 0.0f, ty = 0.0f, tz = 0.0f, tl = 0.0f;
    bool hasCamera = false;
};

// Never fails: lines that do not fit are ignored.
BackgroundConfig parseBackgroundConfig(std::string_view text);

}  // namespace halvren::data
