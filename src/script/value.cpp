/*
 * Turns script values into truth values, integers and text, and deep-copies them into an arena.
 * Integer readings start at valueAsInt, which picks a rule by kind; floats pass through
 * floatAsInt64 before being narrowed. Text output runs from valueText to writeValue, which handles
 * nesting itself and leaves the rest to writeScalar and writeFloatValue. Writing and cloning keep
 * their pending work in a vector, and both need values whose lists and maps form no cycle.
 */
#include "script/value.h"

#include <charconv>
#include <cmath>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "script/arena.h"

namespace halvren::script {

bool truthOfValue(const ScriptValue& value) {
    switch (value.kind) {
        case ValueKind::int_: return value.payload.i != 0;
        // NaN counts as true, while 0.0 and -0.0 compare equal and are both false.
        case ValueKind::float_: return value.payload.f != 0.0f || std::isnan(value.payload.f);
        case ValueKind::string: return !value.payload.s.empty();
        case ValueKind::bool_: return value.payload.b;
        case ValueKind::nil: return false;
        // Content is not looked at: an empty list, an empty map and a null reference are true,
        // unlike an empty string.
        case ValueKind::object:
        case ValueKind::list:
        case ValueKind::map: return true;
    }
    return false;
}

std::int64_t floatAsInt64(double value) {
    // Converting NaN or an out-of-range float to an integer is undefined in
    // C++, so both are caught before the cast (infinities among them).
    if (std::isnan(value)) return 0;
    double truncated = std::trunc(value);
    // 2^63 is exact as a double but the largest int64 is not, hence >= against the power itself.
    // -2^63 would fit, yet the symmetric test gives 0 for it as well.
    if (std::fabs(truncated) >= 9223372036854775808.0) return 0;
    return static_cast<std::int64_t>(truncated);
}

std::int32_t floatAsInt(float value) {
    // Going through unsigned types keeps the low 32 bits instead of clamping: 3000000000.0 becomes
    // -1294967296, and 4294967296.0 becomes 0.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(floatAsInt64(value))));
}

// The whole text must be a number: " -1_000 " gives -1000, but "12abc" gives 0, not 12. Only
// spaces are trimmed, so a tab makes the result 0, as does a space after the sign.
std::int32_t textAsInt(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Tested after the sign is removed, so "-_5" is refused like "_5" and a lone "-" ends here.
    // Underscores between digits may repeat: "1__0" is 10.
    if (text.empty() || text.front() == '_' || text.back() == '_') return 0;
    std::int64_t magnitude = 0;
    for (char c : text) {
        if (c == '_') continue;
        if (c < '0' || c > '9') return 0;
        magnitude = magnitude * 10 + (c - '0');
        // Checking at each digit keeps the product far below the 64-bit limit however long the
        // text is. 2147483648 itself must pass, since with a minus sign it is the lowest int; the
        // range test below refuses it without one.
        if (magnitude > 2147483648LL) return 0;
    }
    if (negative) magnitude = -magnitude;
    if (magnitude > 2147483647LL || magnitude < -2147483648LL) return 0;
    return static_cast<std::int32_t>(magnitude);
}

// Nil, references, lists and maps give 0, as unreadable text does, so a 0 doesn't show whether a
// conversion took place.
std::int32_t valueAsInt(const ScriptValue& value) {
    switch (value.kind) {
        case ValueKind::int_: return value.payload.i;
        case ValueKind::float_: return floatAsInt(value.payload.f);
        case ValueKind::string: return textAsInt(value.payload.s);
        case ValueKind::bool_: return value.payload.b ? 1 : 0;
        default: return 0;
    }
}

// Takes the digits and exponent from scientific form and places the decimal point by hand. Whole
// numbers get no point: 100.0f comes as "1e+02", has digits "1" and point 3, and is written "100",
// just like the int.
void writeFloatValue(std::string& out, float value) {
    if (std::isnan(value)) {
        // A NaN is never less than 0, so its sign has to be read from the sign bit.
        out += std::signbit(value) ? "-nan" : "nan";
        return;
    }
    if (std::isinf(value)) {
        out += value < 0 ? "-inf" : "inf";
        return;
    }
    // The shortest round-trip digits come in scientific form; fixed form would
    // print a large float's exact binary expansion instead.
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    if (result.ec != std::errc()) {
        out += "(float)";
        return;
    }
    std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
    // The sign goes out first so that digits holds digits alone; negative zero is written "-0".
    if (text.front() == '-') {
        out += '-';
        text.remove_prefix(1);
    }
    const std::size_t e = text.find('e');
    std::string digits;
    for (char c : text.substr(0, e)) {
        if (c != '.') digits += c;
    }
    int exponent = 0;
    std::string_view exponentText = text.substr(e + 1);
    // from_chars accepts a minus sign but not a plus, and would leave the exponent at 0.
    if (exponentText.front() == '+') exponentText.remove_prefix(1);
    std::from_chars(exponentText.data(), exponentText.data() + exponentText.size(), exponent);
    // The decimal point goes after `point` digits.
    const long point = static_cast<long>(exponent) + 1;
    const long count = static_cast<long>(digits.size());
    // 0.00125 has digits "125" and exponent -3, so point is -2 and two zeros follow "0.".
    if (point <= 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-point), '0');
        out += digits;
    } else if (point >= count) {
        // 1500000 has digits "15" and point 7, so five zeros are added.
        out += digits;
        out.append(static_cast<std::size_t>(point - count), '0');
    } else {
        // 12.5 has digits "125" and point 2, which splits them into "12" and "5".
        out.append(digits, 0, static_cast<std::size_t>(point));
        out += '.';
        out.append(digits, static_cast<std::size_t>(point));
    }
}

