#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "script/script_file.h"
#include "script/syntax.h"

namespace halvren::test {

// S-expression forms of parse trees, so that tests state trees as text.
std::string exprTree(const script::ExprNode* node);
std::string statementsTree(script::StatementList list);

// Parses one expression; the text of its tree, or "error <line>: <message>".
// Inside a component body when `component` is set; `locals` are declared.
std::string parseExprTree(std::string_view text, bool component = false, std::initializer_list<std::string_view> locals = {});
// Parses a function body given as "{ ... }" with the named locals declared.
std::string parseBodyTree(std::string_view text, bool component = false, std::initializer_list<std::string_view> locals = {});

// A whole file parsed, with the arena and the copy of the text it points into.
struct ParsedScript {
    script::Arena arena;
    script::ParseDiagnostic diagnostic;
    Result<script::ScriptFile> file = Error::Unexpected;
    std::string text;
};
std::unique_ptr<ParsedScript> parseScript(std::string_view text, std::string_view fileName, bool foundation = false);
// "error <line>: <message>" of a failed parse, or "ok".
std::string parseOutcome(std::string_view text, std::string_view fileName, bool foundation = false);

}  // namespace halvren::test
