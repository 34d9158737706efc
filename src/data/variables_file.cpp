/*
 * Splits variable text into name and value pairs and builds the archive entry name such text is
 * stored under.
 */
#include "data/variables_file.h"

#include "base/text.h"

namespace halvren::data {

// Pairs keep file order, duplicates included. Only the first '=' splits, so "a = x=y" gives "a"
// and "x=y"; lines without one are skipped.
std::vector<VarPair> parseVariables(std::string_view source) {
    std::vector<VarPair> pairs;
    std::size_t start = 0;
    while (start <= source.size()) {
        std::size_t end = source.find('\n', start);
        if (end == std::string_view::npos) end = source.size();
        std::string_view line = text::trim(source.substr(start, end - start), " \t\r");
        start = end + 1;
        std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        pairs.push_back({std::string(text::trim(line.substr(0, equals), " \t")),
                         std::string(text::trim(line.substr(equals + 1), " \t"))});
    }
    return pairs;
}

Result<std::string> variablesEntryName(std::string_view objectName) {
    std::string entry = text::cat("variables\\", objectName, ".var");
    // The prefix and suffix take 14 characters, leaving 98 for objectName.
    if (entry.size() > 112) return Error::NoSpaceLeft;
    return entry;
}

}  // namespace halvren::data
