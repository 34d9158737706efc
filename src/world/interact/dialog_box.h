#pragma once

// The dialog text box: a line's pages and their times, and the scriptlet and dialog warnings.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/error.h"
#include "world/state/world.h"

namespace halvren::world {

// Rows narrower than 396 pixels, two a page, at most 16 pages; without a
// width table the whole text is one row. The current page goes back to 0.
void layoutDialogText(state::DialogBox& box, const std::array<std::int32_t, 256>* widths, std::string_view text);
// Shares `seconds` among the pages by their length; the last gets half a
// second more.
void timeDialogPages(state::DialogBox& box, std::size_t textLength, double seconds);

// "warning: scriptlet <name>: <ErrorName>".
void logScriptletWarning(std::string_view name, Error error);
// "warning: dialog <name>: <ErrorName>".
void logDialogWarning(std::string_view name, Error error);

}  // namespace halvren::world
