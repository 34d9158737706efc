/*
 * Finds the value a fighter's own Setting rows give a tunable, and reads script variables as
 * integers. One scan scores each row against the fighter's key and keeps the best match as raw
 * bits with a kind. The shocker readers convert those bits to the type they need and fall back to
 * the tuning table when no usable value came out. The variable readers share one conversion to 64
 * bits, which a caller narrows itself.
 */
#include "core/names/tuning_override.h"

#include <cmath>
#include <climits>
#include <cstring>

#include <optional>

#include "app/config/tuning.h"
#include "base/text.h"
#include "rules/rows/setting_row.h"
#include "rules/rules.h"
#include "script/symbols.h"
#include "world/state/name_alias.h"

namespace halvren::core {

using script::ValueKind;

// Copies the bits without checking `kind`, so the result has meaning only for a real: 0x3F800000
// gives 1.0, while an integer 1 would give a tiny fraction.
float TuningOverride::floatValue() const {
    float f = 0;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

TuningOverride fighterTuningOverride(std::string_view tunable, const classic::ObjectRowKey& key) {
    TuningOverride best;
    int bestScore = 0;
    for (const rules::SettingRow& row : rules::activeRules().view<rules::SettingRow>()) {
        const rules::NameOrId& who = row.weapon;
        // A row naming no fighter at all must go here, or its id 0 would score 1 against a key
        // whose classic id is 0.
        if (who.name.empty() && who.id == 0) continue;
        if (row.name != tunable) continue;
        int score = 0;
        // A row with a name is judged by the name alone; its id is not tried when the name fails.
        if (!who.name.empty()) {
            if (text::equalsNoCase(who.name, key.objectName)) score = 3;
            else if (!key.className.empty() && world::state::sameNameOrAlias(who.name, key.className)) score = 2;
        } else if (static_cast<std::uint32_t>(who.id) == key.classicId) {
            score = 1;
        }
        if (score <= bestScore) continue;
        bestScore = score;
        // Clears what a weaker row left. If a class row gave 400 and an object-name row without a
        // value follows, the 400 must not survive under the better score.
        best = TuningOverride{};
        if (row.hasInt) {
            best.bits = static_cast<std::uint32_t>(row.intValue);
            best.kind = OverrideKind::integer;
            best.found = true;
        } else if (row.hasFloat) {
            std::memcpy(&best.bits, &row.floatValue, sizeof best.bits);
            best.kind = OverrideKind::real;
            best.found = true;
        } else if (row.hasColor) {
            // Red 1, green 2, blue 3 pack to 0x030201.
            best.bits = std::uint32_t(row.color.red) | std::uint32_t(row.color.green) << 8 | std::uint32_t(row.color.blue) << 16;
            best.kind = OverrideKind::colour;
            best.found = true;
        }
    }
    return best;
}

namespace {

// The override as a float: an int converted, a float as it is; none for a colour.
std::optional<float> overrideFloat(std::string_view tunable, const classic::ObjectRowKey& key, bool keyValid) {
    if (!keyValid) return std::nullopt;
    const TuningOverride o = fighterTuningOverride(tunable, key);
    if (!o.found || o.kind == OverrideKind::colour) return std::nullopt;
    return o.kind == OverrideKind::integer ? static_cast<float>(o.intValue()) : o.floatValue();
}

}  // namespace

float shockerLightLevel(const classic::ObjectRowKey& key, bool keyValid) {
    constexpr std::string_view kName = "attack_shocker_light_level";
    if (const auto o = overrideFloat(kName, key, keyValid)) return *o;
    return config::tunableFloat(kName, 500.0f);
}

float shockerLightRange(const classic::ObjectRowKey& key, bool keyValid) {
    constexpr std::string_view kName = "attack_shocker_light_range";
    if (const auto o = overrideFloat(kName, key, keyValid)) return *o;
    return config::tunableFloat(kName, 600.0f);
}

std::int32_t shockerShockedTimeout(const classic::ObjectRowKey& key, bool keyValid) {
    constexpr std::string_view kName = "attack_shocker_shocked_timeout";
    if (keyValid) {
        const TuningOverride o = fighterTuningOverride(kName, key);
        if (o.found && o.kind == OverrideKind::integer) return o.intValue();
        if (o.found && o.kind == OverrideKind::real) {
            // A float timeout is truncated toward zero.
            const float t = std::trunc(o.floatValue());
            // 2147483647 has no exact float, so the upper bound is 2^31, exclusive. NaN fails both
            // comparisons and gives 0, which keeps the cast defined.
            return t >= -2147483648.0f && t < 2147483648.0f ? static_cast<std::int32_t>(t) : 0;
        }
    }
    return config::tunableInt(kName, 30);
}

std::int64_t variableAsInt(const script::runtime::VarSlot* slot) { return slot != nullptr ? answerAsInt(slot->value) : 0; }

std::int64_t answerAsInt(const script::ScriptValue& v) {
    switch (v.kind) {
        case ValueKind::int_: return v.payload.i;
        case ValueKind::float_: {
            const double f = v.payload.f;
            // Casting a float outside the 64-bit range is undefined, so NaN, infinities and
            // magnitudes from 2^63 up stop here.
            if (!std::isfinite(f) || std::fabs(f) >= 9.2233720368547758e18) return 0;
            return static_cast<std::int64_t>(f);
        }
        case ValueKind::string: {
            const auto read = text::parseI64(text::trim(v.payload.s, " "));
            return read ? *read : 0;
        }
        case ValueKind::bool_: return v.payload.b ? 1 : 0;
        default: return 0;
    }
}

script::runtime::VarSlot* turnSlot(script::runtime::ScriptObject& object) {
    static script::runtime::VarNameCache cell;
    return script::runtime::cachedObjectVariable(object, cell, "turn");
}

std::int32_t actorState(script::runtime::ScriptObject& object) {
    static script::runtime::VarNameCache cell;
    const std::int64_t value = variableAsInt(script::runtime::cachedObjectVariable(object, cell, "state"));
    // Clamps instead of casting straight down: 3000000000 becomes 2147483647, where a plain cast
    // would wrap to -1294967296.
    return value < INT32_MIN ? INT32_MIN : value > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(value);
}

}  // namespace halvren::core
