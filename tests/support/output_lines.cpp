/*
 * Reads the text line by line and cuts the prefix off matching lines; a prefix found further along
 * does not count.
 */
#include "support/output_lines.h"

#include <sstream>

namespace halvren::testing {

std::vector<std::string> linesWithPrefix(const std::string& text, const std::string& prefix) {
    std::vector<std::string> out;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(prefix, 0) == 0) out.push_back(line.substr(prefix.size()));
    return out;
}

}  // namespace halvren::testing
