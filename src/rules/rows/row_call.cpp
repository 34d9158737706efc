/*
 * Turns the syntax nodes written for a row's fields into plain values: integers, floats, flags,
 * vectors, colours, words, lists and adjustable numbers. A reader checks the node's shape first,
 * then returns the value, or puts a RowError in the caller's cell and gives BadRow; rowErrorText
 * turns that code into a message. The compound readers are built on the simple ones: vectors and
 * colours go through readFixedRowList and then read each item with readRowFloat or readRowInt.
 * Strings come back as the literal's own view, and only the two variable-length list readers take
 * an arena for their results.
 */
#include "rules/rows/row_call.h"

#include <bit>
#include <vector>

#include "base/text.h"

namespace halvren::rules {

using script::ExprKind;
using script::ValueKind;

namespace {

// Indexed by the number of the RowError, so the order here must match the enum: tooManyAdjust is
// 19 and finds its text about two adjust() values at index 19.
constexpr std::string_view kRowErrorTexts[rowErrorCount] = {
    "arguments are name = value",
    "unknown field",
    "a field without a default is missing",
    "not a value",
    "one value",
    "number out of range",
    "portrait slot out of range",
    "unknown name",
    "wrong number of list items",
    "expected tag(...)",
    "expected tag(value)",
    "unknown kind",
    "bad number in the list",
    "expected a number",
    "expected list(...)",
    "expected a string",
    "unknown resistance word",
    "expected Type(field = value, ...)",
    "expected adjust(\"name\", default)",
    "at most two adjust() values",
    "expected a number or adjust(\"name\", default)",
    "bad pattern list",
    "unknown table",
};

// Numbers 8 and 10 have no word, so findNumber returns null for them. A new word shorter than 3 or
// longer than 11 characters also needs the length test in readDamageKind changed.
constexpr RowWord kDamageKinds[] = {
    {"none", 0},   {"fire", 1},      {"freeze", 2}, {"electricity", 3}, {"teargas", 4},
    {"gas", 5},    {"bullet", 6},    {"melee", 7},  {"tranq", 9},       {"energy", 11},
    {"attract", 12}, {"explosion", 13}, {"flammable", 14},
};
// The count is derived from the array, so adding a word needs no second edit here.
constexpr RowWordTable kDamageKindTable{kDamageKinds, sizeof kDamageKinds / sizeof kDamageKinds[0]};

bool isLiteralOf(const ExprNode& node, ValueKind kind) {
    return node.kind == ExprKind::literal && node.ops.literal.kind == kind;
}

// A minus sign reaches the readers as a unary node around its operand, not as part of the literal,
// so the number readers use this to peel signs off.
bool isNegation(const ExprNode& node) {
    return node.kind == ExprKind::unary && node.ops.unary.op == script::UnaryOp::negate;
}

// Whole decimal text with an optional sign, as a 32-bit integer.
bool parseListItem(std::string_view item, std::int32_t& out) {
    // The item must not be empty, since item[0] is read at once; readIntList passes only pieces of
    // at least one character.
    std::size_t i = 0;
    bool negative = false;
    if (item[0] == '+' || item[0] == '-') {
        negative = item[0] == '-';
        i = 1;
    }
    // A sign with no digit after it is refused.
    if (i == item.size()) return false;
    std::int64_t value = 0;
    for (; i < item.size(); ++i) {
        char c = item[i];
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
        // The bound is one above the largest int32 so that -2147483648 can pass; the test after
        // the sign is applied then refuses a positive 2147483648. Testing at each digit also keeps
        // the 64-bit value from overflowing on a long run of digits.
        if (value > 2147483648LL) return false;
    }
    if (negative) value = -value;
    if (value > 2147483647LL) return false;
    out = static_cast<std::int32_t>(value);
    return true;
}

template <class T>
Result<script::Span<T>> copyToArena(script::Arena& arena, const std::vector<T>& items) {
    return arena.copySpan(items);
}

}  // namespace

// A code past the table gets the text of notAValue instead of an index beyond the array.
std::string_view rowErrorText(RowError code) {
    auto at = static_cast<std::size_t>(code);
    return at < rowErrorCount ? kRowErrorTexts[at] : kRowErrorTexts[static_cast<std::size_t>(RowError::notAValue)];
}

const RowWord* RowWordTable::find(std::string_view text) const {
    for (std::uint32_t i = 0; i < count; ++i)
        if (words[i].word == text) return &words[i];
    return nullptr;
}

// The first entry wins, so where two words share a number the earlier one is the word that gets
// printed.
const RowWord* RowWordTable::findNumber(std::int32_t number) const {
    for (std::uint32_t i = 0; i < count; ++i)
        if (words[i].number == number) return &words[i];
    return nullptr;
}

const RowWordTable& damageKindWords() { return kDamageKindTable; }

// The call form counts only without named arguments and when it is no super call; its name ignores
// case, so List(1, 2) is a list too. The result points into the node's own data and must not
// outlive it.
const script::Span<ExprNode*>* rowListItems(const ExprNode& node) {
    if (node.kind == ExprKind::listLiteral) return &node.ops.list.items;
    if (node.kind == ExprKind::call && node.ops.call->named.empty() && !node.ops.call->isSuper &&
        text::equalsNoCase(node.ops.call->name, "list"))
        return &node.ops.call->args;
    return nullptr;
}

bool rowWordText(const ExprNode& node, std::string_view& out) {
    if (node.kind == ExprKind::qualifiedName) {
        out = node.ops.text.name;
        return true;
    }
    if (node.kind == ExprKind::name) {
        out = node.ops.name.name;
        return true;
    }
    return false;
}

bool isStringLiteral(const ExprNode& node) { return isLiteralOf(node, ValueKind::string); }

// Peels minus signs in a loop and flips the sign at each, so --5 gives 5 and ---5 gives -5. Only
// an integer literal may remain: 2.0 and 1 + 2 both end in expectedNumber.
Result<std::int32_t> readRowInt(const ExprNode& node, RowError& code) {
    const ExprNode* at = &node;
    bool negate = false;
    while (isNegation(*at)) {
        negate = !negate;
        at = at->ops.unary.operand;
    }
    if (!isLiteralOf(*at, ValueKind::int_)) return rowFail(code, RowError::expectedNumber);
    auto bits = static_cast<std::uint32_t>(at->ops.literal.payload.i);
    // Unsigned negation is defined for every value, including the lowest int32, which maps to
    // itself.
    if (negate) bits = 0u - bits;
    return static_cast<std::int32_t>(bits);
}

// Integer literals are accepted as well, so 3 and 3.0 both read as 3.0f; an integer beyond 2^24
// may be rounded.
Result<float> readRowFloat(const ExprNode& node, RowError& code) {
    const ExprNode* at = &node;
    bool negate = false;
    while (isNegation(*at)) {
        negate = !negate;
        at = at->ops.unary.operand;
    }
    float value = 0;
    if (isLiteralOf(*at, ValueKind::float_)) value = at->ops.literal.payload.f;
    else if (isLiteralOf(*at, ValueKind::int_)) value = static_cast<float>(at->ops.literal.payload.i);
    else return rowFail(code, RowError::expectedNumber);
    // Only the sign bit is flipped, so a negated zero comes out as -0.0.
    if (negate) value = std::bit_cast<float>(std::bit_cast<std::uint32_t>(value) ^ 0x80000000u);
    return value;
}

// Besides true and false an integer is accepted: 0 is false, and any other, such as -1, is true.
// Everything else fails in readRowInt with expectedNumber.
Result<bool> readRowBool(const ExprNode& node, RowError& code) {
    if (isLiteralOf(node, ValueKind::bool_)) return node.ops.literal.payload.b;
    HV_TRY_ASSIGN(std::int32_t value, readRowInt(node, code));
    return value != 0;
}

Result<std::int32_t> readRowCount(const ExprNode& node, RowError& code) {
    HV_TRY_ASSIGN(std::int32_t value, readRowInt(node, code));
    if (value < 0) return rowFail(code, RowError::outOfRange);
    return value;
}

// The shape is tested before the length, so a non-list reports expectedList and a list of the
// wrong length listItemCount. After success the caller may index the items below count without
// another check.
Result<const script::Span<ExprNode*>*> readFixedRowList(const ExprNode& node, std::uint32_t count, RowError& code) {
    const script::Span<ExprNode*>* items = rowListItems(node);
    if (!items) return rowFail(code, RowError::expectedList);
    if (items->count != count) return rowFail(code, RowError::listItemCount);
    return items;
}

Result<RowVec2> readRowVec2(const ExprNode& node, RowError& code) {
    HV_TRY_ASSIGN(const script::Span<ExprNode*>* items, readFixedRowList(node, 2, code));
    RowVec2 v;
    HV_TRY_ASSIGN(v.x, readRowFloat(*(*items)[0], code));
    HV_TRY_ASSIGN(v.y, readRowFloat(*(*items)[1], code));
    return v;
}

Result<RowVec3> readRowVec3(const ExprNode& node, RowError& code) {
    HV_TRY_ASSIGN(const script::Span<ExprNode*>* items, readFixedRowList(node, 3, code));
    RowVec3 v;
    HV_TRY_ASSIGN(v.x, readRowFloat(*(*items)[0], code));
    HV_TRY_ASSIGN(v.y, readRowFloat(*(*items)[1], code));
    HV_TRY_ASSIGN(v.z, readRowFloat(*(*items)[2], code));
    return v;
}

Result<RowRgb> readRowRgb(const ExprNode& node, RowError& code) {
    HV_TRY_ASSIGN(const script::Span<ExprNode*>* items, readFixedRowList(node, 3, code));
    std::uint8_t parts[3] = {0, 0, 0};
    for (std::uint32_t i = 0; i < 3; ++i) {
        HV_TRY_ASSIGN(std::int32_t value, readRowInt(*(*items)[i], code));
        // The range is tested before narrowing; otherwise 256 would wrap to 0.
        if (value < 0 || value > 255) return rowFail(code, RowError::outOfRange);
        parts[i] = static_cast<std::uint8_t>(value);
    }
    return RowRgb{parts[0], parts[1], parts[2]};
}

Result<std::string_view> readRowString(const ExprNode& node, RowError& code) {
    if (!isStringLiteral(node)) return rowFail(code, RowError::expectedString);
    return node.ops.literal.payload.s;
}

// A bare word and a quoted one are looked up alike, so fire and "fire" give the same number. Case
// matters here, while field names and list(...) ignore it.
Result<std::int32_t> readRowWord(const ExprNode& node, const RowWordTable& table, RowError& code) {
    std::string_view word;
    if (isStringLiteral(node)) word = node.ops.literal.payload.s;
    else if (!rowWordText(node, word)) return rowFail(code, RowError::expectedString);
    const RowWord* found = table.find(word);
    if (!found) return rowFail(code, RowError::unknownName);
    return found->number;
}

// Two forms give the same result: [1, 2, 3] reads each item with readRowInt, while the string "1,
// 2, 3" is split here and each piece goes to parseListItem. A bad item reports expectedNumber in
// the first form and badListNumber in the second.
Result<script::Span<std::int32_t>> readIntList(script::Arena& arena, const ExprNode& node, RowError& code) {
    std::vector<std::int32_t> values;
    if (const script::Span<ExprNode*>* items = rowListItems(node)) {
        values.reserve(items->count);
        for (const ExprNode* item : *items) {
            HV_TRY_ASSIGN(std::int32_t value, readRowInt(*item, code));
            values.push_back(value);
        }
    } else if (isStringLiteral(node)) {
        std::string_view text = node.ops.literal.payload.s;
        std::size_t pos = 0;
        // A run of commas and spaces counts as one separator, so "1,, 2" gives 1 and 2, and a
        // string with nothing else in it gives an empty list. A tab is no separator and makes its
        // piece fail.
        for (;;) {
            while (pos < text.size() && (text[pos] == ',' || text[pos] == ' ')) ++pos;
            if (pos == text.size()) break;
            std::size_t end = pos;
            while (end < text.size() && text[end] != ',' && text[end] != ' ') ++end;
            std::int32_t value = 0;
            if (!parseListItem(text.substr(pos, end - pos), value)) return rowFail(code, RowError::badListNumber);
            values.push_back(value);
            pos = end;
        }
    } else {
        return rowFail(code, RowError::expectedString);
    }
    return copyToArena(arena, values);
}

Result<script::Span<std::string_view>> readStringList(script::Arena& arena, const ExprNode& node, RowError& code) {
    const script::Span<ExprNode*>* items = rowListItems(node);
    if (!items) return rowFail(code, RowError::expectedList);
    std::vector<std::string_view> values;
    values.reserve(items->count);
    for (const ExprNode* item : *items) {
        HV_TRY_ASSIGN(std::string_view value, readRowString(*item, code));
        values.push_back(value);
    }
    return copyToArena(arena, values);
}

// Flattens a sum into one constant and up to two adjust terms. Each pending node carries the sign
// it has in the whole sum, so 10 - (3 - adjust("x", 5)) folds to the constant 7 with x not
// negated. The explicit stack keeps deep nesting off the call stack.
Result<AdjustValue> readAdjustValue(const ExprNode& node, RowError& code) {
    AdjustValue out;
    // Unsigned, so a sum past the int32 range wraps instead of being undefined.
    std::uint32_t constant = 0;
    struct Pending {
        const ExprNode* node;
        bool negative;
    };
    // Left to right: the right operand waits while the left one is read.
    std::vector<Pending> stack;
    stack.push_back({&node, false});
    while (!stack.empty()) {
        Pending at = stack.back();
        stack.pop_back();
        const ExprNode& n = *at.node;
        switch (n.kind) {
            case ExprKind::literal: {
                if (n.ops.literal.kind != ValueKind::int_) return rowFail(code, RowError::expectedAdjustTerm);
                auto bits = static_cast<std::uint32_t>(n.ops.literal.payload.i);
                constant = at.negative ? constant - bits : constant + bits;
                break;
            }
            case ExprKind::unary:
                if (n.ops.unary.op != script::UnaryOp::negate) return rowFail(code, RowError::expectedAdjustTerm);
                stack.push_back({n.ops.unary.operand, !at.negative});
                break;
            case ExprKind::binary: {
                const script::BinaryOp op = n.ops.binary.op;
                if (op != script::BinaryOp::add && op != script::BinaryOp::sub)
                    return rowFail(code, RowError::expectedAdjustTerm);
                // The right side is pushed first because the last push is popped first. Reading
                // the left side first is what fills the two term slots in source order.
                stack.push_back({n.ops.binary.right, op == script::BinaryOp::sub ? !at.negative : at.negative});
                stack.push_back({n.ops.binary.left, at.negative});
                break;
            }
            case ExprKind::call: {
                const script::CallOps& call = *n.ops.call;
                if (!text::equalsNoCase(call.name, "adjust") || call.isSuper || call.args.count != 2 ||
                    !call.named.empty())
                    return rowFail(code, RowError::expectedAdjust);
                HV_TRY_ASSIGN(std::string_view name, readRowString(*call.args[0], code));
                HV_TRY_ASSIGN(std::int32_t fallback, readRowInt(*call.args[1], code));
                // Takes the first free slot; a third adjust term finds none and fails.
                AdjustTerm* slot = !out.first.present ? &out.first : !out.second.present ? &out.second : nullptr;
                if (!slot) return rowFail(code, RowError::tooManyAdjust);
                *slot = AdjustTerm{name, fallback, at.negative, true};
                break;
            }
            default: return rowFail(code, RowError::expectedAdjustTerm);
        }
    }
    out.constant = static_cast<std::int32_t>(constant);
    return out;
}

Result<std::int32_t> readDamageKind(const ExprNode& node, RowError& code) {
    std::string_view word;
    if (isStringLiteral(node)) word = node.ops.literal.payload.s;
    else if (!rowWordText(node, word)) return rowFail(code, RowError::expectedString);
    // The shortest word in the table is gas with 3 characters and the longest electricity with 11,
    // so this test refuses nothing that the lookup would accept.
    if (word.size() < 3 || word.size() > 11) return rowFail(code, RowError::unknownName);
    const RowWord* found = kDamageKindTable.find(word);
    if (!found) return rowFail(code, RowError::unknownName);
    return found->number;
}

Result<NameOrId> readNameOrId(const ExprNode& node, RowError& code) {
    if (isStringLiteral(node)) return NameOrId{node.ops.literal.payload.s, 0};
    HV_TRY_ASSIGN(std::int32_t id, readRowInt(node, code));
    return NameOrId{{}, id};
}

}  // namespace halvren::rules
