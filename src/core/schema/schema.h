#pragma once

// The fields the engine knows for each kind of world object: the variables
// its script side carries and the values its data blocks may give.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "script/syntax.h"

namespace halvren::core {

// No message: accepted. Messages are constant texts.
using FieldValidator = std::optional<std::string_view> (*)(const script::ExprNode& value);

struct FieldSpec {
    std::string_view name;
    std::string_view typeName;
    std::string_view replacedName;
    FieldValidator validator = nullptr;
    script::VarKind kind = script::VarKind::any;
    bool blockOnly = false;
    bool variableOnly = false;
    script::SigilKind names = script::SigilKind::none;
    // An int field that only ever holds 0 or 1.
    std::uint8_t flagMark = 0;
    // A variable the engine computes rather than reads from content.
    std::uint8_t engineMark = 0;
    bool rowLink = false;
};

struct ClassicClassSchema {
    std::string_view name;
    std::string_view parent;
    std::span<const FieldSpec> fields;
};

// The twelve kinds found by name, ASCII case-insensitively.
const ClassicClassSchema* blockKindSchema(std::string_view kind);
const ClassicClassSchema& obstacleSchema();
const ClassicClassSchema& lookSchema();

// The kind's variable fields, the parent's first. Error OutOfMemory.
Result<std::vector<const FieldSpec*>> fieldSchemaFor(const ClassicClassSchema& schema);

// The field a data block may set under `name`, or none.
const FieldSpec* findBlockField(const ClassicClassSchema& schema, std::string_view name);

std::optional<std::string_view> validateBlockRef(const script::ExprNode& value);
std::optional<std::string_view> validateText(const script::ExprNode& value);
std::optional<std::string_view> validatePose(const script::ExprNode& value);
std::optional<std::string_view> validateTile(const script::ExprNode& value);
std::optional<std::string_view> validateFighterClass(const script::ExprNode& value);
std::optional<std::string_view> validateActionName(const script::ExprNode& value);
std::optional<std::string_view> validateBool(const script::ExprNode& value);
std::optional<std::string_view> validateItemRef(const script::ExprNode& value);
std::optional<std::string_view> validateWeaponRef(const script::ExprNode& value);
std::optional<std::string_view> validateWeaponClass(const script::ExprNode& value);
std::optional<std::string_view> validatePointName(const script::ExprNode& value);
std::optional<std::string_view> acceptAny(const script::ExprNode& value);

}  // namespace halvren::core
