#pragma once

// The lines of a program's output that begin with a prefix.

#include <string>
#include <vector>

namespace halvren::testing {

// Each line of the text that begins with the prefix, without it, in order.
std::vector<std::string> linesWithPrefix(const std::string& text, const std::string& prefix);

}  // namespace halvren::testing
