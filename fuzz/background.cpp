// Decodes arbitrary bytes as a bkg1 background.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "data/image/background.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)halvren::data::decodeBackground(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
