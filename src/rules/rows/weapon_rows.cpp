/*
 * Defines the five kinds of row about weapons: classes, flags, sounds, skill icons and FxAs. Each
 * has a field table and a defaults object, which kindSpec binds into a spec. The list of effects
 * on a class has its own reader and writer, and both go through the word table that also serves
 * the single `effect` field. Small constexpr helpers build the stock rows, and the public kinds at
 * the end attach them to the specs, except for FxAs, which has none.
 */
#include "rules/rows/weapon_rows.h"

#include <cstddef>
#include <cstring>
#include <iterator>
#include <vector>

#include "rules/rows/row_kind.h"

namespace halvren::rules {

namespace {

using F = FieldReader;
using U = FieldUse;

// The numbers are what a row stores, so they must agree with the constants used by the class rows
// below. They are not contiguous: 7 has no word, and a number must not be used as an index into
// this array.
constexpr RowWord kEffectWords[] = {{"burn", 1},   {"freeze", 2}, {"gas", 3},   {"soak", 4},
                                    {"defend", 5}, {"sleep", 6},  {"bite", 8}};
constexpr RowWordTable kEffects{kEffectWords, std::size(kEffectWords)};

// The number goes straight into the row's `kind`, so it has to match WeaponClassKind.
constexpr RowWord kKindWords[] = {
    {"plain", 0},  {"satellite", 1}, {"time_bomb", 2},  {"decoy", 3},         {"napalm", 4},         {"barrel", 5},
    {"nitrogen", 6}, {"energy", 7},  {"sleep_ball", 8}, {"messiah_left", 9}, {"messiah_right", 10},
};
constexpr RowWordTable kKinds{kKindWords, std::size(kKindWords)};

// Turns a list of effect words into their numbers, keeping order and repeats: [burn, sleep]
// becomes {1, 6}. The first entry that is not a known word ends the read with its error, before
// anything is copied to the arena.
Result<script::Span<std::uint8_t>> readEffects(script::Arena& arena, const ExprNode& value, RowError& code) {
    const auto* items = rowListItems(value);
    // A null list means the value was not a list at all; an empty list passes and runs the loop
    // zero times.
    if (!items) return rowFail(code, RowError::expectedList);
    std::vector<std::uint8_t> effects;
    for (const ExprNode* item : *items) {
        HV_TRY_ASSIGN(std::int32_t number, readRowWord(*item, kEffects, code));
        // The narrowing loses nothing, as the highest number in kEffects is 8.
        effects.push_back(static_cast<std::uint8_t>(number));
    }
    // The vector dies on return, so the span has to point at a copy in the arena.
    return arena.copySpan(effects);
}

// The reverse of readEffects: {1, 6} gives [burn, sleep], with bare words and no quotes. It looks
// words up by number, and the lists readEffects makes hold only numbers that have one.
void writeEffects(std::string& out, const script::Span<std::uint8_t>& span) {
    out += "[";
    for (std::uint32_t i = 0; i < span.count; ++i) {
        if (i) out += ", ";
        if (const RowWord* w = kEffects.findNumber(span[i])) out += w->word;
    }
    out += "]";
}

constexpr FieldCodec kEffectsReader = fieldCodec<script::Span<std::uint8_t>, readEffects, writeEffects>();

// clang-format off
const FieldSpec kClassFields[] = {
    {"name", F::exactString, U::required, true, offsetof(WeaponClassRow, name)},
    {"effects", F::custom, U::defaulted, false, offsetof(WeaponClassRow, effects), 0, 4, nullptr, &kEffectsReader},
    {"note", F::string, U::note, false, offsetof(WeaponClassRow, note)},
    {"classic_id", F::int32, U::defaulted, false, offsetof(WeaponClassRow, classicId)},
    {"recharge", F::int32, U::defaulted, false, offsetof(WeaponClassRow, recharge)},
    {"rolls_to_hit", F::boolean, U::defaulted, false, offsetof(WeaponClassRow, rollsToHit)},
    {"effect", F::word, U::optional, false, offsetof(WeaponClassRow, effect), offsetof(WeaponClassRow, hasEffect), 1,
     &kEffects},
    {"ignites_soaked", F::boolean, U::defaulted, false, offsetof(WeaponClassRow, ignitesSoaked)},
    {"kind", F::word, U::defaulted, false, offsetof(WeaponClassRow, kind), 0, 1, &kKinds},
};
// `weapon` and `weapon_class` fill the same member and are both marked as key, here and in the
// three tables below. The four flags are optional to write and start from kFlagsDefaults.
const FieldSpec kFlagsFields[] = {
    {"weapon", F::nameOrId, U::required, true, offsetof(WeaponFlagsRow, weapon)},
    {"weapon_class", F::nameOrIdClass, U::defaulted, true, offsetof(WeaponFlagsRow, weapon)},
    {"note", F::string, U::note, false, offsetof(WeaponFlagsRow, note)},
    {"no_counter", F::boolean, U::defaulted, false, offsetof(WeaponFlagsRow, noCounter)},
    {"shock", F::boolean, U::defaulted, false, offsetof(WeaponFlagsRow, shock)},
    {"sparks", F::boolean, U::defaulted, false, offsetof(WeaponFlagsRow, sparks)},
    {"silent_frames", F::boolean, U::defaulted, false, offsetof(WeaponFlagsRow, silentFrames)},
};
// Besides the weapon, the sound itself is required: a row without one would say nothing.
const FieldSpec kSoundFields[] = {
    {"weapon", F::nameOrId, U::required, true, offsetof(WeaponSoundRow, weapon)},
    {"weapon_class", F::nameOrIdClass, U::defaulted, true, offsetof(WeaponSoundRow, weapon)},
    {"sound", F::string, U::required, false, offsetof(WeaponSoundRow, sound)},
    {"note", F::string, U::note, false, offsetof(WeaponSoundRow, note)},
};
const FieldSpec kIconFields[] = {
    {"weapon", F::nameOrId, U::required, true, offsetof(SkillIconRow, weapon)},
    {"weapon_class", F::nameOrIdClass, U::defaulted, true, offsetof(SkillIconRow, weapon)},
    {"icon", F::string, U::required, false, offsetof(SkillIconRow, icon)},
    {"note", F::string, U::note, false, offsetof(SkillIconRow, note)},
};
// Unlike in WeaponSound, `sound` may be left out here, as may the four numbers, so a row can set
// just one of them.
const FieldSpec kFxAsFields[] = {
    {"weapon", F::nameOrId, U::required, true, offsetof(FxAsRow, weapon)},
    {"weapon_class", F::nameOrIdClass, U::defaulted, true, offsetof(FxAsRow, weapon)},
    {"sound", F::string, U::defaulted, false, offsetof(FxAsRow, sound)},
    {"note", F::string, U::note, false, offsetof(FxAsRow, note)},
    {"as", F::int32, U::defaulted, false, offsetof(FxAsRow, as)},
    {"flash", F::int32, U::defaulted, false, offsetof(FxAsRow, flash)},
    {"launch", F::int32, U::defaulted, false, offsetof(FxAsRow, launch)},
    {"hit", F::int32, U::defaulted, false, offsetof(FxAsRow, hit)},
};
// clang-format on

constexpr WeaponClassRow kClassDefaults{};
// Each spec keeps a pointer to its defaults object, which is why these are named constants and not
// temporaries.
constexpr WeaponFlagsRow kFlagsDefaults{};
constexpr WeaponSoundRow kSoundDefaults{};
constexpr SkillIconRow kIconDefaults{};
constexpr FxAsRow kFxAsDefaults{};

// Takes size and alignment from the type of the defaults and the field count from the array, so
// these cannot drift apart. It cannot tell whether the field table belongs to the same row type:
// passing another kind's table would compile and write at wrong offsets. `defaults` must be a
// static object, as its address is kept.
template <class Row, std::size_t N>
constexpr RowKindSpec kindSpec(std::string_view kind, const Row& defaults, const FieldSpec (&fields)[N]) {
    return {kind, sizeof(Row), alignof(Row), &defaults, fields, N};
}

constexpr RowKindSpec kClassSpec = kindSpec("WeaponClass", kClassDefaults, kClassFields);
constexpr RowKindSpec kFlagsSpec = kindSpec("WeaponFlags", kFlagsDefaults, kFlagsFields);
constexpr RowKindSpec kSoundSpec = kindSpec("WeaponSound", kSoundDefaults, kSoundFields);
constexpr RowKindSpec kIconSpec = kindSpec("SkillIcon", kIconDefaults, kIconFields);
constexpr RowKindSpec kFxAsSpec = kindSpec("FxAs", kFxAsDefaults, kFxAsFields);

using K = WeaponClassKind;
// Marks a class without an effect in calls to weaponClass. It is never stored in a row, and it
// lies well above the highest effect number, 8.
constexpr std::uint8_t kNoEffect = 0xFF;
// The same numbers as in kEffectWords. There is no constant for `defend`, 5, since no class row
// below uses it.
constexpr std::uint8_t burn = 1, freeze = 2, gas = 3, soak = 4, sleep = 6, bite = 8;

// Sets members by name, so that `effects` and `note` keep their defaults and the member order does
// not matter. For example the dartgun call gives classicId 3, recharge 0, rollsToHit true, effect
// 6 with hasEffect true, ignitesSoaked false and kind plain.
constexpr WeaponClassRow weaponClass(std::string_view name, std::int32_t id, std::int32_t recharge, bool rolls,
                                     std::uint8_t effect, bool ignites, K kind = K::plain) {
    WeaponClassRow r;
    r.name = name;
    r.classicId = id;
    r.recharge = recharge;
    r.rollsToHit = rolls;
    // The effect and its flag are set together or not at all; for kNoEffect the row keeps the
    // defaults of both.
    if (effect != kNoEffect) {
        r.effect = effect;
        r.hasEffect = true;
    }
    r.ignitesSoaked = ignites;
    r.kind = kind;
    return r;
}

// A short name that keeps the columns of the table below narrow.
constexpr std::uint8_t N = kNoEffect;
// Columns are name, classic id, recharge, rolls to hit, effect, ignites soaked and, where it is
// not plain, kind. The ids have gaps, with 9 followed by 11, so find a class by its id and not by
// its position. Effect and ignition are independent: `matches` has no effect yet ignites what is
// soaked.
constexpr WeaponClassRow kClassRows[] = {
    weaponClass("pistol", 1, 0, true, N, true),
    weaponClass("rifle", 2, 0, true, N, true),
    weaponClass("dartgun", 3, 0, true, sleep, false),
    weaponClass("flame_thrower", 4, 3, false, burn, true),
    weaponClass("rocket_launcher", 5, 0, false, N, true),
    weaponClass("ion_rifle", 6, 4, false, N, false, K::energy),
    weaponClass("blaster", 7, 3, false, N, false, K::energy),
    weaponClass("satellite", 8, 0, false, N, false, K::satellite),
    weaponClass("time_bomb", 9, 0, false, N, true, K::time_bomb),
    weaponClass("grenade", 11, 0, false, N, true),
    weaponClass("throwing_knife", 12, 0, true, N, false),
    weaponClass("chaingun", 13, 0, false, N, true),
    weaponClass("shotgun", 14, 0, true, N, true),
    weaponClass("molotov", 15, 0, false, burn, true),
    weaponClass("napalm_launcher", 16, 0, false, burn, true, K::napalm),
    weaponClass("barrel_blast", 17, 0, false, N, true, K::barrel),
    weaponClass("decoy", 18, 0, false, N, false, K::decoy),
    weaponClass("nitrogen_thrower", 19, 3, false, freeze, false, K::nitrogen),
    weaponClass("bottle", 20, 0, false, soak, false),
    weaponClass("matches", 21, 0, false, N, true),
    weaponClass("stun_bomb", 22, 0, false, sleep, false),
    weaponClass("gas_grenade", 23, 0, false, gas, false),
    weaponClass("shocker", 24, 4, false, sleep, false),
    weaponClass("garcia_long", 102, 0, false, N, true),
    weaponClass("invisible", 104, 0, false, gas, false),
    weaponClass("needle", 107, 0, false, sleep, false),
    weaponClass("headnail", 115, 0, false, N, true),
    weaponClass("hornet", 116, 0, false, soak, false),
    weaponClass("reverend_insect", 121, 0, false, freeze, false),
    weaponClass("medusa_short", 123, 4, false, sleep, false),
    weaponClass("invisible_bite", 125, 0, false, bite, false),
    weaponClass("ally_pistol", 126, 0, true, N, true),
    weaponClass("ally_rifle", 127, 0, true, N, true),
    weaponClass("stinger_long", 1005, 0, false, sleep, false, K::sleep_ball),
    weaponClass("guard_long", 1013, 0, false, sleep, false),
    weaponClass("schizo_first", 1016, 0, false, sleep, false),
    weaponClass("messiah_left", 1019, 0, false, N, false, K::messiah_left),
    weaponClass("messiah_right", 1020, 0, false, N, false, K::messiah_right),
};

// Builds a reference by number alone, with the name left empty.
constexpr NameOrId id(std::int32_t n) { return {{}, n}; }

// The empty braces stand for the note, which comes second in the row. The remaining arguments are
// plain bools in a fixed order that the compiler cannot check.
constexpr WeaponFlagsRow flags(std::int32_t weapon, bool noCounter, bool shock, bool sparks, bool silent) {
    return {id(weapon), {}, noCounter, shock, sparks, silent};
}
// The columns after the weapon are no counter, shock, sparks and silent frames. Weapon 52, for
// instance, has no counter and shock, while 92 has shock alone. These are weapon numbers, a
// different series from the class ids above: 1020 is the class messiah_right there but the
// MedusaShort icon below.
constexpr WeaponFlagsRow kFlagsRows[] = {
    flags(1031, true, false, false, false), flags(33, true, false, false, false),
    flags(45, true, false, false, true),    flags(1025, true, false, false, false),
    flags(52, true, true, false, false),    flags(34, true, false, false, false),
    flags(55, true, true, false, false),    flags(92, false, true, false, false),
    flags(46, false, false, true, false),
};

// Several weapons may share one sound: 41, 1030 and 1032 all use the bottle. The doubled backslash
// is a single one in the stored name, and the last four rows have no folder in front.
constexpr WeaponSoundRow kSoundRows[] = {
    {id(1037), "weapons\\energy_blaster", {}},    {id(1028), "weapons\\napalm_launcher", {}},
    {id(1027), "weapons\\gas_grenade", {}},       {id(86), "weapons\\molotov_expl", {}},
    {id(41), "weapons\\bottle", {}},              {id(1030), "weapons\\bottle", {}},
    {id(1032), "weapons\\bottle", {}},            {id(1025), "weapons\\zamrazacz", {}},
    {id(1038), "weapons\\satelite_laser", {}},    {id(1039), "weapons\\satelite_lighting", {}},
    {id(1040), "weapons\\satelite_rocket", {}},   {id(33), "grenade_deaf", {}},
    {id(45), "dartsgun", {}},                     {id(1070), "kula_explo", {}},
    {id(1072), "kula_explo", {}},
};

// Keyed by weapon number, so the dartgun is 45 here though its class id is 3. The names are stored
// exactly as written, with their mixed case and spelling, so tidying one changes the name the row
// gives.
constexpr SkillIconRow kIconRows[] = {
    {id(49), "pistolet", {}},        {id(98), "riffle", {}},          {id(45), "dartgun", {}},
    {id(1022), "Chaingun", {}},      {id(1023), "shotgun", {}},       {id(1024), "RocketLuncher", {}},
    {id(1025), "LiquidThrower", {}}, {id(1026), "FlameThrower", {}},  {id(42), "axe", {}},
    {id(76), "bejsbol", {}},         {id(44), "crowbar", {}},         {id(52), "shocker", {}},
    {id(43), "bagnet", {}},          {id(70), "fist", {}},            {id(35), "grenade", {}},
    {id(1027), "grenade_teargas", {}}, {id(86), "Molotov", {}},       {id(33), "bomb_stun", {}},
    {id(40), "knife_throwing", {}},  {id(34), "bomb_time", {}},       {id(1037), "blaster", {}},
    {id(1028), "NapalmThrower", {}}, {id(1029), "IonRifle", {}},      {id(80), "matches", {}},
    {id(1030), "gasoline", {}},      {id(1031), "distractor", {}},    {id(1032), "vodka", {}},
    {id(1020), "MedusaShort", {}},   {id(1021), "MedusaLong", {}},
};

}  // namespace

// Hands out the table that both effect fields read with, so other code can map between words and
// numbers in the same way.
const RowWordTable& weaponEffectWords() { return kEffects; }

// FxAs rows come only from a project, so its kind is the bare spec. In the others, each built-in
// array must match its spec's row type.
constexpr RowKindSpec weaponClassKind = withBuiltins(kClassSpec, builtinList<kClassRows>),
                      weaponFlagsKind = withBuiltins(kFlagsSpec, builtinList<kFlagsRows>),
                      weaponSoundKind = withBuiltins(kSoundSpec, builtinList<kSoundRows>),
                      skillIconKind = withBuiltins(kIconSpec, builtinList<kIconRows>),
                      fxAsKind = kFxAsSpec;


}  // namespace halvren::rules
