/*
 * Builds the values that one plan runs on by layering sources, each later one winning: a class
 * row, for an enemy the row that names it best, and the answer of its own Enemy.AiProfile method.
 * Fixed defaults fill the bonus and switch fields that no row gave. The answer is read in two
 * passes, because its scoring name picks the AiScoring row that its other fields then change. The
 * abilities lookup shares the row matching: naming rows go by ownRank, class rows by battle-class
 * number.
 */
#include "combat/ai/profiles.h"

#include <cmath>
#include <utility>

#include "base/text.h"
#include "combat/ai/fighter_facts.h"
#include "rules/rows/extra_store.h"
#include "rules/rules.h"
#include "script/runtime/object.h"
#include "script/runtime/trait_calls.h"
#include "world/state/world.h"

namespace halvren::combat::ai {

namespace {

using script::ScriptValue;
using script::ValueKind;
using script::runtime::ScriptObject;

// Holds in a project as well: hashed numbers start at 0x10000, so no other name can be given 100
// there.
constexpr std::int32_t kGenericClass = 100;

// Read only outside a project, where aiProfileId walks it in order. A name that is not in it has
// no number, which classRowKey turns into -1.
constexpr std::pair<std::string_view, std::int32_t> kClassicClasses[] = {
    {"torvik", 1},     {"hero", 2},          {"hero3", 3},        {"hero4", 4},    {"monitor", 5},
    {"smokerider", 6}, {"grandma", 7},       {"grandma_child", 8}, {"stinger", 9}, {"fatman", 10},
    {"incubus", 11},   {"cripple", 12},      {"puppet", 13},      {"guard", 14},   {"judge", 15},
    {"judge_child", 16}, {"schizo", 17},     {"messiah", 18},     {"ossany", 19},  {"generic", kGenericClass},
};

template <class Row>
bool isClassRow(const Row& row) {
    // The same test makes ownRank give 0, so a row serves either as a class row or as a naming
    // row, not as both.
    return row.fighter.name.empty() && row.fighter.id == 0;
}

template <class Row>
std::int32_t classRowKey(const Row& row) {
    // A class name beats the row's number: with the classic table, a row with className "judge"
    // and battleClass 3 has the key 15.
    if (row.className.empty()) return row.battleClass;
    // -1 keeps a row with an unknown class name from passing for key 0, the base that fighters
    // without a class row of their own fall back to.
    return aiProfileId(row.className).value_or(-1);
}

// 3 by object name, 2 by class name or alias, 1 by the classic id of a
// nameless row; 0 for a class row or no match.
int ownRank(const rules::NameOrId& who, const classic::ObjectRowKey& key) {
    if (who.name.empty() && who.id == 0) return 0;
    return classic::objectRowScore(who.name, who.id, key);
}

// Used when no class row matches, not even one of key 0. The weights and the mode stay absent. The
// numbers repeat the fill calls at the end of resolveProfileRow; changing one list alone would
// give fighters with and without a class row different defaults.
rules::AiProfileRow defaultProfile() {
    rules::AiProfileRow row;
    row.scoring = "generic";
    row.damageBonus = {5, true};
    row.allyPenalty = {10, true};
    row.lock = {100, true};
    row.monitor = {2, true};
    row.decoyPull = {2000, true};
    row.decoys = {true, true};
    row.stepAway = {true, true};
    row.threat = {true, true};
    return row;
}

// Lays a more specific row over the base. The test is on presence, not on value: a given 0
// replaces a 10, while an absent field leaves the 10 alone.
void over(rules::OptInt& field, const rules::OptInt& given) {
    if (given.present) field = given;
}
void over(rules::OptBool& field, const rules::OptBool& given) {
    if (given.present) field = given;
}
// The reverse of over: only an absent field takes the value, so a row that gives 0 or false keeps
// it.
void fill(rules::OptInt& field, std::int32_t value) {
    if (!field.present) field = {value, true};
}
void fill(rules::OptBool& field, bool value) {
    if (!field.present) field = {value, true};
}

const rules::AiScoringRow& builtInGeneric() {
    const rules::RowList list = rules::extraBuiltInLists()[static_cast<std::size_t>(rules::ExtraSlot::AiScoring)];
    // Static because a reference to it is handed out.
    static const rules::AiScoringRow none{"generic", {}, {}, rules::ScoringKeep::all, rules::ScoringOccupant::generic,
                                          rules::ScoringTile::occupants, false};
    // The first built-in row is taken without a look at its name, so the generic row has to stand
    // first in that list.
    return list.count != 0 ? static_cast<const rules::AiScoringRow*>(list.rows)[0] : none;
}

void countFallback() {
    if (rules::projectMode()) rules::countClassicFallback();
}

// An answer's value as the plan reads an integer: an int's low 32 bits, a
// float truncated (0 from 2^63 on and for NaN), a text trimmed of spaces and
// read as a decimal integer (0 when it is not one), a bool 0 or 1.
std::int32_t answerInt(const ScriptValue& value) {
    switch (value.kind) {
        // Values beyond 32 bits wrap and do not saturate: 4294967301, which is 2^32 + 5, is read
        // as 5.
        case ValueKind::int_: return static_cast<std::int32_t>(static_cast<std::uint64_t>(value.payload.i));
        // Goes through 64 bits because casting an out-of-range float straight to a 32-bit integer
        // is undefined in C++.
        case ValueKind::float_: return static_cast<std::int32_t>(static_cast<std::uint64_t>(script::floatAsInt64(value.payload.f)));
        case ValueKind::bool_: return value.payload.b ? 1 : 0;
        case ValueKind::string: {
            std::string_view s = value.payload.s;
            while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
            while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
            bool negative = false;
            if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
                negative = s.front() == '-';
                s.remove_prefix(1);
            }
            // A lone sign or a text of nothing but spaces ends here.
            if (s.empty()) return 0;
            // Gathered unsigned so that 2^63, the magnitude of the lowest 64-bit integer, fits.
            std::uint64_t magnitude = 0;
            for (char c : s) {
                if (c < '0' || c > '9') return 0;
                // Tested before multiplying so that the product cannot wrap: the largest magnitude
                // let through is 922337203685477580, and ten times that plus 9 still fits in 64
                // unsigned bits, where the next test can see that it passed 2^63.
                if (magnitude > (std::uint64_t{1} << 63) / 10) return 0;
                magnitude = magnitude * 10 + std::uint64_t(c - '0');
                if (magnitude > (std::uint64_t{1} << 63)) return 0;
            }
            // 2^63 is in range only with a minus sign.
            if (!negative && magnitude == (std::uint64_t{1} << 63)) return 0;
            // Negates in unsigned arithmetic, where wrapping is defined: 12 becomes 2^64 - 12,
            // whose low 32 bits read as -12.
            return static_cast<std::int32_t>(negative ? (~magnitude + 1) : magnitude);
        }
        default: return 0;
    }
}

// Leaves `out` untouched for an unknown word. applyAnswer ignores the result and relies on this to
// keep the scoring row's value.
template <class Enum>
bool enumWord(std::string_view word, const std::pair<std::string_view, Enum>* words, std::size_t count, Enum& out) {
    for (std::size_t i = 0; i < count; ++i)
        if (words[i].first == word) {
            out = words[i].second;
            return true;
        }
    return false;
}

constexpr std::pair<std::string_view, rules::ScoringKeep> kKeepWords[] = {
    {"all", rules::ScoringKeep::all},
    {"by_health", rules::ScoringKeep::by_health},
    {"first", rules::ScoringKeep::first},
    {"free_arms", rules::ScoringKeep::free_arms}};
constexpr std::pair<std::string_view, rules::ScoringOccupant> kOccupantWords[] = {
    {"generic", rules::ScoringOccupant::generic},       {"a", rules::ScoringOccupant::a},
    {"no_lock", rules::ScoringOccupant::no_lock},       {"avenge", rules::ScoringOccupant::avenge},
    {"sleep_hunter", rules::ScoringOccupant::sleep_hunter}, {"heroes_only", rules::ScoringOccupant::heroes_only},
    {"foes", rules::ScoringOccupant::foes},             {"none", rules::ScoringOccupant::none}};
constexpr std::pair<std::string_view, rules::ScoringTile> kTileWords[] = {{"occupants", rules::ScoringTile::occupants},
                                                                          {"whole", rules::ScoringTile::whole}};

// The answer's fields over the profile (the second pass; "scoring" was the first's).
void applyAnswer(PlanProfile& profile, const script::ScriptMap& answer) {
    rules::AiProfileRow& v = profile.values;
    // The pointers lead into the caller's profile, so a matching key writes straight to its field.
    const std::pair<std::string_view, rules::OptInt*> ints[] = {
        {"attack_weight", &v.attackWeight},
        {"threat_weight", &v.threatWeight},
        {"opponent_distance_weight", &v.opponentDistanceWeight},
        {"guard_distance_weight", &v.guardDistanceWeight},
        {"mode", &v.mode},
        {"damage_bonus", &v.damageBonus},
        {"ally_penalty", &v.allyPenalty},
        {"lock", &v.lock},
        {"monitor", &v.monitor},
        {"decoy_pull", &v.decoyPull}};
    const std::pair<std::string_view, rules::OptBool*> truths[] = {
        {"decoys", &v.decoys}, {"step_away", &v.stepAway}, {"threat", &v.threat}};
    // The smaller count bounds the walk, so a key without a value is not read. Entries apply in
    // order, and the later of two equal keys wins.
    for (std::uint32_t i = 0; i < answer.keyCount && i < answer.valueCount; ++i) {
        const ScriptValue& key = answer.keys[i];
        const ScriptValue& value = answer.values[i];
        // A nil value counts as not given and leaves what the rows said.
        if (key.kind != ValueKind::string || value.kind == ValueKind::nil) continue;
        const std::string_view name = key.payload.s;
        bool done = false;
        // The field is marked present whatever answerInt makes of the value, so a text such as
        // "high" sets it to 0 and does not leave the row's number.
        for (const auto& [word, field] : ints)
            if (name == word) {
                *field = {answerInt(value), true};
                done = true;
            }
        for (const auto& [word, field] : truths)
            if (name == word) {
                *field = {script::truthOfValue(value), true};
                done = true;
            }
        if (done) continue;
        // Tested before the string check because a truth may come as a value of another kind; the
        // keys after it need a text.
        if (name == "wakeful") {
            profile.scoring.wakeful = script::truthOfValue(value);
        } else if (value.kind != ValueKind::string) {
            continue;
        } else if (name == "near") {
            profile.scoring.near = value.payload.s;
        } else if (name == "keep") {
            enumWord(value.payload.s, kKeepWords, std::size(kKeepWords), profile.scoring.keep);
        } else if (name == "occupant") {
            enumWord(value.payload.s, kOccupantWords, std::size(kOccupantWords), profile.scoring.occupant);
        } else if (name == "tile") {
            enumWord(value.payload.s, kTileWords, std::size(kTileWords), profile.scoring.tile);
        }
    }
}

// The set is an array of 64-bit words: bit 70 is bit 6 of word 1.
bool profileHasBit(const ScriptObject& object, std::uint32_t bit) { return ((object.methodSet[bit / 64] >> (bit % 64)) & 1u) != 0; }

}  // namespace

