/*
 * Finds declarations by a linear walk over the loaded project's script records on each call, with
 * no index to keep up to date. The pointers it returns belong to that project and dangle once it
 * is closed or replaced.
 */
#include "rules/project_lookup.h"

#include "base/text.h"
#include "rules/project.h"

namespace halvren::rules {

std::optional<FoundDeclaration> findDeclaration(std::initializer_list<std::string_view> kinds, std::string_view name) {
    const LoadedProject* project = loadedProject();
    if (!project) return std::nullopt;
    for (const script::ScriptFile& file : project->scriptFiles) {
        for (const script::ScriptModule* module : file.modules) {
            for (const script::DataBlock& block : module->blocks) {
                bool kindMatches = false;
                for (std::string_view kind : kinds) kindMatches = kindMatches || block.kind == kind;
                // The first match wins, so a later declaration of the same name is not reached.
                if (kindMatches && text::equalsNoCase(block.name, name)) return FoundDeclaration{module, &block};
            }
        }
    }
    return std::nullopt;
}

bool hasProjectBattle(std::string_view name) { return findDeclaration({"battle"}, name).has_value(); }

}  // namespace halvren::rules
