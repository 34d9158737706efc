/*
 * Defines the Resist, KillIcon and Glow row kinds, each with a field table that maps written names
 * to struct offsets, a default row and built-in rows made at compile time. kindSpec ties fields
 * and defaults together, and withBuiltins adds the built-in rows to give the three kinds at the
 * end. Resistances need a codec of their own, because a set of flags can be written as a list or
 * as one string. Both spellings end in resistanceOfWord, which numbers resistances from 1 and
 * keeps 0 for an unknown word.
 */
#include "rules/rows/fighter_rows.h"

#include <cstddef>
#include <cstring>
#include <iterator>

#include "base/text.h"
#include "rules/rows/row_kind.h"
#include "rules/script_source.h"

namespace halvren::rules {

namespace {

using F = FieldReader;
using U = FieldUse;

struct ResistWord {
    std::string_view word;
    std::uint8_t resistance;
};
// Several words may share a number. Numbers run from 1 to resistanceCount, since less 1 they index
// ResistFlags and kResistNames. Each name in kResistNames must also be listed here, or printed
// text could not be read back.
constexpr ResistWord kResistWords[] = {
    {"fire", 1},   {"electricity", 2}, {"elect", 2}, {"shock", 2},  {"decoy", 3},     {"attract", 3},
    {"energy", 4}, {"freeze", 5},      {"cold", 5},  {"tranq", 6},  {"sleep", 6},     {"gas", 7},
    {"poison", 7}, {"flammable", 8},   {"flame", 8},
};
// The first word of each resistance, for printing.
constexpr std::string_view kResistNames[resistanceCount] = {"fire",   "electricity", "attract", "energy",
                                                            "freeze", "tranq",       "gas",     "flammable"};

// Sets one flag and leaves the others, so synonyms and repeats do no harm: "cold" after "freeze"
// gives 5 again and sets flags[4] twice.
Status setResistWord(std::string_view word, ResistFlags& flags, RowError& code) {
    std::uint8_t r = resistanceOfWord(word);
    // Zero has to leave here, before r - 1 is used as an index.
    if (r == 0) return rowFail(code, RowError::unknownResistance);
    flags[r - 1] = true;
    return {};
}

// A line break is not a separator, so it stays inside the word and makes the lookup fail.
bool isResistSeparator(char c) { return c == ' ' || c == '\t' || c == ',' || c == ';'; }

// Accepts a list of words or one string of separated words. The flags are built locally, so one
// unknown word rejects the whole value.
Result<ResistFlags> readResist(script::Arena&, const ExprNode& value, RowError& code) {
    ResistFlags flags{};
    if (const auto* items = rowListItems(value)) {
        for (const ExprNode* item : *items) {
            std::string_view word;
            // A quoted list item is looked up whole, without splitting: ["fire gas"] fails where
            // ["fire", "gas"] works.
            if (isStringLiteral(*item)) word = item->ops.literal.payload.s;
            else if (!rowWordText(*item, word)) return rowFail(code, RowError::unknownResistance);
            HV_TRY(setResistWord(word, flags, code));
        }
    } else if (isStringLiteral(value)) {
        std::string_view text = value.ops.literal.payload.s;
        std::size_t i = 0;
        while (i < text.size()) {
            while (i < text.size() && isResistSeparator(text[i])) ++i;
            std::size_t start = i;
            while (i < text.size() && !isResistSeparator(text[i])) ++i;
            // In "fire, gas" the words found are [0, 4) and [6, 9). Trailing separators leave i
            // equal to start, and the test keeps that empty word from counting as an error.
            if (i > start) HV_TRY(setResistWord(text.substr(start, i - start), flags, code));
        }
    } else {
        return rowFail(code, RowError::expectedString);
    }
    return flags;
}

// Writes in resistance order whatever the input order was: flags 0 and 6 give [fire, gas], and no
// flags give [].
void writeResist(std::string& out, const ResistFlags& flags) {
    out += "[";
    bool first = true;
    for (std::size_t i = 0; i < resistanceCount; ++i) {
        if (!flags[i]) continue;
        if (!first) out += ", ";
        first = false;
        out += kResistNames[i];
    }
    out += "]";
}

constexpr FieldCodec kResistReader = fieldCodec<ResistFlags, readResist, writeResist>();

// clang-format off
const FieldSpec kResistFields[] = {
    {"fighter", F::nameOrId, U::required, true, offsetof(ResistRow, fighter)},
    {"fighter_class", F::nameOrIdClass, U::defaulted, true, offsetof(ResistRow, fighter)},
    {"note", F::string, U::note, false, offsetof(ResistRow, note)},
    {"armor", F::int32, U::defaulted, false, offsetof(ResistRow, armor)},
    {"resist", F::custom, U::defaulted, false, offsetof(ResistRow, resist), 0, 4, nullptr, &kResistReader},
};
// As in the other two tables, fighter and fighter_class name the same offset, so both spellings
// fill the one NameOrId.
const FieldSpec kKillIconFields[] = {
    {"fighter", F::nameOrId, U::required, true, offsetof(KillIconRow, fighter)},
    {"fighter_class", F::nameOrIdClass, U::defaulted, true, offsetof(KillIconRow, fighter)},
    {"icon", F::string, U::required, false, offsetof(KillIconRow, icon)},
    {"note", F::string, U::note, false, offsetof(KillIconRow, note)},
};
const FieldSpec kGlowFields[] = {
    {"fighter", F::nameOrId, U::required, true, offsetof(GlowRow, fighter)},
    {"fighter_class", F::nameOrIdClass, U::defaulted, true, offsetof(GlowRow, fighter)},
    {"effect", F::string, U::defaulted, false, offsetof(GlowRow, effect)},
    {"links", F::string, U::defaulted, false, offsetof(GlowRow, links)},
    {"note", F::string, U::note, false, offsetof(GlowRow, note)},
    {"size", F::float32, U::defaulted, false, offsetof(GlowRow, size)},
    {"rgb", F::vec3, U::defaulted, false, offsetof(GlowRow, rgb)},
};
// clang-format on

constexpr ResistRow kResistDefaults{};
constexpr KillIconRow kKillIconDefaults{};
constexpr GlowRow kGlowDefaults{};

// N is deduced, so the field count follows the table. The spec keeps the address of defaults,
// which must therefore have static storage.
template <class Row, std::size_t N>
constexpr RowKindSpec kindSpec(std::string_view kind, const Row& defaults, const FieldSpec (&fields)[N]) {
    return {kind, sizeof(Row), alignof(Row), &defaults, fields, N};
}

constexpr RowKindSpec kResistSpec = kindSpec("Resist", kResistDefaults, kResistFields);
constexpr RowKindSpec kKillIconSpec = kindSpec("KillIcon", kKillIconDefaults, kKillIconFields);
constexpr RowKindSpec kGlowSpec = kindSpec("Glow", kGlowDefaults, kGlowFields);

// Resistances by letter in Resistance order: f fire, e electricity,
// a attract, n energy, z freeze, t tranq, g gas, l flammable.
constexpr ResistRow resist(std::int32_t fighter, std::string_view note, std::int32_t armor, std::string_view letters) {
    ResistRow r;
    r.fighter = {{}, fighter};
    r.note = note;
    r.armor = armor;
    constexpr std::string_view order = "feanztgl";
    // The position in order is the flag index: "atg" sets 2, 5 and 6. A letter missing from order
    // would index with npos, which cannot compile in the constexpr table below.
    for (char c : letters) r.resist[order.find(c)] = true;
    return r;
}

constexpr ResistRow kResistRows[] = {
    resist(125, "Cripple", -2, "atg"),
    resist(105, "Cutter Pill", -2, "f"),
    resist(107, "Fang", -3, ""),
    resist(124, "Fatman", -3, "eanzgl"),
    resist(101, "Garcia", -2, ""),
    resist(113, "Grandma", -2, "ag"),
    resist(114, "Grandson", -1, "a"),
    resist(131, "Guard", -3, "ant"),
    resist(122, "Harvester", -3, "ant"),
    resist(118, "Headnail", -2, ""),
    resist(128, "Hornet", -2, "g"),
    resist(108, "Hound", -1, "n"),
    resist(138, "Incubus", -3, "antg"),
    resist(120, "Invisible", -2, "feanztgl"),
    resist(100, "Jet Elmer", -2, "fn"),
    resist(115, "Judge", -2, "a"),
    resist(116, "Judge's child", -1, "a"),
    resist(129, "Lilith", -2, "at"),
    resist(135, "Lilith's child", -2, "at"),
    resist(137, "Lucy", -2, "at"),
    resist(119, "Medusa", -2, "ant"),
    resist(139, "Messiah", -2, "faztg"),
    resist(130, "Needle", -2, "en"),
    resist(121, "Pain God", -1, "fzgl"),
    resist(132, "Puppet", -3, "fa"),
    resist(106, "RC-28", -1, "e"),
    resist(126, "Reverend Insect", -3, "nzt"),
    resist(136, "Schizo", -3, "azgl"),
    resist(117, "Shoggoth", -2, ""),
    resist(109, "Siner", -1, "e"),
    resist(123, "Sister of Mercy", -3, "fel"),
    resist(110, "Smoke Rider", -2, "feanzgl"),
    resist(102, "Sphinx", -1, ""),
    resist(133, "Squeaker", -3, "atg"),
    resist(127, "Stinger", -2, "fan"),
};

constexpr KillIconRow icon(std::int32_t fighter, std::string_view name) { return {{{}, fighter}, name, {}}; }

// Icon names need not be unique: fighters 129 and 135 share one.
constexpr KillIconRow kKillIconRows[] = {
    icon(125, "cripple"),       icon(105, "cutterpil"),     icon(107, "fang"),
    icon(124, "fatman"),        icon(101, "garcia"),        icon(113, "grandma"),
    icon(131, "guard"),         icon(122, "harvester"),     icon(118, "headnail"),
    icon(128, "hornet"),        icon(108, "hound"),         icon(138, "incubus"),
    icon(120, "invisible"),     icon(100, "jet elmer"),     icon(115, "judge"),
    icon(116, "judgeslave"),    icon(129, "lillith"),       icon(135, "lillith"),
    icon(137, "lucy"),          icon(119, "medusa_rap"),    icon(139, "messiah"),
    icon(130, "needle"),        icon(121, "paingod"),       icon(132, "puppet"),
    icon(106, "rc28"),          icon(126, "reverend insect"), icon(136, "schizo family"),
    icon(109, "sinner"),        icon(123, "sister of mercy"), icon(110, "smoke"),
    icon(102, "sphinks"),       icon(133, "squeaker"),      icon(127, "stinger"),
    icon(114, "wnuczek"),       icon(27, "kozow_rap"),      icon(141, "nato_capitan_rap"),
    icon(25, "nato_soldier_rap"), icon(28, "specnaz_rap"),  icon(142, "Oskele"),
};

// Sets the fighter alone. The effect, links, size and colour come from GlowRow's initialisers, so
// changing those changes this row as well as the kind's defaults.
constexpr GlowRow makeGlow() {
    GlowRow r;
    r.fighter = {{}, 138};
    return r;
}
constexpr GlowRow kGlowRows[] = {makeGlow()};

}  // namespace

std::uint8_t resistanceOfWord(std::string_view word) {
    // Comparing sizes first means that only whole words match: "electr" finds neither "elect" nor
    // "electricity".
    for (const ResistWord& w : kResistWords)
        if (w.word.size() == word.size() && text::equalsNoCase(w.word, word)) return w.resistance;
    return 0;
}

// The built-in tables are passed as template arguments, which works because they are constexpr
// objects at namespace scope.
constexpr RowKindSpec resistKind = withBuiltins(kResistSpec, builtinList<kResistRows>),
                      killIconKind = withBuiltins(kKillIconSpec, builtinList<kKillIconRows>),
                      glowKind = withBuiltins(kGlowSpec, builtinList<kGlowRows>);


}  // namespace halvren::rules
