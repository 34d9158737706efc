#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "script/runtime.h"
#include "support/script_tree.h"

namespace halvren::test {

// A parsed .hvs text with a runtime: a host object "host" and, attached to
// it, one component per component declaration of the text.
struct ScriptRig {
    explicit ScriptRig(std::string_view text, std::string_view fileName = "rig.hvs");

    std::unique_ptr<ParsedScript> parsed;
    std::unique_ptr<script::ScriptRuntime> runtime;
    script::ScriptObject* host = nullptr;
    std::vector<script::ScriptObject*> components;

    bool ok() const { return parsed->file.ok() && error.empty(); }
    std::string error;  // a parse or attach failure

    script::ComponentDecl* component(std::string_view name) const;
    script::ScriptObject* componentObject(std::string_view name) const;
    // The function of that exact name in any component of the text.
    script::ScriptFunction* function(std::string_view name) const;
    // Marks every function of the text as classic code.
    void makeClassic();

    // Runs a function on the component that declares it.
    script::CallResult run(std::string_view function, std::vector<script::ScriptValue> args = {});
    // The result written as writeValue writes it, or "fault <line>: <message>"
    // after a ScriptFault, or the error's name.
    std::string outcome(std::string_view function, std::vector<script::ScriptValue> args = {});
    std::string describe(const script::CallResult& result) const;
};

// Runs `return <expression>;` in a component with the given fields; the
// outcome as ScriptRig::outcome gives it. Classic code when `classic`.
std::string evalOutcome(std::string_view expression, bool classic = false, std::string_view fields = "");

std::string valueString(const script::ScriptValue& value);

}  // namespace halvren::test
