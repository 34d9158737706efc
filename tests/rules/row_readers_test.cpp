/*
 * Feeds one value text at a time to the row field readers and compares each outcome, written as
 * text, with a table. Overloads of text() turn the result types into strings, and reader() wraps
 * readers of different types in one signature, so that a single table can hold all the cases. A
 * rejected value shows as "#" and the number of its RowError, which ties the table to the
 * numbering of that enum. A second test checks the messages that belong to the codes.
 */
#include "rules/rows/row_call.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>

#include "rules/rows/row_spec.h"
#include "support/row_calls.h"

namespace halvren::rules {
namespace {

std::string text(std::int32_t v) { return std::to_string(v); }
std::string text(bool v) { return v ? "true" : "false"; }
// std::to_string would print 2 as 2.000000. The literal writer gives "2.0" and keeps the sign of
// negative zero, so the "-0.0" case can tell it from "0.0".
std::string text(float v) {
    std::string out;
    writeFloatLiteral(out, v);
    return out;
}
std::string text(std::string_view v) { return std::string(v); }
std::string text(RowVec2 v) { return text(v.x) + " " + text(v.y); }
std::string text(RowVec3 v) { return text(v.x) + " " + text(v.y) + " " + text(v.z); }
std::string text(RowRgb v) { return std::to_string(v.red) + " " + std::to_string(v.green) + " " + std::to_string(v.blue); }
// The quotes make an empty name visible: -5 gives '' -5, and "nato" gives 'nato' 0.
std::string text(NameOrId v) { return "'" + std::string(v.name) + "' " + std::to_string(v.id); }
// An empty list prints as "(empty)", so that an accepted empty value shows in the table. The
// overloads for the element types must stay above this template: for int and string_view, a call
// inside it would not find ones declared later.
template <class T>
std::string text(script::Span<T> items) {
    std::string out;
    for (const T& item : items) out += (out.empty() ? "" : " ") + text(item);
    return out.empty() ? "(empty)" : out;
}
// An absent term is a lone "-". A present one starts with its sign, so 40 - adjust("wdelay_fist",
// 12) has the first term "-wdelay_fist/12".
std::string text(const AdjustTerm& t) {
    if (!t.present) return "-";
    return std::string(t.negated ? "-" : "+") + std::string(t.name) + "/" + std::to_string(t.fallback);
}
// First term, second term, constant: "+a/2 - -3" is the term a, no second term and the constant
// -3.
std::string text(const AdjustValue& v) { return text(v.first) + " " + text(v.second) + " " + std::to_string(v.constant); }

using Reader = std::function<std::string(script::Arena&, const ExprNode&, RowError&, Error&)>;

// Runs a reader and gives its value as text, or "#<code>" on BadRow.
template <class F>
Reader reader(F read) {
    // The lambda holds its own copy of read, because it lives on in the map after reader() has
    // returned. The error goes out through a separate parameter, as the text carries only the
    // code.
    return [read](script::Arena& arena, const ExprNode& node, RowError& code, Error& error) -> std::string {
        auto result = read(arena, node, code);
        if (!result) {
            error = result.error();
            return "#" + std::to_string(static_cast<int>(code));
        }
        return text(*result);
    };
}

// The first member is a key of the readers map, the second is the text to parse, and the third is
// the accepted value as text or "#" with the code.
struct ReaderCase {
    const char* reader;
    const char* value;
    const char* expected;
};

// Conversion goes one way: the float reader takes 2 as 2.0, but the int reader refuses 1.5. The
// bool reader also takes ints, with nonzero as true, so -2 gives true.
TEST(RowReaders, AcceptConvertAndRejectByCode) {
    // The lambdas share one parameter list; only the two list readers are handed the arena.
    const std::map<std::string, Reader> readers = {
        {"int", reader([](auto&, auto& n, auto& c) { return readRowInt(n, c); })},
        {"float", reader([](auto&, auto& n, auto& c) { return readRowFloat(n, c); })},
        {"bool", reader([](auto&, auto& n, auto& c) { return readRowBool(n, c); })},
        {"count", reader([](auto&, auto& n, auto& c) { return readRowCount(n, c); })},
        {"vec2", reader([](auto&, auto& n, auto& c) { return readRowVec2(n, c); })},
        {"vec3", reader([](auto&, auto& n, auto& c) { return readRowVec3(n, c); })},
        {"rgb", reader([](auto&, auto& n, auto& c) { return readRowRgb(n, c); })},
        {"ints", reader([](auto& a, auto& n, auto& c) { return readIntList(a, n, c); })},
        {"strings", reader([](auto& a, auto& n, auto& c) { return readStringList(a, n, c); })},
        {"adjust", reader([](auto&, auto& n, auto& c) { return readAdjustValue(n, c); })},
        {"damage", reader([](auto&, auto& n, auto& c) { return readDamageKind(n, c); })},
        {"string", reader([](auto&, auto& n, auto& c) { return readRowString(n, c); })},
        {"nameorid", reader([](auto&, auto& n, auto& c) { return readNameOrId(n, c); })},
    };
    // The codes keep failures apart: 13 for a value of the wrong type, 5 for a number out of range
    // such as 256 in a colour, 8 for a list of the wrong length. An int list may also be one
    // string, split at commas and spaces in any number, so "1, 2,,3  4" gives four items;
    // 2147483648 fails there because it is one past the largest 32-bit int. Adjust sums are folded
    // with their signs: -(3 - adjust("a", 2)) becomes +a/2 with the constant -3.
    const ReaderCase cases[] = {
        {"int", "5", "5"},
        {"int", "-3", "-3"},
        {"int", "--3", "3"},
        {"int", "-2147483647", "-2147483647"},
        {"int", "1.5", "#13"},
        {"int", "\"5\"", "#13"},
        {"int", "true", "#13"},
        {"int", "not 5", "#13"},
        {"int", "1 + 2", "#13"},
        {"float", "2", "2.0"},
        {"float", "--3", "3.0"},
        {"float", "-1.5", "-1.5"},
        {"float", "-0.0", "-0.0"},
        {"float", "x", "#13"},
        {"bool", "true", "true"},
        {"bool", "false", "false"},
        {"bool", "1", "true"},
        {"bool", "0", "false"},
        {"bool", "-2", "true"},
        {"bool", "\"yes\"", "#13"},
        {"count", "0", "0"},
        {"count", "-1", "#5"},
        {"count", "1.0", "#13"},
        {"vec2", "[1, 2.5]", "1.0 2.5"},
        {"vec2", "list(1, -2)", "1.0 -2.0"},
        {"vec2", "LIST(1, 2)", "1.0 2.0"},
        {"vec2", "list(a, x = 1)", "#14"},
        {"vec2", "[1, 2, 3]", "#8"},
        {"vec2", "[1, \"a\"]", "#13"},
        {"vec2", "5", "#14"},
        {"vec3", "[1, 2]", "#8"},
        {"vec3", "[1, 2, 3]", "1.0 2.0 3.0"},
        {"rgb", "[255, 160, 0]", "255 160 0"},
        {"rgb", "[256, 0, 0]", "#5"},
        {"rgb", "[0, -1, 0]", "#5"},
        {"rgb", "[0, 0]", "#8"},
        {"rgb", "[1.5, 300, 0]", "#13"},  // items in order: the first failing one wins
        {"rgb", "[300, 1.5, 0]", "#5"},
        {"rgb", "\"red\"", "#14"},
        {"ints", "[1, -2, 3]", "1 -2 3"},
        {"ints", "\"1, 2,,3  4\"", "1 2 3 4"},
        {"ints", "\" +5,-7 \"", "5 -7"},
        {"ints", "\"\"", "(empty)"},
        {"ints", "\" ,, \"", "(empty)"},
        {"ints", "\"1;2\"", "#12"},
        {"ints", "\"1, x\"", "#12"},
        {"ints", "\"2147483648\"", "#12"},
        {"ints", "\"-2147483648\"", "-2147483648"},
        {"ints", "[1, \"2\"]", "#13"},
        {"ints", "5", "#15"},
        {"ints", "list(1, x = 2)", "#15"},
        {"strings", "[\"a\", \"b\"]", "a b"},
        {"strings", "[]", "(empty)"},
        {"strings", "[\"a\", 1]", "#15"},
        {"strings", "\"a\"", "#14"},
        {"adjust", "5", "- - 5"},
        {"adjust", "adjust(\"attack_grenade_start_delay\", 37) + 5", "+attack_grenade_start_delay/37 - 5"},
        {"adjust", "40 - adjust(\"wdelay_fist\", 12)", "-wdelay_fist/12 - 40"},
        {"adjust", "-(3 - adjust(\"a\", 2))", "+a/2 - -3"},
        {"adjust", "Adjust(\"a\", -2) - adjust(\"b\", 1) + 1", "+a/-2 -b/1 1"},
        {"adjust", "adjust(\"a\", 1) + adjust(\"b\", 2) + adjust(\"c\", 3)", "#19"},
        {"adjust", "adjust(x)", "#18"},
        {"adjust", "adjust(\"a\", 1, z = 2)", "#18"},
        {"adjust", "other(\"a\", 1)", "#18"},
        {"adjust", "adjust(x, 1)", "#15"},
        {"adjust", "adjust(\"a\", 1.5)", "#13"},
        {"adjust", "adjust(\"a\", 1) + 1.5", "#20"},
        {"adjust", "\"a\"", "#20"},
        {"adjust", "2 * 3", "#20"},
        {"adjust", "not 1", "#20"},
        {"adjust", "fire", "#20"},
        {"damage", "fire", "1"},
        {"damage", "\"fire\"", "1"},
        {"damage", "tranq", "9"},
        {"damage", "flammable", "14"},
        {"damage", "Fire", "#7"},
        {"damage", "ab", "#7"},
        {"damage", "a::fire", "#7"},
        {"damage", "5", "#15"},
        {"string", "\"a b\"", "a b"},
        {"string", "~c\"rat\"", "rat"},
        {"string", "word", "#15"},
        {"nameorid", "\"nato\"", "'nato' 0"},
        {"nameorid", "-5", "'' -5"},
        {"nameorid", "nato", "#13"},
    };
    for (const ReaderCase& c : cases) {
        // The node is parsed with this arena, which therefore has to outlive the reader call.
        script::Arena arena;
        const ExprNode& node = testing::parseRowValue(arena, c.value);
        RowError code = RowError::notAValue;
        // Preset to the value expected below. A reader that succeeds leaves it alone, and one that
        // fails must fail with BadRow, the only error for which the code is meaningful.
        Error error = Error::BadRow;
        // at() throws on a name that is not in the map, so a misspelt reader fails the test
        // instead of adding an empty entry.
        EXPECT_EQ(readers.at(c.reader)(arena, node, code, error), c.expected) << c.reader << " " << c.value;
        EXPECT_EQ(error, Error::BadRow) << c.reader << " " << c.value;
    }
}

TEST(RowReaders, ErrorTexts) {
    EXPECT_EQ(rowErrorText(RowError::positional), "arguments are name = value");
    EXPECT_EQ(rowErrorText(RowError::missingField), "a field without a default is missing");
    EXPECT_EQ(rowErrorText(RowError::expectedAdjust), "expected adjust(\"name\", default)");
    EXPECT_EQ(rowErrorText(RowError::tooManyAdjust), "at most two adjust() values");
    EXPECT_EQ(rowErrorText(RowError::expectedAdjustTerm), "expected a number or adjust(\"name\", default)");
    EXPECT_EQ(rowErrorText(RowError::unknownTable), "unknown table");
    EXPECT_EQ(rowErrorText(RowError::expectedRecord), "expected Type(field = value, ...)");
    // Every code has its own text.
    std::set<std::string_view> texts;
    // The cast relies on the codes running from 0 to rowErrorCount - 1 without gaps. Two codes
    // with the same text would fall together in the set and leave it smaller than the count.
    for (std::size_t i = 0; i < rowErrorCount; ++i) texts.insert(rowErrorText(static_cast<RowError>(i)));
    EXPECT_EQ(texts.size(), rowErrorCount);
}

}  // namespace
}  // namespace halvren::rules