// The result is a view that does not own its characters; copy the text to keep it longer than the
// script value.
std::string_view aiVarText(ScriptObject& fighter) {
    static script::runtime::VarNameCache cell;
    const script::runtime::VarSlot* slot = script::runtime::cachedObjectVariable(fighter, cell, "ai");
    return slot != nullptr && slot->value.kind == ValueKind::string ? slot->value.payload.s : std::string_view();
}

GenericAi genericAiOf(std::string_view text) {
    // "focused" with 7 characters and "sleep_hunter" with 12 are the shortest and longest words,
    // so other lengths skip the comparisons. A new word outside that range needs wider bounds.
    if (text.size() < 7 || text.size() > 12) return GenericAi::standard;
    if (text::equalsNoCase(text, "focused")) return GenericAi::focused;
    if (text::equalsNoCase(text, "sleep_hunter")) return GenericAi::sleep_hunter;
    if (text::equalsNoCase(text, "stationary")) return GenericAi::stationary;
    return GenericAi::standard;
}

std::optional<std::int32_t> aiProfileId(std::string_view name) {
    // Tested ahead of the hash so that the name gives 100 in a project too, the number that
    // resolveProfileRow and fighterAbilities compare with.
    if (text::equalsNoCase(name, "generic")) return kGenericClass;
    if (rules::projectMode()) {
        std::uint32_t hash = 0x811C9DC5u;
        for (char c : name) {
            hash ^= static_cast<unsigned char>(text::lowerAscii(c));
            hash *= 0x01000193u;
        }
        // The remainder is at most 0x3FFEFFFF, so the sum stays positive and above the classic
        // numbers. An empty name keeps the start value 0x811C9DC5, which leaves 0x011E9DC5 and
        // gives 0x011F9DC5. Two names can share a number.
        return static_cast<std::int32_t>(hash % 0x3FFF0000u + 0x10000u);
    }
    for (const auto& [word, number] : kClassicClasses)
        if (text::equalsNoCase(word, name)) return number;
    return std::nullopt;
}

