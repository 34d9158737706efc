#pragma once

#include <cstdint>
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
struct ScriptValue {
    union Payload {
        std::int32_t i;
        float f;
        std::string_view s;
        bool b;
        const ReferenceHeader* object;
        ListSlice list;
        const ScriptMap* map;
        Payload() : s() {}
    } payload;
    ValueKind kind = ValueKind::nil;

    static ScriptValue nil() { return {}; }
    static ScriptValue ofInt(std::int32_t v) {
        ScriptValue r;
        r.kind = ValueKind::int_;
        r.payload.s = {};
        r.payload.i = v;
        return r;
    }
    static ScriptValue ofFloat(float v) {
        ScriptValue r;
        r.kind = ValueKind::float_;
        r.payload.s = {};
        r.payload.f = v;
        return r;
    }
    static ScriptValue ofBool(bool v) {
        ScriptValue r;
        r.kind = ValueKind::bool_;
        r.payload.s = {};
        r.payload.b = v;
        return r;
    }
    static ScriptValue ofString(std::string_view v) {
        ScriptValue r;
        r.kind = ValueKind::string;
        r.payload.s = v;
        return r;
    }
    static ScriptValue ofObject(const ReferenceHeader* v) {
        ScriptValue r;
        r.kind = ValueKind::object;
        r.payload.object = v;
        return r;
    }
    static ScriptValue ofList(const ScriptValue* items, std::uint32_t count) {
        ScriptValue r;
        r.kind = ValueKind::list;
        r.payload.list = {items, count};
        return r;
    }
    static ScriptValue ofMap(const ScriptMap* map) {
        ScriptValue r;
        r.kind = ValueKind::map;
        r.payload.map = map;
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
