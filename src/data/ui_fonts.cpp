/*
 * Loads the small and system fonts once and shares that pair with every caller.
 */
#include "data/ui_fonts.h"

namespace halvren::data {

// Only the first call's reader, names and language matter; later calls get the same fonts whatever
// they pass.
const UiFonts& loadUiFonts(const AssetReader& reader, std::string_view smallName, std::string_view systemName,
                           std::uint32_t language) {
    static UiFonts fonts;
    static bool loaded = false;
    if (!loaded) {
        loaded = true;
        fonts.small = loadBitmapFont(reader, smallName, language);
        fonts.system = loadBitmapFont(reader, systemName, language);
    }
    return fonts;
}

}  // namespace halvren::data
