/*
 * Checks the syntax of a value expression against a declared type text and reports mismatches as
 * faults. checkValueType picks a list, character, enum or struct check by the type; list items and
 * struct fields come back to it, so nested values are checked by recursion, with `block` handed
 * down unchanged. Forms whose type cannot be read from the syntax, such as the call of an unknown
 * function outside a block, pass. Type names go through one lookup order, shared by declared
 * types, callees and enum prefixes. The message functions near the end build the fault texts.
 */
#include "script/check/check_values.h"

#include <unordered_map>
#include <unordered_set>

#include "base/text.h"
#include "script/check/check_blocks.h"

namespace halvren::script::runtime {

namespace {

constexpr std::string_view kEllipsis = "\xE2\x80\xA6";
constexpr std::string_view kValueFoundationPrefix = "foundation::";

bool hasQualifier(std::string_view name) { return name.find("::") != std::string_view::npos; }

std::optional<RegisteredType> typeAt(const PackageRegistry& registry, const std::string& key) {
    auto found = registry.types.find(key);
    if (found == registry.types.end()) return std::nullopt;
    return found->second;
}

// Tag and pointer must agree, so after a true result the caller may dereference `enumeration`;
// isStruct gives the same promise for `record`. A type that satisfies neither is accepted without
// a check by checkValueType.
bool isEnum(const RegisteredType& type) { return type.tag == 1 && type.enumeration != nullptr; }
bool isStruct(const RegisteredType& type) { return type.tag == 0 && type.record != nullptr; }

bool hasEnumValue(const EnumDecl& enumeration, std::string_view name) {
    for (const EnumValue& value : enumeration.values)
        if (value.name == name) return true;
    return false;
}

bool isBuiltInName(std::string_view type) {
    return type == "int" || type == "float" || type == "string" || type == "object" || type == "bool";
}

// Whether a literal of kind `kind` fits the built-in type `type`.
bool literalFits(std::string_view type, ValueKind kind) {
    // Nil fits every built-in type. The numeric rules are not symmetric: int also takes a bool
    // literal, while float takes an int but no bool.
    if (kind == ValueKind::nil) return true;
    if (type == "int") return kind == ValueKind::int_ || kind == ValueKind::bool_;
    if (type == "float") return kind == ValueKind::int_ || kind == ValueKind::float_;
    if (type == "string" || type == "object") return kind == ValueKind::string;
    // Only bool is left here because checkValueType asks isBuiltInName first; without that test an
    // unknown type name would be judged as bool.
    return kind == ValueKind::bool_;  // bool
}

// Accepts nil, a list literal whose items fit, and a call whose callee is no type name. Such a
// call may return a list, but calling a type name cannot, so that one is a fault.
Status checkListValue(CheckContext& context, std::string_view type, std::string_view label, ExprNode& value,
                      bool block) {
    switch (value.kind) {
        case ExprKind::literal:
            if (value.ops.literal.kind == ValueKind::nil) return {};
            return expectedTypeMessage(context, value.line, label, typeDisplayText(type, block));
        case ExprKind::call:
            if (lookupTypeDeclaration(*context.registry, context.module, value.ops.call->name, block))
                return expectedNotMessage(context, value.line, label, typeDisplayText(type, block),
                                          value.ops.call->name);
            return {};
        case ExprKind::listLiteral: {
            // Cuts off "list<" and the last character: "list<int>" has 9 characters, so substr(5,
            // 3) gives "int", and "list<list<int>>" gives "list<int>". Below 6 characters the
            // subtraction would wrap, so the element is left empty, which accepts every item.
            const std::string_view element = type.size() >= 6 ? type.substr(5, type.size() - 6) : std::string_view();
            // Items share the list's label, so a message names the list and not the index; the
            // line is the item's own.
            for (ExprNode* item : value.ops.list.items) HV_TRY(checkValueType(context, element, label, item, block));
            return {};
        }
        default: return {};
    }
}

// A literal passes only as nil or as a string carrying the character sigil; a plain string is
// refused. Other forms, such as calls, pass because their result is not known here.
Status checkCharacterValue(CheckContext& context, std::string_view label, ExprNode& value, bool block) {
    switch (value.kind) {
        case ExprKind::listLiteral:
        case ExprKind::mapLiteral: return expectedCharacterMessage(context, value.line, label);
        case ExprKind::literal: {
            const ValueKind kind = value.ops.literal.kind;
            if (kind == ValueKind::nil || (kind == ValueKind::string && value.sigil == SigilKind::character)) return {};
            return expectedCharacterMessage(context, value.line, label);
        }
        case ExprKind::qualifiedName: {
            // A character is a fighter or a hero, as the character sigil's
            // blocks are.
            static constexpr std::string_view kKinds[] = {"fighter", "hero"};
            // Outside a block the test stops at `block`, so a qualified name is refused there
            // without a lookup.
            if (block && hasBlockNamed(*context.registry, context.module, value.ops.text.name, kKinds)) return {};
            return expectedCharacterNotMessage(context, value.line, label, value.ops.text.name);
        }
        default: return {};
    }
}

// Compares by what the syntax shows: literals and qualified names are decided here, while a bare
// name is refused only when it matches one of the enum's values. Calls and other forms pass.
Status checkEnumValue(CheckContext& context, const EnumDecl& enumeration, std::string_view label, ExprNode& value,
                      bool block) {
    const std::string_view name = enumeration.name;
    switch (value.kind) {
        case ExprKind::literal: {
            const ScriptValue& literal = value.ops.literal;
            if (literal.kind == ValueKind::nil) return {};
            if (literal.kind == ValueKind::int_) {
                // The first value alone decides whether the enum takes int literals; the int
                // itself is not compared with the declared numbers.
                if (!enumeration.values.empty() && enumeration.values[0].hasValue != 0) return {};
                return expectedTypeMessage(context, value.line, label, name);
            }
            if (literal.kind == ValueKind::string) {
                if (hasEnumValue(enumeration, literal.payload.s)) return {};
                return enumNoValueMessage(context, value.line, label, name, literal.payload.s);
            }
            return expectedTypeMessage(context, value.line, label, name);
        }
        case ExprKind::name:
            // A name that matches no value may be a variable, so it passes. One that does match
            // gets a message showing the qualified spelling, for example "tint: write Color::red".
            if (hasEnumValue(enumeration, value.ops.name.name))
                return writeEnumValueMessage(context, value.line, label, name, value.ops.name.name);
            return {};
        case ExprKind::qualifiedName: {
            const std::string_view text = value.ops.text.name;
            // The last "::" separates the value from its enum, because the enum's name may itself
            // be qualified: "m::Color::red" splits at 8 into "m::Color" and "red".
            const std::size_t at = text.rfind("::");
            if (at == std::string_view::npos) {
                // With no "::" in the text, a block reads the word as a value of the expected
                // enum; elsewhere the enum's name must be written out.
                if (!block) return writeEnumValueMessage(context, value.line, label, name, text);
                if (hasEnumValue(enumeration, text)) return {};
                return enumNoValueMessage(context, value.line, label, name, text);
            }
            auto prefix = lookupTypePrefix(context, text, at, block);
            // Declarations are compared by address, not by name, so an enum of the same name from
            // another module is refused even if it has the same value.
            if (!prefix || prefix->enumeration != &enumeration)
                return expectedNotMessage(context, value.line, label, name, text);
            const std::string_view part = text.substr(at + 2);
            if (hasEnumValue(enumeration, part)) return {};
            return enumNoValueMessage(context, value.line, label, name, part);
        }
        default: return {};
    }
}

// Only nil and a call of this very struct are accepted outright. The call's fields are then
// checked by checkRecordLiteral, which leads back to checkValueType for each value.
Status checkStructValue(CheckContext& context, const TypeDecl& record, std::string_view label, ExprNode& value,
                        bool block) {
    const std::string_view name = record.name;
    switch (value.kind) {
        case ExprKind::literal:
            if (value.ops.literal.kind == ValueKind::nil) return {};
            return expectedTypeMessage(context, value.line, label, name);
        case ExprKind::listLiteral: return expectedNotListMessage(context, value.line, label, name);
        case ExprKind::call: {
            const std::string_view callee = value.ops.call->name;
            const TypeDecl* called = nullptr;
            if (block && callee == name) {
                called = &record;
            } else {
                auto found = lookupTypeDeclaration(*context.registry, context.module, callee, block);
                if (!found) {
                    // An unknown callee may be a function, so it normally passes. In a block, a
                    // call without positional arguments looks like a struct literal and is
                    // reported as the wrong one.
                    if (block && value.ops.call->args.empty())
                        return expectedRecordMessage(context, value.line, label, name, callee);
                    return {};
                }
                // For an enum `called` stays null, so the comparison below refuses it together
                // with calls of other structs.
                if (isStruct(*found)) called = found->record;
            }
            if (called != &record) return expectedNotMessage(context, value.line, label, name, callee);
            HV_TRY(checkRecordLiteral(context, labelPrefix(label), value.line, value, block));
            return {};
        }
        default: return {};
    }
}

}  // namespace

// The first hit wins: the module's own type, then the used namespaces in their written order, then
// the bare name. If `uses` lists a and b and both declare T, a::T is found. Without a module, or
// with a qualified name, the text itself is the only key tried.
std::optional<RegisteredType> findTypeDeclaration(const PackageRegistry& registry, const ScriptModule* module,
                                                  std::string_view name) {
    if (hasQualifier(name) || module == nullptr) return typeAt(registry, std::string(name));
    // A nameless module has no prefix to add; its key would otherwise start with "::".
    if (!module->name.empty())
        if (auto found = typeAt(registry, text::cat(module->name, "::", name))) return found;
    for (std::string_view use : module->uses) {
        // An empty entry in `uses` stands for the bare key, so the bare name can win over
        // namespaces listed after it.
        auto found = use.empty() ? typeAt(registry, std::string(name)) : typeAt(registry, text::cat(use, "::", name));
        if (found) return found;
    }
    return typeAt(registry, std::string(name));
}

std::optional<RegisteredType> lookupTypeDeclaration(const PackageRegistry& registry, const ScriptModule* module,
                                                    std::string_view name, bool block) {
    if (auto found = findTypeDeclaration(registry, module, name)) return found;
    // Comes last so that a type visible from the module hides the foundation's type of the same
    // name.
    if (block && !hasQualifier(name)) return typeAt(registry, text::cat(kValueFoundationPrefix, name));
    return std::nullopt;
}

// `position` is the offset of the "::", which is itself left out; for "m::Color::red" and 8 the
// name looked up is "m::Color".
std::optional<RegisteredType> lookupTypePrefix(const CheckContext& context, std::string_view name,
                                               std::size_t position, bool block) {
    return lookupTypeDeclaration(*context.registry, context.module, name.substr(0, position), block);
}

// Removes the prefix inside list types too: in a block, "list<foundation::Color>" keeps "list<" (5
// characters), skips 12 and appends "Color>", giving "list<Color>".
std::string typeDisplayText(std::string_view type, bool block) {
    if (!block) return std::string(type);
    std::string out;
    out.reserve(type.size());
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = type.find(kValueFoundationPrefix, from);
        if (at == std::string_view::npos) break;
        out.append(type.substr(from, at - from));
        from = at + kValueFoundationPrefix.size();
    }
    out.append(type.substr(from));
    return out;
}

