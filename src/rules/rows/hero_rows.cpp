/*
 * Describes five kinds of row tied to a hero, healer or item, and reads and prints the object
 * lists that two of them hold. An ObjectList is a pair of parallel arrays, numbers and names,
 * where entry i is a name if there is one and a number otherwise. One field reads the whole list
 * and its `*_class` partner replaces the names alone, so for these two kinds parsePadded runs the
 * ordinary parse first and then evens out the array lengths. Arrays made while parsing are placed
 * in the arena passed in.
 */
#include "rules/rows/hero_rows.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <vector>

#include "rules/rows/row_kind.h"
#include "rules/script_source.h"

namespace halvren::rules {

namespace {

using F = FieldReader;
using U = FieldUse;

// The member arrives as an untyped pointer, so its bytes are copied into a real ObjectList instead
// of being read through a cast. Only the spans are copied: the elements stay where they are and
// are shared.
ObjectList loadList(const void* member) {
    ObjectList list;
    std::memcpy(&list, member, sizeof list);
    return list;
}

// A list of names and numbers, or anything readIntList takes.
Result<ObjectList> readObjects(script::Arena& arena, const ExprNode& value, RowError& code) {
    // For a list, both vectors grow by one entry per item, so they stay parallel: ["Axe", 34]
    // gives numbers {0, 34} and names {"Axe", ""}. An item that is not a string literal must read
    // as an integer, or the whole list fails.
    ObjectList list;
    if (const auto* items = rowListItems(value)) {
        std::vector<std::int32_t> numbers;
        std::vector<std::string_view> names;
        bool anyName = false;
        for (const ExprNode* item : *items) {
            if (isStringLiteral(*item)) {
                // The 0 only holds the place of the name, so that later numbers keep their index.
                numbers.push_back(0);
                names.push_back(item->ops.literal.payload.s);
                anyName = true;
            } else {
                HV_TRY_ASSIGN(std::int32_t number, readRowInt(*item, code));
                numbers.push_back(number);
                names.emplace_back();
            }
        }
        list.numbers = arena.copySpan(numbers);
        // A list of plain numbers keeps an empty name array, the form that padObjects leaves
        // alone.
        if (anyName) list.names = arena.copySpan(names);
    } else {
        HV_TRY_ASSIGN(list.numbers, readIntList(arena, value, code));
    }
    return list;
}

// Loads the list already in the member, swaps its names and stores it back, so numbers set earlier
// survive. It has to run after readObjects when both fields are given, because that one builds a
// new list. If the names cannot be read, the member is left as it was.
Status readObjectNames(script::Arena& arena, const ExprNode& value, void* member, RowError& code) {
    ObjectList list = loadList(member);
    HV_TRY_ASSIGN(list.names, readStringList(arena, value, code));
    std::memcpy(member, &list, sizeof list);
    return {};
}

// Prints one entry per index up to the longer array, taking the name where it is not empty and the
// number otherwise. Numbers {0, 34} with names {"Axe", ""} print as ["Axe", 34], which readObjects
// turns back into the same arrays.
void writeObjects(std::string& out, const ObjectList& list) {
    out += "[";
    const std::uint32_t count = std::max(list.numbers.count, list.names.count);
    for (std::uint32_t i = 0; i < count; ++i) {
        if (i) out += ", ";
        std::string_view name = i < list.names.count ? list.names[i] : std::string_view{};
        if (!name.empty()) (void)writeQuotedText(out, name);
        else out += std::to_string(i < list.numbers.count ? list.numbers[i] : 0);
    }
    out += "]";
}

constexpr FieldCodec kObjectsReader = fieldCodec<ObjectList, readObjects, writeObjects>();
// Changes the names of the list in place, which is printed through its own field.
constexpr FieldCodec kObjectNamesReader{sizeof(ObjectList), readObjectNames, nullptr};

// `*_class` replaces the names alone, so the arrays can differ in length:
// the shorter is padded with empty names or 0 so that entry i exists in
// both. An empty name array (numbers only) stays empty.
Status padObjects(script::Arena& arena, ObjectList& list) {
    // Without names, or with equal lengths, there is nothing to do and no arena space is used.
    if (list.names.empty() || list.names.count == list.numbers.count) return {};
    const std::uint32_t count = std::max(list.names.count, list.numbers.count);
    // The work is done on copies, and the spans are then pointed at new arena arrays, so the old
    // arrays are not changed. Numbers {34, 98, 1022} with names {"Axe"} end with names {"Axe", "",
    // ""}. Numbers {34} with two names end as {34, 0}.
    std::vector<std::int32_t> numbers(list.numbers.begin(), list.numbers.end());
    std::vector<std::string_view> names(list.names.begin(), list.names.end());
    numbers.resize(count, 0);
    names.resize(count);
    list.numbers = arena.copySpan(numbers);
    list.names = arena.copySpan(names);
    return {};
}

// A row parser for kinds with one object list; Field says which member to pad. Padding has to wait
// until the whole row is parsed, since either field can change the lengths.
template <class Row, ObjectList Row::*Field>
Status parsePadded(const RowKindSpec& spec, script::Arena& arena, const ExprNode& call, const void* base, void* out,
                   RowError& code) {
    // Parsing into a local gives padObjects a typed row to work on, and leaves out untouched if
    // either step fails.
    Row row;
    HV_TRY(parseRowBySpec(spec, arena, call, base, &row, code));
    HV_TRY(padObjects(arena, row.*Field));
    std::memcpy(out, &row, sizeof row);
    return {};
}

// The numbers must equal the MedicineKind enumerators, as they are stored in that one-byte member.
constexpr RowWord kMedicineWords[] = {{"heal", 0}, {"rage", 1}, {"calm", 2}, {"ungas", 3}, {"wake", 4}};
constexpr RowWordTable kMedicineKinds{kMedicineWords, 5};

// clang-format off
const FieldSpec kWdelayFields[] = {
    {"hero", F::nameOrId, U::required, true, offsetof(WdelayHeroRow, hero)},
    {"hero_class", F::nameOrIdClass, U::defaulted, true, offsetof(WdelayHeroRow, hero)},
    {"note", F::string, U::note, false, offsetof(WdelayHeroRow, note)},
};
const FieldSpec kChatterFields[] = {
    {"hero", F::nameOrId, U::required, true, offsetof(IdleChatterRow, hero)},
    {"hero_class", F::nameOrIdClass, U::defaulted, true, offsetof(IdleChatterRow, hero)},
    {"dialog", F::string, U::required, false, offsetof(IdleChatterRow, dialog)},
    {"anim", F::string, U::defaulted, false, offsetof(IdleChatterRow, anim)},
    {"note", F::string, U::note, false, offsetof(IdleChatterRow, note)},
};
// weapons and weapons_class share one offset but have different codecs: the first fills the whole
// list, the second changes its names.
const FieldSpec kHiddenFields[] = {
    {"hero", F::nameOrId, U::required, true, offsetof(HiddenWeaponsRow, hero)},
    {"hero_class", F::nameOrIdClass, U::defaulted, true, offsetof(HiddenWeaponsRow, hero)},
    {"weapons", F::custom, U::required, false, offsetof(HiddenWeaponsRow, weapons), 0, 4, nullptr, &kObjectsReader},
    {"weapons_class", F::custom, U::defaulted, false, offsetof(HiddenWeaponsRow, weapons), 0, 4, nullptr,
     &kObjectNamesReader},
    {"note", F::string, U::note, false, offsetof(HiddenWeaponsRow, note)},
};
// Only pct has to be given besides the healer. The other three numbers fall back to the 0 of the
// default row.
const FieldSpec kHealFields[] = {
    {"healer", F::nameOrId, U::required, true, offsetof(HealBonusRow, healer)},
    {"healer_class", F::nameOrIdClass, U::defaulted, true, offsetof(HealBonusRow, healer)},
    {"note", F::string, U::note, false, offsetof(HealBonusRow, note)},
    {"pct", F::int32, U::required, false, offsetof(HealBonusRow, pct)},
    {"hit", F::int32, U::defaulted, false, offsetof(HealBonusRow, hit)},
    {"damage", F::int32, U::defaulted, false, offsetof(HealBonusRow, damage)},
    {"walk", F::int32, U::defaulted, false, offsetof(HealBonusRow, walk)},
};
// random and random_class work as a pair on one list, as the weapons fields do above.
const FieldSpec kMedicineFields[] = {
    {"item", F::nameOrId, U::required, true, offsetof(MedicineRow, item)},
    {"item_class", F::nameOrIdClass, U::defaulted, true, offsetof(MedicineRow, item)},
    {"random", F::custom, U::defaulted, false, offsetof(MedicineRow, random), 0, 4, nullptr, &kObjectsReader},
    {"random_class", F::custom, U::defaulted, false, offsetof(MedicineRow, random), 0, 4, nullptr,
     &kObjectNamesReader},
    {"note", F::string, U::note, false, offsetof(MedicineRow, note)},
    {"kind", F::word, U::defaulted, false, offsetof(MedicineRow, kind), 0, 1, &kMedicineKinds},
};
// clang-format on

constexpr WdelayHeroRow kWdelayDefaults{};
constexpr IdleChatterRow kChatterDefaults{};
constexpr HiddenWeaponsRow kHiddenDefaults{};
constexpr HealBonusRow kHealDefaults{};
constexpr MedicineRow kMedicineDefaults{};

// Kinds without an object list leave parse null and so name no row parser of their own.
template <class Row, std::size_t N>
constexpr RowKindSpec heroKindSpec(std::string_view kind, const Row& defaults, const FieldSpec (&fields)[N],
                               RowParseFn parse = nullptr) {
    return {kind, sizeof(Row), alignof(Row), &defaults, fields, N, parse};
}

constexpr RowKindSpec kWdelaySpec = heroKindSpec("WdelayHero", kWdelayDefaults, kWdelayFields);
constexpr RowKindSpec kChatterSpec = heroKindSpec("IdleChatter", kChatterDefaults, kChatterFields);
// The member named here must be the one that the custom fields of kHiddenFields fill, or its
// arrays would stay uneven.
constexpr RowKindSpec kHiddenSpec = heroKindSpec("HiddenWeapons", kHiddenDefaults, kHiddenFields,
                                         parsePadded<HiddenWeaponsRow, &HiddenWeaponsRow::weapons>);
constexpr RowKindSpec kHealSpec = heroKindSpec("HealBonus", kHealDefaults, kHealFields);
constexpr RowKindSpec kMedicineSpec =
    heroKindSpec("Medicine", kMedicineDefaults, kMedicineFields, parsePadded<MedicineRow, &MedicineRow::random>);

// Makes a reference by number, with the name left empty.
constexpr NameOrId id(std::int32_t n) { return {{}, n}; }

constexpr WdelayHeroRow kWdelayRows[] = {{id(24), "Tavrish"}, {id(29), "Dorvek"}};
constexpr IdleChatterRow kChatterRows[] = {
    {id(20), "idle_kx_01.dlg", "", "Kestrov"},
    {id(21), "idle_bx_01.dlg", "medicine", "Belqa"},
    {id(22), "idle_vx_01.dlg", "", "Varoune"},
};

// The rows below point to these arrays and do not hold the numbers themselves, so the arrays need
// static storage. std::size takes the count from the array, so a number can be added here alone.
std::int32_t kDorvekHides[] = {34, 98, 1022, 1023, 1024, 1025, 1026, 1037, 1028, 1029};
std::int32_t kTavrishHides[] = {34, 1022, 1024, 1025, 1026, 1037, 1028, 1029};
// The name arrays are empty, so these rows meet the length rule of the struct without padding.
const HiddenWeaponsRow kHiddenRows[] = {
    {id(29), {{kDorvekHides, std::size(kDorvekHides)}, {}}, "Dorvek"},
    {id(24), {{kTavrishHides, std::size(kTavrishHides)}, {}}, "Tavrish"},
};

// note comes before the numbers in HealBonusRow, so 15 is pct, followed by zero hit, damage and
// walk.
constexpr HealBonusRow kHealRows[] = {{id(24), "Tavrish", 15, 0, 0, 0}};

// The choices of item 1049 below. Items 1047, 1044 and 1043 also have rows of their own in the
// table, as wake, ungas and rage.
std::int32_t kUnknownDrug[] = {1045, 1047, 1044, 1043};
const MedicineRow kMedicineRows[] = {
    {id(1043), {}, "", MedicineKind::rage},
    {id(83), {}, "", MedicineKind::calm},
    {id(1044), {}, "", MedicineKind::ungas},
    {id(1047), {}, "", MedicineKind::wake},
    {id(1049), {{kUnknownDrug, std::size(kUnknownDrug)}, {}}, "an unknown drug: one of four at random",
     MedicineKind::heal},
};

}  // namespace

// Each kind pairs its spec with the built-in table of the same row type.
constexpr RowKindSpec wdelayHeroKind = withBuiltins(kWdelaySpec, builtinList<kWdelayRows>),
                      idleChatterKind = withBuiltins(kChatterSpec, builtinList<kChatterRows>),
                      hiddenWeaponsKind = withBuiltins(kHiddenSpec, builtinList<kHiddenRows>),
                      healBonusKind = withBuiltins(kHealSpec, builtinList<kHealRows>),
                      medicineKind = withBuiltins(kMedicineSpec, builtinList<kMedicineRows>);


}  // namespace halvren::rules
