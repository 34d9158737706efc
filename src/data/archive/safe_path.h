#pragma once

// Whether a relative path or a name stays inside its root.

#include <string_view>

namespace halvren::data {

// A relative path that stays under the folder it is joined to: not empty, no
// NUL, not absolute ("/", "\"), no drive prefix ("C:"), and no "." or ".."
// component (separators "/" and "\"; empty components are harmless).
bool isSafeRelativePath(std::string_view path);

// One path component by the same rules, without any separator: a level name.
bool isSafePathComponent(std::string_view name);

}  // namespace halvren::data