std::string labelPrefix(std::string_view label) { return text::cat(label, ": "); }

std::string joinFieldNames(Span<FieldDecl> fields) {
    std::string out;
    for (const FieldDecl& field : fields) {
        if (!out.empty()) out += ", ";
        out += field.name;
    }
    return out;
}

// A missing value, an empty type and "any" accept everything. The order below matters: list texts
// and "character" are settled before the registry is asked, so a registered type called
// "character" is not consulted, whereas a registered type named like a built-in takes precedence
// over it.
Status checkValueType(CheckContext& context, std::string_view type, std::string_view label, ExprNode* value,
                      bool block) {
    if (value == nullptr || type.empty() || type == "any") return {};
    if (type.size() >= 5 && type.substr(0, 5) == "list<") return checkListValue(context, type, label, *value, block);
    if (type == "character") return checkCharacterValue(context, label, *value, block);
    if (auto found = lookupTypeDeclaration(*context.registry, context.module, type, block)) {
        if (isEnum(*found)) return checkEnumValue(context, *found->enumeration, label, *value, block);
        if (isStruct(*found)) return checkStructValue(context, *found->record, label, *value, block);
        return {};
    }
    // Built-in types judge literals only; names, calls and list literals pass. A type text that is
    // neither registered nor built-in accepts any value, since this function does not report
    // unknown types.
    if (isBuiltInName(type) && value->kind == ExprKind::literal && !literalFits(type, value->ops.literal.kind))
        return expectedTypeMessage(context, value->line, label, type);
    return {};
}

