/*
 * Defines two kinds of row, AiScoring and FighterStrike, as field tables that tie a script field's
 * name to a reader and to the offset of the member it fills. A strike also carries a list of
 * spins, which needs its own pair of functions: readSpins goes through readSpin to turn script
 * nodes into an arena array, and writeSpins turns such an array back into text. The specs at the
 * end join the field tables with the built-in rows, which are constants.
 */
#include "rules/rows/scoring_rows.h"

#include <cstddef>
#include <new>
#include <string>
#include <vector>

#include "base/text.h"
#include "rules/rows/row_forms.h"
#include "rules/rows/row_kind.h"
#include "rules/script_source.h"

namespace halvren::rules {

namespace {

using F = FieldReader;
using U = FieldUse;

// The numbers are those of ScoringKeep, because the word field stores the number straight into
// that one-byte member. Renumber the enum and this table together; the same holds for the occupant
// and tile words below.
constexpr RowWord kKeepWords[] = {{"all", 0}, {"by_health", 1}, {"first", 2}, {"free_arms", 3}};
constexpr RowWordTable kKeepTable{kKeepWords, 4};
constexpr RowWord kOccupantWords[] = {{"generic", 0},      {"a", 1},           {"no_lock", 2}, {"avenge", 3},
                                      {"sleep_hunter", 4}, {"heroes_only", 5}, {"foes", 6},    {"none", 7}};
constexpr RowWordTable kOccupantTable{kOccupantWords, 8};
constexpr RowWord kTileWords[] = {{"occupants", 0}, {"whole", 1}};
constexpr RowWordTable kTileTable{kTileWords, 2};

constexpr AiScoringRow kAiScoringDefaults{};
// Only `eval` and `occupant` must be given. `eval` is read as an exact string and is the one field
// marked as part of the row's key.
const FieldSpec kAiScoringFields[] = {
    {"eval", F::exactString, U::required, true, offsetof(AiScoringRow, eval)},
    {"near", F::string, U::defaulted, false, offsetof(AiScoringRow, near)},
    {"script", F::string, U::defaulted, false, offsetof(AiScoringRow, script)},
    {"keep", F::word, U::defaulted, false, offsetof(AiScoringRow, keep), 0, 1, &kKeepTable},
    {"occupant", F::word, U::required, false, offsetof(AiScoringRow, occupant), 0, 1, &kOccupantTable},
    {"tile", F::word, U::defaulted, false, offsetof(AiScoringRow, tile), 0, 1, &kTileTable},
    {"wakeful", F::boolean, U::defaulted, false, offsetof(AiScoringRow, wakeful)},
};
// The 7 is the length of the field table, kept by hand. A field added above without raising it
// would lie beyond the count.
constexpr RowKindSpec kAiScoringSpec{"AiScoring",      sizeof(AiScoringRow), alignof(AiScoringRow), &kAiScoringDefaults,
                                 kAiScoringFields, 7};

// Reads one spin record by walking its named arguments, whose names match in any letter case.
// `link` and `at` must both appear, in either order; `anim` may be left out and then stays empty.
// An argument of another name fails with unknownField.
Result<FighterSpin> readSpin(const ExprNode& node, RowError& code) {
    HV_TRY_ASSIGN(const script::Span<script::NamedArg>* named, readRecordArgs(node, true, code));
    FighterSpin spin;
    // Presence is tracked apart from the values, so a link given as an empty string still counts
    // as given.
    bool link = false, at = false;
    for (const script::NamedArg& arg : *named) {
        if (text::equalsNoCase(arg.name, "link")) {
            HV_TRY_ASSIGN(spin.link, readRowString(*arg.value, code));
            link = true;
        } else if (text::equalsNoCase(arg.name, "at")) {
            HV_TRY_ASSIGN(spin.at, readAdjustValue(*arg.value, code));
            at = true;
        } else if (text::equalsNoCase(arg.name, "anim")) {
            HV_TRY_ASSIGN(spin.anim, readRowString(*arg.value, code));
        } else {
            return rowFail(code, RowError::unknownField);
        }
    }
    // Can only be checked after the loop, since the arguments may come in any order.
    if (!link || !at) return rowFail(code, RowError::missingField);
    return spin;
}

// Gathers the spins in a vector first and allocates from the arena only once the whole list has
// been read, so a bad third entry of three returns its error with no array allocated.
Result<script::Span<FighterSpin>> readSpins(script::Arena& arena, const ExprNode& node, RowError& code) {
    const script::Span<ExprNode*>* items = rowListItems(node);
    if (!items) return rowFail(code, RowError::expectedList);
    script::Span<FighterSpin> spins;
    // An empty list is valid and gives the default span without touching the arena.
    if (items->count == 0) return spins;
    std::vector<FighterSpin> read;
    read.reserve(items->count);
    for (const ExprNode* item : *items) {
        HV_TRY_ASSIGN(FighterSpin spin, readSpin(*item, code));
        read.push_back(spin);
    }
    // The arena returns raw memory, hence the placement new for each element below. The array must
    // live there because the vector dies on return while the span lives on in the row.
    spins.data = static_cast<FighterSpin*>(arena.allocate(sizeof(FighterSpin) * read.size(), alignof(FighterSpin)));
    for (std::size_t i = 0; i < read.size(); ++i) new (&spins.data[i]) FighterSpin(read[i]);
    spins.count = static_cast<std::uint32_t>(read.size());
    return spins;
}

// Writes the list with the argument names readSpin accepts. Two spins come out as [spin(link = ..,
// at = .., anim = ..), spin(..)], an empty span as []. `anim` is written even when it is empty.
void writeSpins(std::string& out, const script::Span<FighterSpin>& spins) {
    out += "[";
    for (std::uint32_t i = 0; i < spins.count; ++i) {
        const FighterSpin& s = spins[i];
        if (i) out += ", ";
        out += "spin(link = ";
        (void)writeQuotedText(out, s.link);
        out += ", at = ";
        writeRowAdjust(out, s.at);
        out += ", anim = ";
        (void)writeQuotedText(out, s.anim);
        out += ")";
    }
    out += "]";
}

// Pairs the reader with the writer for the `spins` field, so a change to the form of a spin has to
// be made in both functions.
constexpr FieldCodec kSpinsCodec = fieldCodec<script::Span<FighterSpin>, readSpins, writeSpins>();

constexpr FighterStrikeRow kFighterStrikeDefaults{};
// `special` and `special_class` are two ways to fill the same member, which is why they share an
// offset.
const FieldSpec kFighterStrikeFields[] = {
    {"special", F::nameOrId, U::defaulted, true, offsetof(FighterStrikeRow, special)},
    {"special_class", F::nameOrIdClass, U::defaulted, false, offsetof(FighterStrikeRow, special)},
    {"spins", F::custom, U::defaulted, false, offsetof(FighterStrikeRow, spins), 0, 4, nullptr, &kSpinsCodec},
};
constexpr RowKindSpec kFighterStrikeSpec{"FighterStrike",      sizeof(FighterStrikeRow), alignof(FighterStrikeRow),
                                     &kFighterStrikeDefaults, kFighterStrikeFields, 3};

// Takes the arguments in the order the table below needs them most and puts them into member
// order; `script` stays empty. For example scoring("torvik", O::a, SK::by_health) gives {"torvik",
// {}, {}, by_health, a, occupants, false}.
constexpr AiScoringRow scoring(std::string_view eval, ScoringOccupant occupant,
                               ScoringKeep keep = ScoringKeep::all, ScoringTile tile = ScoringTile::occupants,
                               bool wakeful = false, std::string_view near = {}) {
    return {eval, near, {}, keep, occupant, tile, wakeful};
}
using O = ScoringOccupant;
using SK = ScoringKeep;
// Arguments left out mean keep all, tile occupants, not wakeful and no `near`. The grandma_child
// row spells out those defaults only to reach the last parameter, `near`, which names the grandma
// row.
constexpr AiScoringRow kBuiltinScorings[] = {
    scoring("generic", O::generic),
    scoring("a", O::a),
    scoring("torvik", O::a, SK::by_health),
    scoring("smokerider", O::a, SK::all, ScoringTile::occupants, true),
    scoring("grandma", O::avenge),
    scoring("grandma_child", O::a, SK::all, ScoringTile::occupants, false, "grandma"),
    scoring("incubus", O::none, SK::all, ScoringTile::whole),
    scoring("cripple", O::no_lock),
    scoring("guard", O::sleep_hunter),
    scoring("schizo", O::heroes_only, SK::first),
    scoring("messiah", O::foes, SK::free_arms),
};

// Both built-in spins use the same first term and differ only in the constant added here, 0 or 5.
// Members of AdjustValue not set here keep their defaults.
constexpr AdjustValue headnailDelay(std::int32_t constant) {
    AdjustValue v;
    v.first = {"attack_headnail_delay1", 30, false, true};
    v.constant = constant;
    return v;
}
constexpr FighterSpin kHeadnailSpins[] = {
    {"pila lewa", headnailDelay(0), "obrot"},
    {"pila prawa", headnailDelay(5), "obrot"},
};
// The strike is keyed by the number 118 with an empty name. The span wants a pointer to non-const,
// hence the cast, but the array is constexpr: writing through this span would be undefined
// behaviour. The 2 must match the length of kHeadnailSpins.
constexpr FighterStrikeRow kBuiltinStrikes[] = {
    {{{}, 118}, {const_cast<FighterSpin*>(kHeadnailSpins), 2}},
};

}  // namespace

// These return the very tables the field specs point to, so callers see the same words the reader
// accepts.
const RowWordTable& scoringKeepWords() { return kKeepTable; }
const RowWordTable& scoringOccupantWords() { return kOccupantTable; }
const RowWordTable& scoringTileWords() { return kTileTable; }

constexpr RowKindSpec aiScoringKind = withBuiltins(kAiScoringSpec, builtinList<kBuiltinScorings>),
                      fighterStrikeKind = withBuiltins(kFighterStrikeSpec, builtinList<kBuiltinStrikes>);

}  // namespace halvren::rules
