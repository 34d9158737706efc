/*
 * Works out the damage left after armour, by subtraction for heroes and by percentage for the
 * rest, in 64 bits with the result clamped to 32.
 */
#include "battle/rules/armor.h"

#include <climits>

namespace halvren::battle::immunity {

namespace {

std::int32_t saturate(std::int64_t v) {
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<std::int32_t>(v);
}

}  // namespace

std::int32_t afterArmor(bool hero, std::int64_t armor, std::int32_t amount, const std::array<std::int32_t, 3>& pcts) {
    if (hero) {
        std::int64_t left = 0;
        if (__builtin_sub_overflow(std::int64_t(amount), armor, &left)) return armor < 0 ? INT32_MAX : 0;
        return left > 0 ? saturate(left) : 0;
    }
    if (armor < 0 || armor > 2) return amount;
    // With 25 per cent and an amount of 30, 75 * 30 / 100 leaves 22, since the division drops the
    // fraction.
    return saturate((std::int64_t(100) - pcts[static_cast<std::size_t>(armor)]) * amount / 100);
}

}  // namespace halvren::battle::immunity
