// Lexes and parses arbitrary bytes as a whole .hvs file (as a project file
// and with the foundation's syntax), as a function body and as one
// expression: any outcome but a crash, a hang or a sanitizer report is fine.
#include <cstddef>
#include <cstdint>
#include <new>
#include <string_view>
#include <vector>

#include "script/lexer.h"
#include "script/parser.h"
#include "script/script_file.h"

using namespace halvren::script;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    for (bool foundation : {false, true}) {
        Arena arena;
        ParseDiagnostic diagnostic;
        (void)parseScriptFile(arena, text, "fuzz.hvs", diagnostic, foundation);
    }
    for (int mode = 0; mode < 2; ++mode) {
        Arena arena;
        ParserState state(arena);
        ParseDiagnostic diagnostic;
        LocalNames locals;
        if (!beginParse(state, text, "fuzz.hvs", &diagnostic)) continue;
        state.inComponentBody = mode == 0;
        state.locals = &locals;
        try {
            if (mode == 0) {
                while (state.current.kind != TokenKind::end) {
                    std::vector<ScriptStatement> list;
                    if (!parseStatement(state, list)) break;
                }
            } else {
                (void)parseExpression(state);
            }
        } catch (const std::bad_alloc&) {
        }
    }
    return 0;
}
