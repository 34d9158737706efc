/*
 * Collects numbered texts line by line: a marker line opens an entry, the lines after it are
 * joined with spaces, and a blank line, a '#' line, the next marker or the end stores it.
 */
#include "data/level/inf_table.h"

#include <optional>

#include "base/memory_boundary.h"
#include "base/line_reader.h"
#include "base/text.h"
#include "data/decimal.h"

namespace halvren::data {

Result<InfTable> readInfTable(std::string_view bytes, std::string_view marker) {
    InfTable table;
    std::optional<std::int32_t> open;
    std::string current;
    // A file parse is a memory boundary.
    HV_TRY(withMemoryBoundary([&]() -> Status {
        auto store = [&] {
            // A repeated number replaces the earlier text.
            if (open) table[*open] = current;
        };
        text::LineReader reader(bytes);
        while (auto next = reader.nextLine()) {
            const std::string_view line = *next;
            if (line.substr(0, marker.size()) == marker) {
                store();
                current.clear();
                // Set only after store() has filed the previous entry under its own number. A
                // number that does not parse leaves nothing open, so its lines are dropped.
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
        return {};
    }));
    return table;
}

}  // namespace halvren::data
