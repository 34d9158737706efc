#pragma once

// A level's background: its file and size.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "data/archive/asset_roots.h"
#include "data/image/depth_buffer.h"
#include "data/level/level_lights.h"

namespace halvren::data {

// Everything a level folder says about the scene its background shows.
// Consumers look at each flag before the values it covers.
struct LevelBackground {
    std::string imagePath;  // background.bkg, else background.jpg, else empty
    std::vector<OmniLight> lights;
    std::array<float, 3> ambient{};
    std::array<float, 3> directionalColor{};
    std::array<float, 3> shadowLight{};
    float shadowIntensity = 0.0f;
    bool hasLighting = false;
    DepthBuffer depth;
    bool hasDepth = false;
    float gscale = 0.0f, g0 = 0.0f, g1 = 0.0f;
    bool hasDepthScale = false;
    float vx = 0.0f, vy = 0.0f, vz = 0.0f, tx = 0.0f, ty = 0.0f, tz = 0.0f, tl = 0.0f;
    bool hasCamera = false;
};

// "levels/<level>/background.<extension>"; NoSpaceLeft beyond 256 bytes.
Result<std::string> backgroundFilePath(std::string_view level, std::string_view extension);

// Reads the image path, lights.lts, background.cfg and background.zbf of a
// level; an absent file leaves its part absent.
Result<LevelBackground> readLevelBackground(AssetRoots& roots, std::string_view level);

}  // namespace halvren::data
