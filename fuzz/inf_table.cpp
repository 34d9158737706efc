// Reads arbitrary bytes as an examine text table.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "data/level/inf_table.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    (void)halvren::data::readInfTable(bytes, "ITEM_EXAMINE:");
    return 0;
}