namespace {

void writeScalar(std::string& out, const ScriptValue& value) {
    switch (value.kind) {
        case ValueKind::int_: {
            // The longest int, "-2147483648", takes 11 characters, so the conversion can't run out
            // of room. to_chars writes no terminator, hence the append by range.
            char buffer[16];
            auto result = std::to_chars(buffer, buffer + sizeof buffer, value.payload.i);
            out.append(buffer, result.ptr);
            break;
        }
        case ValueKind::float_: writeFloatValue(out, value.payload.f); break;
        case ValueKind::string:
            // The text is copied without escaping, so quotes inside it appear as they are.
            out += '"';
            out += value.payload.s;
            out += '"';
            break;
        case ValueKind::nil: out += "nil"; break;
        case ValueKind::bool_: out += value.payload.b ? "true" : "false"; break;
        // Written as "@qualifier::name", or "@name" without a qualifier; a null reference is a
        // bare "@".
        case ValueKind::object:
            out += '@';
            if (value.payload.object != nullptr) {
                if (!value.payload.object->qualifier.empty()) {
                    out += value.payload.object->qualifier;
                    out += "::";
                }
                out += value.payload.object->name;
            }
            break;
        default: break;
    }
}

// Progress through one open list or map. For a map, next moves on only when the value is taken, so
// a key and its value are read at the same index.
struct WriteFrame {
    const ScriptValue* keys;    // map keys; unused for a list
    const ScriptValue* values;  // list items or map values
    std::uint32_t count;
    std::uint32_t next;
    bool isMap;
    bool keyWritten;
};

}  // namespace

