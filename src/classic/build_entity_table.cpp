/*
 * Turns the parsed script declarations of a project into the entity table, the aliases, and the
 * name and examine texts. A build runs in a fixed order: explicit ids are reserved, auto ids are
 * handed out around them, and only then can ids be resolved for entries and texts.
 * ProjectDeclarations does the lookups, following same_as and archetype links to the declaration
 * that settles the id. Aliases, auto ids and the UI text hook sit in one program-wide state; a
 * build refills the first two and leaves the hook alone. Many names are views into the script
 * files, which must outlive the build.
 */
#include "classic/build_entity_table.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <new>
#include <set>
#include <vector>

#include "base/log.h"
#include "base/program_state.h"
#include "base/text.h"
#include "classic/classic_texts.h"
#include "classic/entity_table.h"
#include "classic/legacy_text.h"
#include "data/level/row_cache_generation.h"
#include "rules/project.h"
#include "rules/rules.h"

namespace halvren::classic {

namespace {

using script::DataBlock;
using script::ExprKind;
using script::ExprNode;
using script::ScriptModule;
using script::ValueKind;

// Ends same_as and archetype chains that run in a circle, and bounds the descent into nested
// blocks. Depths 0 to 16 are worked on, so a chain may pass through 17 declarations.
constexpr std::uint32_t kDepthLimit = 16;
constexpr std::uint32_t kAutoIdFirst = 1000000;

struct BuildState {
    std::unordered_map<std::string, std::string> aliases;
    std::unordered_map<std::string, std::uint32_t> autoIds;
    UiTextKeyHook uiTextKey = nullptr;
};

BuildState& buildState() {
    static BuildState state;
    return state;
}

// The hook is carried over the reset because setUiTextKeyHook installs it and no build does;
// without it, rows that give a key instead of an id would find no number.
const bool buildStateReset = registerProgramStateReset([] {
    const UiTextKeyHook hook = buildState().uiTextKey;
    buildState() = BuildState{};
    buildState().uiTextKey = hook;
});

bool isEntityKind(std::string_view kind) {
    for (std::string_view k : {"fighter", "hero", "weapon", "item", "actor", "obstacle", "area", "anim", "active_anim"})
        if (kind == k) return true;
    return false;
}

bool isLevelKind(std::string_view kind) { return kind == "level" || kind == "battle"; }

// The first field of that name wins. Null means there is none, and the literal and name readers
// below accept null, so calls can be nested without a check.
const ExprNode* firstField(const DataBlock& block, std::string_view name) {
    for (const script::BlockField& field : block.fields)
        if (field.name == name) return field.value;
    return nullptr;
}

// A name written plainly (an identifier or a qualified name), as written.
std::optional<std::string_view> plainName(const ExprNode* value) {
    if (value == nullptr) return std::nullopt;
    if (value->kind == ExprKind::qualifiedName) return value->ops.text.name;
    if (value->kind == ExprKind::name) return value->ops.name.name;
    return std::nullopt;
}

std::optional<std::string_view> stringLiteral(const ExprNode* value) {
    if (value != nullptr && value->kind == ExprKind::literal && value->ops.literal.kind == ValueKind::string)
        return value->ops.literal.payload.s;
    return std::nullopt;
}

std::optional<double> numberLiteral(const ExprNode* value) {
    if (value == nullptr || value->kind != ExprKind::literal) return std::nullopt;
    if (value->ops.literal.kind == ValueKind::int_) return value->ops.literal.payload.i;
    if (value->ops.literal.kind == ValueKind::float_) return value->ops.literal.payload.f;
    return std::nullopt;
}

// A number truncated to a 32-bit id; out-of-range floats give 0 rather than
// an undefined conversion.
std::uint32_t truncatedId(double number) {
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(script::floatAsInt64(number)));
}

std::string_view afterLastColons(std::string_view name) {
    const std::size_t at = name.rfind("::");
    return at == std::string_view::npos ? name : name.substr(at + 2);
}

// The text of a value where a field is read as a text.
std::optional<std::string_view> valueText(const ExprNode* value) {
    if (auto s = stringLiteral(value)) return s;
    if (value != nullptr && value->kind == ExprKind::objectRef) return value->ops.text.name;
    if (auto name = plainName(value)) return afterLastColons(*name);
    return std::nullopt;
}

struct KindedName {
    std::string_view name;
    std::optional<std::string_view> kind;
};

// "pkg::thing<item>" → pkg::thing and item.
KindedName takeKind(std::string_view name) {
    if (name.size() >= 3 && name.back() == '>') {
        const std::size_t open = name.rfind('<');
        if (open != std::string_view::npos)
            return {name.substr(0, open), name.substr(open + 1, name.size() - open - 2)};
    }
    return {name, std::nullopt};
}

// Visits in file, module and block order, which decides the order of the entries and which of two
// texts with the same id is stored last. Nested blocks are left to the visitor.
template <class Visit>
void forEachTopLevel(std::span<const script::ScriptFile> files, Visit&& visit) {
    for (const script::ScriptFile& file : files)
        for (const ScriptModule* module : file.modules)
            for (const DataBlock& block : module->blocks) visit(file, *module, block);
}

// Heroes get 4 here like the remaining kinds; buildEntityTableFrom changes fighters and heroes of
// the party to 0 afterwards.
std::uint8_t entryKindOf(std::string_view kind) {
    if (kind == "fighter") return 1;
    if (kind == "weapon") return 2;
    if (kind == "item") return 3;
    return 4;
}

// An empty result marks a call that is not a text row, and the row loop passes over it without a
// warning.
std::string_view tableKindOf(std::string_view rowKind) {
    if (rowKind == "UiText" || rowKind == "Examine" || rowKind == "AreaExamine") return rowKind;
    return {};
}

struct TextTables {
    std::map<std::int32_t, std::string> names, examine, areaExamine;
};

// Two failures are kept apart. A failed conversion is thrown as bad_alloc, so the catch around the
// text step handles it; a conversion that yields no text falls back to the text as given.
std::string legacyText(std::string_view text) {
    auto converted = utf8ToLegacyText(text);
    if (!converted) throw std::bad_alloc();
    return *converted ? std::move(**converted) : std::string(text);
}

// Members are visited before the block's own fields, so where a block and its member resolve to
// one id, the block's text is stored last and stays. A declaration without an id gives no text.
void collectEntityTexts(const ProjectDeclarations& project, TextTables& tables, const ProjectDeclaration& declaration,
                        std::uint32_t depth) {
    if (depth > kDepthLimit) return;
    const DataBlock& block = *declaration.block;
    // A level passes its own name down and other blocks pass on what they were given, so blocks
    // nested deeper inside a member of level cave are still named cave/...
    const std::optional<std::string_view> memberLevel =
        isLevelKind(block.kind) ? std::optional<std::string_view>(block.name) : declaration.levelName;
    for (const DataBlock& member : block.blocks)
        collectEntityTexts(project, tables, {&member, declaration.module, memberLevel}, depth + 1);
    for (const script::BlockField& field : block.fields) {
        if (field.name != "name" && field.name != "examine") continue;
        const auto text = valueText(field.value);
        if (!text) continue;
        const auto id = project.classicIdOfDeclaration(declaration);
        if (!id) continue;
        // The examine text of an area has a table of its own; names of all kinds share one table,
        // which also takes the UiText rows.
        auto& table = field.name == "name" ? tables.names : block.kind == "area" ? tables.areaExamine : tables.examine;
        table[static_cast<std::int32_t>(*id)] = legacyText(*text);
    }
}

struct RowFields {
    const ExprNode* id = nullptr;
    const ExprNode* key = nullptr;
    const ExprNode* text = nullptr;
};

// The first of repeated arguments counts. Missing ones stay null and are reported by the caller
// through the failed number or text.
RowFields rowFields(const ExprNode& call) {
    RowFields fields;
    for (const script::NamedArg& arg : call.ops.call->named) {
        if (arg.name == "id" && fields.id == nullptr) fields.id = arg.value;
        if (arg.name == "key" && fields.key == nullptr) fields.key = arg.value;
        if (arg.name == "text" && fields.text == nullptr) fields.text = arg.value;
    }
    return fields;
}

// An id beats a key: once an id is written, a failed lookup gives no number and the key isn't
// tried. A text id with "::" is looked up as module and name, another one as level/member. A key
// needs the hook to be installed.
std::optional<std::uint32_t> rowNumber(const ProjectDeclarations& project, const RowFields& fields) {
    if (fields.id != nullptr) {
        if (auto number = numberLiteral(fields.id)) return truncatedId(*number);
        const auto text = valueText(fields.id);
        if (!text) return std::nullopt;
        const auto found = text->find("::") != std::string_view::npos
                               ? project.findQualifiedDeclaration(*text, std::nullopt, nullptr)
                               : project.findLevelMember(*text);
        return found ? project.classicIdOfDeclaration(*found) : std::nullopt;
    }
    std::optional<std::string_view> key = plainName(fields.key);
    if (!key) key = stringLiteral(fields.key);
    if (!key && fields.key != nullptr && fields.key->kind == ExprKind::objectRef) key = fields.key->ops.text.name;
    const UiTextKeyHook hook = buildState().uiTextKey;
    if (!key || hook == nullptr) return std::nullopt;
    return hook(*key);
}

// Joins all texts in one string and hands out views into it. With "ab" and "cde" the string is
// "abcde" and the views start at 0 and 2.
ClassicTextTable packTexts(const std::map<std::int32_t, std::string>& texts) {
    std::size_t size = 0;
    for (const auto& [number, text] : texts) size += text.size();
    // The string lives on the heap so that moving the table moves just the pointer; a short string
    // held by value could take its characters along and leave the views dangling.
    auto bytes = std::make_unique<std::string>();
    bytes->reserve(size);
    for (const auto& [number, text] : texts) *bytes += text;
    ClassicTextTable table;
    std::size_t at = 0;
    // This pass must run in the same map order as the one that joined the texts, and only after
    // it, because appending could move the characters.
    for (const auto& [number, text] : texts) {
        table.texts[number] = std::string_view(*bytes).substr(at, text.size());
        at += text.size();
    }
    table.bytes = std::move(bytes);
    return table;
}

// Moves the texts out, so the source map can be used for this once.
data::InfTable inTable(std::map<std::int32_t, std::string>& texts) {
    data::InfTable table;
    for (auto& [number, text] : texts) table[number] = std::move(text);
    return table;
}

}  // namespace

