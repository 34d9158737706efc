#pragma once

// Finds a class file's classic id, following its includes.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace halvren::classic {

// The value of the last `nameID = …` assignment of a class text (comments
// and strings skipped), a number or a quoted number, read exactly; none when
// that last value is no number. Negative ids keep their 32-bit pattern.
std::optional<std::uint32_t> scanClassicId(std::string_view text);

// The position of the next "#include " (letter case ignored) from `start`.
std::optional<std::size_t> findIncludeDirective(std::string_view text, std::size_t start);

// Reads an archive entry by its name (for example "classes\base.s", matched
// ignoring letter case); nothing when there is none or it cannot be read.
using ClassTextLookup = std::function<std::optional<std::string>(std::string_view entryName)>;

// The class's own id, else the first id found through its "#include "
// files, following at most `depth` levels of them.
std::optional<std::uint32_t> classicIdOfClass(const ClassTextLookup& lookup, std::string_view text, int depth);

}  // namespace halvren::classic
