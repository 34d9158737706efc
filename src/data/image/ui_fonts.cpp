#include "data/image/ui_fonts.h"

namespace halvren::data {

UiFonts loadUiFonts(const AssetReader& reader, std::string_view smallName, std::string_view systemName,
                    std::uint32_t language) {
    UiFonts fonts;
    // A font that cannot be loaded is left out; its text is not drawn.
    if (auto font = loadBitmapFont(reader, smallName, language)) fonts.small = std::move(*font);
    if (auto font = loadBitmapFont(reader, systemName, language)) fonts.system = std::move(*font);
    return fonts;
}

}  // namespace halvren::data
