// Parses arbitrary bytes as a project file, dispatches every top-level call
// as a row, installs, and prints every call and every row in force: any
// outcome but a crash, a hang or a sanitizer report is fine. Kind and field
// names for mutations: -dict=fuzz/rule_rows.dict.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/log.h"
#include "rules/row_load.h"
#include "rules/rules.h"
#include "rules/script_source.h"
#include "script/script_file.h"

using namespace halvren;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    setLogLevel(LogLevel::none);
    rules::resetRules();
    rules::setProjectMode(true);
    auto text = rules::keepRulesSource(std::string(reinterpret_cast<const char*>(data), size));
    if (!text) return 0;
    script::ParseDiagnostic diagnostic;
    auto file = script::parseScriptFile(rules::rulesArena(), *text, "fuzz.hvs", diagnostic);
    if (!file) return 0;
    std::string out;
    for (const script::ScriptModule* module : file->modules) {
        for (const script::ExprNode* call : module->calls) {
            (void)rules::formatScriptSource(out, *call);
            if (!rules::dispatchRowCall(*call, "fuzz.hvs")) return 0;
        }
    }
    (void)rules::installBuiltRows();
    (void)rules::writeActiveRows(out);
    (void)rules::writeTunables(out);
    return 0;
}
