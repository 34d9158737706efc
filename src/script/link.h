#pragma once

// Joins the level and battle blocks that several files of a game and its
// mods define into one block each, before the files are registered.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "script/arena.h"
#include "script/diagnostics.h"
#include "script/script_file.h"

namespace halvren::script {

struct LinkResult {
    ScriptDiagnostic warning;  // the first conflict of the call
    bool hasWarning = false;
};

// Rewrites, in place, the module lists of the files whose blocks it joins or
// drops; new lists live in `arena`. OutOfMemory.
Result<LinkResult> linkProject(Arena& arena, std::vector<ScriptFile>& files);

std::string fieldKey(std::string_view name);   // "f <name>"
std::string varKey(std::string_view name);     // "v <name>"
std::string attachKey(std::string_view name);  // "a <name>"
std::string childKey(std::string_view name);   // "c <name>"

}  // namespace halvren::script
