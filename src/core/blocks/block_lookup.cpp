/*
 * Turns the names written in a data block into pointers to other blocks. A lookup builds a key in
 * a fixed NameBuffer, finds it in the registry's block map, then searches the modules for the one
 * whose block tree contains the result, because the map gives only the block. findFieldInScopes
 * instead reads values and climbs from a block to its archetype until one of them supplies the
 * name. Results are pointers and views into the registry's data and the callers' text, so they are
 * valid only as long as that data.
 */
#include "core/blocks/block_lookup.h"

#include <array>
#include <cstring>

#include "base/text.h"
#include "core/schema/host_kinds.h"
#include "script/import_chain.h"

namespace halvren::core {
namespace {

using script::BlockMatch;
using script::DataBlock;
using script::PackageRegistry;
using script::ScriptModule;

using text::lowerAscii;

bool blockNameEquals(std::string_view a, std::string_view b) { return text::equalsNoCase(a, b); }

// Nested blocks live inside their parent's span, so a module holds a block
// when the block sits anywhere under its top-level list.
bool spanHolds(std::span<const DataBlock> blocks, const DataBlock* block) {
    // Blocks are matched by address, not by name, so a copy of a block is not found. The explicit
    // worklist keeps deep nesting off the call stack.
    std::vector<std::span<const DataBlock>> pending{blocks};
    while (!pending.empty()) {
        std::span<const DataBlock> at = pending.back();
        pending.pop_back();
        for (const DataBlock& b : at) {
            if (&b == block) return true;
            if (b.blocks.count != 0) pending.emplace_back(b.blocks.begin(), b.blocks.count);
        }
    }
    return false;
}

const ScriptModule* moduleHolding(const PackageRegistry& registry, const DataBlock* block) {
    for (const ScriptModule& module : registry.modules)
        if (module.blocks.count != 0 && spanHolds({module.blocks.begin(), module.blocks.count}, block)) return &module;
    return nullptr;
}

// The size is checked before anything is written, so a failed join leaves the buffer as it was.
// The longest name that fits is 255 bytes, and no terminator is added.
Status join(NameBuffer& out, std::string_view first, std::string_view separator, std::string_view second) {
    const std::size_t size = first.size() + separator.size() + second.size();
    if (size >= kBlockNameBytes) return Error::NoSpaceLeft;
    char* at = out.bytes;
    for (std::string_view part : {first, separator, second}) {
        // An empty view may hold a null pointer, which memcpy must not be given even for zero
        // bytes.
        if (!part.empty()) std::memcpy(at, part.data(), part.size());
        at += part.size();
    }
    out.size = size;
    return {};
}

}  // namespace

// Only the first same_as field counts: if its value is not a qualified name, later ones are not
// tried. The returned views point into the expression's own text.
std::optional<SameAsName> sameAsName(const DataBlock& block) {
    const script::ExprNode* value = nullptr;
    for (const script::BlockField& field : block.fields)
        if (field.name == "same_as") {
            value = field.value;
            break;
        }
    if (value == nullptr || value->kind != script::ExprKind::qualifiedName) return std::nullopt;
    SameAsName out{value->ops.text.name, {}};
    std::string_view& name = out.name;
    // For "pkg::Knight<fighter>" the size is 20 and the '<' is at 11, so the kind is the 7
    // characters from 12, "fighter", and the name becomes "pkg::Knight". The kind is cut first
    // because the second line shortens the name it reads from.
    if (name.size() > 2 && name.back() == '>') {
        const std::size_t open = name.rfind('<');
        if (open != std::string_view::npos) {
            out.kind = name.substr(open + 1, name.size() - open - 2);
            name = name.substr(0, open);
        }
    }
    return out;
}

// Without a kind, the order of kHostKinds decides which of several blocks with the same name is
// taken.
std::optional<BlockMatch> resolveSameAs(const PackageRegistry& registry, const DataBlock& block) {
    const std::optional<SameAsName> import = sameAsName(block);
    if (!import) return std::nullopt;
    const std::string_view name = import->name, kind = import->kind;
    for (const HostKindRow& row : kHostKinds) {
        if (!kind.empty() && row.hostKind != kind) continue;
        NameBuffer key;
        if (!join(key, row.hostKind, " ", name)) continue;
        auto found = registry.blocks.find(std::string(key.view()));
        // A block may import another of its own name, so finding itself is passed over and the
        // search goes on with the next kind.
        if (found == registry.blocks.end() || found->second == &block) continue;
        if (const ScriptModule* module = moduleHolding(registry, found->second)) return BlockMatch{module, found->second};
    }
    return std::nullopt;
}

std::optional<BlockMatch> resolveBlockPath(const PackageRegistry& registry, std::string_view path,
                                           std::span<const std::string_view> prefixes) {
    const std::size_t slash = path.find_last_of("/\\");
    std::string_view stem = slash == std::string_view::npos ? path : path.substr(slash + 1);
    // A dot is taken as the start of an extension only in a plain file name: "data/knight.txt"
    // gives "knight", while "pack::knight.v2" is kept whole.
    if (stem.find("::") == std::string_view::npos) {
        const std::size_t dot = stem.rfind('.');
        if (dot != std::string_view::npos) stem = stem.substr(0, dot);
    }
    // Prefixes are the outer loop, so a match for an earlier prefix wins over any match for a
    // later one. The map is scanned entry by entry because the comparison ignores case.
    for (std::string_view prefix : prefixes) {
        NameBuffer key;
        if (!join(key, prefix, "", stem)) continue;
        for (const auto& [name, found] : registry.blocks) {
            if (!blockNameEquals(name, key.view())) continue;
            if (const ScriptModule* module = moduleHolding(registry, found)) return BlockMatch{module, found};
        }
    }
    return std::nullopt;
}

const DataBlock* findItemOrFighterBlock(const DataBlock& block, std::string_view name) {
    // Depth first in child order, without recursion.
    struct Frame {
        const DataBlock* parent;
        std::uint32_t next;
    };
    std::vector<Frame> stack{{&block, 0}};
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next >= top.parent->blocks.count) {
            stack.pop_back();
            continue;
        }
        // The index is advanced before the push below, which may move the stack and leave top
        // dangling. The child reference stays good because it points into the parent's block list.
        const DataBlock& child = top.parent->blocks[top.next++];
        const bool kind = child.kind == "item" || child.kind == "weapon" || child.kind == "fighter" || child.kind == "hero";
        if (kind && blockNameEquals(child.name, name)) return &child;
        // Children of other kinds are entered too, so an item nested in one is still found.
        stack.push_back({&child, 0});
    }
    return nullptr;
}

