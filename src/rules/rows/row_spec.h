#pragma once

// Row kinds as data: each kind lists its fields (name, reader, member,
// default or required, key) and one driver parses, compares and prints
// every kind from that list.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.h"
#include "rules/rows/row_call.h"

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
};

// A field form of one kind: its member's size, its reader, and its printer
// (null: the field is never printed, another field prints its value).
struct FieldCodec {
    std::uint16_t size;
    Status (*read)(script::Arena& arena, const ExprNode& value, void* member, RowError& code);
    void (*write)(std::string& out, const void* member);
};

// A codec from a reader of the member's type and its printer.
template <class T, Result<T> (*Read)(script::Arena&, const ExprNode&, RowError&), void (*Write)(std::string&, const T&)>
constexpr FieldCodec fieldCodec() {
    return {sizeof(T),
            [](script::Arena& arena, const ExprNode& value, void* member, RowError& code) -> Status {
                HV_TRY_ASSIGN(*static_cast<T*>(member), Read(arena, value, code));
                return {};
            },
            [](std::string& out, const void* member) { Write(out, *static_cast<const T*>(member)); }};
}

enum class FieldUse : std::uint8_t {
    required,  // no built-in default: missing without a base fails with code 2
    defaulted, // the default row's value
    optional,  // absent unless given; `presentOffset` holds its flag
    note,      // never read from a row; kept from the base, left out when printed
};

struct FieldSpec {
    std::string_view name;
    FieldReader reader;
    FieldUse use;
    bool key;
    std::uint16_t offset;
    std::uint16_t presentOffset = 0;
    std::uint8_t width = 4;  // byte width of a word field's member: 1 or 4
    const RowWordTable* words = nullptr;
    const FieldCodec* codec = nullptr;
};

struct RowKindSpec;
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
    bool hasKey() const;
    Status parseRow(script::Arena& arena, const ExprNode& call, const void* base, void* out, RowError& code) const;
};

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

// `Kind(field = value, ...)` in record order; notes and absent optional
// fields left out, texts quoted, words by name. Fails only with OutOfMemory.
Status writeRowText(std::string& out, const RowKindSpec& spec, const void* row);

// A float as script source: the float writer's text with ".0" when it has
// neither "." nor "e"; false for NaN and infinities (nothing appended).
bool writeFloatLiteral(std::string& out, float value);

}  // namespace halvren::rules
