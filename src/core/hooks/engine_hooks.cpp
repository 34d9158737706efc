/*
 * Holds the parts of the hooks that work from their arguments and fixed or active tables alone.
 * Field questions go through the host kind table to a schema, and action names go to the active
 * rules. The param functions turn loosely typed script values into the type an ability needs, with
 * a fixed result for unusable input. The tile arithmetic snaps an angle to quarter turns, so its
 * results stay whole tiles.
 */
#include "core/hooks/engine_hooks.h"

#include <charconv>
#include <cmath>

#include "base/text.h"
#include "core/schema/host_kinds.h"

namespace halvren::core {
namespace {

using text::lowerAscii;

bool hookNameEquals(std::string_view a, std::string_view b) { return text::equalsNoCase(a, b); }

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

constexpr double kTwo63 = 9223372036854775808.0;

// Truncation toward zero with the int wrap of script arithmetic.
std::optional<std::int32_t> truncated(double v) {
    // Casting a NaN or a value outside the 64-bit range to an integer is undefined, so these are
    // refused first. Inside the range the low 32 bits are kept: 3000000000.0 becomes -1294967296.
    if (std::isnan(v) || std::fabs(v) >= kTwo63) return std::nullopt;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(static_cast<std::int64_t>(v))));
}

}  // namespace

// An unknown kind gives none. A kind that is listed but has no schema gives any, so its field
// names are not checked here.
FieldDescription hostKindSchema(std::string_view hostKind, std::string_view fieldName) {
    for (const HostKindRow& row : kHostKinds) {
        if (row.hostKind != hostKind) continue;
        const ClassicClassSchema* schema = blockFieldSchema(hostKind);
        if (schema == nullptr) return {FieldAnswer::any, nullptr};
        const FieldSpec* field = findBlockField(*schema, fieldName);
        if (field == nullptr) return {FieldAnswer::noSuchField, nullptr};
        return {FieldAnswer::field, field};
    }
    return {};
}

std::optional<std::int32_t> actionIdOf(std::string_view text, rules::RowView<rules::ActionRow> rows) {
    // These two words are matched exactly and come before the rows, so a row of the same spelling
    // cannot replace them. "Walk" is looked up in the rows like any other name.
    if (text == "none") return 0;
    if (text == "walk") return -1;
    for (const rules::ActionRow& row : rows)
        if (hookNameEquals(row.name, text)) return row.classicId;
    return std::nullopt;
}

std::optional<std::int32_t> actionIdOf(std::string_view text) {
    return actionIdOf(text, rules::activeRules().view<rules::ActionRow>());
}

std::optional<std::int32_t> actionIdHook(void*, std::string_view variableName, std::string_view text) {
    // Only one digit is accepted: "Action3" passes, "action10" has 8 characters and gets no id.
    const bool named = hookNameEquals(variableName, "action") ||
                       (variableName.size() == 7 && hookNameEquals(variableName.substr(0, 6), "action") &&
                        variableName[6] >= '0' && variableName[6] <= '9');
    if (!named) return std::nullopt;
    return actionIdOf(text);
}

// The position in this table is the ability's number: resolveNativeMarkBits stores it as the
// index, and the switch in abilityAnswer uses it as its case. Reordering rows therefore means
// renumbering those cases.
const std::array<AbilityRow, kAbilityCount> kAbilityRows = {{
    {"DoubleTurn", {"ExtraAction", ""}}, {"GoesFirst", {"TurnPriority", ""}}, {"Immobile", {"Immobile", ""}},
    {"Stand", {"StandAngle", ""}}, {"Guard", {"GuardDamage", ""}}, {"OpenFrom", {"CanBeStruck", "OnDodge"}},
    {"Arms", {"CanUse", "OnMoveEnd"}}, {"Monitor", {"Monitor", ""}}, {"NoKillCredit", {"NoKillCredit", ""}},
    {"Pairs", {"DoubleStrike", ""}}, {"Heals", {"OnDamageDealt", ""}}, {"Avenger", {"OnDeath", ""}},
    {"Invisible", {"StartsUnseen", ""}}, {"Leaves", {"Leaves", ""}}, {"NoPush", {"CanPush", ""}},
    {"NoHands", {"NoHands", ""}}, {"BattleOnly", {"CanSelect", ""}},
}};

std::optional<std::int32_t> paramAsInt(const script::ScriptValue* value) {
    if (value == nullptr) return std::nullopt;
    switch (value->kind) {
    case script::ValueKind::int_: return value->payload.i;
    case script::ValueKind::float_: return truncated(value->payload.f);
    case script::ValueKind::bool_: return value->payload.b ? 1 : 0;
    case script::ValueKind::string: {
        const std::string_view s = trimmed(value->payload.s);
        std::int32_t out = 0;
        const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), out);
        // The whole trimmed text must be a number: " 12 " gives 12, while "12a", "3.5" and an
        // out-of-range number give none.
        if (s.empty() || error != std::errc() || end != s.data() + s.size()) return std::nullopt;
        return out;
    }
    default: return std::nullopt;
    }
}

// Unlike paramAsInt, this gives 0 for a missing or unusable value, so a caller cannot tell that
// from a written 0.
float paramAsFloat(const script::ScriptValue* value) {
    if (value == nullptr) return 0.0f;
    switch (value->kind) {
    case script::ValueKind::int_: return static_cast<float>(value->payload.i);
    case script::ValueKind::float_: return value->payload.f;
    case script::ValueKind::bool_: return value->payload.b ? 1.0f : 0.0f;
    case script::ValueKind::string: {
        const std::string_view s = trimmed(value->payload.s);
        float out = 0.0f;
        const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), out);
        if (s.empty() || error != std::errc() || end != s.data() + s.size()) return 0.0f;
        return out;
    }
    default: return 0.0f;
    }
}

std::string_view paramAsText(const script::ScriptValue* value) {
    if (value == nullptr || value->kind != script::ValueKind::string) return {};
    return value->payload.s;
}

Tile relativeTile(Tile from, float facing, float gridRotation, std::int32_t right, std::int32_t ahead) {
    constexpr double kQuarter = 1.57079632679489661923;
    if (!std::isfinite(gridRotation)) gridRotation = 0.0f;
    const double turns = std::round((static_cast<double>(facing) - gridRotation) / kQuarter);
    // A NaN or huge facing has no int form; it counts as facing 0.
    const std::int64_t q = std::isfinite(turns) && std::fabs(turns) < 1e15 ? static_cast<std::int64_t>(turns) : 0;
    constexpr std::int32_t kCos[4] = {1, 0, -1, 0};
    constexpr std::int32_t kSin[4] = {0, 1, 0, -1};
    // The mask also maps negative turns into 0 to 3: -1 becomes 3.
    const std::int32_t c = kCos[q & 3];
    const std::int32_t s = kSin[q & 3];
    // Unsigned arithmetic: the int wrap of script numbers, no overflow fault.
    auto wrap = [](std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(v))); };
    // At facing 0, from (5,5) with right 1 and ahead 2, the tile is (7,6). One quarter turn on, it
    // is (4,7).
    return {wrap(std::int64_t{from.x} + std::int64_t{ahead} * c - std::int64_t{right} * s),
            wrap(std::int64_t{from.y} + std::int64_t{right} * c + std::int64_t{ahead} * s)};
}

void logTargetLine(std::string& log, std::string_view a, std::string_view b) {
    log.append("  ").append(a).append(": target ").append(b).append("\n");
}

}  // namespace halvren::core