// A null pointer is a success, meaning the callee is no struct and nothing was checked, so callers
// must tell it apart from a fault. `call` must be a call expression, because its call operands are
// read without looking at the kind.
Result<const TypeDecl*> checkRecordLiteral(CheckContext& context, std::string_view prefix, std::uint32_t line,
                                           ExprNode& call, bool block) {
    const CallOps& ops = *call.ops.call;
    const std::string_view callee = ops.name;
    auto found = lookupTypeDeclaration(*context.registry, context.module, callee, block);
    if (!found) return static_cast<const TypeDecl*>(nullptr);
    if (isEnum(*found)) return checkFault(context, line, text::cat(prefix, callee, " is an enum: write ", callee, "::value"));
    if (!isStruct(*found)) return static_cast<const TypeDecl*>(nullptr);
    const TypeDecl& record = *found->record;
    if (!ops.args.empty())
        return checkFault(context, line, text::cat(prefix, callee, ": a struct takes named fields (f = v)"));

    // Indexes only pay once records grow past a handful of fields.
    constexpr std::uint32_t kScanLimit = 8;
    // The index is filled for 9 fields or more; up to 8 it stays empty and fieldNamed scans. On
    // duplicate field names both ways give the first one, as emplace does not replace an entry.
    std::unordered_map<std::string_view, const FieldDecl*> fieldIndex;
    if (record.fields.count > kScanLimit)
        for (const FieldDecl& field : record.fields) fieldIndex.emplace(field.name, &field);
    auto fieldNamed = [&](std::string_view name) -> const FieldDecl* {
        if (record.fields.count > kScanLimit) {
            auto at = fieldIndex.find(name);
            return at == fieldIndex.end() ? nullptr : at->second;
        }
        for (const FieldDecl& field : record.fields)
            if (field.name == name) return &field;
        return nullptr;
    };

    // Used twice: to refuse a repeated argument, and after the loop to find the fields that were
    // not given.
    std::unordered_set<std::string_view> given;
    for (const NamedArg& arg : ops.named) {
        if (!given.insert(arg.name).second)
            return checkFault(context, line, text::cat(prefix, callee, ": ", arg.name, " given twice"));
        const FieldDecl* field = fieldNamed(arg.name);
        if (field == nullptr) return recordTakesMessage(context, line, prefix, callee, joinFieldNames(record.fields));
        // The label grows with each level: prefix "pos: ", record Vec and field x make "pos:
        // Vec.x", so a bad int reads "pos: Vec.x: expected int". It uses the record's own name,
        // not the spelling in the call.
        HV_TRY(checkValueType(context, field->typeText, text::cat(prefix, record.name, ".", field->name), arg.value,
                              block));
    }
    // Runs after the given values are checked, so a bad value is reported before a missing field.
    // With x lacking a default and y having one, Vec(y = 1) fails with "Vec needs x". Only the
    // first missing field is named.
    for (const FieldDecl& field : record.fields)
        if (field.defaultValue == nullptr && given.count(field.name) == 0)
            return recordNeedsMessage(context, line, prefix, callee, field.name);
    return &record;
}

