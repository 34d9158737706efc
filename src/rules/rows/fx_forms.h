#pragma once

// The value forms the effect steps and the launch share, as field codecs
// and record kinds, and the builders their field tables are written with.

#include <cstddef>

#include "rules/rows/fx_steps.h"
#include "rules/rows/row_spec.h"

namespace halvren::rules {

// A plain number, or N(d = ..., adj = ..., div = ..., int = ..., trunc = ...,
// sum = [...]) when a tunable moves it.
extern const FieldCodec fxNumberCodec;
extern const RowKindSpec fxNumberKind;
// [x, y, z] of numbers.
extern const FieldCodec fxVectorCodec;
// self([x, y, z]), target(lift), each_hit(lift), toward(r, up), sky(h, dist),
// chain(lift, n, delay).
extern const FieldCodec fxAnchorCodec;
// C(d = [r, g, b], adj = "...").
extern const RowKindSpec tunableColorKind;
// One effect step: its kind's name and fields.
extern const FieldCodec fxStepCodec;
// The words of the coded effects.
const RowWordTable& codedEffectWords();

// The fields of a step or anchor: one record literal as the sole argument
// (17 when it is none), or the call's own named arguments.
Status readCallRecord(const RowKindSpec& spec, script::Arena& arena, const ExprNode& call, void* out, RowError& code);
// The one positional argument of a call without named ones; null otherwise.
const ExprNode* soleArgument(const ExprNode& call);

// One tag of a tagged value (a step, an anchor): a form of named fields
// reads them from one record literal or the call's own named arguments; a
// form of one value takes it positional, and with fields too the call's own
// named arguments as that value's record.
struct FxForm {
    std::string_view name;
    const RowKindSpec* fields;
    const FieldSpec* value;
};

// The index of the call's tag (ASCII case-insensitively) in `forms`, its
// record read into `record`: not a call 9, no such tag 11, a value form
// without its one value 10.
Result<std::size_t> readTagged(const FxForm* forms, std::size_t count, script::Arena& arena, const ExprNode& call,
                               void* record, RowError& code);
void writeTagged(std::string& out, const FxForm& form, const void* record);

namespace fx {

using F = FieldReader;
using U = FieldUse;

constexpr FieldSpec field(std::string_view name, FieldReader reader, FieldUse use, std::size_t offset) {
    return {name, reader, use, false, static_cast<std::uint16_t>(offset)};
}
constexpr FieldSpec field(std::string_view name, FieldUse use, std::size_t offset, const FieldCodec& codec) {
    FieldSpec f = field(name, F::custom, use, offset);
    f.codec = &codec;
    return f;
}
constexpr FieldSpec field(std::string_view name, FieldReader reader, FieldUse use, std::size_t offset,
                          const RowKindSpec& record, std::uint8_t count = 0) {
    FieldSpec f = field(name, reader, use, offset);
    f.record = &record;
    if (count) f.width = count;
    return f;
}
// A list of the codec's values.
constexpr FieldSpec field(std::string_view name, FieldReader reader, FieldUse use, std::size_t offset,
                          const FieldCodec& codec) {
    FieldSpec f = field(name, reader, use, offset);
    f.codec = &codec;
    return f;
}
// A word of the table in a one-byte member.
constexpr FieldSpec field(std::string_view name, FieldUse use, std::size_t offset, const RowWordTable& words) {
    FieldSpec f = field(name, F::word, use, offset);
    f.words = &words;
    f.width = 1;
    return f;
}
// Given or not, with its flag at `flagOffset`: printed only when given.
constexpr FieldSpec given(FieldSpec f, std::size_t flagOffset) {
    f.use = U::optional;
    f.presentOffset = static_cast<std::uint16_t>(flagOffset);
    return f;
}
constexpr FieldSpec ifChanged(FieldSpec f) {
    f.skipDefault = true;
    return f;
}

template <class Row, std::size_t N>
constexpr RowKindSpec kind(std::string_view name, const Row& defaults, const FieldSpec (&fields)[N]) {
    return {name, sizeof(Row), alignof(Row), &defaults, fields, N};
}

}  // namespace fx

}  // namespace halvren::rules
