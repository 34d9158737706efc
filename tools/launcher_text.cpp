// Developer tool: bakes the launcher's fonts as a display of the given pixel
// density would and prints what one text measures.
//   launcher_text [--scale S] FAMILY SIZE SPACING TEXT
// FAMILY is an id (0 to 3) or a name (text, strong, display, title). Prints
// "atlas <side> size <baked size> width <w> height <h>".
#include <SDL3/SDL.h>

#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>
#include <system_error>

#include "app/start/seams.h"
#include "base/error.h"
#include "base/text.h"
#include "launcher/fonts.h"

namespace {

using namespace halvren;

// Returns exit code 2, so a script can tell a wrong command line from a failed SDL start or bake,
// which gives 1.
int usage() {
    std::fputs("usage: launcher_text [--scale S] FAMILY SIZE SPACING TEXT\n", stderr);
    return 2;
}

// The shortest text that reads back as the same float.
std::string shortest(float value) {
    // std::to_chars writes no terminating zero, so the string is built from the range up to
    // written.ptr. The shortest form of a float fits well within 32 characters.
    char buffer[32];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, written.ptr);
}

// Tries the four names first, ignoring case, and then reads the word as a number. On false, family
// is left unset, so the caller must not use it.
bool parseFamily(std::string_view name, launcher::LauncherFont& family) {
    // The position in this list is the id passed to launcherFontOf, so the order matters: "strong"
    // and "1" give the same family.
    static constexpr std::string_view names[] = {"text", "strong", "display", "title"};
    for (unsigned i = 0; i < 4; ++i) {
        if (text::equalsNoCase(name, names[i])) {
            family = launcher::launcherFontOf(i);
            return true;
        }
    }
    auto id = text::parseU32(name);
    if (!id) return false;
    family = launcher::launcherFontOf(*id);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    halvren::app::installSeams();
    int at = 1;
    float density = 1;
    // A lone --scale without a value is not taken as the option; it counts as a plain argument and
    // then fails the check for four arguments.
    if (at + 1 < argc && std::string_view(argv[at]) == "--scale") {
        auto scale = text::parseF32(argv[at + 1]);
        // Written as a negated comparison so that NaN is refused as well as zero and negative
        // numbers.
        if (!scale || !(*scale > 0)) return usage();
        density = *scale;
        at += 2;
    }
    if (argc - at != 4) return usage();
    launcher::LauncherFont family;
    auto size = text::parseF32(argv[at + 1]);
    auto spacing = text::parseF32(argv[at + 2]);
    if (!parseFamily(argv[at], family) || !size || !spacing) return usage();
    const std::string_view message = argv[at + 3];

    // SDL chooses its video driver inside SDL_Init, so the hint has to come first. The offscreen
    // driver lets the tool run without a display.
    SDL_SetHint(SDL_HINT_VIDEO_DRIVER, "offscreen");
    if (!SDL_Init(SDL_INIT_VIDEO)) {
        std::fprintf(stderr, "error: SdlInit: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("launcher_text", 64, 64, SDL_WINDOW_HIDDEN);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, SDL_SOFTWARE_RENDERER) : nullptr;
    if (!renderer) {
        std::fprintf(stderr, "error: SdlWindow: %s\n", SDL_GetError());
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
        return 1;
    }
    // A density below 1 is baked as 1, so 0.5 measures like 1, while 1.5 stays 1.5.
    const float uiScale = density > 1 ? density : 1;
    SDL_SetRenderScale(renderer, uiScale, uiScale);
    auto* atlas = new launcher::FontAtlas;
    int code = 0;
    if (const Status baked = launcher::bakeLauncherFonts(*atlas, renderer, uiScale); !baked) {
        std::fprintf(stderr, "error: %s\n", std::string(errorName(baked.error())).c_str());
        code = 1;
    } else {
        const launcher::layout::Dimensions d = launcher::measureLauncherText(*atlas, message, family, *size, *spacing);
        const launcher::FontSizeSlot& slot = launcher::fontSizeSlot(*atlas, family, *size);
        std::printf("atlas %d size %s width %s height %s\n", atlas->side, shortest(slot.pixelSize).c_str(),
                    shortest(d.width).c_str(), shortest(d.height).c_str());
    }
    // Reached after a failed bake too. The atlas was baked with this renderer, so it is released
    // while the renderer still exists.
    launcher::releaseFontAtlas(*atlas);
    delete atlas;
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return code;
}
