#include "data/level/inf_table.h"

#include <new>
#include <optional>

#include "base/text.h"
#include "data/decimal.h"

namespace halvren::data {

Result<InfTable> readInfTable(std::string_view bytes, std::string_view marker) {
    InfTable table;
    std::optional<std::int32_t> open;
    std::string current;
    try {
        auto store = [&] {
            if (open) table[*open] = current;
        };
        std::size_t pos = 0;
        while (pos <= bytes.size()) {
            std::size_t lf = bytes.find('\n', pos);
            if (lf == std::string_view::npos) lf = bytes.size();
            const std::string_view line = text::trim(bytes.substr(pos, lf - pos), " \t\r\n");
            pos = lf + 1;
            if (line.substr(0, marker.size()) == marker) {
                store();
                current.clear();
                open = parseDecimalI32(text::trim(line.substr(marker.size()), " \t"));
            } else if (line.empty() || line.front() == '#') {
                store();
                open.reset();
            } else if (open) {
                if (!current.empty()) current.push_back(' ');
                current.append(line);
            }
        }
        store();
    } catch (const std::bad_alloc&) {
        return Error::OutOfMemory;
    }
    return table;
}

}  // namespace halvren::data
