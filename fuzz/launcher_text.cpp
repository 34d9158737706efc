// Measures arbitrary bytes as launcher text in every family and baked size on
// one atlas, and draws them once per family.
#include <SDL3/SDL.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "launcher/fonts.h"

namespace {

using namespace halvren::launcher;

struct Baked {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    FontAtlas* atlas = new FontAtlas;
    Baked() {
        surface = SDL_CreateSurface(256, 64, SDL_PIXELFORMAT_RGBA32);
        renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
        if (!renderer || !bakeLauncherFonts(*atlas, renderer, 1).ok()) std::abort();
    }
};

Baked* baked = nullptr;

}  // namespace

// Baking the atlas takes seconds under the sanitizers: once, before the inputs.
extern "C" void halvrenFuzzSetUp() { baked = new Baked; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (int family = 0; family < fontFamilyCount; ++family) {
        for (int slot = 0; slot < fontSizeSlotCount && bakedFontSizes[family][slot] != 0; ++slot) {
            const auto d = measureLauncherText(*baked->atlas, text, launcherFontOf(family), bakedFontSizes[family][slot], 1);
            if (!(d.width >= 0)) std::abort();
        }
        drawLauncherText(*baked->atlas, baked->renderer, {0, 0, 256, 64}, text, launcherFontOf(family),
                         bakedFontSizes[family][0], 1, {255, 255, 255, 255});
    }
    // Draw calls queue until a flush, as a frame's do until it is presented.
    SDL_FlushRenderer(baked->renderer);
    return 0;
}