// Splits at the first slash, so cave/door/lock means member door/lock of level cave. The level's
// module is not compared, and the first matching member in file order wins.
std::optional<ProjectDeclaration> ProjectDeclarations::findLevelMember(std::string_view text) const {
    const std::size_t slash = text.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    const std::string_view level = text.substr(0, slash);
    const std::string_view member = text.substr(slash + 1);
    for (const script::ScriptFile& file : files_)
        for (const ScriptModule* module : file.modules)
            for (const DataBlock& block : module->blocks) {
                if (!isLevelKind(block.kind) || block.name != level) continue;
                for (const DataBlock& m : block.blocks)
                    if (m.name == member) return ProjectDeclaration{&m, module, block.name};
            }
    return std::nullopt;
}

// Splits at the last "::", so a::b::c means c in module a::b, and ::c means c in a module without
// a name. Only top-level blocks are searched. The skip argument keeps a block from finding itself
// through its own same_as.
std::optional<ProjectDeclaration> ProjectDeclarations::findQualifiedDeclaration(std::string_view text,
                                                                                std::optional<std::string_view> kind,
                                                                                const DataBlock* skip) const {
    const std::size_t at = text.rfind("::");
    if (at == std::string_view::npos || text.size() <= 1) return std::nullopt;
    const std::string_view moduleName = text.substr(0, at);
    const std::string_view name = text.substr(at + 2);
    for (const script::ScriptFile& file : files_)
        for (const ScriptModule* module : file.modules) {
            if (module->name != moduleName) continue;
            for (const DataBlock& block : module->blocks)
                if (block.name == name && (!kind || block.kind == *kind) && &block != skip)
                    return ProjectDeclaration{&block, module, std::nullopt};
        }
    return std::nullopt;
}

