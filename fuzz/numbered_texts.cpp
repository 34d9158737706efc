// Reads arbitrary bytes as a numbered text file and its edition language.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "classic/classic_texts.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto texts = halvren::app::readNumberedTexts(std::string_view(reinterpret_cast<const char*>(data), size));
    if (texts) (void)halvren::app::editionLanguageOf(*texts);
    return 0;
}
