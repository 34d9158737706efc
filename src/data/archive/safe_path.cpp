/*
 * Decides from the text alone, without asking the file system, whether a path could leave the
 * folder it is joined to.
 */
#include "data/archive/safe_path.h"

namespace halvren::data {

namespace {

bool hasDrivePrefix(std::string_view path) {
    if (path.size() < 2 || path[1] != ':') return false;
    char c = path[0];
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

bool isSafeRelativePath(std::string_view path) {
    if (path.empty()) return false;
    if (path.find('\0') != std::string_view::npos) return false;
    if (path.front() == '/' || path.front() == '\\') return false;
    if (hasDrivePrefix(path)) return false;
    std::size_t pos = 0;
    // With no separator left, `end` is the size and `pos` becomes size + 1, which stops the loop.
    // A trailing separator gives one last empty component, which passes.
    while (pos <= path.size()) {
        std::size_t end = path.find_first_of("/\\", pos);
        if (end == std::string_view::npos) end = path.size();
        std::string_view component = path.substr(pos, end - pos);
        if (component == "." || component == "..") return false;
        pos = end + 1;
    }
    return true;
}

bool isSafePathComponent(std::string_view name) {
    if (name.find_first_of("/\\") != std::string_view::npos) return false;
    return isSafeRelativePath(name);
}

}  // namespace halvren::data
