// A model's three files from one input: two uint16 lengths split it into
// the .msh, .ani and .bfr bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "data/level/model.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace halvren;
    if (size < 4) return 0;
    std::size_t mshSize = data[0] | (data[1] << 8);
    std::size_t aniSize = data[2] | (data[3] << 8);
    std::string_view rest(reinterpret_cast<const char*>(data + 4), size - 4);
    if (mshSize > rest.size()) mshSize = rest.size();
    std::string_view msh = rest.substr(0, mshSize);
    rest.remove_prefix(mshSize);
    if (aniSize > rest.size()) aniSize = rest.size();
    std::string_view ani = rest.substr(0, aniSize);
    std::string_view bfr = rest.substr(aniSize);
    (void)data::buildModel(msh, ani, bfr, false);
    return 0;
}
