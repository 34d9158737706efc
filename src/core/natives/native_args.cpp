/*
 * Turns the loosely typed arguments of a native call into an int, a float, a text or an object.
 * Each reader first fetches its argument through one bounds check, then converts by the value's
 * kind, so a wrong kind or an unreadable text yields zero or an empty text and no error. Object
 * lookups build on the text reader, and a name that finds nothing is tallied in the world when
 * there is one.
 */
#include "core/natives/native_args.h"

#include <charconv>
#include <cmath>
#include <string>

#include "script/runtime/runtime.h"
#include "world/state/world.h"

namespace halvren::core {

using script::ScriptValue;
using script::ValueKind;

namespace {

// Strips spaces only, so a tab or newline stays and makes the number parse fail. The result still
// points into the argument's text.
std::string_view trimBlanks(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

const ScriptValue* argAt(const ScriptValue* args, std::uint32_t count, std::uint32_t index) {
    return args != nullptr && index < count ? &args[index] : nullptr;
}

}  // namespace

std::int32_t argInt(const ScriptValue* args, std::uint32_t count, std::uint32_t index) {
    const ScriptValue* v = argAt(args, count, index);
    if (v == nullptr) return 0;
    switch (v->kind) {
        case ValueKind::int_: return v->payload.i;
        case ValueKind::float_: return script::floatAsInt(v->payload.f);
        case ValueKind::string: {
            const std::string_view text = trimBlanks(v->payload.s);
            std::int32_t out = 0;
            auto parsed = std::from_chars(text.data(), text.data() + text.size(), out);
            // The parse must consume the whole text: "12" gives 12, but "12abc" gives 0, as does a
            // number too large for 32 bits.
            return !text.empty() && parsed.ec == std::errc() && parsed.ptr == text.data() + text.size() ? out : 0;
        }
        case ValueKind::bool_: return v->payload.b ? 1 : 0;
        default: return 0;
    }
}

namespace {

// A sign, digits with at most one dot, and an exponent: no names such as
// "nan" or "inf", no hex.
bool isDecimalNumber(std::string_view text) {
    std::size_t at = 0;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    std::size_t digits = 0;
    bool dot = false;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (c >= '0' && c <= '9') ++digits;
        else if (c == '.' && !dot) dot = true;
        else break;
    }
    // Counting digits on both sides of the dot accepts "5." and ".5" but refuses "." and a lone
    // sign.
    if (digits == 0) return false;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
        std::size_t exponent = 0;
        for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) ++exponent;
        // An exponent mark needs a digit after it, so "1e" and "1e+" are refused.
        if (exponent == 0) return false;
    }
    return at == text.size();
}

}  // namespace

float argFloat(const ScriptValue* args, std::uint32_t count, std::uint32_t index) {
    const ScriptValue* v = argAt(args, count, index);
    if (v == nullptr) return 0.0f;
    switch (v->kind) {
        case ValueKind::int_: return static_cast<float>(v->payload.i);
        case ValueKind::float_: return v->payload.f;
        case ValueKind::string: {
            std::string_view text = trimBlanks(v->payload.s);
            if (!isDecimalNumber(text)) return 0.0f;
            // `std::from_chars` takes a minus but no plus, so the plus that passed the check above
            // is dropped first.
            if (text.front() == '+') text.remove_prefix(1);
            float out = 0;
            auto parsed = std::from_chars(text.data(), text.data() + text.size(), out);
            return parsed.ec == std::errc() && parsed.ptr == text.data() + text.size() ? out : 0.0f;
        }
        case ValueKind::bool_: return v->payload.b ? 1.0f : 0.0f;
        default: return 0.0f;
    }
}

std::string_view argText(const ScriptValue* args, std::uint32_t count, std::uint32_t index) {
    const ScriptValue* v = argAt(args, count, index);
    // The view borrows the argument's text and must not outlive it.
    return v != nullptr && v->kind == ValueKind::string ? v->payload.s : std::string_view();
}

bool isThisWord(const ScriptValue* args, std::uint32_t count) {
    const ScriptValue* v = argAt(args, count, 0);
    if (v == nullptr || v->kind != ValueKind::string) return false;
    const std::string_view t = v->payload.s;
    // Setting bit 0x20 folds case: 'T' is 0x54 and becomes 0x74, 't'. The length test comes first,
    // so no index runs past a shorter text.
    return t.size() == 4 && (t[0] | 0x20) == 't' && (t[1] | 0x20) == 'h' && (t[2] | 0x20) == 'i' &&
           (t[3] | 0x20) == 's';
}

script::runtime::ScriptObject* argToObject(world::state::World* world, script::runtime::ScriptRuntime& runtime, const ScriptValue* args,
                                  std::uint32_t count) {
    const std::string_view name = argText(args, count, 0);
    script::runtime::ScriptObject* object = script::runtime::objectByName(runtime, name);
    // The first miss of a name creates its entry at zero before the increment. The key is an owned
    // string, so it outlasts the argument.
    if (object == nullptr && world != nullptr) ++world->unknown_name_counts[std::string(name)];
    return object;
}

script::runtime::ScriptObject* thisOrArgObject(world::state::World* world, script::runtime::ScriptRuntime& runtime, script::runtime::ScriptObject* self,
                                      const ScriptValue* args, std::uint32_t count) {
    // Self is returned as given, even when null, and the word never reaches the lookup or the miss
    // count.
    return isThisWord(args, count) ? self : argToObject(world, runtime, args, count);
}

}  // namespace halvren::core
