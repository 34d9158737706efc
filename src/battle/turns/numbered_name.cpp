/*
 * Joins a prefix and a decimal number, or fails when the result would exceed kNumberedNameRoom.
 */
#include "battle/turns/numbered_name.h"

#include <charconv>

namespace halvren::battle {

Result<std::string> numberedName(std::string_view prefix, std::uint32_t number) {
    // Ten digits hold the largest 32-bit number, 4294967295, so the conversion cannot run out of
    // room.
    char digits[10];
    const auto written = std::to_chars(digits, digits + sizeof digits, number);
    const std::size_t digitCount = static_cast<std::size_t>(written.ptr - digits);
    if (prefix.size() > kNumberedNameRoom || prefix.size() + digitCount > kNumberedNameRoom) return Error::NoSpaceLeft;
    std::string name(prefix);
    name.append(digits, digitCount);
    return name;
}

}  // namespace halvren::battle
