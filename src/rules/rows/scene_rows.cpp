/*
 * Describes nine row kinds to the shared row driver as static data. For each kind a default row, a
 * field table and a spec are built in that order, since the spec keeps pointers to the other two.
 * Parsing, comparing and printing then run from the field table, and Canvas alone adds a parser of
 * its own around the driver. The exported constants at the end are copies of the specs, with the
 * built-in rows attached for every kind but Canvas.
 */
#include "rules/rows/scene_rows.h"

#include <cstddef>

#include "rules/rows/row_forms.h"
#include "rules/rows/row_kind.h"

namespace halvren::rules {

namespace {

using F = FieldReader;
using U = FieldUse;

// The numbers are those of `Effect`, which has no 7. "defend" can be named here though no built-in
// row uses it.
constexpr RowWord kEffectWords[] = {{"gas", 3}, {"burn", 1}, {"soak", 4}, {"bite", 8},
                                    {"sleep", 6}, {"freeze", 2}, {"defend", 5}};
// The count is written by hand and must follow the word array when a word is added or removed.
constexpr RowWordTable kEffectTable{kEffectWords, 7};
constexpr RowWord kDeviceWords[] = {{"decoy", 2}, {"blast", 3}, {"time_bomb", 0}, {"large_bomb", 1}};
constexpr RowWordTable kDeviceTable{kDeviceWords, 4};

// Takes the row size and alignment from the type of `defaults` and stores its address, so the
// default row must have static storage. `count` isn't checked against the field array: too small
// hides the last fields, too large reads past the end.
template <class Row>
constexpr RowKindSpec spec(std::string_view kind, const Row& defaults, const FieldSpec* fields, std::uint32_t count,
                           RowParseFn parse = nullptr) {
    return {kind, sizeof(Row), alignof(Row), &defaults, fields, count, parse};
}

constexpr CanvasRow kCanvasDefaults{};
const FieldSpec kCanvasFields[] = {
    {"width", F::int32, U::defaulted, false, offsetof(CanvasRow, width)},
    {"height", F::int32, U::defaulted, false, offsetof(CanvasRow, height)},
};
// Calls parseRowBySpec directly because `s.parse` is this very function. The range check sees the
// merged row, so a width or height taken from the base or the defaults is checked too.
Status parseCanvas(const RowKindSpec& s, script::Arena& arena, const ExprNode& call, const void* base, void* out,
                   RowError& code) {
    // Parsed into a local so that `out` stays untouched when the range check fails: with `width =
    // 0` the driver succeeds, the check rejects the row, and the copy is never reached.
    CanvasRow row;
    HV_TRY(parseRowBySpec(s, arena, call, base, &row, code));
    if (row.width < 1 || row.height < 1) return rowFail(code, RowError::outOfRange);
    *static_cast<CanvasRow*>(out) = row;
    return {};
}
constexpr RowKindSpec kCanvasSpec = spec("Canvas", kCanvasDefaults, kCanvasFields, 2, parseCanvas);

constexpr RepeatTrimRow kRepeatTrimDefaults{};
// Scene and actor form the key together, so two rows that differ only in `anim` count as the same
// row.
const FieldSpec kRepeatTrimFields[] = {
    {"scene", F::exactString, U::required, true, offsetof(RepeatTrimRow, scene)},
    {"actor", F::exactString, U::required, true, offsetof(RepeatTrimRow, actor)},
    {"anim", F::string, U::required, false, offsetof(RepeatTrimRow, anim)},
};
constexpr RowKindSpec kRepeatTrimSpec = spec("RepeatTrim", kRepeatTrimDefaults, kRepeatTrimFields, 3);

constexpr StateEffectRow kStateEffectDefaults{};
// The trailing `0, 1, &kEffectTable` are presentOffset, width and words. Width must be 1 because
// `Effect` is a one-byte enum; the default of 4 would write past the member. For example "bite" is
// stored as the single byte 8.
const FieldSpec kStateEffectFields[] = {
    {"damage", F::intList, U::defaulted, false, offsetof(StateEffectRow, damage)},
    {"turns", F::int32, U::defaulted, false, offsetof(StateEffectRow, turns)},
    {"effect", F::word, U::required, true, offsetof(StateEffectRow, effect), 0, 1, &kEffectTable},
};
constexpr RowKindSpec kStateEffectSpec = spec("StateEffect", kStateEffectDefaults, kStateEffectFields, 3);

constexpr DeviceRow kDeviceDefaults{};
// `timer` may be left out and is then 0 without a base, while `kind` must be given even with a
// base because it is the key.
const FieldSpec kDeviceFields[] = {
    {"archetype", F::string, U::required, false, offsetof(DeviceRow, archetype)},
    {"prefix", F::string, U::required, false, offsetof(DeviceRow, prefix)},
    {"timer", F::int32, U::defaulted, false, offsetof(DeviceRow, timer)},
    {"kind", F::word, U::required, true, offsetof(DeviceRow, kind), 0, 1, &kDeviceTable},
};
constexpr RowKindSpec kDeviceSpec = spec("Device", kDeviceDefaults, kDeviceFields, 4);

constexpr MidDialogRow kMidDialogDefaults{};
// The key is the pair of mode and turn, so one mode can hold several dialogs as long as their
// turns differ.
const FieldSpec kMidDialogFields[] = {
    {"dialog", F::string, U::required, false, offsetof(MidDialogRow, dialog)},
    {"dialog_file", F::string, U::defaulted, false, offsetof(MidDialogRow, dialogFile)},
    {"mode", F::int32, U::required, true, offsetof(MidDialogRow, mode)},
    {"turn", F::int32, U::required, true, offsetof(MidDialogRow, turn)},
};
constexpr RowKindSpec kMidDialogSpec = spec("MidDialog", kMidDialogDefaults, kMidDialogFields, 4);

constexpr TransformRow kTransformDefaults{};
// Mode alone is the key: two transforms for the same mode are the same row, whatever `who` says.
const FieldSpec kTransformFields[] = {
    {"who", F::string, U::required, false, offsetof(TransformRow, who)},
    {"into", F::string, U::required, false, offsetof(TransformRow, into)},
    {"anim", F::string, U::defaulted, false, offsetof(TransformRow, anim)},
    {"idle", F::string, U::required, false, offsetof(TransformRow, idle)},
    {"sound", F::string, U::defaulted, false, offsetof(TransformRow, sound)},
    {"dialog", F::string, U::defaulted, false, offsetof(TransformRow, dialog)},
    {"dialog_file", F::string, U::defaulted, false, offsetof(TransformRow, dialogFile)},
    {"mode", F::int32, U::required, true, offsetof(TransformRow, mode)},
    {"delay", F::int32, U::required, false, offsetof(TransformRow, delay)},
    {"dialog_delay", F::int32, U::defaulted, false, offsetof(TransformRow, dialogDelay)},
};
constexpr RowKindSpec kTransformSpec = spec("Transform", kTransformDefaults, kTransformFields, 10);

constexpr GridFloorRow kGridFloorDefaults{};
// `z` is required although the struct defaults it to 0, so a row without a base can't silently end
// up with a floor at 0.
const FieldSpec kGridFloorFields[] = {
    {"level", F::exactString, U::required, true, offsetof(GridFloorRow, level)},
    {"z", F::float32, U::required, false, offsetof(GridFloorRow, z)},
};
constexpr RowKindSpec kGridFloorSpec = spec("GridFloor", kGridFloorDefaults, kGridFloorFields, 2);

constexpr SpeakerRow kSpeakerDefaults{};
const FieldSpec kSpeakerFields[] = {
    {"name", F::exactString, U::required, true, offsetof(SpeakerRow, name)},
    {"prefix", F::string, U::required, false, offsetof(SpeakerRow, prefix)},
    {"portrait", F::boolean, U::defaulted, false, offsetof(SpeakerRow, portrait)},
};
constexpr RowKindSpec kSpeakerSpec = spec("Speaker", kSpeakerDefaults, kSpeakerFields, 3);

constexpr HoldPointsRow kHoldPointsDefaults{};
// No key field, so a row amends the first one. With the built-in row as base, giving only `back`
// keeps "one_hand" and "two_hands"; without a base the other two would be empty.
const FieldSpec kHoldPointsFields[] = {
    {"one_hand", F::string, U::defaulted, false, offsetof(HoldPointsRow, oneHand)},
    {"two_hands", F::string, U::defaulted, false, offsetof(HoldPointsRow, twoHands)},
    {"back", F::string, U::defaulted, false, offsetof(HoldPointsRow, back)},
};
constexpr RowKindSpec kHoldPointsSpec = spec("HoldPoints", kHoldPointsDefaults, kHoldPointsFields, 3);

constexpr std::int32_t kBurnDamage[] = {15, 10, 5};
constexpr std::int32_t kBiteDamage[] = {20};
// The cast only satisfies the span's mutable pointer. The arrays behind it are constants, so
// writing through such a span is undefined behaviour.
constexpr script::Span<std::int32_t> span(const std::int32_t* items, std::uint32_t count) {
    return {const_cast<std::int32_t*>(items), count};
}

// Burn and gas point at the same three numbers, so editing `kBurnDamage` changes both. `{}` is an
// empty damage list.
const StateEffectRow kBuiltinStateEffects[] = {
    {span(kBurnDamage, 3), 3, Effect::burn}, {{}, 2, Effect::freeze}, {span(kBurnDamage, 3), 3, Effect::gas},
    {{}, 3, Effect::soak},                   {{}, 2, Effect::sleep},  {span(kBiteDamage, 1), 0, Effect::bite},
};
// Filled by position in the member order of the struct. Swapping two members of the same type
// there, such as `archetype` and `prefix`, would still compile and exchange their values.
constexpr DeviceRow kBuiltinDevices[] = {
    {"ft_time_bomb.ss", "TimeBomb", 2, DeviceKind::time_bomb},
    {"ft_time_bomb_large.ss", "TimeBombLarge", 6, DeviceKind::large_bomb},
    {"ft_distractor.ss", "Distractor", 0, DeviceKind::decoy},
    {"wp_timebomb_explode.s", "TimeBombExplode", 0, DeviceKind::blast},
};
// The last two numbers are mode, then turn: the first row is mode 7, turn 1.
constexpr MidDialogRow kBuiltinMidDialogs[] = {
    {"04__radu_dov", "04__radu_dov.dlg", 7, 1},
    {"03__museum_chopper_2", "03__museum_chopper2.dlg", 10, 2},
};
// After the seven texts come mode 8, delay 100 and dialogDelay 80.
constexpr TransformRow kBuiltinTransforms[] = {
    {"03ch_lilith1", "03ch_lilith_m.mtm", "lilith", "dech", "transformation", "03__museum_child_2",
     "03__museum_child2.dlg", 8, 100, 80},
};
constexpr RepeatTrimRow kBuiltinRepeatTrims[] = {{"museum-brevnik", "Brevnik", "knee_idle"}};
constexpr GridFloorRow kBuiltinGridFloors[] = {{"04__city_hotelentrance", -30.0f}};
constexpr SpeakerRow kBuiltinSpeakers[] = {{"HQ", "Head Quarters", false}, {"Oskel", "Oskele", true}};
constexpr HoldPointsRow kBuiltinHoldPoints[] = {{"one_hand", "two_hands", "back"}};

template <class Row, std::size_t N>
RowList listOf(const Row (&rows)[N]) {
    return {rows, N};
}

}  // namespace

// Hands out the same static table the field spec uses, so callers see the words and numbers the
// parser accepts.
const RowWordTable& effectWords() { return kEffectTable; }
const RowWordTable& deviceKindWords() { return kDeviceTable; }

// withBuiltins works on a copy, which still points at the same fields and defaults. builtinList
// takes each row count from the array type, so adding a built-in row needs no count changed.
constexpr RowKindSpec canvasKind = kCanvasSpec,
                      repeatTrimKind = withBuiltins(kRepeatTrimSpec, builtinList<kBuiltinRepeatTrims>),
                      stateEffectKind = withBuiltins(kStateEffectSpec, builtinList<kBuiltinStateEffects>),
                      deviceKind = withBuiltins(kDeviceSpec, builtinList<kBuiltinDevices>),
                      midDialogKind = withBuiltins(kMidDialogSpec, builtinList<kBuiltinMidDialogs>),
                      transformKind = withBuiltins(kTransformSpec, builtinList<kBuiltinTransforms>),
                      gridFloorKind = withBuiltins(kGridFloorSpec, builtinList<kBuiltinGridFloors>),
                      speakerKind = withBuiltins(kSpeakerSpec, builtinList<kBuiltinSpeakers>),
                      holdPointsKind = withBuiltins(kHoldPointsSpec, builtinList<kBuiltinHoldPoints>);


}  // namespace halvren::rules
