/*
 * Turns a constant and up to two tunable terms into one integer. Both evaluators read a term
 * through termNumber and differ in the arithmetic: evalAdjustValue wraps, effectDelay saturates.
 */
#include "rules/adjust_value.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "app/config/tuning.h"

namespace halvren::rules {

namespace {

std::int32_t termNumber(const rules::AdjustTerm& term) {
    const config::TunableValue* v = config::tuningTable().find(config::TunableKey(term.name));
    if (!v || v->kind == config::TunableKind::color) return term.fallback;
    if (v->kind == config::TunableKind::intValue) return v->asInt();
    const float t = std::trunc(v->asFloat());
    // Written as a negated range test so that NaN fails it too and gives 0. The order matters:
    // 1e19 gives 0 here, while 3e9 passes and is held at 2147483647 below.
    if (!(t >= -9223372036854775808.0f && t < 9223372036854775808.0f)) return 0;
    if (t >= 2147483647.0f) return 2147483647;
    if (t <= -2147483648.0f) return -2147483647 - 1;
    return static_cast<std::int32_t>(t);
}

}  // namespace

std::int32_t effectDelay(const rules::AdjustValue& value) {
    // Summed in 64 bits so that nothing wraps before the clamp: constant 5 less a term of 8 is -3,
    // which becomes 0.
    std::int64_t sum = value.constant;
    for (const rules::AdjustTerm* term : {&value.first, &value.second}) {
        if (!term->present) continue;
        const std::int64_t n = std::max(termNumber(*term), 0);
        sum = term->negated ? sum - n : sum + n;
    }
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, 0, INT32_MAX));
}

std::int32_t evalAdjustValue(const rules::AdjustValue& value) {
    // Unsigned, because signed overflow would be undefined.
    auto sum = static_cast<std::uint32_t>(value.constant);
    for (const rules::AdjustTerm* term : {&value.first, &value.second}) {
        if (!term->present) continue;
        auto n = static_cast<std::uint32_t>(termNumber(*term));
        sum = term->negated ? sum - n : sum + n;
    }
    return static_cast<std::int32_t>(sum);
}

}  // namespace halvren::rules
