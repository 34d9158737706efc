// Parses arbitrary bytes as a project script and builds the entity table,
// aliases and texts from it; a first line of two letters is the language.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/log.h"
#include "classic/build_entity_table.h"
#include "script/arena.h"
#include "script/script_file.h"
#include "ui/ui_text_keys.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace halvren;
    setLogLevel(LogLevel::none);
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string_view language;
    if (bytes.size() >= 3 && bytes[2] == '\n') {
        language = bytes.substr(0, 2);
        bytes.remove_prefix(3);
    }
    script::Arena arena;
    script::ParseDiagnostic diagnostic;
    auto file = script::parseScriptFile(arena, bytes, "fuzz.hvs", diagnostic);
    if (!file) return 0;
    classic::setUiTextKeyHook(ui::uiTextIdByKey);
    classic::buildEntityTableFrom({&*file, 1}, language);
    return 0;
}
