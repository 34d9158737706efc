/*
 * Applies a script data block to an object and resolves the names such blocks use. Variables come
 * first, then fields, then the block's own code component, then the attached components, and the
 * first error ends the work with the earlier items left in place. A BlockPlace shared between
 * applyBlock and attachBlockComponents records the current item, so that a fault without a source
 * can be given the file that item was written in. The lookups at the end search the active rules
 * and the entity table, and the log helpers give their messages one form.
 */
#include "core/blocks/block_apply.h"

#include <new>
#include <string>
#include <vector>

#include "base/log.h"
#include "base/text.h"
#include "classic/components.h"
#include "classic/entity_table.h"
#include "core/blocks/block_lookup.h"
#include "core/hooks/engine_hooks.h"
#include "rules/rows/pattern_row.h"
#include "rules/rows/weapon_rows.h"
#include "rules/rules.h"
#include "script/link.h"
#include "script/runtime/trait_calls.h"

namespace halvren::core {
namespace {

using script::runtime::CallFrame;
using script::ExprKind;
using script::runtime::ScriptObject;
using script::runtime::ScriptRuntime;
using script::ScriptValue;
using script::VarKind;

// Clears the source on purpose: an empty source is what makes attachBlockComponents fill in the
// block's file. The error is returned so that callers can report and leave in one statement.
Error blockFault(ScriptRuntime& runtime, std::string message, std::uint32_t line) {
    runtime.fault.source.clear();
    runtime.fault.message = std::move(message);
    runtime.fault.line = line;
    return Error::ScriptFault;
}

// Stores `value`, converted to the variable's own declared kind (which an
// earlier declaration may have fixed), into the variable of `loweredName`.
Status storeDeclared(ScriptRuntime& runtime, ScriptObject& object, std::string_view loweredName,
                     const ScriptValue& value) {
    // The name must already be lower case, as it is interned as given.
    HV_TRY_ASSIGN(script::SymbolId id, script::internLowered(loweredName));
    auto index = object.vars.indexOf(id);
    // An object without the variable is no error, and the value is dropped; callers therefore
    // declare the variable first.
    if (!index) return {};
    // The slot's kind decides the conversion, not the kind the block asked for.
    HV_TRY_ASSIGN(ScriptValue converted, script::runtime::coerceValue(value, object.vars.slotAt(*index).kind, runtime.scratch));
    return script::runtime::storeVariable(runtime, object, *index, converted);
}

// A field written as a qualified name whose schema type is a foundation
// enum gives that member's int; every other qualified name is its text.
ScriptValue qualifiedFieldValue(const script::PackageRegistry& registry, ScriptRuntime& runtime,
                                std::string_view written, std::string_view typeName) {
    // A field without a schema type skips the enum search and keeps its name as text.
    if (!typeName.empty()) {
        auto type = registry.types.find("foundation::" + std::string(typeName));
        if (type != registry.types.end() && type->second.enumeration != nullptr) {
            // Only the part after the last "::" is compared, so "a::b::c" looks for the member
            // "c", with case respected. A member without a value of its own does not match, and
            // the name falls through to text.
            const std::size_t cut = written.rfind("::");
            const std::string_view member = cut == std::string_view::npos ? written : written.substr(cut + 2);
            for (const script::EnumValue& value : type->second.enumeration->values)
                if (value.name == member && value.hasValue) return ScriptValue::ofInt(value.value);
        }
    }
    return ScriptValue::ofString(script::runtime::qualifiedNameText(runtime, written));
}

// The item of a block's lists that is being applied.
struct BlockPlace {
    script::BlockList list = script::BlockList::fields;
    std::uint32_t index = 0;
};

// Every early return leaves `place` as it stood, which is how the caller learns which item failed.
// Nothing already stored or attached is undone.
Status applyBlock(const script::PackageRegistry& registry, ScriptRuntime& runtime, ScriptObject& object,
                  const script::ScriptModule* module, const script::DataBlock& block, BlockPlace& place) {
    CallFrame frame;
    frame.self = &object;

    // The index moves on only after an item is finished, so on an error it still points at the
    // item at fault.
    place = {script::BlockList::vars, 0};
    for (const script::FieldDecl& var : block.vars) {
        const std::string lowered = text::toLowerAscii(var.name);
        // The zero goes in before the default is evaluated. A variable without a default keeps it,
        // and storeDeclared finds a slot to write to.
        HV_TRY(script::runtime::setObjectVar(object, lowered, {script::runtime::zeroOfKind(var.kind), var.kind}));
        if (var.defaultValue != nullptr) {
            frame.line = var.line;
            HV_TRY_ASSIGN(ScriptValue value, script::runtime::evalExpr(runtime, frame, var.defaultValue));
            HV_TRY(storeDeclared(runtime, object, lowered, value));
        }
        ++place.index;
    }

    place = {script::BlockList::fields, 0};
    for (const script::BlockField& field : block.fields) {
        // A name the schema does not answer as a field keeps kind `any` and an empty type name, so
        // it is still stored on the object.
        const FieldDescription description = hostKindSchema(block.kind, field.name);
        VarKind kind = VarKind::any;
        std::string_view typeName;
        if (description.answer == FieldAnswer::field) {
            // Fields with a value check are the block appliers' to set.
            if (description.field->validator != nullptr) {
                // A skipped field is counted too; otherwise the index would fall behind the
                // block's list and later faults would name the wrong item.
                ++place.index;
                continue;
            }
            kind = description.field->kind;
            typeName = description.field->typeName;
        }
        ScriptValue value;
        // A qualified name is not evaluated as an expression but turned into an enum's int or a
        // text. A field with no value at all stores a default-constructed ScriptValue.
        if (field.value != nullptr && field.value->kind == ExprKind::qualifiedName) {
            value = qualifiedFieldValue(registry, runtime, field.value->ops.text.name, typeName);
        } else if (field.value != nullptr) {
            frame.line = field.value->line;
            HV_TRY_ASSIGN(value, script::runtime::evalExpr(runtime, frame, field.value));
        }
        // Checked before the name is lowered and declared, so an overlong name leaves no variable
        // behind. A field without a value has no line of its own and reports the block's.
        if (field.name.size() > script::runtime::kMaxNameBytes)
            return blockFault(runtime, "name too long: " + std::string(field.name), field.value ? field.value->line : block.line);
        const std::string lowered = text::toLowerAscii(field.name);
        // Declares before storing, because storeDeclared passes over a name the object does not
        // have.
        HV_TRY(script::runtime::setObjectVar(object, lowered, {script::runtime::zeroOfKind(kind), kind}));
        HV_TRY(storeDeclared(runtime, object, lowered, value));
        ++place.index;
    }

    if (block.component != nullptr) {
        const script::ComponentDecl& code = *block.component;
        // The registry's key form: module "m" and name "n" give "m::n", and an empty module gives
        // just "n".
        std::string key = code.module.empty() ? std::string(code.name) : std::string(code.module) + "::" + std::string(code.name);
        const script::ComponentDecl* found = nullptr;
        // A key above 512 bytes is not looked up and ends in the same fault as one the registry
        // lacks.
        if (key.size() <= 512) {
            auto at = registry.components.find(key);
            if (at != registry.components.end()) found = at->second;
        }
        if (found == nullptr) return blockFault(runtime, std::string(block.name) + ": its code did not link", code.line);
        // The declaration found in the registry is attached, not the block's own pointer, and it
        // takes no arguments.
        HV_TRY(classic::attachComponent(runtime, object, *found, nullptr, 0));
    }

    place = {script::BlockList::attaches, 0};
    for (const script::BlockAttach& attach : block.attaches) {
        // Attached names are resolved with the block's module as context, unlike the exact key
        // used for the block's own code.
        const script::ComponentDecl* found = script::resolveDeclaration(registry.components, module, attach.component);
        if (found == nullptr) return blockFault(runtime, formatNoComponentError(attach.component), attach.line);
        std::vector<script::runtime::NamedValue> values;
        values.reserve(attach.args.count);
        for (const script::NamedArg& arg : attach.args) {
            frame.line = attach.line;
            // All arguments are evaluated before the component is attached, so a fault in one of
            // them leaves this component off the object.
            HV_TRY_ASSIGN(ScriptValue value, script::runtime::evalExpr(runtime, frame, arg.value));
            values.push_back({arg.name, value});
        }
        HV_TRY(classic::attachComponent(runtime, object, *found, values.data(), static_cast<std::uint32_t>(values.size())));
        ++place.index;
    }
    return {};
}

// The file a block item was written in: for a block that several files
// define, the file of the share that brought the item; else the file whose
// modules hold the block, at any depth.
std::string_view blockSourceFile(const script::PackageRegistry& registry, const script::DataBlock& block,
                                 const BlockPlace& place) {
    // The returned view points at text held by the block's part or the registry, so it must not
    // outlive them.
    if (const script::BlockPart* part = script::partOf(block, place.list, place.index)) return part->file;
    std::vector<const script::Span<script::DataBlock>*> lists;
    for (const script::ScriptFile& file : registry.files) {
        for (const script::ScriptModule* module : file.modules) {
            // A work list takes the place of recursion: it starts with the module's top-level
            // blocks, and each visited block adds its nested list. It is empty again before the
            // next module.
            lists.assign(1, &module->blocks);
            while (!lists.empty()) {
                const script::Span<script::DataBlock>& blocks = *lists.back();
                lists.pop_back();
                for (const script::DataBlock& held : blocks) {
                    // Blocks are compared by address, so a copy of a block would not be found and
                    // the answer would be an empty name.
                    if (&held == &block) return file.fileName;
                    lists.push_back(&held.blocks);
                }
            }
        }
    }
    return {};
}

}  // namespace

Status attachBlockComponents(const script::PackageRegistry& registry, ScriptRuntime& runtime, ScriptObject& object,
                             const script::ScriptModule* module, const script::DataBlock& block) {
    // Lives outside applyBlock so that it can still be read after a failure. A source that is
    // already set is kept, since it names the file more closely than the block can.
    BlockPlace place;
    Status applied = applyBlock(registry, runtime, object, module, block, place);
    // A fault in a value itself has no function to name its file: the block names it.
    if (!applied && applied.error() == Error::ScriptFault && runtime.fault.source.empty())
        runtime.fault.source = std::string(blockSourceFile(registry, block, place));
    return applied;
}

// Weapon class rows are searched before pattern rows, so a name found in both gives the weapon
// class's id. Within each view the first match wins, ignoring case.
std::optional<std::uint32_t> weaponClassId(std::string_view name) {
    const rules::Rules& active = rules::activeRules();
    for (const rules::WeaponClassRow& row : active.view<rules::WeaponClassRow>())
        if (text::equalsNoCase(row.name, name)) return static_cast<std::uint32_t>(row.classicId);
    for (const rules::PatternRow& row : active.view<rules::PatternRow>())
        if (text::equalsNoCase(row.name, name)) return static_cast<std::uint32_t>(row.classicId);
    return std::nullopt;
}

// A miss is an empty optional, so no id value has to be set aside to mean "none".
std::optional<std::uint32_t> entityClassicId(std::string_view name) {
    for (const classic::Entity& entity : classic::currentEntityTable().entities)
        if (text::equalsNoCase(entity.name, name)) return entity.classicId;
    return std::nullopt;
}

// Object "a", field "b" and value "c" give "a: b: no rules WeaponClass c".
void logNoRulesWeaponClass(std::string_view object, std::string_view field, std::string_view value) {
    logErrorf(object, ": ", field, ": no rules WeaponClass ", value);
}

// The same form as for weapon classes, with Action as the missing kind.
void logNoRulesAction(std::string_view object, std::string_view field, std::string_view value) {
    logErrorf(object, ": ", field, ": no rules Action ", value);
}

// The position follows the text as file:line, so "bad value" in a.ss at 12 reads "bad value:
// a.ss:12".
void warnAtPosition(std::string_view text, std::string_view file, std::uint32_t line) {
    logWarningf(text, ": ", file, ":", line);
}

}  // namespace halvren::core
