// Decodes arbitrary bytes as a 3DF texture: the largest level and the mip chain.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "data/image/texture_3df.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    (void)halvren::data::decode3dfImage(bytes);
    (void)halvren::data::decode3dfMips(bytes);
    return 0;
}
