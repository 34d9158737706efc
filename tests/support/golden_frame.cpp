/*
 * Compares drawn frames with the reference PNGs kept in the source tree. The helpers funnel into
 * one another: a frame is saved, then checked as a UI golden, which is a golden in the "ui"
 * folder.
 */
#include "support/golden_frame.h"

#include "support/png_reference.h"
#include "ui/frame_png.h"
#include "support/test_paths.h"

namespace halvren::testing {

namespace {

std::string goldenPath(std::string_view folder, std::string_view name) {
    return std::string(HALVREN_SOURCE_DIR) + "/tests/golden/" + std::string(folder) + "/" + std::string(name) + ".png";
}

}  // namespace

::testing::AssertionResult matchesUiGolden(const std::string& drawnPng, std::string_view name) {
    return matchesGolden(drawnPng, "ui", name);
}

::testing::AssertionResult matchesGolden(const std::string& drawnPng, std::string_view folder, std::string_view name) {
    return matchesGoldenPng(drawnPng, goldenPath(folder, name));
}

::testing::AssertionResult frameMatchesUiGolden(SDL_Renderer* renderer, const std::string& folder,
                                                std::string_view name) {
    const std::string path = folder + "/" + std::string(name) + ".png";
    // Returns before comparing, so a failed save is reported as such and not as a mismatch with
    // the golden image.
    if (Status saved = ui::saveFramePng(renderer, path); !saved)
        return ::testing::AssertionFailure() << "saving " << path << ": " << errorName(saved.error());
    return matchesUiGolden(path, name);
}

}  // namespace halvren::testing