rules::AiProfileRow resolveProfileRow(script::runtime::ScriptRuntime& runtime, ScriptObject& fighter, bool isEnemy) {
    const auto rows = rules::activeRules().view<rules::AiProfileRow>();
    std::int32_t key = 0;
    if (isEnemy) {
        key = battleClassValue(fighter);
        // A generic enemy trades 100 for key 0, unless its `ai` word leads to a row with another
        // key.
        if (key == kGenericClass) {
            key = 0;
            const GenericAi word = genericAiOf(aiVarText(fighter));
            // A stationary fighter gets no spelling and stays at key 0; that word takes effect in
            // fighterAbilities.
            const std::string_view spelled = word == GenericAi::focused        ? std::string_view("focused")
                                             : word == GenericAi::sleep_hunter ? std::string_view("sleep_hunter")
                                                                               : std::string_view();
            if (!spelled.empty())
                for (const rules::AiProfileRow& row : rows)
                    if (text::equalsNoCase(row.genericAi, spelled)) {
                        // Only the key is taken. The base is then searched among the class rows by
                        // that key, so it can be an earlier row than this one.
                        key = classRowKey(row);
                        break;
                    }
        }
    }
    const rules::AiProfileRow* base = nullptr;
    // The fighter's own key comes first, then the common class row of key 0.
    for (const std::int32_t wanted : {key, 0}) {
        for (const rules::AiProfileRow& row : rows)
            if (isClassRow(row) && classRowKey(row) == wanted) {
                base = &row;
                break;
            }
        if (base != nullptr) break;
    }
    rules::AiProfileRow result = base != nullptr ? *base : defaultProfile();
    if (isEnemy) {
        const script::runtime::ObjectIdentity who = script::runtime::objectIdentity(runtime, fighter);
        const classic::ObjectRowKey own{who.className, who.name, who.classicId};
        const rules::AiProfileRow* best = nullptr;
        int bestRank = 0;
        for (const rules::AiProfileRow& row : rows) {
            const int rank = ownRank(row.fighter, own);
            // Strictly greater, so the earlier of two equally ranked rows stays and a row of rank
            // 0 is not chosen.
            if (rank > bestRank) {
                best = &row;
                bestRank = rank;
            }
        }
        if (best != nullptr) {
            // A null data pointer marks a name that was not given; any other name, even one of no
            // length, replaces the base's.
            if (best->scoring.data() != nullptr) result.scoring = best->scoring;
            over(result.attackWeight, best->attackWeight);
            over(result.threatWeight, best->threatWeight);
            over(result.opponentDistanceWeight, best->opponentDistanceWeight);
            over(result.guardDistanceWeight, best->guardDistanceWeight);
            over(result.mode, best->mode);
            over(result.damageBonus, best->damageBonus);
            over(result.allyPenalty, best->allyPenalty);
            over(result.lock, best->lock);
            over(result.monitor, best->monitor);
            over(result.decoyPull, best->decoyPull);
            over(result.decoys, best->decoys);
            over(result.stepAway, best->stepAway);
            over(result.threat, best->threat);
        }
    }
    // The weights and the mode get no default and stay marked absent when no row gave them.
    fill(result.damageBonus, 5);
    fill(result.allyPenalty, 10);
    fill(result.lock, 100);
    fill(result.monitor, 2);
    fill(result.decoyPull, 2000);
    fill(result.decoys, true);
    fill(result.stepAway, true);
    fill(result.threat, true);
    if (result.scoring.data() == nullptr) result.scoring = "generic";
    return result;
}

