/*
 * Splits variables text into trimmed key and value pairs and builds the entry name such a file is
 * looked up by. Pairs keep line order, and a repeated key stays in the list each time.
 */
#include "data/level/variables_file.h"

#include "base/fs.h"
#include "base/text.h"
#include "data/level/level_text.h"

namespace halvren::data {

std::vector<VarPair> parseVariables(std::string_view source) {
    std::vector<VarPair> pairs;
    LineReader reader(source);
    while (auto next = reader.nextLine()) {
        std::string_view line = *next;
        // Only the first '=' splits, so "a = b=c" gives the key "a" and the value "b=c".
        std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        pairs.push_back({std::string(text::trim(line.substr(0, equals), " \t")),
                         std::string(text::trim(line.substr(equals + 1), " \t"))});
    }
    return pairs;
}

Result<std::string> variablesEntryName(std::string_view objectName) {
    std::string entry = text::cat("variables\\", objectName, ".var");
    // The fixed parts take 14 bytes, so an object name may have at most 98.
    if (entry.size() > 112) return fs::pathTooLong(entry);
    return entry;
}

}  // namespace halvren::data