void writeValue(std::string& out, const ScriptValue& value) {
    std::vector<WriteFrame> stack;
    const ScriptValue* pending = &value;
    // Each turn writes the pending value or opens its container, then moves the innermost frame
    // one step. A plain value at the top opens no frame, so the loop ends right after writing it.
    for (;;) {
        if (pending != nullptr) {
            const ScriptValue& v = *pending;
            pending = nullptr;
            if (v.kind == ValueKind::list) {
                out += '[';
                stack.push_back({nullptr, v.payload.list.items, v.payload.list.count, 0, false, false});
            } else if (v.kind == ValueKind::map) {
                out += '{';
                const ScriptMap* map = v.payload.map;
                // A null map is written as "{}". If the counts differ, the shorter one limits the
                // walk so that neither array is read past its end.
                if (map == nullptr)
                    stack.push_back({nullptr, nullptr, 0, 0, true, false});
                else
                    stack.push_back({map->keys, map->values, std::min(map->keyCount, map->valueCount), 0, true, false});
            } else {
                writeScalar(out, v);
            }
        }
        if (stack.empty()) return;
        // This reference is good only for the current turn, since the next push may move the
        // frames. pending points into the value's own arrays, so it survives that.
        WriteFrame& frame = stack.back();
        if (frame.isMap && frame.keyWritten) {
            out += ": ";
            frame.keyWritten = false;
            pending = &frame.values[frame.next++];
            continue;
        }
        if (frame.next >= frame.count) {
            out += frame.isMap ? '}' : ']';
            stack.pop_back();
            continue;
        }
        // Goes before each item but the first; a map's value never gets here, because the branch
        // above has already taken it.
        if (frame.next > 0) out += ", ";
        if (frame.isMap) {
            frame.keyWritten = true;
            pending = &frame.keys[frame.next];
        } else {
            pending = &frame.values[frame.next++];
        }
    }
}

std::string valueText(const ScriptValue& value) {
    std::string out;
    writeValue(out, value);
    return out;
}

Result<ScriptValue> cloneScriptValue(const ScriptValue& value, Arena& arena) {
    // Called inside script calls, which clear their temporaries after an
    // error they are given: out of memory comes back as a value.
    try {
        struct Job {
            const ScriptValue* from;
            ScriptValue* to;
        };
        ScriptValue root = value;
        // Jobs are taken last in, first out. The order doesn't affect the result, because each job
        // already knows its destination slot.
        std::vector<Job> jobs;
        jobs.push_back({&value, &root});
        while (!jobs.empty()) {
            Job job = jobs.back();
            jobs.pop_back();
            const ScriptValue& from = *job.from;
            ScriptValue& to = *job.to;
            // This completes numbers, bools, nil, references and null maps. A cloned reference
            // still points at the same header as the source, which must outlive the clone.
            to = from;
            if (from.kind == ValueKind::string) {
                to.payload.s = arena.copyText(from.payload.s);
            } else if (from.kind == ValueKind::list) {
                std::uint32_t count = from.payload.list.count;
                // An empty list allocates nothing and gets a null items pointer.
                auto* items = count ? static_cast<ScriptValue*>(arena.allocate(sizeof(ScriptValue) * count, alignof(ScriptValue))) : nullptr;
                for (std::uint32_t i = 0; i < count; ++i) {
                    // The arena hands out raw memory, so a value must be constructed in each slot
                    // before its job assigns to it.
                    new (items + i) ScriptValue();
                    jobs.push_back({&from.payload.list.items[i], &items[i]});
                }
                to.payload.list = {items, count};
            } else if (from.kind == ValueKind::map && from.payload.map != nullptr) {
                const ScriptMap& map = *from.payload.map;
                // Surplus keys or values are dropped, so the clone's two counts are equal even
                // where the source's are not.
                std::uint32_t count = std::min(map.keyCount, map.valueCount);
                auto* keys = count ? static_cast<ScriptValue*>(arena.allocate(sizeof(ScriptValue) * count, alignof(ScriptValue))) : nullptr;
                auto* values = count ? static_cast<ScriptValue*>(arena.allocate(sizeof(ScriptValue) * count, alignof(ScriptValue))) : nullptr;
                for (std::uint32_t i = 0; i < count; ++i) {
                    new (keys + i) ScriptValue();
                    new (values + i) ScriptValue();
                    jobs.push_back({&map.keys[i], &keys[i]});
                    jobs.push_back({&map.values[i], &values[i]});
                }
                to.payload.map = arena.make<ScriptMap>(keys, count, values, count);
            }
        }
        return root;
    } catch (const std::bad_alloc&) {
        // The partial copy is abandoned; nothing here gives the arena memory already used back.
        return Error::OutOfMemory;
    }
}

}  // namespace halvren::script
