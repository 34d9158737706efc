#pragma once

// Script values: ints, floats, strings, nil, bools, references and lists.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "base/result.h"

namespace halvren::script {

class Arena;

enum class ValueKind : std::uint8_t { int_ = 0, float_ = 1, string = 2, nil = 3, bool_ = 4, object = 5, list = 6, map = 7 };

// What an object reference points at: the object's name and its qualifier.
struct ReferenceHeader {
    std::string_view name;
    std::string_view qualifier;
    // The ScriptObject that holds this header; none for a placeholder.
    void* object = nullptr;
};

struct ScriptValue;
struct ScriptMap;

struct ListSlice {
    const ScriptValue* items;
    std::uint32_t count;
};

// A value does not own its payload; whoever made it keeps the memory alive.
// It is three whole words, each written in one store: a copy reads them as
// one 16-byte and one 8-byte load, which a narrower write before it would
// make wait.
struct ScriptValue {
    union Payload {
        std::int32_t i;
        float f;
        std::string_view s;
        bool b;
        const ReferenceHeader* object;
        ListSlice list;
        const ScriptMap* map;
        // Sixteen zero bytes in one store (see make).
        Payload() { zeroWords(this); }
    } payload;
    union {
        // The kind and seven zero bytes.
        std::uint64_t kindWord = static_cast<std::uint64_t>(ValueKind::nil);
        ValueKind kind;
    };

    static ScriptValue nil() { return {}; }
    static ScriptValue ofInt(std::int32_t v) {
        return make(ValueKind::int_, static_cast<std::uint32_t>(v), 0);
    }
    static ScriptValue ofFloat(float v) {
        std::uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        return make(ValueKind::float_, bits, 0);
    }
    static ScriptValue ofBool(bool v) { return make(ValueKind::bool_, v ? 1u : 0u, 0); }
    static ScriptValue ofString(std::string_view v) {
        static_assert(sizeof v == 16);
        std::uint64_t words[2];
        std::memcpy(words, &v, sizeof v);
        return make(ValueKind::string, words[0], words[1]);
    }
    static ScriptValue ofObject(const ReferenceHeader* v) {
        return make(ValueKind::object, reinterpret_cast<std::uintptr_t>(v), 0);
    }
    static ScriptValue ofList(const ScriptValue* items, std::uint32_t count) {
        static_assert(offsetof(ListSlice, count) == 8);
        return make(ValueKind::list, reinterpret_cast<std::uintptr_t>(items), count);
    }
    static ScriptValue ofMap(const ScriptMap* map) {
        return make(ValueKind::map, reinterpret_cast<std::uintptr_t>(map), 0);
    }

private:
    // A vector type, so that the compiler writes the two words as one.
    using Words = long long __attribute__((vector_size(16)));
    static void zeroWords(void* payload) {
        const Words zero = {0, 0};
        std::memcpy(payload, &zero, sizeof zero);
    }
    // Both payload words in one store.
    static ScriptValue make(ValueKind kind, std::uint64_t low, std::uint64_t high) {
        static_assert(std::endian::native == std::endian::little && sizeof(Payload) == 16);
        ScriptValue r;
        const Words words = {static_cast<long long>(low), static_cast<long long>(high)};
        std::memcpy(static_cast<void*>(&r.payload), &words, sizeof r.payload);
        r.kindWord = static_cast<std::uint64_t>(kind);
        return r;
    }
};

// Key i belongs to value i, in insertion order; both counts are equal.
struct ScriptMap {
    const ScriptValue* keys;
    std::uint32_t keyCount;
    const ScriptValue* values;
    std::uint32_t valueCount;
};

bool truthOfValue(const ScriptValue& value);
std::int32_t valueAsInt(const ScriptValue& value);
// The float-to-int rule on its own: truncation, NaN and |x| >= 2^63 give 0,
// the low 32 bits of the rest are kept.
std::int32_t floatAsInt(float value);
// The same rule with all 64 bits kept; every reading of a float as an
// integer goes through it.
std::int64_t floatAsInt64(double value);
// The string rule on its own: blanks cut, decimal with underscores, else 0.
std::int32_t textAsInt(std::string_view text);

// The text form of values in logs, fault messages and the console. Nested
// lists and maps are walked with an explicit stack, so depth costs no stack.
void writeValue(std::string& out, const ScriptValue& value);
void writeFloatValue(std::string& out, float value);
std::string valueText(const ScriptValue& value);

// A deep copy whose texts, lists and maps live in the arena; walked without
// recursion. Fails only with OutOfMemory.
Result<ScriptValue> cloneScriptValue(const ScriptValue& value, Arena& arena);

}  // namespace halvren::script