// Tries the name inside the given module first, then as written. From module town, the name
// shop::lamp is tried as town::shop::lamp and then as shop::lamp. A name still without "::" is
// sought in modules that have no name.
std::optional<ProjectDeclaration> ProjectDeclarations::findDeclarationOfKind(const ScriptModule& module,
                                                                             std::string_view name,
                                                                             std::string_view kind) const {
    std::vector<std::string> tries;
    if (!module.name.empty()) tries.push_back(text::cat(module.name, "::", name));
    tries.emplace_back(name);
    for (const std::string& attempt : tries) {
        if (attempt.find("::") != std::string::npos) {
            if (auto found = findQualifiedDeclaration(attempt, kind, nullptr)) return found;
            continue;
        }
        for (const script::ScriptFile& file : files_)
            for (const ScriptModule* m : file.modules) {
                if (!m->name.empty()) continue;
                for (const DataBlock& block : m->blocks)
                    if (block.kind == kind && block.name == attempt) return ProjectDeclaration{&block, m, std::nullopt};
            }
    }
    return std::nullopt;
}

// The sources are tried in rank order: a numeric classic_id, same_as, the archetype, then the auto
// ids. A same_as or archetype that leads nowhere gives no id and doesn't fall through to the next
// source. The auto ids must be filled in before this can answer for a bare declaration.
std::optional<std::uint32_t> ProjectDeclarations::classicIdOfDeclaration(const ProjectDeclaration& declaration,
                                                                          std::uint32_t depth) const {
    if (depth > kDepthLimit) return std::nullopt;
    const DataBlock& block = *declaration.block;
    if (auto number = numberLiteral(firstField(block, "classic_id"))) return truncatedId(*number);
    const ExprNode* sameAs = firstField(block, "same_as");
    if (auto name = plainName(sameAs)) {
        const KindedName target = takeKind(*name);
        const auto found = findQualifiedDeclaration(target.name, target.kind, &block);
        return found ? classicIdOfDeclaration(*found, depth + 1) : std::nullopt;
    }
    if (auto path = stringLiteral(sameAs)) {
        const auto found = findLevelMember(*path);
        return found ? classicIdOfDeclaration(*found, depth + 1) : std::nullopt;
    }
    if (!block.archetype.empty()) {
        auto parent = findDeclarationOfKind(*declaration.module, block.archetype, block.kind);
        // A fighter may be built on a hero, so the second search is made when no fighter has that
        // name.
        if (!parent && block.kind == "fighter") parent = findDeclarationOfKind(*declaration.module, block.archetype, "hero");
        return parent ? classicIdOfDeclaration(*parent, depth + 1) : std::nullopt;
    }
    const auto found = autoIds.find(entityNameOf(declaration));
    return found == autoIds.end() ? std::nullopt : std::optional<std::uint32_t>(found->second);
}

