/*
 * Gathers what a level folder tells about its background scene into one LevelBackground. The image
 * is only located, while the lights, the camera settings and the depth buffer are read and parsed
 * in turn. Each part is optional and has its own flag, but a read error, or a lights or depth file
 * that does not parse, fails the whole call.
 */
#include "data/level/level_background.h"

#include "base/fs.h"
#include "base/text.h"
#include "data/level/level_geometry.h"

namespace halvren::data {

namespace {

constexpr std::size_t logicalPathLimit = 256;

}  // namespace

Result<std::string> backgroundFilePath(std::string_view level, std::string_view extension) {
    // The fixed parts and a three-letter extension take 22 characters, which leaves 234 for the
    // level name.
    std::string path = text::cat("levels/", level, "/background.", extension);
    if (path.size() > logicalPathLimit) return fs::pathTooLong(path);
    return path;
}

Result<LevelBackground> readLevelBackground(AssetRoots& roots, std::string_view level) {
    LevelBackground background;
    // The bkg is tried over every root before the jpg.
    HV_TRY_ASSIGN(std::string bkgPath, backgroundFilePath(level, "bkg"));
    HV_TRY_ASSIGN(std::string jpgPath, backgroundFilePath(level, "jpg"));
    // With neither file present the path stays empty, and the call still succeeds.
    if (findAsset(roots, bkgPath)) background.imagePath = std::move(bkgPath);
    else if (findAsset(roots, jpgPath)) background.imagePath = std::move(jpgPath);

    HV_TRY_ASSIGN(std::optional<std::string> lights, readLevelFile(roots, level, "lights.lts"));
    if (lights) {
        HV_TRY_ASSIGN(LevelLighting lighting, parseLightsFile(*lights));
        background.lights = std::move(lighting.lights);
        background.ambient = lighting.ambient;
        background.directionalColor = lighting.directionalColor;
        background.shadowLight = lighting.shadowLight;
        background.shadowIntensity = lighting.shadowIntensity;
        background.hasLighting = true;
    }

    HV_TRY_ASSIGN(std::optional<std::string> cfg, readLevelFile(roots, level, "background.cfg"));
    if (cfg) {
        // This parser answers no error. Its two flags are copied as they come, since a config may
        // hold the depth scale, the camera, both or neither.
        BackgroundConfig config = parseBackgroundConfig(*cfg);
        background.gscale = config.gscale;
        background.g0 = config.g0;
        background.g1 = config.g1;
        background.hasDepthScale = config.hasDepthScale;
        background.vx = config.vx;
        background.vy = config.vy;
        background.vz = config.vz;
        background.tx = config.tx;
        background.ty = config.ty;
        background.tz = config.tz;
        background.tl = config.tl;
        background.hasCamera = config.hasCamera;
    }

    HV_TRY_ASSIGN(std::optional<std::string> zbf, readLevelFile(roots, level, "background.zbf"));
    if (zbf) {
        // The flag is set only after the parse succeeds, so it never covers a half-read buffer.
        HV_TRY_ASSIGN(background.depth, parseDepthBuffer(*zbf));
        background.hasDepth = true;
    }
    return background;
}

}  // namespace halvren::data
