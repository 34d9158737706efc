/*
 * Turns rule text into parsed calls for tests, and loads such text as a project's rules. The
 * single-call and single-value helpers wrap their input and go through parseRowCalls, which
 * reports a parse error as a test failure. The loaders reset the rules, switch on project mode,
 * feed in each call and then install the result.
 */
#include "support/row_calls.h"

#include <gtest/gtest.h>

#include <string>

#include "rules/row_load.h"
#include "rules/rows/dispatch.h"
#include "rules/rows/extra_store.h"
#include "rules/rows/row_call.h"
#include "script/script_file.h"

namespace halvren::testing {

namespace {

const script::ExprNode& nilNode() {
    // Static, so the reference handed out as a fallback stays valid.
    static const script::ExprNode node;
    return node;
}

}  // namespace

std::vector<const script::ExprNode*> parseRowCalls(script::Arena& arena, std::string_view text) {
    std::vector<const script::ExprNode*> calls;
    // Copied first because parseRowCall passes a temporary string, while the parsed nodes live on
    // in the arena.
    std::string_view kept = arena.copyText(text);
    script::ParseDiagnostic diagnostic;
    auto file = script::parseScriptFile(arena, kept, "rows.hvs", diagnostic);
    if (!file) {
        ADD_FAILURE() << "parse of " << text << " failed at line " << diagnostic.line << ": " << diagnostic.message;
        return calls;
    }
    for (const script::ScriptModule* module : file->modules)
        for (const script::ExprNode* call : module->calls) calls.push_back(call);
    return calls;
}

const script::ExprNode& parseRowCall(script::Arena& arena, std::string_view call) {
    auto calls = parseRowCalls(arena, std::string(call) + ";\n");
    if (calls.size() != 1) {
        ADD_FAILURE() << "not one call: " << call;
        return nilNode();
    }
    return *calls[0];
}

const script::ExprNode& parseRowValue(script::Arena& arena, std::string_view value) {
    // Wraps the value as a named argument, so 42 is parsed as T(v = 42) and the node of v is
    // returned.
    const script::ExprNode& call = parseRowCall(arena, "T(v = " + std::string(value) + ")");
    if (call.kind != script::ExprKind::call || call.ops.call->named.count != 1) return nilNode();
    return *call.ops.call->named[0].value;
}

void loadProjectExtraRows(std::string_view rows) {
    rules::resetRules();
    rules::setProjectMode(true);
    script::Arena& arena = rules::rulesArena();
    for (const script::ExprNode* call : parseRowCalls(arena, rows)) {
        // The parser overwrites this with its reason, which the failure message prints.
        rules::RowError code = rules::RowError::notAValue;
        ASSERT_TRUE(rules::parseExtraRow(arena, rules::extraRulesBuilder(), *call, code)) << rules::rowErrorText(code);
    }
    ASSERT_TRUE(rules::installRules(rules::rulesBuilder().record()));
    rules::installExtraRows(rules::extraRulesBuilder());
}

void loadProjectRows(std::string_view text) {
    rules::resetRules();
    rules::setProjectMode(true);
    for (const script::ExprNode* call : parseRowCalls(rules::rulesArena(), text))
        ASSERT_TRUE(rules::dispatchRowCall(*call, "rows.hvs"));
    ASSERT_TRUE(rules::installBuiltRows());
}

}  // namespace halvren::testing
