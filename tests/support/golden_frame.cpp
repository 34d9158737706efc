#include "support/golden_frame.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "support/png_reference.h"
#include "ui/frame_png.h"

namespace halvren::testing {

namespace {

std::string goldenPath(std::string_view name) {
    return std::string(HALVREN_SOURCE_DIR) + "/tests/golden/ui/" + std::string(name) + ".png";
}

bool updating() {
    const char* flag = std::getenv("HALVREN_UPDATE_GOLDENS");
    return flag != nullptr && std::string_view(flag) == "1";
}

}  // namespace

::testing::AssertionResult matchesUiGolden(const std::string& drawnPng, std::string_view name) {
    const std::string golden = goldenPath(name);
    if (updating()) {
        std::error_code error;
        std::filesystem::create_directories(std::filesystem::path(golden).parent_path(), error);
        std::filesystem::copy_file(drawnPng, golden, std::filesystem::copy_options::overwrite_existing, error);
        if (error) return ::testing::AssertionFailure() << "cannot write " << golden << ": " << error.message();
        return ::testing::AssertionSuccess() << "rewrote " << golden;
    }
    const auto drawn = decodePngWithReference(drawnPng);
    if (!drawn) return ::testing::AssertionFailure() << "the reference decoder refuses " << drawnPng;
    const auto expected = decodePngWithReference(golden);
    if (!expected) return ::testing::AssertionFailure() << "no golden " << golden << " (HALVREN_UPDATE_GOLDENS=1 writes it)";
    if (drawn->width != expected->width || drawn->height != expected->height) {
        return ::testing::AssertionFailure() << name << ": drawn " << drawn->width << "x" << drawn->height
                                             << ", golden " << expected->width << "x" << expected->height;
    }
    for (std::size_t i = 0; i < drawn->rgba.size(); i += 4) {
        if (drawn->rgba.compare(i, 4, expected->rgba, i, 4) == 0) continue;
        const std::size_t pixel = i / 4;
        std::ostringstream at;
        at << name << ": pixel (" << pixel % drawn->width << ", " << pixel / drawn->width << ") is";
        for (std::size_t c = 0; c < 4; ++c) at << ' ' << static_cast<int>(static_cast<unsigned char>(drawn->rgba[i + c]));
        at << ", golden";
        for (std::size_t c = 0; c < 4; ++c)
            at << ' ' << static_cast<int>(static_cast<unsigned char>(expected->rgba[i + c]));
        return ::testing::AssertionFailure() << at.str();
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult frameMatchesUiGolden(SDL_Renderer* renderer, const std::string& folder,
                                                std::string_view name) {
    const std::string path = folder + "/" + std::string(name) + ".png";
    if (Status saved = ui::saveFramePng(renderer, path); !saved)
        return ::testing::AssertionFailure() << "saving " << path << ": " << errorName(saved.error());
    return matchesUiGolden(path, name);
}

}  // namespace halvren::testing
