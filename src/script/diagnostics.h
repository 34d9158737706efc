#pragma once

// Script diagnostics and their warning lines.

#include <cstdint>
#include <string>
#include <string_view>

#include "base/error.h"
#include "script/parser.h"

namespace halvren::script {

// A fault in a project's scripts, written for the modder.
struct ScriptDiagnostic {
    std::string_view file;  // not owned; "engine.hvs" for the foundation
    std::string message;
    std::string notes[3];
    std::uint32_t line = 0;  // 0: the file as a whole
};

// "warning: <file>:<line>: <message>"
void logScriptWarning(const ScriptDiagnostic& diagnostic);
// "warning: <file>:<line>: <message> (<ErrorName>)"
void logScriptWarningWithNote(const ScriptDiagnostic& diagnostic, Error error);
// A parse fault of a file named `file`, in the same form.
void logParseWarning(std::string_view file, const ParseDiagnostic& diagnostic, Error error);

// A LinkError diagnostic placed in "engine.hvs" at `line`.
Error engineDiagnostic(ScriptDiagnostic& out, std::uint32_t line, std::string_view message);

}  // namespace halvren::script
