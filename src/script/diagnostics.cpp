/*
 * Turns script and parse faults into one-line warnings, adding the error's name in brackets where
 * the caller passes one, and fills in diagnostics placed in "engine.hvs".
 */
#include "script/diagnostics.h"

#include "base/log.h"

namespace halvren::script {

void logScriptWarning(const ScriptDiagnostic& d) {
    logWarningf(d.file, ":", static_cast<unsigned long long>(d.line), ": ", text::cutLongWords(d.message));
}

void logScriptWarningWithNote(const ScriptDiagnostic& d, Error error) {
    logWarningf(d.file, ":", static_cast<unsigned long long>(d.line), ": ", text::cutLongWords(d.message), " (",
                errorName(error), ")");
}

void logParseWarning(std::string_view file, const ParseDiagnostic& d, Error error) {
    logWarningf(file, ":", static_cast<unsigned long long>(d.line), ": ", text::cutLongWords(d.message), " (",
                errorName(error), ")");
}

// The message is copied, so the caller's text may be temporary; `notes` keep what they held.
// Returning the error lets a caller fill `out` and fail in one statement.
Error engineDiagnostic(ScriptDiagnostic& out, std::uint32_t line, std::string_view message) {
    out.file = "engine.hvs";
    out.message.assign(message);
    out.line = line;
    return Error::LinkError;
}

}  // namespace halvren::script
