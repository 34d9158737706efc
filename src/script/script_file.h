#pragma once

// A parsed .hvs file and the parser's entry points.

#include <string_view>
#include <vector>

#include "base/result.h"
#include "script/arena.h"
#include "script/declarations.h"
#include "script/parser.h"

namespace halvren::script {

// One parsed source file: its modules, the top-level module first.
struct ScriptFile {
    std::string_view fileName;
    Span<ScriptModule*> modules;
    // The list as parsed, once linking has rewritten `modules`; empty before.
    Span<ScriptModule*> parsedModules;
    // The built-in foundation file. Told by this flag, never by the name, so
    // a project's own "engine.hvs" gets no engine-only syntax.
    bool foundation = false;
};

// Parses a whole .hvs text. On failure the diagnostic holds the line and the
// message (its file left empty for the caller), and the error is ParseError,
// a lexical error or OutOfMemory. Records live in `arena`; so must `text`.
Result<ScriptFile> parseScriptFile(Arena& arena, std::string_view text, std::string_view fileName,
                                   ParseDiagnostic& diagnostic, bool foundation = false);

// The declaration parsers, for the module parser and for each other.
Status parseModule(ParserState& s, std::string_view qualifiedName, TokenKind closing);
Result<TraitDecl*> parseTrait(ParserState& s, std::string_view moduleName);
Result<Span<std::string_view>> parseTraitList(ParserState& s);
Result<DataBlock> parseBlockDecl(ParserState& s);

}  // namespace halvren::script
