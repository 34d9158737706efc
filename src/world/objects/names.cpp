/*
 * Finds an owner's item by classic id in a list of objects, and reads the number at the start of a
 * text by first measuring how far it reaches and then converting exactly that range.
 */
#include "world/objects/names.h"

#include <charconv>
#include <system_error>

#include "base/text.h"
#include "core/item_queries.h"
#include "world/state/world.h"

namespace halvren::world {

namespace {

using script::runtime::ScriptObject;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Returns the given position when no digit stands there, which the callers use to detect a missing
// part.
std::size_t digitsFrom(std::string_view text, std::size_t at) {
    while (at < text.size() && isDigit(text[at])) ++at;
    return at;
}

}  // namespace

ScriptObject* findItemOfOwner(const std::vector<std::unique_ptr<ScriptObject>>& objects, std::string_view owner,
                              std::int32_t classicId, const ScriptObject* skipped) {
    for (const auto& held : objects) {
        ScriptObject* object = held.get();
        // Objects without an engine record are passed over before anything reads the record.
        if (object == skipped || object->engine == nullptr) continue;
        const state::WorldObject& record = *object->engine;
        if (record.kind != state::ObjectKind::item && record.kind != state::ObjectKind::weapon) continue;
        if (record.disabled != 0 || script::runtime::classicIdValue(*object) != classicId) continue;
        if (text::equalsNoCase(core::ownerText(*object), owner)) return object;
    }
    return nullptr;
}

float parseNumberPrefix(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size() && (text[start] == ' ' || text[start] == '\t')) ++start;
    std::size_t end = start;
    if (end < text.size() && (text[end] == '+' || text[end] == '-')) ++end;
    const std::size_t integerEnd = digitsFrom(text, end);
    bool digits = integerEnd > end;
    end = integerEnd;
    // A point counts when a digit follows it: "5." reads as 5, and ".5" as 0.5 with no integer
    // digits.
    if (end + 1 < text.size() && text[end] == '.' && isDigit(text[end + 1])) {
        end = digitsFrom(text, end + 1);
        digits = true;
    }
    if (!digits) return 0.0f;
    if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
        std::size_t exponent = end + 1;
        if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-')) ++exponent;
        const std::size_t exponentEnd = digitsFrom(text, exponent);
        // An exponent without digits is left out of the range, so "2e+" reads as 2.
        if (exponentEnd > exponent) end = exponentEnd;
    }
    // from_chars reads no plus sign; a number out of float range does not read.
    if (text[start] == '+') ++start;
    float value = 0.0f;
    const auto read = std::from_chars(text.data() + start, text.data() + end, value);
    // Text such as "1e99" is out of range for a float and gives 0.
    return read.ec == std::errc() ? value : 0.0f;
}

}  // namespace halvren::world
