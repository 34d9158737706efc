/*
 * Describes the Abilities row kind: its fields, the readers and writers of its compound values,
 * and its built-in rows. The field table ties each written name to a member of AbilitiesRow, and
 * custom fields go through a codec that pairs a reader with a writer. Parsing runs the general
 * table-driven parser and then evens the two pair arrays, which can come from different fields.
 * Lists are gathered in vectors and copied into the arena, so a finished row holds only spans and
 * views. Built-in rows are filled in directly, without the parser.
 */
#include "rules/rows/ability_rows.h"

#include <algorithm>
#include <cstddef>
#include <new>
#include <string>
#include <vector>

#include "base/text.h"
#include "rules/rows/row_forms.h"
#include "rules/rows/row_kind.h"
#include "rules/script_source.h"
#include "script/value.h"

namespace halvren::rules {

namespace {

using F = FieldReader;
using U = FieldUse;
using script::ExprKind;
using script::ValueKind;

// Moves a gathered list into arena storage, where it can outlive the local vector. An empty list
// allocates nothing and stays a default span. Only the elements are copied: string views among
// them still point at their old characters.
template <class T>
Result<script::Span<T>> copySpan(script::Arena& arena, const std::vector<T>& items) {
    script::Span<T> span;
    if (items.empty()) return span;
    span.data = static_cast<T*>(arena.allocate(sizeof(T) * items.size(), alignof(T)));
    for (std::size_t i = 0; i < items.size(); ++i) new (&span.data[i]) T(items[i]);
    span.count = static_cast<std::uint32_t>(items.size());
    return span;
}

// Takes exactly two integers, right before ahead: [-1, 1] gives right = -1 and ahead = 1.
Result<AbilityTile> readTile(const ExprNode& node, RowError& code) {
    const script::Span<ExprNode*>* items = rowListItems(node);
    if (!items) return rowFail(code, RowError::expectedList);
    if (items->count != 2) return rowFail(code, RowError::listItemCount);
    AbilityTile tile;
    HV_TRY_ASSIGN(tile.right, readRowInt(*(*items)[0], code));
    HV_TRY_ASSIGN(tile.ahead, readRowInt(*(*items)[1], code));
    return tile;
}
// Codec readers take an arena, which a tile does not need; this wrapper fits readTile to that
// shape.
Result<AbilityTile> readTileField(script::Arena&, const ExprNode& node, RowError& code) { return readTile(node, code); }
void writeTile(std::string& out, const AbilityTile& t) {
    out += '[';
    out += std::to_string(t.right);
    out += ", ";
    out += std::to_string(t.ahead);
    out += ']';
}

Result<AbilityGuard> readGuard(script::Arena&, const ExprNode& node, RowError& code) {
    HV_TRY_ASSIGN(const script::Span<script::NamedArg>* named, readRecordArgs(node, false, code));
    AbilityGuard guard;
    // Tracks which parts were written, since the value alone cannot show whether a part was given
    // or left at its default. The parts may come in any order, but all three are needed.
    bool div = false, min = false, cone = false;
    for (const script::NamedArg& arg : *named) {
        if (text::equalsNoCase(arg.name, "div")) {
            HV_TRY_ASSIGN(guard.div, readRowInt(*arg.value, code));
            div = true;
        } else if (text::equalsNoCase(arg.name, "min")) {
            HV_TRY_ASSIGN(guard.min, readRowInt(*arg.value, code));
            min = true;
        } else if (text::equalsNoCase(arg.name, "cone")) {
            HV_TRY_ASSIGN(guard.cone, readRowFloat(*arg.value, code));
            cone = true;
        } else {
            return rowFail(code, RowError::unknownField);
        }
    }
    if (!div || !min || !cone) return rowFail(code, RowError::missingField);
    return guard;
}
void writeGuard(std::string& out, const AbilityGuard& g) {
    out += "guard(div = " + std::to_string(g.div) + ", min = " + std::to_string(g.min) + ", cone = ";
    writeRowFloat(out, g.cone);
    out += ")";
}

Result<AbilityArms> readArms(script::Arena&, const ExprNode& node, RowError& code) {
    HV_TRY_ASSIGN(const script::Span<script::NamedArg>* named, readRecordArgs(node, false, code));
    AbilityArms arms;
    // As for a guard, each part must be given; the tiles themselves go through readTile, so their
    // errors surface here.
    bool left = false, right = false, blocked = false;
    for (const script::NamedArg& arg : *named) {
        if (text::equalsNoCase(arg.name, "left")) {
            HV_TRY_ASSIGN(arms.left, readTile(*arg.value, code));
            left = true;
        } else if (text::equalsNoCase(arg.name, "right")) {
            HV_TRY_ASSIGN(arms.right, readTile(*arg.value, code));
            right = true;
        } else if (text::equalsNoCase(arg.name, "blocked")) {
            HV_TRY_ASSIGN(arms.blocked, readRowString(*arg.value, code));
            blocked = true;
        } else {
            return rowFail(code, RowError::unknownField);
        }
    }
    if (!left || !right || !blocked) return rowFail(code, RowError::missingField);
    return arms;
}
void writeArms(std::string& out, const AbilityArms& a) {
    out += "arms(left = ";
    writeTile(out, a.left);
    out += ", right = ";
    writeTile(out, a.right);
    out += ", blocked = ";
    (void)writeQuotedText(out, a.blocked);
    out += ")";
}

// Each pair member may be a name or an id. Names are kept flat, two a pair, with an empty name
// where an id was written: [["a", 5], [6, 7]] gives names "a", "", "", "" and ids {0, 5}, {6, 7}.
// When no member is a name, the name array stays empty.
Result<AbilityPairs> readPairs(script::Arena& arena, const ExprNode& node, RowError& code) {
    const script::Span<ExprNode*>* items = rowListItems(node);
    if (!items) return rowFail(code, RowError::expectedList);
    std::vector<std::string_view> names;
    std::vector<AbilityPairIds> ids;
    bool named = false;
    for (const ExprNode* item : *items) {
        const script::Span<ExprNode*>* pair = rowListItems(*item);
        if (!pair || pair->count != 2) return rowFail(code, RowError::expectedList);
        std::int32_t id[2] = {0, 0};
        for (std::uint32_t i = 0; i < 2; ++i) {
            const ExprNode& part = *(*pair)[i];
            if (isStringLiteral(part)) {
                names.push_back(part.ops.literal.payload.s);
                named = true;
            } else {
                HV_TRY_ASSIGN(id[i], readRowInt(part, code));
                names.push_back({});
            }
        }
        ids.push_back({id[0], id[1]});
    }
    AbilityPairs pairs;
    if (named) {
        HV_TRY_ASSIGN(pairs.names, copySpan(arena, names));
    }
    HV_TRY_ASSIGN(pairs.ids, copySpan(arena, ids));
    return pairs;
}
void writePairs(std::string& out, const AbilityPairs& p) {
    out += "[";
    for (std::uint32_t i = 0; i < p.ids.count; ++i) {
        if (i) out += ", ";
        out += "[";
        for (std::uint32_t j = 0; j < 2; ++j) {
            if (j) out += ", ";
            // Index of this member in the flat name array: the first member of pair 1 is at 2. An
            // empty or absent name falls back to the id, so mixed pairs print in the form they are
            // read.
            const std::uint32_t at = 2 * i + j;
            if (at < p.names.count && !p.names[at].empty()) (void)writeQuotedText(out, p.names[at]);
            else out += std::to_string(j == 0 ? p.ids[i].first : p.ids[i].second);
        }
        out += "]";
    }
    out += "]";
}
// The class names replace the name array alone, in place; the row's parse evens the two.
Status readPairClasses(script::Arena& arena, const ExprNode& node, void* member, RowError& code) {
    // Only `names` is assigned, so ids already in the member survive. The list may therefore hold
    // any number of names at this point, odd counts included, until evenPairs runs.
    HV_TRY_ASSIGN(static_cast<AbilityPairs*>(member)->names, readStringList(arena, node, code));
    return {};
}

Result<ScriptFieldValue> readScriptValue(const ExprNode& node, RowError& code) {
    ScriptFieldValue v;
    if (node.kind == ExprKind::literal) {
        const script::ScriptValue& literal = node.ops.literal;
        switch (literal.kind) {
            case ValueKind::int_: v.kind = ScriptFieldKind::int_; v.i = literal.payload.i; return v;
            case ValueKind::float_: v.kind = ScriptFieldKind::float_; v.f = literal.payload.f; return v;
            case ValueKind::string: v.kind = ScriptFieldKind::string; v.s = literal.payload.s; return v;
            case ValueKind::bool_: v.kind = ScriptFieldKind::bool_; v.b = literal.payload.b; return v;
            default: return rowFail(code, RowError::notAValue);
        }
    }
    if (node.kind == ExprKind::unary && node.ops.unary.op == script::UnaryOp::negate) {
        // A negative number arrives as a negate node, not a literal. The integer reading is tried
        // first, so -3 stays an integer and -0.5 falls through to the float reading. The trial
        // uses its own copy of the error code, so that its failure does not show in `code` when
        // the float succeeds.
        RowError dropped = code;
        if (auto i = readRowInt(node, dropped)) {
            v.kind = ScriptFieldKind::int_;
            v.i = *i;
            return v;
        }
        HV_TRY_ASSIGN(v.f, readRowFloat(node, code));
        v.kind = ScriptFieldKind::float_;
        return v;
    }
    return rowFail(code, RowError::notAValue);
}

// Reads a list of records with free field names: unlike guard and arms, no name is checked here,
// and each value keeps the kind it was written with.
Result<script::Span<FighterScript>> readScripts(script::Arena& arena, const ExprNode& node, RowError& code) {
    const script::Span<ExprNode*>* items = rowListItems(node);
    if (!items) return rowFail(code, RowError::expectedList);
    std::vector<FighterScript> scripts;
    for (const ExprNode* item : *items) {
        HV_TRY_ASSIGN(const script::Span<script::NamedArg>* named, readRecordArgs(*item, false, code));
        std::vector<ScriptField> fields;
        for (const script::NamedArg& arg : *named) {
            HV_TRY_ASSIGN(ScriptFieldValue value, readScriptValue(*arg.value, code));
            fields.push_back({arg.name, value});
        }
        // The call behind the item may be read only now, after readRecordArgs has accepted the
        // item as a record. The name is stored as given, in its own case.
        FighterScript component{item->ops.call->name, {}};
        HV_TRY_ASSIGN(component.fields, copySpan(arena, fields));
        scripts.push_back(component);
    }
    return copySpan(arena, scripts);
}
// Prints by the stored kind, so an integer and a float of equal value go through different
// writers.
void writeScripts(std::string& out, const script::Span<FighterScript>& scripts) {
    out += "[";
    for (std::uint32_t i = 0; i < scripts.count; ++i) {
        if (i) out += ", ";
        out += scripts[i].name;
        out += "(";
        for (std::uint32_t j = 0; j < scripts[i].fields.count; ++j) {
            const ScriptField& f = scripts[i].fields[j];
            if (j) out += ", ";
            out += f.name;
            out += " = ";
            switch (f.value.kind) {
                case ScriptFieldKind::int_: out += std::to_string(f.value.i); break;
                case ScriptFieldKind::float_: writeRowFloat(out, f.value.f); break;
                case ScriptFieldKind::bool_: out += f.value.b ? "true" : "false"; break;
                case ScriptFieldKind::string: (void)writeQuotedText(out, f.value.s); break;
            }
        }
        out += ")";
    }
    out += "]";
}

constexpr FieldCodec kTileCodec = fieldCodec<AbilityTile, readTileField, writeTile>();
constexpr FieldCodec kGuardCodec = fieldCodec<AbilityGuard, readGuard, writeGuard>();
constexpr FieldCodec kArmsCodec = fieldCodec<AbilityArms, readArms, writeArms>();
constexpr FieldCodec kPairsCodec = fieldCodec<AbilityPairs, readPairs, writePairs>();
// The size is that of the whole AbilityPairs because the reader is handed that member, though it
// changes only the names. There is no writer of its own: writePairs prints the names along with
// the ids.
constexpr FieldCodec kPairClassesCodec{sizeof(AbilityPairs), readPairClasses, nullptr};
constexpr FieldCodec kScriptsCodec = fieldCodec<script::Span<FighterScript>, readScripts, writeScripts>();

// Shorthand for a boolean field with a default; the members of FieldSpec not given here keep their
// own defaults.
#define HV_FLAG(name, member) {name, F::boolean, U::defaulted, false, offsetof(AbilitiesRow, member)}
const AbilitiesRow kAbilitiesDefaults{};
// Two members have two written names each: fighter and fighter_class fill `fighter`, pairs and
// pairs_class fill `pairs`. An optional field also gives the offset of its has-flag, which tells
// an absent value from one equal to the default. Offsets must name a member of the type the reader
// expects, as the compiler cannot check this.
const FieldSpec kAbilitiesFields[] = {
    {"fighter", F::nameOrId, U::defaulted, true, offsetof(AbilitiesRow, fighter)},
    {"fighter_class", F::nameOrIdClass, U::defaulted, false, offsetof(AbilitiesRow, fighter)},
    {"class", F::int32, U::defaulted, true, offsetof(AbilitiesRow, battleClass)},
    {"class_name", F::exactString, U::defaulted, true, offsetof(AbilitiesRow, className)},
    {"first_in_mode", F::int32, U::defaulted, false, offsetof(AbilitiesRow, firstInMode)},
    HV_FLAG("double_turn", doubleTurn),
    HV_FLAG("immobile", immobile),
    {"stand", F::float32, U::optional, false, offsetof(AbilitiesRow, stand), offsetof(AbilitiesRow, hasStand)},
    HV_FLAG("stand_after_move", standAfterMove),
    {"guard", F::custom, U::optional, false, offsetof(AbilitiesRow, guard), offsetof(AbilitiesRow, hasGuard), 4,
     nullptr, &kGuardCodec},
    {"open_from", F::custom, U::optional, false, offsetof(AbilitiesRow, openFrom), offsetof(AbilitiesRow, hasOpenFrom),
     4, nullptr, &kTileCodec},
    {"dodge", F::string, U::defaulted, false, offsetof(AbilitiesRow, dodge)},
    {"arms", F::custom, U::optional, false, offsetof(AbilitiesRow, arms), offsetof(AbilitiesRow, hasArms), 4, nullptr,
     &kArmsCodec},
    HV_FLAG("monitor", monitor),
    HV_FLAG("kill_credit", killCredit),
    {"pairs", F::custom, U::defaulted, false, offsetof(AbilitiesRow, pairs), 0, 4, nullptr, &kPairsCodec},
    {"pairs_class", F::custom, U::defaulted, false, offsetof(AbilitiesRow, pairs), 0, 4, nullptr, &kPairClassesCodec},
    HV_FLAG("double_strike", doubleStrike),
    {"heals", F::string, U::defaulted, false, offsetof(AbilitiesRow, heals)},
    {"avenger", F::string, U::defaulted, false, offsetof(AbilitiesRow, avenger)},
    HV_FLAG("invisible", invisible),
    HV_FLAG("leaves", leaves),
    HV_FLAG("no_push", noPush),
    HV_FLAG("no_hands", noHands),
    HV_FLAG("battle_only", battleOnly),
    {"scripts", F::custom, U::defaulted, false, offsetof(AbilitiesRow, scripts), 0, 4, nullptr, &kScriptsCodec},
};
#undef HV_FLAG

// Two names a pair: when the name array and the id array disagree in
// length, both grow to the longer with empty names and zero ids.
Status evenPairs(script::Arena& arena, AbilityPairs& pairs) {
    // Without names the ids stand alone and need no partner array.
    if (pairs.names.count == 0) return {};
    // Half the names, rounded up, is the number of pairs they need. Three names and one id pair
    // give max(1, 2) = 2, so the names grow to four with an empty last one and the ids to two with
    // {0, 0} second.
    const std::uint32_t count = std::max<std::uint32_t>(pairs.ids.count, (pairs.names.count + 1) / 2);
    if (pairs.names.count == 2 * count && pairs.ids.count == count) return {};
    // The arrays are grown in local copies and stored anew, so another row that shares the old
    // spans keeps its values.
    std::vector<std::string_view> names(pairs.names.begin(), pairs.names.end());
    std::vector<AbilityPairIds> ids(pairs.ids.begin(), pairs.ids.end());
    names.resize(2 * count);
    ids.resize(count);
    HV_TRY_ASSIGN(pairs.names, copySpan(arena, names));
    HV_TRY_ASSIGN(pairs.ids, copySpan(arena, ids));
    return {};
}

Status parseAbilities(const RowKindSpec& spec, script::Arena& arena, const ExprNode& call, const void* base, void* out,
                      RowError& code) {
    // Parsing goes into a local row that is copied out only at the end, so a failure leaves `out`
    // untouched. Evening the pairs waits until the whole row is parsed, because `pairs` and
    // `pairs_class` both contribute to it.
    AbilitiesRow row;
    HV_TRY(parseRowBySpec(spec, arena, call, base, &row, code));
    HV_TRY(evenPairs(arena, row.pairs));
    *static_cast<AbilitiesRow*>(out) = row;
    return {};
}

constexpr RowKindSpec kAbilitiesSpec{"Abilities",      sizeof(AbilitiesRow), alignof(AbilitiesRow), &kAbilitiesDefaults,
                                 kAbilitiesFields, std::size(kAbilitiesFields), parseAbilities};

AbilitiesRow forClass(std::int32_t battleClass) {
    AbilitiesRow row;
    row.battleClass = battleClass;
    return row;
}

// Static storage, because the built-in row for class 17 keeps a span over this array instead of a
// copy.
constexpr AbilityPairIds kClass17Pairs[] = {{1077, 1078}, {1077, 1079}, {1078, 1079}};

// Each row starts from the defaults and changes only what is special to it, through back() right
// after the push or in a local row. Class rows come first, in rising order, then the rows for
// single fighters.
std::vector<AbilitiesRow> makeBuiltins() {
    std::vector<AbilitiesRow> rows;
    for (std::int32_t c : {2, 3, 4}) {
        rows.push_back(forClass(c));
        rows.back().killCredit = false;
    }
    rows.push_back(forClass(5));
    rows.back().monitor = true;
    rows.back().killCredit = false;
    rows.push_back(forClass(7));
    rows.back().firstInMode = 2;
    rows.push_back(forClass(8));
    rows.back().avenger = "grandma";
    for (std::int32_t c : {11, 12}) {
        rows.push_back(forClass(c));
        rows.back().doubleTurn = true;
    }
    {
        AbilitiesRow row = forClass(13);
        row.stand = -1.57f;
        // Nothing sets the has-flags here as the parser would, so each optional value must be
        // given together with its flag; without the flag it counts as absent.
        row.hasStand = true;
        row.standAfterMove = true;
        row.guard = {10, 4, 2.2383847f};
        row.hasGuard = true;
        rows.push_back(row);
    }
    rows.push_back(forClass(16));
    rows.back().heals = "01_judge";
    rows.push_back(forClass(17));
    rows.back().doubleStrike = true;
    // The cast only satisfies the span's non-const pointer; the array is constant and must not be
    // written through it. No names are set, so these pairs are ids alone.
    rows.back().pairs.ids = {const_cast<AbilityPairIds*>(kClass17Pairs), 3};
    {
        AbilitiesRow row = forClass(18);
        row.dodge = "unik";
        row.stand = 3.14f;
        row.hasStand = true;
        row.standAfterMove = true;
        row.openFrom = {0, 1};
        row.hasOpenFrom = true;
        // The struct begins with the blocked text, although the written form puts it last.
        row.arms = {"atakB", {-1, 1}, {1, 1}};
        row.hasArms = true;
        rows.push_back(row);
    }
    rows.push_back(forClass(19));
    rows.back().killCredit = false;
    {
        // Not made by forClass: this row picks its fighter by id, and battleClass keeps its
        // default.
        AbilitiesRow row;
        row.fighter.id = 119;
        row.noPush = row.noHands = row.battleOnly = true;
        rows.push_back(row);
    }
    {
        AbilitiesRow row;
        row.fighter.id = 120;
        row.invisible = true;
        rows.push_back(row);
    }
    {
        AbilitiesRow row;
        // Here the fighter is given by name, and the id keeps its default.
        row.fighter.name = "04mf_invisible1";
        row.invisible = row.leaves = true;
        rows.push_back(row);
    }
    return rows;
}

}  // namespace

// The vector is built on the first call and never changed, so the pointer in the returned list
// stays valid for later callers.
constexpr RowKindSpec abilitiesKind = withBuiltins(kAbilitiesSpec, [] {
    static const std::vector<AbilitiesRow> rows = makeBuiltins();
    return RowList{rows.data(), rows.size()};
});

}  // namespace halvren::rules
