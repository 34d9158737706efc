// Decodes arbitrary bytes as an spr1 sprite.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "data/image/sprite.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)halvren::data::decodeSprite(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
