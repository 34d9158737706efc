/*
 * Chooses the Abilities row for a fighter and translates AI profile names to numbers and back. The
 * row choice goes from specific to general: rows naming the fighter are scored, then class rows
 * are compared by battle class, then fixed fallback rows answer. In project mode class names and
 * profile names go through the same hash, so one name gives one number on both sides. aiProfileId
 * also records the name under its hash, and aiProfileNameOfId can answer only for ids recorded
 * that way earlier.
 */
#include "combat/fighter_profiles.h"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include "base/text.h"
#include "classic/object_row_cache.h"
#include "rules/rows/ai_profile_row.h"
#include "rules/rows/extra_store.h"
#include "rules/rules.h"
#include "script/runtime/object.h"
#include "script/runtime/trait_calls.h"
#include "script/symbols.h"

namespace halvren::combat {
namespace {

using script::runtime::ScriptObject;

constexpr std::int32_t kGenericClass = 100;

const script::runtime::VarSlot* variable(ScriptObject& object, std::string_view name) {
    const auto id = script::lookupSymbol(name);
    return id ? script::runtime::findObjectVariable(object, *id) : nullptr;
}

// A fighter without the variable counts as class 0, so it can still match a class row whose key is
// 0.
std::int32_t battleClassOf(ScriptObject& fighter) {
    const script::runtime::VarSlot* slot = variable(fighter, "battle_class");
    return slot != nullptr ? script::valueAsInt(slot->value) : 0;
}

std::string_view aiWord(ScriptObject& fighter) {
    const script::runtime::VarSlot* slot = variable(fighter, "ai");
    return slot != nullptr && slot->value.kind == script::ValueKind::string ? slot->value.payload.s : std::string_view{};
}

// The battle classes of Vardun by name.
constexpr std::pair<std::string_view, std::int32_t> kClassicClasses[] = {
    {"torvik", 1},      {"hero", 2},        {"hero3", 3},    {"hero4", 4},     {"monitor", 5},
    {"smokerider", 6},  {"grandma", 7},     {"grandma_child", 8}, {"stinger", 9}, {"fatman", 10},
    {"incubus", 11},    {"cripple", 12},    {"puppet", 13},  {"guard", 14},    {"judge", 15},
    {"judge_child", 16}, {"schizo", 17},    {"messiah", 18}, {"ossany", 19},   {"generic", kGenericClass},
};

// A project's class names hash into a range no classic number reaches.
std::optional<std::int32_t> battleClassNumber(std::string_view name) {
    // Tested ahead of the hash, so "generic" is 100 in both modes.
    if (text::equalsNoCase(name, "generic")) return kGenericClass;
    if (rules::projectMode()) {
        // The start value, multiplier and folding must stay equal to those in aiProfileId, which
        // writes the same numbers in decimal.
        std::uint32_t hash = 0x811C9DC5u;
        for (char c : name) {
            hash ^= static_cast<unsigned char>(text::lowerAscii(c));
            hash *= 0x01000193u;
        }
        // The remainder is at most 0x3FFEFFFF, so the sum ends at 0x3FFFFFFF and stays positive as
        // a signed 32-bit number.
        return static_cast<std::int32_t>(hash % 0x3FFF0000u + 0x10000u);
    }
    for (const auto& [word, number] : kClassicClasses)
        if (text::equalsNoCase(word, name)) return number;
    return std::nullopt;
}

bool isClassRow(const rules::AbilitiesRow& row) { return row.fighter.name.empty() && row.fighter.id == 0; }

std::int32_t classRowKey(const rules::AbilitiesRow& row) {
    if (row.className.empty()) return row.battleClass;
    // A class name that gives no number becomes -1; the row's own battleClass is not used in its
    // place.
    return battleClassNumber(row.className).value_or(-1);
}

rules::AbilitiesRow stationaryRow() {
    rules::AbilitiesRow row;
    row.battleClass = kGenericClass;
    row.immobile = true;
    return row;
}

}  // namespace

const rules::AbilitiesRow& fighterAiProfile(script::runtime::ScriptRuntime& runtime, ScriptObject& fighter) {
    // The function returns a reference, so both fallback rows are statics that outlive the call.
    static const rules::AbilitiesRow none;
    static const rules::AbilitiesRow stationary = stationaryRow();
    const auto rows = rules::extraRows<rules::AbilitiesRow>();
    const script::runtime::ObjectIdentity identity = script::runtime::objectIdentity(runtime, fighter);
    const classic::ObjectRowKey key{identity.className, fighter.name, identity.classicId};
    const rules::AbilitiesRow* best = nullptr;
    int bestScore = 0;
    for (const rules::AbilitiesRow& row : rows) {
        if (isClassRow(row)) continue;
        const int score = classic::objectRowScore(row.fighter.name, row.fighter.id, key);
        // Starting from 0 with a strict comparison means a score of 0 is no match and the first of
        // equal scores stays.
        if (score > bestScore) {
            best = &row;
            bestScore = score;
        }
    }
    if (best != nullptr) return *best;
    const std::int32_t battleClass = battleClassOf(fighter);
    for (const rules::AbilitiesRow& row : rows)
        if (isClassRow(row) && classRowKey(row) == battleClass) return row;
    // Reached only when no class row fits, so a class row for 100 in the data wins over the
    // built-in stationary one.
    if (!rules::projectMode() && battleClass == kGenericClass && text::equalsNoCase(aiWord(fighter), "stationary"))
        return stationary;
    return none;
}

std::string_view aiProfileByName(ScriptObject& fighter) {
    for (const rules::AiProfileRow& row : rules::activeRules().view<rules::AiProfileRow>())
        if (!row.fighter.name.empty() && text::equalsNoCase(row.fighter.name, fighter.name)) return row.profile;
    return {};
}

namespace {

// The one name table shared by aiProfileId and aiProfileNameOfId, made at its first use. Nothing
// here removes an entry.
std::unordered_map<std::int32_t, std::string>& projectProfileNames() {
    static std::unordered_map<std::int32_t, std::string> names;
    return names;
}

}  // namespace

std::optional<std::int32_t> aiProfileId(std::string_view name) {
    if (text::equalsNoCase(name, "generic")) return kGenericClass;
    // Without this test an empty name would skip the hash loop and still come out with a
    // valid-looking id.
    if (name.empty()) return std::nullopt;
    if (rules::projectMode()) {
        std::uint32_t hash = 2166136261u;
        for (char c : name) {
            hash ^= static_cast<unsigned char>(text::lowerAscii(c));
            hash *= 16777619u;
        }
        const auto id = static_cast<std::int32_t>(hash % 0x3fff0000u + 0x10000u);
        // try_emplace leaves an existing entry alone, so asking for the same name again changes
        // nothing.
        projectProfileNames().try_emplace(id, text::toLowerAscii(name));
        return id;
    }
    // Rows whose genericAi is exactly "a" are passed over, so asking for "a" does not find them.
    for (const rules::AiProfileRow& row : rules::activeRules().view<rules::AiProfileRow>())
        if (row.genericAi != "a" && text::equalsNoCase(row.genericAi, name)) return row.battleClass;
    return std::nullopt;
}

// The view points into the stored string. An unordered_map keeps its elements in place when it
// grows, so later registrations leave the view valid.
std::string_view aiProfileNameOfId(std::int32_t id) {
    auto found = projectProfileNames().find(id);
    return found == projectProfileNames().end() ? std::string_view() : std::string_view(found->second);
}

}  // namespace halvren::combat
