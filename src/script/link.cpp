/*
 * Joins level and battle blocks that share a kind, module name and block name into the definition
 * whose file name sorts first, and removes the others from their files. Blocks are first grouped
 * over all files, then each group is checked and merged share by share, and the removals come last
 * because they shift block indices. Module lists are replaced by arena copies, while the parsed
 * ones are kept in each file, which lets dropLinkedFile undo a link and run it again. Each joined
 * block records its shares in order, and partOf and archetypePart trace an item back to its file
 * through them.
 */
#include "script/link.h"

#include <algorithm>
#include <map>
#include <new>
#include <unordered_map>

#include "base/memory_boundary.h"
#include "base/text.h"
#include "script/registry.h"

namespace halvren::script {

// The prefix keeps the four sorts of item apart in one map, so a field and a var may both be
// called `speed` without counting as a conflict.
std::string fieldKey(std::string_view name) { return text::cat("f ", name); }
std::string varKey(std::string_view name) { return text::cat("v ", name); }
std::string attachKey(std::string_view name) { return text::cat("a ", name); }
std::string childKey(std::string_view name) { return text::cat("c ", name); }

namespace {

// A block's place is held as indices, not as a pointer, because replaceBlocks swaps modules for
// copies while groups are still being joined.
struct Definition {
    std::uint32_t file = 0;
    std::uint32_t module = 0;
    std::uint32_t block = 0;
    std::string_view fileName;
};

const DataBlock& blockOf(const std::vector<ScriptFile>& files, const Definition& d) {
    return files[d.file].modules[d.module]->blocks[d.block];
}

// A copy of the file's module list whose module `moduleIndex` holds `blocks`.
// The list as parsed is kept, so that the files can be joined again.
void replaceBlocks(Arena& arena, ScriptFile& file, std::uint32_t moduleIndex, const std::vector<DataBlock>& blocks) {
    // Only the first rewrite saves the list. A later one would find a list already rewritten and
    // store that as the parsed form.
    if (file.parsedModules.empty()) file.parsedModules = file.modules;
    std::vector<ScriptModule*> modules(file.modules.begin(), file.modules.end());
    // The module itself is copied too, since the saved list holds pointers to the same modules;
    // changing one in place would change the parsed form with it.
    ScriptModule* copy = arena.make<ScriptModule>(*modules[moduleIndex]);
    copy->blocks = arena.copySpan(blocks);
    modules[moduleIndex] = copy;
    file.modules = arena.copySpan(modules);
}

// What the accepted shares of one group add up to so far. `parts` gets one entry for each share,
// in the order in which the lists are appended.
struct Joined {
    std::string_view archetype;
    std::vector<BlockField> fields;
    std::vector<FieldDecl> vars;
    std::vector<BlockAttach> attaches;
    std::vector<DataBlock> children;
    ComponentDecl* component = nullptr;
    std::string_view codeFile;
    std::vector<BlockPart> parts;
};

// Compares one share with what has been accepted before it and returns the text of the first clash
// found, or none. Nothing is changed here, so a share is either taken whole or left out whole.
std::optional<std::string> conflictOf(const DataBlock& base, const DataBlock& d, std::string_view fileName,
                                      const Joined& joined, std::string_view baseFile,
                                      const std::unordered_map<std::string, std::string_view>& seen) {
    const std::string_view kind = base.kind;
    const std::string_view name = base.name;
    // A clash needs two different names: a share that names no archetype, or the same one again,
    // fits.
    if (!d.archetype.empty() && !joined.archetype.empty() && d.archetype != joined.archetype)
        return text::cat(kind, " ", name, ": archetype ", d.archetype, " here, ", joined.archetype, " in ", baseFile);
    auto check = [&](std::string key, std::string_view label, std::string_view itemName) -> std::optional<std::string> {
        auto at = seen.find(key);
        if (at == seen.end()) return std::nullopt;
        return text::cat(kind, " ", name, ": ", label, " ", itemName, " is in ", at->second, " and ", fileName);
    };
    for (const BlockField& field : d.fields)
        if (auto c = check(fieldKey(field.name), "field", field.name)) return c;
    for (const FieldDecl& var : d.vars)
        if (auto c = check(varKey(var.name), "var", var.name)) return c;
    for (const BlockAttach& attach : d.attaches)
        if (auto c = check(attachKey(attach.component), "attach", attach.component)) return c;
    // Children are keyed by name alone, so two children of one name clash even when their kinds
    // differ; the kind only labels the message.
    for (const DataBlock& child : d.blocks)
        if (auto c = check(childKey(child.name), child.kind, child.name)) return c;
    if (d.component != nullptr && joined.component != nullptr)
        return text::cat(kind, " ", name, ": its own code is in ", joined.codeFile, " and ", fileName);
    return std::nullopt;
}

LinkResult linkFiles(Arena& arena, std::vector<ScriptFile>& files) {
    LinkResult result;
    if (files.empty()) return result;
    // Keeps the keys in the order they were first met. The map has no fixed order, and which
    // conflict is reported first depends on the order of the groups.
    std::vector<std::string> groupKeys;
    std::unordered_map<std::string, std::vector<Definition>> groups;
    for (std::uint32_t f = 0; f < files.size(); ++f)
        for (std::uint32_t m = 0; m < files[f].modules.count; ++m) {
            const ScriptModule& module = *files[f].modules[m];
            for (std::uint32_t b = 0; b < module.blocks.count; ++b) {
                const DataBlock& block = module.blocks[b];
                // Blocks of other kinds never enter a group and stay in their files untouched.
                if (block.kind != "level" && block.kind != "battle") continue;
                std::string key = moduleDeclarationKey(block.kind, module.name, block.name);
                auto [at, added] = groups.try_emplace(key);
                if (added) groupKeys.push_back(key);
                at->second.push_back({f, m, b, files[f].fileName});
            }
        }

    std::map<std::pair<std::uint32_t, std::uint32_t>, std::vector<std::uint32_t>> drops;
    for (const std::string& key : groupKeys) {
        std::vector<Definition>& group = groups[key];
        // A block defined once keeps its module list and gets no parts, which is why partOf finds
        // nothing for it.
        if (group.size() < 2) continue;
        // The file name decides which share is the base and the order of the joined items,
        // whatever order the files came in. Being stable, the sort keeps definitions from one file
        // in their written order.
        std::stable_sort(group.begin(), group.end(),
                         [](const Definition& a, const Definition& b) { return a.fileName < b.fileName; });
        const Definition& baseDef = group.front();
        const DataBlock base = blockOf(files, baseDef);
        Joined joined;
        joined.archetype = base.archetype;
        std::unordered_map<std::string, std::string_view> seen;
        // The base passes through the loop as the first share. It can't clash with itself, as
        // `seen` is still empty and the archetype is its own.
        for (const Definition& d : group) {
            const DataBlock& block = blockOf(files, d);
            if (auto conflict = conflictOf(base, block, d.fileName, joined, baseDef.fileName, seen)) {
                if (!result.hasWarning) {
                    result.hasWarning = true;
                    result.warning.file = d.fileName;
                    result.warning.message = std::move(*conflict);
                    result.warning.line = block.line;
                }
            } else {
                joined.fields.insert(joined.fields.end(), block.fields.begin(), block.fields.end());
                joined.vars.insert(joined.vars.end(), block.vars.begin(), block.vars.end());
                joined.attaches.insert(joined.attaches.end(), block.attaches.begin(), block.attaches.end());
                joined.children.insert(joined.children.end(), block.blocks.begin(), block.blocks.end());
                // The counts are what partOf later subtracts, so they must be those of the very
                // lists appended above.
                joined.parts.push_back({d.fileName, block.line, block.fields.count, block.vars.count,
                                        block.attaches.count, block.blocks.count,
                                        static_cast<std::uint8_t>(block.archetype.empty() ? 0 : 1)});
                if (!block.archetype.empty()) joined.archetype = block.archetype;
                if (block.component != nullptr) {
                    joined.component = block.component;
                    joined.codeFile = d.fileName;
                }
                // Keys are added only after the check, so a name repeated within one share isn't
                // reported as a conflict between files.
                for (const BlockField& field : block.fields) seen.emplace(fieldKey(field.name), d.fileName);
                for (const FieldDecl& var : block.vars) seen.emplace(varKey(var.name), d.fileName);
                for (const BlockAttach& attach : block.attaches) seen.emplace(attachKey(attach.component), d.fileName);
                for (const DataBlock& child : block.blocks) seen.emplace(childKey(child.name), d.fileName);
            }
            // Every definition but the base leaves its file, a conflicting one included. The
            // removal is only noted, since the indices of groups still to come must stay valid.
            if (&d != &baseDef) drops[{d.file, d.module}].push_back(d.block);
        }
        // Starts from the base, so the kind, name and position in the source remain those of the
        // first file.
        DataBlock merged = base;
        merged.archetype = joined.archetype;
        merged.fields = arena.copySpan(joined.fields);
        merged.vars = arena.copySpan(joined.vars);
        merged.attaches = arena.copySpan(joined.attaches);
        merged.blocks = arena.copySpan(joined.children);
        merged.component = joined.component;
        merged.parts = arena.copySpan(joined.parts);
        // Read from the current list, not the parsed one, so an earlier group joined into the same
        // module isn't lost.
        const ScriptModule& baseModule = *files[baseDef.file].modules[baseDef.module];
        std::vector<DataBlock> blocks(baseModule.blocks.begin(), baseModule.blocks.end());
        blocks[baseDef.block] = merged;
        replaceBlocks(arena, files[baseDef.file], baseDef.module, blocks);
    }

    // Joining replaced blocks at their own index, so the noted indices still fit. One pass for
    // each module removes all of its blocks together; removing them one by one would shift the
    // rest.
    for (const auto& [place, indices] : drops) {
        ScriptFile& file = files[place.first];
        const ScriptModule& module = *file.modules[place.second];
        std::vector<DataBlock> kept;
        for (std::uint32_t b = 0; b < module.blocks.count; ++b)
            if (std::find(indices.begin(), indices.end(), b) == indices.end()) kept.push_back(module.blocks[b]);
        replaceBlocks(arena, file, place.second, kept);
    }
    return result;
}

}  // namespace

Result<LinkResult> linkProject(Arena& arena, std::vector<ScriptFile>& files) {
    return withMemoryBoundary([&]() -> Result<LinkResult> { return linkFiles(arena, files); });
}

// An index past the end is a success that changes nothing. Otherwise the later files move down by
// one, so indices held by the caller shift as well.
Status dropLinkedFile(Arena& arena, std::vector<ScriptFile>& files, std::size_t index) {
    if (index >= files.size()) return {};
    files.erase(files.begin() + static_cast<std::ptrdiff_t>(index));
    // An empty saved list means the file was never rewritten, so its current modules already are
    // the parsed ones.
    for (ScriptFile& file : files)
        if (!file.parsedModules.empty()) file.modules = file.parsedModules;
    // Leaving a file out takes conflicts away, never adds one: the warning
    // was given by the first link.
    return withMemoryBoundary([&]() -> Status {
        linkFiles(arena, files);
        return {};
    });
}

// Walks the shares as one run of items. With shares of 2 and 3 fields, index 3 is past the first,
// becomes 1 and falls in the second. An index beyond the total gives null.
const BlockPart* partOf(const DataBlock& block, BlockList list, std::uint32_t index) {
    for (const BlockPart& part : block.parts) {
        std::uint32_t count = 0;
        switch (list) {
            case BlockList::fields: count = part.fields; break;
            case BlockList::vars: count = part.vars; break;
            case BlockList::attaches: count = part.attaches; break;
            case BlockList::blocks: count = part.blocks; break;
        }
        if (index < count) return &part;
        index -= count;
    }
    return nullptr;
}

// Several shares may name the same archetype, so the loop runs to the end instead of stopping at
// the first.
const BlockPart* archetypePart(const DataBlock& block) {
    const BlockPart* found = nullptr;
    for (const BlockPart& part : block.parts)
        if (part.archetype != 0) found = &part;
    return found;
}

}  // namespace halvren::script
