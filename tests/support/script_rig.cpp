#include "support/script_rig.h"

#include "classic/components.h"

namespace halvren::test {

using namespace script;
using namespace script::runtime;

std::string valueString(const ScriptValue& value) {
    std::string out;
    writeValue(out, value);
    return out;
}

ScriptRig::ScriptRig(std::string_view text, std::string_view fileName)
    : parsed(parseScript(text, fileName)), runtime(std::make_unique<ScriptRuntime>()) {
    if (!parsed->file) {
        error = "parse " + std::to_string(parsed->diagnostic.line) + ": " + parsed->diagnostic.message;
        return;
    }
    host = *runtime->createObject("host", nullptr);
    for (ScriptModule* module : parsed->file->modules)
        for (ComponentDecl* decl : module->components) {
            auto attached = classic::attachComponent(*runtime, *host, *decl, nullptr, 0);
            if (!attached) {
                error = "attach " + std::string(errorName(attached.error())) + ": " + runtime->fault.message;
                return;
            }
            components.push_back(*attached);
        }
}

ComponentDecl* ScriptRig::component(std::string_view name) const {
    if (!parsed->file) return nullptr;
    for (ScriptModule* module : parsed->file->modules)
        for (ComponentDecl* decl : module->components)
            if (decl->name == name) return decl;
    return nullptr;
}

ScriptObject* ScriptRig::componentObject(std::string_view name) const {
    for (ScriptObject* object : components)
        if (object->name == name) return object;
    return nullptr;
}

ScriptFunction* ScriptRig::function(std::string_view name) const {
    if (!parsed->file) return nullptr;
    for (ScriptModule* module : parsed->file->modules) {
        for (ComponentDecl* decl : module->components)
            for (ScriptFunction* f : decl->functions)
                if (f->name == name) return f;
        for (ScriptFunction* f : module->functions)
            if (f->name == name) return f;
    }
    return nullptr;
}

void ScriptRig::makeClassic() {
    for (ScriptModule* module : parsed->file->modules) {
        for (ComponentDecl* decl : module->components)
            for (ScriptFunction* f : decl->functions) f->script = 0;
        for (ScriptFunction* f : module->functions) f->script = 0;
    }
}

Result<CallResult> ScriptRig::run(std::string_view name, std::vector<ScriptValue> args) {
    ScriptFunction* f = function(name);
    if (f == nullptr) return CallResult{};
    ScriptObject* self = host;
    for (ScriptObject* object : components)
        if (object->cls != nullptr && object->cls->component == f->owner) self = object;
    return invokeFunction(*runtime, self, *f, args.data(), static_cast<std::uint32_t>(args.size()));
}

std::string ScriptRig::describe(const Result<CallResult>& result) const {
    if (!result) {
        if (result.error() == Error::ScriptFault)
            return "fault " + std::to_string(runtime->fault.line) + ": " + runtime->fault.message;
        return std::string(errorName(result.error()));
    }
    return valueString(result->value);
}

std::string ScriptRig::outcome(std::string_view name, std::vector<ScriptValue> args) {
    if (!ok()) return error;
    return describe(run(name, std::move(args)));
}

std::string evalOutcome(std::string_view expression, bool classic, std::string_view fields) {
    std::string text = "component T {\n";
    text += fields;
    text += "\nfn f() {\nreturn ";
    text += expression;
    text += ";\n}\n}\n";
    ScriptRig rig(text);
    if (!rig.ok()) return rig.error;
    if (classic) rig.makeClassic();
    return rig.outcome("f");
}

}  // namespace halvren::test
