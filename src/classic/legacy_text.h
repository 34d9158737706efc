#pragma once

// UTF-8 text converted to Vardun's single-byte text encoding.

#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace halvren::classic {

// A UTF-8 text in Vardun's code page (Windows-1251). Nothing when the text
// can be used as it is: pure ASCII, or not valid UTF-8 (then it is taken to be
// Windows-1251 already). A code point Windows-1251 lacks becomes '?'.
Result<std::optional<std::string>> utf8ToLegacyText(std::string_view text);

}  // namespace halvren::classic
