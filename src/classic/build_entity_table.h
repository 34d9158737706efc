#pragma once

// Builds the entity table from the class files and a project's declarations.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "script/script_file.h"

namespace halvren::classic {

// A project declaration: a top-level data block of a module, or a member of
// a level or battle block (then with its level's name).
struct ProjectDeclaration {
    const script::DataBlock* block = nullptr;
    const script::ScriptModule* module = nullptr;
    std::optional<std::string_view> levelName;
};

// The lookups over a project's parsed files. Names, module names and kind
// names compare byte for byte; the first match in file, module and
// declaration order wins.
class ProjectDeclarations {
public:
    explicit ProjectDeclarations(std::span<const script::ScriptFile> files) : files_(files) {}

    // "level/member": the member of the first level or battle of that name
    // that has one.
    std::optional<ProjectDeclaration> findLevelMember(std::string_view text) const;
    // "module::name", split at the last "::".
    std::optional<ProjectDeclaration> findQualifiedDeclaration(std::string_view text,
                                                               std::optional<std::string_view> kind,
                                                               const script::DataBlock* skip) const;
    // `name` joined to the module's name first, then as written.
    std::optional<ProjectDeclaration> findDeclarationOfKind(const script::ScriptModule& module, std::string_view name,
                                                            std::string_view kind) const;
    // Through classic_id, same_as, the parent and then the auto ids; none
    // past 16 steps.
    std::optional<std::uint32_t> classicIdOfDeclaration(const ProjectDeclaration& declaration,
                                                        std::uint32_t depth = 0) const;

    std::span<const script::ScriptFile> files() const { return files_; }
    // Entity name to the id the build gave it.
    std::unordered_map<std::string, std::uint32_t> autoIds;

private:
    std::span<const script::ScriptFile> files_;
};

// "level/member" for a member, "module::name" or the plain name otherwise.
std::string entityNameOf(const ProjectDeclaration& declaration);

// The text language index of a two-letter code (en 0, pl 2, de 3, fr 4,
// ru 5, nl 6, es 7, it 8, hu 9), ignoring case; 0 for anything else.
std::uint8_t languageIndexOf(std::string_view code);

// The auto id of an entity name before reserved ids move it.
std::uint32_t autoIdOf(std::string_view entityName);

// A UI text key to its text number; installed by the interface at start-up.
using UiTextKeyHook = std::optional<std::uint32_t> (*)(std::string_view key);
void setUiTextKeyHook(UiTextKeyHook hook);
UiTextKeyHook uiTextKeyHook();

// Builds and installs the entity table, its party order and aliases, and
// the project's texts and language from the parsed files. Problems are
// logged ("entities: ", "texts: ", rows without id or text); what was
// installed before an error stays.
void buildEntityTableFrom(std::span<const script::ScriptFile> files, std::string_view languageCode);

// With a project loaded: buildEntityTableFrom its files and its manifest's
// language. Does nothing outside project mode.
void buildEntityTable();

// The alias table of the last build: entity name to the name its same_as
// gives.
const std::unordered_map<std::string, std::string>& entityAliases();

}  // namespace halvren::classic