// The level name replaces the module name, so members with equal level and member names in two
// modules share one entity name, and with it one auto id.
std::string entityNameOf(const ProjectDeclaration& declaration) {
    if (declaration.levelName) return text::cat(*declaration.levelName, "/", declaration.block->name);
    if (declaration.module->name.empty()) return std::string(declaration.block->name);
    return text::cat(declaration.module->name, "::", declaration.block->name);
}

// Case is ignored, so DE gives 3. Unlisted codes and those not two characters long, such as en-GB,
// give 0, the same as English.
std::uint8_t languageIndexOf(std::string_view code) {
    if (code.size() != 2) return 0;
    const std::string lower = text::toLowerAscii(code);
    constexpr std::pair<std::string_view, std::uint8_t> kCodes[] = {
        {"en", 0}, {"pl", 2}, {"de", 3}, {"fr", 4}, {"ru", 5}, {"nl", 6}, {"es", 7}, {"it", 8}, {"hu", 9},
    };
    for (const auto& [word, index] : kCodes)
        if (lower == word) return index;
    return 0;
}

// A 32-bit FNV-1a hash over the lower-cased name, brought into 1000000 to 900999999, which also
// fits a signed 32-bit table key. The empty name hashes to 2166136261, leaves 366136261 and gives
// 367136261. Names that differ only in ASCII case get the same number here; the build then moves
// one of them on.
std::uint32_t autoIdOf(std::string_view entityName) {
    std::uint32_t hash = 0x811C9DC5u;
    for (char c : entityName) {
        hash ^= static_cast<unsigned char>(text::lowerAscii(c));
        hash *= 16777619u;
    }
    return hash % 900000000u + kAutoIdFirst;
}

void setUiTextKeyHook(UiTextKeyHook hook) { buildState().uiTextKey = hook; }

UiTextKeyHook uiTextKeyHook() { return buildState().uiTextKey; }

// Refers to the shared state, so the contents change with the next build or program reset.
const std::unordered_map<std::string, std::string>& entityAliases() { return buildState().aliases; }

