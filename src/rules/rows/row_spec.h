#pragma once

// Row kinds as data: each kind lists its fields (name, reader, member,
// default or required, key) and one driver parses, compares and prints
// every kind from that list.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <type_traits>

#include "base/result.h"
#include "rules/rows/row_call.h"
#include "rules/rules.h"

namespace halvren::rules {

enum class FieldReader : std::uint8_t {
    int32,         // std::int32_t, readRowInt
    float32,       // float, readRowFloat
    boolean,       // bool, readRowBool
    count,         // std::int32_t, readRowCount
    vec2,          // RowVec2
    vec3,          // RowVec3
    rgb,           // RowRgb
    intList,       // script::Span<std::int32_t>
    stringList,    // script::Span<std::string_view>
    adjust,        // AdjustValue
    damageKind,    // std::int32_t
    string,        // std::string_view, string literal only
    exactString,   // std::string_view, string literal only; a key compared byte for byte
    word,          // a word of `words`, stored as its number in `width` bytes
    nameOrId,      // NameOrId, the field itself
    nameOrIdClass, // NameOrId, its `_class` companion: a string that sets the name alone
    custom,        // a form of the kind's own: `codec` reads and prints it
    record,        // a record literal of the kind `record`, read from that kind's defaults
    records,       // `width` such records in place, given as a list of exactly that many
    list,          // script::Span of `record` records, or of `codec` values when `record` is null
};

// A field form of one kind: its member's size, its reader, and its printer
// (null: the field is never printed, another field prints its value); for
// fields printed only when changed, how two values compare (null: bytes).
struct FieldCodec {
    std::uint16_t size;
    Status (*read)(script::Arena& arena, const ExprNode& value, void* member, RowError& code);
    void (*write)(std::string& out, const void* member);
    std::uint16_t align = 1;
    bool (*same)(const void* a, const void* b) = nullptr;
};

// A codec from a reader of the member's type and its printer.
template <class T, Result<T> (*Read)(script::Arena&, const ExprNode&, RowError&), void (*Write)(std::string&, const T&),
          bool (*Same)(const T&, const T&) = nullptr>
constexpr FieldCodec fieldCodec() {
    bool (*same)(const void*, const void*) = nullptr;
    if constexpr (Same != nullptr)
        same = [](const void* a, const void* b) { return Same(*static_cast<const T*>(a), *static_cast<const T*>(b)); };
    return {sizeof(T),
            [](script::Arena& arena, const ExprNode& value, void* member, RowError& code) -> Status {
                HV_TRY_ASSIGN(*static_cast<T*>(member), Read(arena, value, code));
                return {};
            },
            [](std::string& out, const void* member) { Write(out, *static_cast<const T*>(member)); }, alignof(T),
            same};
}

enum class FieldUse : std::uint8_t {
    required,  // no built-in default: missing without a base fails with code 2
    defaulted, // the default row's value
    optional,  // absent unless given; `presentOffset` holds its flag
    note,      // never read from a row; kept from the base, left out when printed
};

struct RowKindSpec;

struct FieldSpec {
    std::string_view name;
    FieldReader reader;
    FieldUse use;
    bool key;
    std::uint16_t offset;
    std::uint16_t presentOffset = 0;
    std::uint8_t width = 4;  // byte width of a word field's member: 1 or 4; the count of `records`
    const RowWordTable* words = nullptr;
    const FieldCodec* codec = nullptr;
    const RowKindSpec* record = nullptr;
    bool skipDefault = false;  // printed only when it differs from the default row's
};
using RowParseFn = Status (*)(const RowKindSpec& spec, script::Arena& arena, const ExprNode& call, const void* base,
                              void* out, RowError& code);

// A kind without key fields amends its first row.
struct RowKindSpec {
    std::string_view kind;
    std::uint32_t rowSize;
    std::uint32_t rowAlign;
    const void* defaults;  // a row of every default (empty key fields)
    const FieldSpec* fields;
    std::uint32_t fieldCount;
    RowParseFn parse = nullptr;  // a kind's own parser; else parseRowBySpec
    RowList (*builtins)() = nullptr;  // the program's own rows; null: none
    bool hasKey() const;
    Status parseRow(script::Arena& arena, const ExprNode& call, const void* base, void* out, RowError& code) const;
};

constexpr RowKindSpec withBuiltins(RowKindSpec spec, RowList (*builtins)()) {
    spec.builtins = builtins;
    return spec;
}

// The built-in rows of a kind from a constant table: an array, a
// std::array, or the one row of a current-row kind.
template <auto& Rows>
RowList builtinList() {
    using T = std::remove_cv_t<std::remove_reference_t<decltype(Rows)>>;
    if constexpr (std::is_array_v<T>) return {Rows, std::size(Rows)};
    else if constexpr (requires { Rows.data(); }) return {Rows.data(), Rows.size()};
    else return {&Rows, 1};
}

inline constexpr std::size_t maxRowFields = 64;

// The skeleton: positional arguments fail (0), names are matched ASCII
// case-insensitively (1), each value read by its field's reader, fields not
// given come from the base or the defaults, a missing required field fails
// (2), key fields never come from the base. `out` gets a whole row or is left
// untouched. Fails with BadRow (the code in `code`) or OutOfMemory.
Status parseRowBySpec(const RowKindSpec& spec, script::Arena& arena, const ExprNode& call, const void* base, void* out,
                      RowError& code);

// Key fields equal: a NameOrId by id, then name ASCII case-insensitively;
// exact texts byte for byte; numbers as numbers. Keyless kinds: always equal.
bool rowKeyEqual(const RowKindSpec& spec, const void* a, const void* b);
// A hash that equal keys share.
std::uint64_t rowKeyHash(const RowKindSpec& spec, const void* row);

// One field's value alone, read into its member of `row` or printed from
// it, as the driver does for a named field.
Status readRowField(const FieldSpec& field, script::Arena& arena, const ExprNode& value, void* row, RowError& code);
void writeRowField(std::string& out, const FieldSpec& field, const void* row);

// A record literal of the kind, from its defaults: not a call is code 17,
// then as parseRowBySpec without a base.
Status readRecordBySpec(const RowKindSpec& spec, script::Arena& arena, const ExprNode& value, void* out,
                        RowError& code);

// `Kind(field = value, ...)` in record order; notes, absent optional fields
// and unchanged skipDefault fields left out, texts quoted, words by name.
// Fails only with OutOfMemory.
Status writeRowText(std::string& out, const RowKindSpec& spec, const void* row);

// A float as script source: the float writer's text with ".0" when it has
// neither "." nor "e"; false for NaN and infinities (nothing appended).
bool writeFloatLiteral(std::string& out, float value);

}  // namespace halvren::rules
