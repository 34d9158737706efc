/*
 * Tests the length before it touches the stored text; exactly 1,024 bytes still fit, 1,025 do not.
 */
#include "base/path_field.h"

#include "base/log.h"

namespace halvren {

bool PathField::set(std::string_view text) {
    if (text.size() > capacity) {
        logWarningf("path longer than ", capacity, " bytes ignored: ", text.substr(0, 64), "...");
        return false;
    }
    text_.assign(text);
    return true;
}

}  // namespace halvren