Error expectedTypeMessage(CheckContext& context, std::uint32_t line, std::string_view label, std::string_view type) {
    return checkFault(context, line, text::cat(label, ": expected ", type));
}

Error expectedNotMessage(CheckContext& context, std::uint32_t line, std::string_view label, std::string_view type,
                         std::string_view name) {
    return checkFault(context, line, text::cat(label, ": expected ", type, ", not ", name));
}

Error expectedNotListMessage(CheckContext& context, std::uint32_t line, std::string_view label,
                             std::string_view type) {
    return checkFault(context, line, text::cat(label, ": expected ", type, ", not a list"));
}

// Shows both names as calls, for example "pos: expected Vec(…), not Vex(…)", to tell a wrong
// struct literal from a wrong plain name.
Error expectedRecordMessage(CheckContext& context, std::uint32_t line, std::string_view label, std::string_view type,
                            std::string_view name) {
    return checkFault(context, line,
                      text::cat(label, ": expected ", type, "(", kEllipsis, "), not ", name, "(", kEllipsis, ")"));
}

Error enumNoValueMessage(CheckContext& context, std::uint32_t line, std::string_view label,
                         std::string_view enumName, std::string_view value) {
    return checkFault(context, line, text::cat(label, ": ", enumName, " has no value ", value));
}

