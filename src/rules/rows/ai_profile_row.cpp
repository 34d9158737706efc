/*
 * Describes AI profile rows to the row reader and supplies the built-in ones, each for a different
 * battle class. The field table ties a field's name to a byte offset in AiProfileRow, kAiSpec
 * bundles that table with the type's size, alignment and defaults, and aiProfileKind joins the
 * spec to the built-in rows. Weights and switches carry a present flag beside the value, so a row
 * can state 0 or false without it passing for an absent field.
 */
#include "rules/rows/ai_profile_row.h"

#include <array>
#include <cstddef>
#include <iterator>

#include "rules/rows/row_kind.h"

namespace halvren::rules {

namespace {

using F = FieldReader;
using U = FieldUse;
using A = AiProfileRow;

// Passes two offsets, since an optional field has to record that it was given as well as what it
// holds.
#define HV_OPT_INT(field, member) \
    {field, F::int32, U::optional, false, offsetof(A, member.value), offsetof(A, member.present)}
#define HV_OPT_BOOL(field, member) \
    {field, F::boolean, U::optional, false, offsetof(A, member.value), offsetof(A, member.present)}

// fighter and fighter_class share one offset and differ only in their reader, so both spellings
// end up in the same member. Only the fields that say whom a row is for have true in the fourth
// column.
const FieldSpec kAiFields[] = {
    {"fighter", F::nameOrId, U::defaulted, true, offsetof(A, fighter)},
    {"fighter_class", F::nameOrIdClass, U::defaulted, true, offsetof(A, fighter)},
    {"class_name", F::exactString, U::defaulted, true, offsetof(A, className)},
    {"generic_ai", F::string, U::defaulted, false, offsetof(A, genericAi)},
    {"profile", F::string, U::defaulted, false, offsetof(A, profile)},
    {"scoring", F::string, U::defaulted, false, offsetof(A, scoring)},
    {"note", F::string, U::note, false, offsetof(A, note)},
    {"class", F::int32, U::defaulted, true, offsetof(A, battleClass)},
    HV_OPT_INT("attack_weight", attackWeight),
    HV_OPT_INT("threat_weight", threatWeight),
    HV_OPT_INT("opponent_distance_weight", opponentDistanceWeight),
    HV_OPT_INT("guard_distance_weight", guardDistanceWeight),
    HV_OPT_INT("mode", mode),
    HV_OPT_INT("damage_bonus", damageBonus),
    HV_OPT_INT("ally_penalty", allyPenalty),
    HV_OPT_INT("lock", lock),
    HV_OPT_INT("monitor", monitor),
    HV_OPT_INT("decoy_pull", decoyPull),
    HV_OPT_BOOL("decoys", decoys),
    HV_OPT_BOOL("step_away", stepAway),
    HV_OPT_BOOL("threat", threat),
};

#undef HV_OPT_INT
#undef HV_OPT_BOOL

constexpr A kAiDefaults{};
constexpr RowKindSpec kAiSpec{"AiProfile", sizeof(A), alignof(A), &kAiDefaults, kAiFields, std::size(kAiFields)};

constexpr std::size_t kAiCount = 15;

// The generic flag picks three values: true gives damageBonus 5, monitor 2 and decoys on, false
// gives 0, 1 and off, still marked present. The four attack, threat and distance weights and mode
// are left as AiProfileRow initialises them.
constexpr A profile(std::int32_t battleClass, std::string_view scoring, std::string_view genericAi,
                    std::string_view note, bool generic) {
    A r;
    r.battleClass = battleClass;
    r.scoring = scoring;
    r.genericAi = genericAi;
    r.note = note;
    r.allyPenalty = {10, true};
    r.lock = {100, true};
    r.decoyPull = {2000, true};
    r.damageBonus = {generic ? 5 : 0, true};
    r.monitor = {generic ? 2 : 1, true};
    r.decoys = {generic, true};
    r.stepAway = {true, true};
    r.threat = {true, true};
    return r;
}

constexpr A sleepHunter() {
    A r = profile(14, "guard", "sleep_hunter", "Guard", false);
    // Only value changes here; present stays true from profile(), so the row states an explicit
    // false.
    r.stepAway.value = false;
    r.threat.value = false;
    return r;
}

// A list shorter than kAiCount would still compile and end in default rows for class 0, so change
// the count together with the list. Classes 2 to 5 have no row of their own.
constexpr std::array<A, kAiCount> kAiRows = {
    profile(0, "generic", "", "every other class", true),
    profile(1, "torvik", "", "the long (secondary) weapon only below half health", false),
    profile(6, "smokerider", "", "Smoke Rider", false),
    profile(7, "grandma", "", "Grandma", false),
    profile(8, "grandma_child", "", "Grandson", false),
    profile(9, "a", "focused", "battle class 9", false),
    profile(10, "a", "", "battle class 10", false),
    profile(11, "incubus", "", "Incubus", false),
    profile(12, "cripple", "", "Cripple", false),
    profile(13, "a", "", "battle class 13", false),
    sleepHunter(),
    profile(15, "a", "", "battle class 15", false),
    profile(16, "a", "", "battle class 16", false),
    profile(17, "schizo", "", "Schizo", false),
    profile(18, "messiah", "", "Messiah", false),
};

}  // namespace

Result<OptBool> readRowOptBool(const ExprNode& node, RowError& code) {
    HV_TRY_ASSIGN(bool value, readRowBool(node, code));
    return OptBool{value, true};
}

constexpr RowKindSpec aiProfileKind = withBuiltins(kAiSpec, builtinList<kAiRows>);


}  // namespace halvren::rules
