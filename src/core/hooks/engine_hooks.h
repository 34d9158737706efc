#pragma once

// The engine's answers to the runtime's hooks that need no world: field
// descriptions of host kinds, action ids, ability parameters and the
// battle-relative tile arithmetic.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/schema/schema.h"
#include "rules/rows/game_rows.h"
#include "rules/rules.h"
#include "script/value.h"

namespace halvren::core {

enum class FieldAnswer : std::uint8_t { none = 0, any = 1, noSuchField = 2, field = 3 };

struct FieldDescription {
    FieldAnswer answer = FieldAnswer::none;
    const FieldSpec* field = nullptr;  // answer field only
};

// Both names compared exactly.
FieldDescription hostKindSchema(std::string_view hostKind, std::string_view fieldName);

// "none" 0, "walk" -1, else the first Action row whose name matches ignoring case.
std::optional<std::int32_t> actionIdOf(std::string_view text, rules::RowView<rules::ActionRow> rows);
std::optional<std::int32_t> actionIdOf(std::string_view text);
// Only variables named action or action<digit>, any case, get an id.
std::optional<std::int32_t> actionIdHook(void* context, std::string_view variableName, std::string_view text);

struct AbilityRow {
    std::string_view name;
    std::array<std::string_view, 2> foundationNames;  // second empty for one
};
inline constexpr std::size_t kAbilityCount = 17;
extern const std::array<AbilityRow, kAbilityCount> kAbilityRows;

// How an ability reads its parameters; none is an unusable value.
std::optional<std::int32_t> paramAsInt(const script::ScriptValue* value);
float paramAsFloat(const script::ScriptValue* value);
std::string_view paramAsText(const script::ScriptValue* value);

struct Tile {
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool operator==(const Tile&) const = default;
};
// The tile `right` and `ahead` of `from` for a fighter facing `facing` on a
// grid turned by `gridRotation`; a facing that is no usable number counts as 0.
Tile relativeTile(Tile from, float facing, float gridRotation, std::int32_t right, std::int32_t ahead);

// "  <a>: target <b>\n".
void logTargetLine(std::string& log, std::string_view a, std::string_view b);

}  // namespace halvren::core