std::optional<FieldInScope> findFieldInScopes(const PackageRegistry& registry, const ScriptModule* module,
                                              const DataBlock& block, std::string_view name, unsigned depth) {
    const DataBlock* at = &block;
    for (;;) {
        for (const script::BlockField& field : at->fields)
            if (field.name == name) return FieldInScope{module, field.value};
        for (const script::FieldDecl& var : at->vars)
            if (var.defaultValue != nullptr && blockNameEquals(var.name, name)) return FieldInScope{module, var.defaultValue};
        // The depth limit also ends a chain of archetypes that leads back to itself.
        if (depth >= script::kImportChainLimit || at->archetype.empty()) return std::nullopt;
        auto next = script::findBlockOfKind(registry, module == nullptr ? std::string_view() : module->name, at->kind,
                                            at->archetype);
        if (!next) return std::nullopt;
        // The module moves along with the block, so the next archetype is looked up from the
        // module that wrote it, and a found value is returned with its own module.
        module = next->module;
        at = next->block;
        ++depth;
    }
}

std::optional<std::size_t> splitQualifiedName(std::string_view name) {
    if (name.size() < 2) return std::nullopt;
    const std::size_t at = name.rfind("::");
    if (at == std::string_view::npos) return std::nullopt;
    return at;
}

Status formatBlockName(NameBuffer& out, std::string_view first, std::string_view second) { return join(out, first, "", second); }

Status formatQualifiedName(NameBuffer& out, std::string_view first, std::string_view second) {
    return join(out, first, "::", second);
}

void writeQualifiedName(std::string& stream, std::string_view first, std::string_view second) {
    stream.append(first).append("::").append(second);
}

std::string formatNoComponentError(std::string_view name) { return std::string("no component ").append(name); }

}  // namespace halvren::core
