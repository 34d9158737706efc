#pragma once

// The UI's fonts, loaded from the assets.

#include <cstdint>
#include <memory>
#include <string_view>

#include "data/archive/asset_reader.h"
#include "data/image/bitmap_font.h"

namespace halvren::data {

// The names of the UI's small and system bitmap fonts in the built-in rules.
inline constexpr std::string_view kBuiltInSmallFont = "03_small";
inline constexpr std::string_view kBuiltInSystemFont = "04_system";

// The UI's two bitmap fonts; either may be absent (null).
struct UiFonts {
    std::unique_ptr<OwnedBitmapFont> small;
    std::unique_ptr<OwnedBitmapFont> system;
};

// Loads the two fonts for the edition language.
UiFonts loadUiFonts(const AssetReader& reader, std::string_view smallName, std::string_view systemName,
                    std::uint32_t language);

}  // namespace halvren::data