Error writeEnumValueMessage(CheckContext& context, std::uint32_t line, std::string_view label,
                            std::string_view enumName, std::string_view value) {
    return checkFault(context, line, text::cat(label, ": write ", enumName, "::", value));
}

Error expectedCharacterNotMessage(CheckContext& context, std::uint32_t line, std::string_view label,
                                  std::string_view name) {
    return checkFault(context, line, text::cat(label, ": expected character (~c\"", kEllipsis, "\"), not ", name));
}

Error expectedCharacterMessage(CheckContext& context, std::uint32_t line, std::string_view label) {
    return checkFault(context, line, text::cat(label, ": expected character (~c\"", kEllipsis, "\")"));
}

// Unlike the functions taking a label, this one and recordTakesMessage add no separator: `prefix`
// must already end in ": ", as labelPrefix makes it, or be empty.
Error recordNeedsMessage(CheckContext& context, std::uint32_t line, std::string_view prefix,
                         std::string_view structName, std::string_view field) {
    return checkFault(context, line, text::cat(prefix, structName, " needs ", field));
}

Error recordTakesMessage(CheckContext& context, std::uint32_t line, std::string_view prefix,
                         std::string_view structName, std::string_view fieldNames) {
    return checkFault(context, line, text::cat(prefix, structName, " takes ", fieldNames));
}

// The parser keeps no type text for a parameter of a built-in type: its
// kind says which one it was.
std::string_view parameterType(const ScriptParam& param) {
    // Written text wins over the kind; the kind is consulted only when no text was kept.
    if (!param.typeText.empty()) return param.typeText;
    switch (param.kind) {
    case VarKind::int_: return "int";
    case VarKind::float_: return "float";
    case VarKind::string: return "string";
    case VarKind::object: return "object";
    case VarKind::bool_: return "bool";
    // Leads to the empty view, which checkValueType takes as a type that accepts every value.
    case VarKind::any: break;
    }
    return {};
}

}  // namespace halvren::script::runtime
