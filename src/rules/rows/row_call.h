#pragma once

// The vocabulary of every row parser: the codes a failed row reports, the
// shared field types and the value readers over the front end's nodes.

#include <cstdint>
#include <string_view>

#include "base/result.h"
#include "script/arena.h"
#include "script/syntax.h"

namespace halvren::rules {

using script::ExprNode;

// Why a row failed; one byte in a cell the caller owns.
enum class RowError : std::uint8_t {
    positional = 0,
    unknownField = 1,
    missingField = 2,
    notAValue = 3,
    oneValue = 4,  // no reader writes it
    outOfRange = 5,
    portraitSlot = 6,
    unknownName = 7,
    listItemCount = 8,
    expectedTag = 9,
    expectedTagValue = 10,
    unknownKind = 11,
    badListNumber = 12,
    expectedNumber = 13,
    expectedList = 14,
    expectedString = 15,
    unknownResistance = 16,
    expectedRecord = 17,
    expectedAdjust = 18,
    tooManyAdjust = 19,
    expectedAdjustTerm = 20,
    badPattern = 21,
    unknownTable = 22,
};
inline constexpr std::size_t rowErrorCount = 23;

std::string_view rowErrorText(RowError code);

// Writes the code and gives BadRow.
inline Error rowFail(RowError& cell, RowError code) {
    cell = code;
    return Error::BadRow;
}

// A game object by name or classic id. A row matches by the name when it is
// not empty, else by the id.
struct NameOrId {
    std::string_view name;
    std::int32_t id = 0;
    constexpr bool empty() const { return name.empty() && id == 0; }
};

struct AdjustTerm {
    std::string_view name;
    std::int32_t fallback = 0;
    bool negated = false;
    bool present = false;
};

// A number that tunables may move: constant plus at most two adjust terms.
struct AdjustValue {
    AdjustTerm first;
    AdjustTerm second;
    std::int32_t constant = 0;
};

struct RowRgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
};

struct RowVec2 {
    float x = 0;
    float y = 0;
};

struct RowVec3 {
    float x = 0;
    float y = 0;
    float z = 0;
};

// A word of a field's table and the number it stands for.
struct RowWord {
    std::string_view word;
    std::int32_t number;
};

struct RowWordTable {
    const RowWord* words = nullptr;
    std::uint32_t count = 0;
    const RowWord* find(std::string_view text) const;       // exact bytes
    const RowWord* findNumber(std::int32_t number) const;
};

// The list forms: [a, b] or list(a, b) with positional arguments only.
// Null when the node is no list.
const script::Span<ExprNode*>* rowListItems(const ExprNode& node);
// The text of a bare or qualified word; false for any other node.
bool rowWordText(const ExprNode& node, std::string_view& text);
bool isStringLiteral(const ExprNode& node);

// A list of exactly `count` items (14, 8).
Result<const script::Span<ExprNode*>*> readFixedRowList(const ExprNode& node, std::uint32_t count, RowError& code);
Result<std::int32_t> readRowInt(const ExprNode& node, RowError& code);
Result<float> readRowFloat(const ExprNode& node, RowError& code);
Result<bool> readRowBool(const ExprNode& node, RowError& code);
Result<std::int32_t> readRowCount(const ExprNode& node, RowError& code);
Result<RowVec2> readRowVec2(const ExprNode& node, RowError& code);
Result<RowVec3> readRowVec3(const ExprNode& node, RowError& code);
Result<RowRgb> readRowRgb(const ExprNode& node, RowError& code);
Result<std::string_view> readRowString(const ExprNode& node, RowError& code);
// A word or a string literal looked up in the table, bytes exact (15, 7).
Result<std::int32_t> readRowWord(const ExprNode& node, const RowWordTable& table, RowError& code);
// The list readers allocate from the arena (OutOfMemory when it fails).
Result<script::Span<std::int32_t>> readIntList(script::Arena& arena, const ExprNode& node, RowError& code);
Result<script::Span<std::string_view>> readStringList(script::Arena& arena, const ExprNode& node, RowError& code);
Result<AdjustValue> readAdjustValue(const ExprNode& node, RowError& code);
Result<std::int32_t> readDamageKind(const ExprNode& node, RowError& code);
// The field itself: a string is the name (id 0), anything else an id read
// by readRowInt (name empty).
Result<NameOrId> readNameOrId(const ExprNode& node, RowError& code);

// The damage kinds by their weapon-kind numbers.
const RowWordTable& damageKindWords();

}  // namespace halvren::rules
