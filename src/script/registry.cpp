/*
 * Builds a registry's lookup maps from its file list and answers block lookups from them.
 * Foundation files go first and give only their types; the modules of other files pass through
 * registerModule, which enters every kind of declaration under its qualified name and stops at the
 * first duplicate. registeredFiles is 0 while the maps change and is set again only on success,
 * which lets registerAddedFile choose between entering one file and a full rebuild. The maps point
 * at the files' declarations, so those must stay in place while the registry is used.
 */
#include "script/registry.h"

#include <new>

#include "base/memory_boundary.h"
#include "base/text.h"

namespace halvren::script {

namespace {

// Beyond this a lookup key does not fit and finds nothing.
constexpr std::size_t kKeyBytes = 256;

// An empty module leaves the bare name: "run" stays "run", while module "a::b" makes it
// "a::b::run".
std::string qualifiedName(std::string_view module, std::string_view name) {
    if (module.empty()) return std::string(name);
    return text::cat(module, "::", name);
}

// Overwrites the file, message, line and notes, so nothing of an earlier report shows through.
Error placeDiagnostic(ScriptDiagnostic& out, std::string_view file, std::uint32_t line, std::string message) {
    out.file = file;
    out.message = std::move(message);
    for (std::string& note : out.notes) note.clear();
    out.line = line;
    return Error::LinkError;
}

// Only the first segment counts: module "hero::x" is refused, "x::hero" is not.
bool reservedFirstSegment(std::string_view segment) {
    return segment == "classic" || segment == "foundation" || isReservedNamespace(segment);
}

// A failure leaves the entries made so far in the maps; registeredFiles then stays 0, so the next
// registration rebuilds them. Two modules may share a name as long as their declarations do not
// collide.
Status registerModule(PackageRegistry& registry, const ScriptFile& file, const ScriptModule& module,
                      ScriptDiagnostic& diagnostic) {
    const std::string_view name = module.name;
    registry.packages.emplace(name);
    const std::size_t cut = name.find("::");
    const std::string_view first = name.substr(0, cut);
    if (reservedFirstSegment(first))
        return placeDiagnostic(diagnostic, file.fileName, 0, text::cat(first, ": reserved package"));
    // For "a::b::c" this enters "a" and then "a::b"; the full name is already in. The step of 2
    // moves past the separator just found.
    for (std::size_t at = cut; at != std::string_view::npos; at = name.find("::", at + 2))
        registry.packages.emplace(name.substr(0, at));

    for (const ScriptFunction* function : module.functions) {
        std::string key = qualifiedName(name, function->name);
        if (!registry.functions.emplace(key, function).second)
            return definedTwiceDiagnostic(diagnostic, function->sourceFile, function->line, "", key);
    }
    // The index this module gets from the push_back at the end, so nothing may be added to modules
    // in between.
    const auto position = static_cast<std::uint32_t>(registry.modules.size());
    for (const ComponentDecl* component : module.components) {
        registry.declarationModules.emplace(component, position);
        std::string key = qualifiedName(name, component->name);
        if (!registry.components.emplace(key, component).second)
            return definedTwiceDiagnostic(diagnostic, file.fileName, component->line, "", key);
    }
    for (const TraitDecl* trait : module.traits) {
        registry.declarationModules.emplace(trait, position);
        std::string key = qualifiedName(name, trait->name);
        if (!registry.traits.emplace(key, trait).second)
            return definedTwiceDiagnostic(diagnostic, file.fileName, trait->line, "trait ", key);
        registry.traitOrder.emplace_back(std::move(key), trait);
    }
    HV_TRY(registerModuleTypes(registry, file.fileName, name, module, diagnostic));
    for (const DataBlock& block : module.blocks) {
        std::string qualified = qualifiedName(name, block.name);
        // The kind is part of the key, so "hero a::x" and "item a::x" can stand side by side; only
        // the same kind and name together clash.
        std::string key = declarationKey(block.kind, qualified);
        if (!registry.blocks.emplace(key, &block).second)
            return definedTwiceDiagnostic(diagnostic, file.fileName, block.line, "", key);
        // Comes after the duplicate test, so a kind is listed once per name, and before the move
        // below empties the string.
        registry.blockKindsByName[qualified].push_back(block.kind);
        registry.blockNames.emplace(std::move(qualified));
    }
    registry.modules.push_back(module);
    return {};
}

}  // namespace

Error definedTwiceDiagnostic(ScriptDiagnostic& out, std::string_view file, std::uint32_t line, std::string_view prefix,
                             std::string_view name) {
    return placeDiagnostic(out, file, line, text::cat(prefix, name, " is defined twice"));
}

std::string joinPath(std::string_view dir, std::string_view name) { return text::cat(dir, "/", name); }

std::string declarationKey(std::string_view kind, std::string_view name) { return text::cat(kind, " ", name); }

std::string moduleDeclarationKey(std::string_view kind, std::string_view module, std::string_view name) {
    return text::cat(kind, " ", module, "::", name);
}

bool isReservedNamespace(std::string_view name) {
    static constexpr std::string_view kNamespaces[] = {"object", "sound", "actor", "path",  "level",   "hero",
                                                       "scene",  "gui",   "item",  "battle", "fighter", "events"};
    for (std::string_view reserved : kNamespaces)
        if (name == reserved) return true;
    return false;
}

// Structs and enums share one map, so a struct and an enum of the same name in one module count as
// defined twice.
Status registerModuleTypes(PackageRegistry& registry, std::string_view fileName, std::string_view moduleName,
                           const ScriptModule& module, ScriptDiagnostic& diagnostic) {
    for (const TypeDecl* type : module.types) {
        if (type->isHost != 0)
            return placeDiagnostic(diagnostic, fileName, type->line,
                                   text::cat("host ", type->name,
                                             ": a data block kind's fields are the engine's (foundation/hosts.hvs)"));
        std::string key = qualifiedName(moduleName, type->name);
        if (!registry.types.emplace(key, RegisteredType{type, nullptr, 0}).second)
            return definedTwiceDiagnostic(diagnostic, fileName, type->line, "", key);
    }
    for (const EnumDecl* enumeration : module.enums) {
        std::string key = qualifiedName(moduleName, enumeration->name);
        if (!registry.types.emplace(key, RegisteredType{nullptr, enumeration, 1}).second)
            return definedTwiceDiagnostic(diagnostic, fileName, enumeration->line, "", key);
    }
    return {};
}

namespace {

// Runs once all modules are entered, since a later file may bring the clashing one. Packages also
// hold prefixes, so trait "a::b" clashes with module "a::b::c" too. Walking traitOrder instead of
// the unordered map makes the first clash reported the same each time.
Status checkTraitsAreNoModules(const PackageRegistry& registry, ScriptDiagnostic& diagnostic) {
    for (const auto& [name, trait] : registry.traitOrder)
        if (registry.packages.count(name) != 0)
            return placeDiagnostic(diagnostic, trait->sourceFile, trait->line,
                                   text::cat(name, " is both a trait and a module"));
    return {};
}

// Counts the files the maps describe only once a registration passed.
Status noteRegistered(PackageRegistry& registry, Status status) {
    registry.registeredFiles = status ? registry.files.size() : 0;
    return status;
}

}  // namespace

Status registerPackages(PackageRegistry& registry, ScriptDiagnostic& diagnostic) {
    registry.registeredFiles = 0;
    return noteRegistered(registry, withMemoryBoundary([&]() -> Status {
        registry.functions.clear();
        registry.components.clear();
        registry.traits.clear();
        registry.traitOrder.clear();
        registry.types.clear();
        registry.packages.clear();
        registry.blocks.clear();
        registry.blockNames.clear();
        registry.blockKindsByName.clear();
        registry.modules.clear();
        registry.declarationModules.clear();
        // Entered by hand because foundation modules skip registerModule, which fills packages for
        // the others. A trait with the bare name "foundation" therefore fails the trait-and-module
        // test.
        registry.packages.emplace("foundation");
        // The foundation file is told by its flag: a project's own file
        // called "engine.hvs" is registered as any other.
        for (const ScriptFile& file : registry.files) {
            // Types of foundation files go under "foundation" whatever their module is called;
            // their functions, components, traits and blocks are not entered.
            if (!file.foundation) continue;
            for (const ScriptModule* module : file.modules)
                HV_TRY(registerModuleTypes(registry, file.fileName, "foundation", *module, diagnostic));
        }
        // Files go in list order, so of two equal names the later declaration is the one reported.
        for (const ScriptFile& file : registry.files) {
            if (file.foundation) continue;
            for (const ScriptModule* module : file.modules) HV_TRY(registerModule(registry, file, *module, diagnostic));
        }
        return checkTraitsAreNoModules(registry, diagnostic);
    }));
}

// The maps must cover all files but the last: with 5 files, a count of 4 enters just the new one,
// while 3 rebuilds. With a single file, 0 + 1 would match as well, so 0 is tested apart; otherwise
// "foundation" would never be entered. Only counts are compared, so after changing an earlier file
// call registerPackages.
Status registerAddedFile(PackageRegistry& registry, ScriptDiagnostic& diagnostic) {
    // A foundation file's types go before every other file's, so adding one
    // rebuilds; so does adding to maps never built or not current.
    if (registry.files.empty() || registry.files.back().foundation || registry.registeredFiles == 0 ||
        registry.registeredFiles + 1 != registry.files.size())
        return registerPackages(registry, diagnostic);
    registry.registeredFiles = 0;
    return noteRegistered(registry, withMemoryBoundary([&]() -> Status {
        const ScriptFile& file = registry.files.back();
        for (const ScriptModule* module : file.modules) HV_TRY(registerModule(registry, file, *module, diagnostic));
        // A new module may be named like an earlier trait: all traits again,
        // in their order, as a rebuild would test them.
        return checkTraitsAreNoModules(registry, diagnostic);
    }));
}

namespace {

// Finds the owner by address, which works only while the module copies refer to the same block
// storage as the originals. The result points into registry.modules, so a later registration may
// leave it dangling.
const ScriptModule* moduleHolding(const PackageRegistry& registry, const DataBlock* block) {
    for (const ScriptModule& module : registry.modules)
        if (module.blocks.count != 0 && block >= module.blocks.begin() && block < module.blocks.end()) return &module;
    return nullptr;
}

std::optional<BlockMatch> lookUp(const PackageRegistry& registry, const std::string& key) {
    auto found = registry.blocks.find(key);
    if (found == registry.blocks.end()) return std::nullopt;
    const ScriptModule* module = moduleHolding(registry, found->second);
    if (module == nullptr) return std::nullopt;
    return BlockMatch{module, found->second};
}

}  // namespace

// Tries the module's own block first, then the name as given: for module "a", kind "item" and name
// "key" that is "item a::key", then "item key". The second try also finds a name that is already
// qualified, such as "b::key".
std::optional<BlockMatch> findBlock(const PackageRegistry& registry, std::string_view module, std::string_view kind,
                                    std::string_view name) {
    std::string first = module.empty() ? declarationKey(kind, name) : moduleDeclarationKey(kind, module, name);
    std::string second = declarationKey(kind, name);
    // Either key being too long ends the search, even if the other would fit: kind "item", a
    // 200-byte module and a 60-byte name make 267 bytes, so the 65-byte second key is not tried
    // either.
    if (first.size() >= kKeyBytes || second.size() >= kKeyBytes || registry.blocks.empty()) return std::nullopt;
    if (auto match = lookUp(registry, first)) return match;
    return lookUp(registry, second);
}

std::optional<BlockMatch> findBlockOfKind(const PackageRegistry& registry, std::string_view module,
                                          std::string_view kind, std::string_view name) {
    if (kind != "fighter") return findBlock(registry, module, kind, name);
    // Both fighter keys are tried before any hero key, so a fighter found by its bare name wins
    // over a hero in the module itself. The fallback runs one way: asking for "hero" does not find
    // a fighter.
    if (auto match = findBlock(registry, module, "fighter", name)) return match;
    return findBlock(registry, module, "hero", name);
}

}  // namespace halvren::script
