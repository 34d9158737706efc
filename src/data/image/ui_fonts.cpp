#include "data/image/ui_fonts.h"

#include "base/program_state.h"

namespace halvren::data {

namespace {

struct Loaded {
    UiFonts fonts;
    bool loaded = false;
};

Loaded& loaded() {
    static Loaded state;
    return state;
}

const bool uiFontsReset = registerProgramStateReset([] { loaded() = Loaded{}; });

}  // namespace

const UiFonts& loadUiFonts(const AssetReader& reader, std::string_view smallName, std::string_view systemName,
                           std::uint32_t language) {
    Loaded& state = loaded();
    if (!state.loaded) {
        state.loaded = true;
        // A font that cannot be loaded is left out; its text is not drawn.
        if (auto font = loadBitmapFont(reader, smallName, language)) state.fonts.small = std::move(*font);
        if (auto font = loadBitmapFont(reader, systemName, language)) state.fonts.system = std::move(*font);
    }
    return state.fonts;
}

void releaseUiFonts() { loaded() = Loaded{}; }

}  // namespace halvren::data
