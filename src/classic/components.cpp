/*
 * Builds components from their declarations and attaches them to host objects, and also registers
 * natives and writes fault warnings. attachComponent takes the class from classFor, which builds
 * it once per declaration and then reuses it from the runtime. It checks the given parameter
 * names, fills each field, and only at the end hands the component to the runtime and lists it on
 * the host, so an error on the way leaves the host without it.
 */
#include "classic/components.h"

#include <new>

#include "base/log.h"
#include "base/text.h"
#include "script/runtime/trait_calls.h"
#include "script/traits.h"

namespace halvren::classic {

using namespace script;
using namespace script::runtime;

Status registerNative(ScriptRuntime& runtime, std::string_view name, NativeFunction function, void* context,
                      const NativeDescriptor& descriptor) {
    return registerNativeEntry(runtime, name, function, context, descriptor);
}

Result<std::string> missingParamText(std::string_view component, std::string_view parameter) {
    return text::cat(component, " has no param ", parameter);
}

void logComponentWarning(const FaultRecord& fault, Error error) { logFaultWarning(fault, errorName(error)); }

void logFaultWarning(const FaultRecord& fault, std::string_view detail) {
    logWarningf(fault.file, ":", static_cast<unsigned long long>(fault.line), ": ", text::cutLongWords(fault.message), " (",
                detail, ")");
}

namespace {

// Classes are keyed by the address of the declaration, not its name. The new class enters the map
// only after every function is in, so a failed interning does not leave a half-filled class to be
// found next time.
Result<ScriptClass*> classFor(ScriptRuntime& runtime, const ComponentDecl& declaration, const ComponentLayout* layout) {
    auto found = runtime.componentClasses.find(&declaration);
    if (found != runtime.componentClasses.end()) return found->second;
    ScriptClass* cls = runtime.newClass();
    cls->className = declaration.name;
    cls->component = &declaration;
    auto enter = [&](const ScriptFunction* function) -> Status {
        HV_TRY_ASSIGN(SymbolId id, internName(function->name));
        FunctionSlot* slot = runtime.newSlot();
        slot->compiled = function;
        slot->sourcePath = function->sourceFile;
        slot->owner = cls;
        slot->generation = runtime.generation;
        cls->functions.put(id, slot);
        // The class takes the first non-empty path among its functions, the declaration's own
        // before the trait-bound ones.
        if (cls->sourcePath.empty()) cls->sourcePath = function->sourceFile;
        return {};
    };
    for (const ScriptFunction* function : declaration.functions) HV_TRY(enter(function));
    if (layout != nullptr) {
        for (const MethodBinding& binding : layout->methods)
            if (binding.trait != nullptr && binding.function != nullptr) HV_TRY(enter(binding.function));
        const FoundationTables& tables = runtime.foundationTables();
        for (const TraitRef& ref : layout->closure) {
            const TraitRecord* trait = tables.findTrait(ref.name);
            if (trait == nullptr || trait->kind != TraitKind::mark) continue;
            // The position of the name in bitNames is the bit: index 70 sets bit 6 of word 1.
            // Names at or past kMethodSetBits have no bit.
            for (std::size_t bit = 0; bit < tables.bitNames.size() && bit < kMethodSetBits; ++bit)
                if (tables.bitNames[bit] == trait->name) cls->methodSet[bit / 64] |= std::uint64_t{1} << (bit % 64);
        }
    }
    runtime.componentClasses.emplace(&declaration, cls);
    return cls;
}

// What a value is called in the warning of a failed type test.
std::string_view valueLabel(const ScriptValue& value) {
    if (ScriptObject* object = objectOfValue(value)) return object->name;
    return "the value";
}

}  // namespace

Result<ScriptObject*> attachComponent(ScriptRuntime& runtime, ScriptObject& host, const ComponentDecl& declaration,
                                      const NamedValue* values, std::uint32_t count) {
    const ComponentLayout* layout = componentLayoutOf(runtime, declaration);
    HV_TRY_ASSIGN(ScriptClass * cls, classFor(runtime, declaration, layout));
    // Without a layout the component has just the fields of its own declaration, and no needed
    // roles.
    Span<FieldDecl> params = layout != nullptr ? layout->params : declaration.fields;
    for (std::uint32_t i = 0; i < count; ++i) {
        bool known = false;
        // Names must match in exact case, and a var field counts as unknown because callers cannot
        // set it. This runs before the component is made.
        for (const FieldDecl& field : params)
            if (!field.isVar && field.name == values[i].name) known = true;
        if (!known) {
            HV_TRY_ASSIGN(std::string message, missingParamText(declaration.name, values[i].name));
            runtime.fault = {"", message, 0};
            return Error::ScriptFault;
        }
    }
    auto component = std::make_unique<ScriptObject>();
    component->name = runtime.arena.copyText(declaration.name);
    component->cls = cls;
    component->host = &host;
    component->neededRoles = layout != nullptr ? layout->roleMask : 0;
    // All fields get a zero of their kind before any default is evaluated, since defaults run with
    // this component as self and may look at fields that come later.
    for (const FieldDecl& field : params)
        HV_TRY(setObjectVar(*component, text::toLowerAscii(field.name), {zeroOfKind(field.kind), field.kind}));
    CallFrame frame;
    frame.self = component.get();
    // Fields are filled in order, so a default is evaluated after the values of the fields before
    // it are stored.
    for (const FieldDecl& field : params) {
        ScriptValue value;
        bool have = false;
        if (!field.isVar)
            for (std::uint32_t i = 0; i < count; ++i)
                if (values[i].name == field.name) {
                    // The search goes on after a match, so a name given twice takes its last
                    // value.
                    value = values[i].value;
                    have = true;
                }
        if (!have && field.defaultValue != nullptr) {
            HV_TRY_ASSIGN(value, evalExpr(runtime, frame, field.defaultValue));
            have = true;
        }
        // With neither a value nor a default the field keeps the zero from above.
        if (!have) continue;
        // A value that fails its type test does not stop the attach: it is logged and becomes nil.
        // A nil value skips the test.
        if (field.typeRef != nullptr && field.typeRef->kind != 0 && value.kind != ValueKind::nil) {
            TraitRef ref;
            ref.name = field.typeRef->name;
            ref.kind = static_cast<TraitRefKind>(field.typeRef->kind);
            ref.declaration = field.typeRef->declaration;
            if (!valueIsTrait(runtime, value, ref)) {
                std::string_view type = field.typeText.empty() ? field.typeRef->name : field.typeText;
                logWarningf(declaration.name, ".", field.name, ": ", valueLabel(value), " is not ", type, " (nil)");
                value = ScriptValue::nil();
            }
        }
        HV_TRY_ASSIGN(value, coerceValue(value, field.kind, runtime.scratch));
        HV_TRY_ASSIGN(SymbolId id, internName(field.name));
        auto index = component->vars.indexOf(id);
        if (index) HV_TRY(storeVariable(runtime, *component, *index, value));
    }
    // Taken before the move below empties the unique_ptr; the runtime owns the component from then
    // on, and the host's list holds a plain pointer.
    ScriptObject* raw = component.get();
    runtime.componentObjects.push_back(std::move(component));
    host.components.push_back(raw);
    // Runs last, when the host already lists the new component.
    recomputeMethodSet(runtime, host);
    return raw;
}

}  // namespace halvren::classic