const rules::AiScoringRow& scoringRowNamed(std::string_view name) {
    const rules::RowView<rules::AiScoringRow> rows = rules::extraRows<rules::AiScoringRow>();
    if (rules::extraStoreCurrent() && rows.empty()) {
        countFallback();
        return builtInGeneric();
    }
    // The first match in table order wins, so the order of rows with equal names matters.
    for (const rules::AiScoringRow& row : rows)
        if (name.empty() ? row.eval.empty() : text::equalsNoCase(row.eval, name)) return row;
    countFallback();
    return builtInGeneric();
}

PlanProfile resolveAiProfile(world::state::World& world, ScriptObject& fighter, bool isEnemy) {
    PlanProfile profile;
    profile.values = resolveProfileRow(*world.runtime, fighter, isEnemy);
    std::string_view name = profile.values.scoring;
    const script::ScriptMap* answer = nullptr;
    if (isEnemy) {
        static script::runtime::TraitHookCache bit, method;
        // The bit test spares fighters without such a method the script call.
        if (profileHasBit(fighter, script::runtime::hookBit(bit, "AiProfile"))) {
            ScriptObject* hosts[] = {&fighter};
            auto called = script::runtime::callTraitMethod(*world.runtime, hosts, 1,
                                                           script::runtime::hookMethod(method, "Enemy.AiProfile"), nullptr, 0);
            // A failed call, no answer or a value that is not a map leaves `answer` null, and the
            // plan goes on with the row values.
            if (called && called->answered && called->value.kind == ValueKind::map && called->value.payload.map != nullptr)
                answer = called->value.payload.map;
        }
    }
    // First pass: only the scoring name is read, the last one if the key is repeated.
    if (answer != nullptr)
        for (std::uint32_t i = 0; i < answer->keyCount && i < answer->valueCount; ++i) {
            const ScriptValue& key = answer->keys[i];
            if (key.kind == ValueKind::string && key.payload.s == "scoring" && answer->values[i].kind == ValueKind::string)
                name = answer->values[i].payload.s;
        }
    // Replaces the whole scoring row, so it has to run before applyAnswer, whose changes to it
    // would otherwise be lost.
    profile.scoring = scoringRowNamed(name);
    if (answer != nullptr) applyAnswer(profile, *answer);
    profile.values.scoring = name;
    return profile;
}

