#include "data/image/ui_fonts.h"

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

}  // namespace

const UiFonts& loadUiFonts(const AssetReader& reader, std::string_view smallName, std::string_view systemName,
                           std::uint32_t language) {
    Loaded& state = loaded();
    if (!state.loaded) {
        state.loaded = true;
        state.fonts.small = loadBitmapFont(reader, smallName, language);
        state.fonts.system = loadBitmapFont(reader, systemName, language);
    }
    return state.fonts;
}

void releaseUiFonts() { loaded() = Loaded{}; }

}  // namespace halvren::data
