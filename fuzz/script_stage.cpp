// The level start's script stage over one or two fuzzed project files (the
// input split at its first "\n%%\n"): parse, link, register and check; then
// the objects of every top-level block and of its sub-blocks. Any outcome but
// a crash, a hang or a sanitizer report is fine.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/log.h"
#include "core/hooks/engine_hooks.h"
#include "rules/project.h"
#include "script/runtime/runtime.h"
#include "world/objects/block_objects.h"
#include "world/levels/script_stage.h"
#include "world/state/world.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace halvren;
    static const bool quiet = (setLogLevel(LogLevel::none), true);
    (void)quiet;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<rules::ProjectSourceFile> sources;
    const std::size_t split = text.find("\n%%\n");
    if (split == std::string_view::npos) {
        sources.push_back({"a.hvs", std::string(text)});
    } else {
        sources.push_back({"a.hvs", std::string(text.substr(0, split))});
        sources.push_back({"b/c.hvs", std::string(text.substr(split + 4))});
    }
    world::state::World world;
    if (!world::runScriptStage(world, &sources, world::LevelStartOptions{}, world.source_names)) return 0;
    // At most a few hundred objects: the input's size bounds the blocks, not their archetypes' children.
    std::size_t made = 0;
    for (const script::ScriptModule& module : world.registry.modules)
        for (const script::DataBlock& block : module.blocks) {
            if (++made > 256) return 0;
            auto object = world::createObjectFromBlock(world, &module, block, {}, {}, nullptr);
            if (!object || *object == nullptr) continue;
            const std::string name((*object)->name);
            (void)world::createChildObjects(world, &module, block, name, false);
        }
    return 0;
}