const rules::AbilitiesRow* findAbilitiesRow(const classic::ObjectRowKey& key) {
    const rules::AbilitiesRow* best = nullptr;
    int bestRank = 0;
    for (const rules::AbilitiesRow& row : rules::extraRows<rules::AbilitiesRow>()) {
        const int rank = ownRank(row.fighter, key);
        if (rank > bestRank) {
            best = &row;
            bestRank = rank;
        }
    }
    return best;
}

const rules::AbilitiesRow& fighterAbilities(script::runtime::ScriptRuntime& runtime, ScriptObject& fighter) {
    // Both fallback rows are static because the function returns references.
    static const rules::AbilitiesRow defaults;
    static const rules::AbilitiesRow stationary = [] {
        rules::AbilitiesRow row;
        row.battleClass = kGenericClass;
        row.immobile = true;
        return row;
    }();
    const script::runtime::ObjectIdentity who = script::runtime::objectIdentity(runtime, fighter);
    // The class name is left empty outside a project, so it plays no part in the ranking there.
    const classic::ObjectRowKey key{rules::projectMode() ? who.className : std::string_view(), fighter.name, who.classicId};
    if (const rules::AbilitiesRow* named = findAbilitiesRow(key)) return *named;
    const std::int32_t battleClass = battleClassValue(fighter);
    // Placed after the naming rows, so a row for the fighter itself beats its `ai` word, and
    // before the class rows, so the word beats a row of class 100.
    if (!rules::projectMode() && battleClass == kGenericClass && text::equalsNoCase(aiVarText(fighter), "stationary"))
        return stationary;
    // Unlike the profile lookup, this compares a generic fighter with key 100 itself and does not
    // fall back to key 0.
    for (const rules::AbilitiesRow& row : rules::extraRows<rules::AbilitiesRow>())
        if (isClassRow(row) && classRowKey(row) == battleClass) return row;
    return defaults;
}

}  // namespace halvren::combat::ai
