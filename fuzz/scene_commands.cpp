// Scene and dialog declarations of a parsed script turned into scriptlet
// commands and dialogue lines.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "classic/project_declarations.h"
#include "script/script_file.h"

namespace {

// Depth first: each block goes through both converters whatever its kind, then its sub-blocks do
// the same, so the recursion runs as deep as the parsed nesting.
void convertBlocks(halvren::script::Span<halvren::script::DataBlock> blocks) {
    for (const halvren::script::DataBlock& block : blocks) {
        (void)halvren::classic::sceneScriptOf(block);
        (void)halvren::classic::dialogLinesOf(block);
        convertBlocks(block.blocks);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace halvren;
    script::Arena arena;
    // The text is copied into the arena the parser also gets, so it lives as long as the blocks
    // walked below.
    const std::string_view text = arena.copyText(std::string_view(reinterpret_cast<const char*>(data), size));
    script::ParseDiagnostic diagnostic;
    auto file = script::parseScriptFile(arena, text, "scene.hvs", diagnostic);
    if (!file) return 0;
    for (const script::ScriptModule* module : file->modules) convertBlocks(module->blocks);
    return 0;
}
