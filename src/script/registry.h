#pragma once

// The package registry of a level's scripts: every declaration of the
// registered files under its qualified name, and the builders of the
// qualified names and lookup keys the script side shares.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/result.h"
#include "script/declarations.h"
#include "script/diagnostics.h"
#include "script/script_file.h"

namespace halvren::script {

// Filled by the checker, one floor up.
namespace runtime {
struct ComponentLayout;
}

// A struct (tag 0) or an enum (tag 1) of the types map.
struct RegisteredType {
    const TypeDecl* record = nullptr;
    const EnumDecl* enumeration = nullptr;
    std::uint8_t tag = 0;
};

// Keys compare byte for byte. A rebuild clears the maps but keeps their
// capacity; the layouts and the warning list are the checker's.
struct PackageRegistry {
    std::vector<ScriptFile> files;  // the foundation file first
    std::vector<ScriptModule> modules;  // copies, foundation file excluded
    std::unordered_map<std::string, const ScriptFunction*> functions;
    std::unordered_map<std::string, const ComponentDecl*> components;
    std::unordered_map<std::string, const TraitDecl*> traits;
    std::unordered_map<std::string, RegisteredType> types;
    std::unordered_map<const ComponentDecl*, const runtime::ComponentLayout*> componentLayouts;
    std::vector<ScriptDiagnostic> warnings;
    std::size_t savedWarningCount = 0;
    // Every module name and each of its "::" prefixes, as views of the module
    // names (which the files' arenas hold), so that a long path costs no copy
    // per prefix.
    std::unordered_set<std::string_view> packages;
    std::unordered_map<std::string, const DataBlock*> blocks;
    std::unordered_set<std::string> blockNames;
    // Per qualified block name, the kinds of the blocks that bear it, so that
    // an import finds its candidates without going through every key.
    std::unordered_map<std::string, std::vector<std::string_view>> blockKindsByName;
    // The traits in the order they were entered, for the trait-and-module test.
    std::vector<std::pair<std::string, const TraitDecl*>> traitOrder;
    // Each trait and component declaration's position in `modules`.
    std::unordered_map<const void*, std::uint32_t> declarationModules;
    // How many leading files the maps describe: set by a registration that
    // passed; 0 before the first and after one that failed.
    std::size_t registeredFiles = 0;
};

// Rebuilds the maps and the module list from the file list. Errors:
// LinkError with the diagnostic written, OutOfMemory.
Status registerPackages(PackageRegistry& registry, ScriptDiagnostic& diagnostic);
// As registerPackages after appending one file, with the same outcome and
// diagnostic, but when the maps describe every file before it only the new
// file's declarations are entered, so adding files one by one stays linear.
Status registerAddedFile(PackageRegistry& registry, ScriptDiagnostic& diagnostic);
// One module's structs and enums under `moduleName`; a host declaration fails.
Status registerModuleTypes(PackageRegistry& registry, std::string_view fileName, std::string_view moduleName,
                           const ScriptModule& module, ScriptDiagnostic& diagnostic);

// "<prefix><name> is defined twice" as a LinkError diagnostic.
Error definedTwiceDiagnostic(ScriptDiagnostic& out, std::string_view file, std::uint32_t line, std::string_view prefix,
                             std::string_view name);

std::string joinPath(std::string_view dir, std::string_view name);       // "dir/name"
std::string declarationKey(std::string_view kind, std::string_view name);  // "kind name"
// "kind module::name", the "::" always written.
std::string moduleDeclarationKey(std::string_view kind, std::string_view module, std::string_view name);
// The twelve engine namespaces ("object" … "events"), exact.
bool isReservedNamespace(std::string_view name);

struct BlockMatch {
    const ScriptModule* module = nullptr;
    const DataBlock* block = nullptr;
};
std::optional<BlockMatch> findBlock(const PackageRegistry& registry, std::string_view module, std::string_view kind,
                                    std::string_view name);
// As findBlock; kind "fighter" also finds a hero block.
std::optional<BlockMatch> findBlockOfKind(const PackageRegistry& registry, std::string_view module,
                                          std::string_view kind, std::string_view name);

}  // namespace halvren::script

namespace halvren::script {

// A name as a registry map knows it: qualified names as written; else the
// module's own name, then each used namespace, then the bare name.
template <class Map>
auto resolveDeclaration(const Map& map, const ScriptModule* module, std::string_view name) ->
    typename Map::mapped_type {
    auto at = [&](const std::string& key) -> typename Map::mapped_type {
        auto found = map.find(key);
        return found == map.end() ? typename Map::mapped_type{} : found->second;
    };
    if (name.find("::") != std::string_view::npos) return at(std::string(name));
    if (module != nullptr) {
        if (!module->name.empty())
            if (auto found = at(std::string(module->name) + "::" + std::string(name))) return found;
        for (std::string_view use : module->uses)
            if (auto found = at(std::string(use) + "::" + std::string(name))) return found;
    }
    return at(std::string(name));
}

}  // namespace halvren::script