void buildEntityTableFrom(std::span<const script::ScriptFile> files, std::string_view languageCode) {
    ProjectDeclarations project(files);
    BuildState& state = buildState();
    // Each step logs its own failure and the steps after it still run on
    // what was made, as start-up goes on without a full table.
    try {
        // Party names and reserved ids.
        std::vector<std::string_view> party;
        // Explicit ids of blocks and their direct members are gathered before the first auto id is
        // given out, so a generated id can't take a number written in a script.
        std::set<std::uint32_t> reserved;
        forEachTopLevel(files, [&](const script::ScriptFile&, const ScriptModule&, const DataBlock& block) {
            if (block.kind == "game")
                for (const script::BlockField& field : block.fields) {
                    if (field.name != "party" || field.value == nullptr || field.value->kind != ExprKind::listLiteral)
                        continue;
                    for (const ExprNode* item : field.value->ops.list.items)
                        if (auto name = plainName(item)) party.push_back(*name);
                }
            if (auto n = numberLiteral(firstField(block, "classic_id"))) reserved.insert(truncatedId(*n));
            for (const DataBlock& member : block.blocks)
                if (auto n = numberLiteral(firstField(member, "classic_id"))) reserved.insert(truncatedId(*n));
        });

        // Auto ids, in byte order of the entity names.
        std::vector<std::string> names;
        forEachTopLevel(files, [&](const script::ScriptFile&, const ScriptModule& module, const DataBlock& block) {
            const bool bare = block.archetype.empty() && firstField(block, "classic_id") == nullptr &&
                              firstField(block, "same_as") == nullptr;
            if (isEntityKind(block.kind) && bare) names.push_back(entityNameOf({&block, &module, std::nullopt}));
            if (!isLevelKind(block.kind)) return;
            for (const DataBlock& member : block.blocks) {
                const bool memberBare = member.archetype.empty() && firstField(member, "classic_id") == nullptr &&
                                        firstField(member, "same_as") == nullptr;
                // A level member without a name or examine text gets no auto id, and later no
                // entry, unless it has a classic_id or same_as.
                const bool texted = firstField(member, "name") != nullptr || firstField(member, "examine") != nullptr;
                if (isEntityKind(member.kind) && memberBare && texted)
                    names.push_back(entityNameOf({&member, &module, block.name}));
            }
        });
        // Sorting makes the outcome of clashes independent of file order, and dropping duplicates
        // gives a repeated name one id.
        std::sort(names.begin(), names.end());
        names.erase(std::unique(names.begin(), names.end()), names.end());
        state.autoIds.clear();
        for (const std::string& name : names) {
            // A taken id is stepped up by one until a free one is found, going back to 1000000
            // after the largest signed 32-bit number. If two names both hash to 5000000, the first
            // in byte order keeps it and the second gets 5000001.
            std::uint32_t id = autoIdOf(name);
            while (reserved.count(id) != 0) id = id == 2147483647u ? kAutoIdFirst : id + 1;
            reserved.insert(id);
            state.autoIds[name] = id;
        }
        // From here on project can resolve bare declarations; the lookups below depend on this
        // copy.
        project.autoIds = state.autoIds;

        // Entries: the top-level declarations, then the level members.
        std::vector<std::string> entryNames;
        std::vector<EntityInstall> entries;
        forEachTopLevel(files, [&](const script::ScriptFile&, const ScriptModule& module, const DataBlock& block) {
            if (!isEntityKind(block.kind)) return;
            const ProjectDeclaration declaration{&block, &module, std::nullopt};
            const auto id = project.classicIdOfDeclaration(declaration);
            if (!id) return;
            std::string name = entityNameOf(declaration);
            std::uint8_t kind = entryKindOf(block.kind);
            // The party list is compared with the full entity name, so hero ada of module town
            // must be listed as town::ada.
            if ((block.kind == "fighter" || block.kind == "hero") &&
                std::find(party.begin(), party.end(), name) != party.end())
                kind = 0;
            // Both vectors grow together, since the names are matched to the entries by index
            // further down.
            entryNames.push_back(std::move(name));
            entries.push_back({{}, *id, kind});
        });
        state.aliases.clear();
        forEachTopLevel(files, [&](const script::ScriptFile&, const ScriptModule& module, const DataBlock& block) {
            if (auto target = plainName(firstField(block, "same_as")))
                state.aliases[entityNameOf({&block, &module, std::nullopt})] = std::string(takeKind(*target).name);
        });
        forEachTopLevel(files, [&](const script::ScriptFile&, const ScriptModule& module, const DataBlock& block) {
            if (!isLevelKind(block.kind)) return;
            for (const DataBlock& member : block.blocks) {
                // A member built on an archetype gets neither an alias nor an entry of its own.
                if (!member.archetype.empty() || !isEntityKind(member.kind)) continue;
                const ProjectDeclaration declaration{&member, &module, block.name};
                const ExprNode* sameAs = firstField(member, "same_as");
                if (auto target = plainName(sameAs))
                    state.aliases[entityNameOf(declaration)] = std::string(takeKind(*target).name);
                else if (auto path = stringLiteral(sameAs))
                    state.aliases[entityNameOf(declaration)] = std::string(*path);
                // Members are entered with kind 4 whatever their block kind.
                if (const auto id = project.classicIdOfDeclaration(declaration)) {
                    entryNames.push_back(entityNameOf(declaration));
                    entries.push_back({{}, *id, 4});
                }
            }
        });
        // The names are filled in once entryNames has stopped growing, because growth moves the
        // strings and a view taken earlier could dangle.
        for (std::size_t i = 0; i < entries.size(); ++i) entries[i].name = entryNames[i];
        // A failed install returns from the whole function, so the party order and the texts are
        // not touched; the catch below, by contrast, goes on to the texts.
        if (const Status installed = installEntityTable(entries); !installed) {
            logWarningf("entities: ", errorName(installed.error()));
            return;
        }
        std::vector<std::string_view> order;
        for (const script::ScriptFile& file : files)
            for (const ScriptModule* module : file.modules)
                for (const DataBlock& block : module->blocks) {
                    if (block.kind != "game") continue;
                    const ExprNode* list = firstField(block, "party_order");
                    if (list == nullptr || list->kind != ExprKind::listLiteral) continue;
                    // Clearing lets a later module's list replace an earlier one. The break below
                    // leaves just the current module's blocks, so the first list in the last
                    // module that has one decides.
                    order.clear();
                    for (const ExprNode* item : list->ops.list.items)
                        if (auto name = plainName(item)) order.push_back(*name);
                    break;
                }
        if (const Status set = setEntityPartyOrder(order); !set) logWarningf("entities: ", errorName(set.error()));
    } catch (const std::bad_alloc&) {
        // The table before stays; play goes on.
        logWarningf("entities: ", errorName(Error::OutOfMemory));
    }

    try {
        TextTables tables;
        for (const script::ScriptFile& file : files)
            for (const ScriptModule* module : file.modules)
                for (const ExprNode* call : module->calls) {
                    if (call == nullptr || call->kind != ExprKind::call) continue;
                    const std::string_view kind = tableKindOf(call->ops.call->name);
                    if (kind.empty()) continue;
                    const RowFields fields = rowFields(*call);
                    const auto number = rowNumber(project, fields);
                    const auto text = valueText(fields.text);
                    // A row without a number or text is reported with its file and line and
                    // dropped, and the rest are still read.
                    if (!number || !text) {
                        logWarningf(file.fileName, ":", call->line, ": ", kind, " needs id and text");
                        continue;
                    }
                    auto& table = kind == "UiText" ? tables.names : kind == "Examine" ? tables.examine : tables.areaExamine;
                    table[static_cast<std::int32_t>(*number)] = legacyText(*text);
                }
        // Runs after the rows, so a declaration's own name or examine text replaces a row with the
        // same id.
        forEachTopLevel(files, [&](const script::ScriptFile&, const ScriptModule& module, const DataBlock& block) {
            collectEntityTexts(project, tables, {&block, &module, std::nullopt}, 0);
        });
        // All tables are made before the first install, so running out of memory while packing
        // leaves the installed texts as they were.
        ClassicTextTable names = packTexts(tables.names);
        ExamineTexts examine{inTable(tables.examine), inTable(tables.areaExamine)};
        installClassicTexts(std::move(names), languageIndexOf(languageCode));
        installProjectExamineTexts(std::move(examine));
        // Comes after both installs, so the new generation starts with the new texts in place.
        data::nextRowCacheGeneration();
    } catch (const std::bad_alloc&) {
        // Without the texts play goes on with the names as they are.
        logWarningf("texts: ", errorName(Error::OutOfMemory));
    }
}

// Does nothing outside project mode. In project mode with no project loaded it builds from no
// files, which empties the aliases and auto ids and hands on empty tables.
void buildEntityTable() {
    if (!rules::projectMode()) return;
    const rules::LoadedProject* project = rules::loadedProject();
    if (project == nullptr) {
        buildEntityTableFrom({}, {});
        return;
    }
    // The foundation file declares no entities of the project.
    std::vector<script::ScriptFile> files;
    for (const script::ScriptFile& file : project->scriptFiles)
        if (!file.foundation) files.push_back(file);
    buildEntityTableFrom(files, project->description.manifest.language);
}

}  // namespace halvren::classic
