// Lexes and parses arbitrary bytes as a function body and as an expression:
// any outcome but a crash, a hang or a sanitizer report is fine.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "script/parser.h"

using namespace halvren::script;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    for (int mode = 0; mode < 2; ++mode) {
        Arena arena;
        ParserState state(arena);
        ParseDiagnostic diagnostic;
        std::vector<std::string_view> locals;
        if (!beginParse(state, text, "fuzz.hvs", &diagnostic)) continue;
        state.inComponentBody = mode == 0;
        state.locals = &locals;
        if (mode == 0) {
            while (state.current.kind != TokenKind::end) {
                std::vector<ScriptStatement> list;
                if (!parseStatement(state, list)) break;
            }
        } else {
            (void)parseExpression(state);
        }
    }
    return 0;
}
