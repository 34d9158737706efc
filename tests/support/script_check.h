#pragma once

// Script files parsed and registered with the real foundation, then checked
// file by file as the level start does, for tests of the checker.

#include <deque>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "script/check/check_context.h"
#include "script/registry.h"
#include "script/runtime/runtime.h"

namespace halvren::test {

// The engine's host-kind schemas as the checker's hook sees them.
script::runtime::SchemaLookup engineHostKindSchema(const void* table, std::string_view kind, std::string_view field);

struct CheckSource {
    std::string file;
    std::string text;
};

struct CheckedProject {
    // Parses and registers the sources after the foundation file. A parse
    // or registration fault is kept in `setupError`.
    explicit CheckedProject(std::initializer_list<CheckSource> sources, bool withSchemas = true);
    explicit CheckedProject(const std::vector<CheckSource>& sources, bool withSchemas = true);
    CheckedProject(const CheckedProject&) = delete;
    CheckedProject& operator=(const CheckedProject&) = delete;

    // Checks every project file in order; "ok", or the first fault as
    // "<file>:<line>: <message>" (another error by its name).
    std::string check();
    // One file only, by name.
    std::string checkFile(std::string_view file);
    // The warning list as "<file>:<line>: <message> [<note>|<note>|<note>]".
    std::vector<std::string> warnings() const;

    script::Arena arena;  // the checker's allocator
    std::deque<std::string> texts;
    std::vector<std::unique_ptr<script::Arena>> parseArenas;
    script::PackageRegistry registry;
    // The engine's natives, which the hooks' symbol lookup answers from.
    script::runtime::ScriptRuntime runtime;
    script::runtime::CheckHooks hooks;
    script::ScriptDiagnostic diagnostic;
    std::string setupError;
};

// One file "a.hvs" checked: "ok" or "a.hvs:<line>: <message>".
std::string checkOutcome(std::string_view text, bool withSchemas = true);

}  // namespace halvren::test
