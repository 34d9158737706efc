/*
 * Turns script data blocks into live world objects. Name lookups resolve a path to a block and its
 * module, then hand both to one maker, which builds a class and an engine record, declares zeroed
 * variables and layers look, values, owner and classic id on top in that order. Child creation
 * flattens a block's inherited and own sub-blocks into one list and sends each through the same
 * maker, recursing into their children. Class source names depend on a process-wide level path,
 * which a path spawn sets only while it makes a level's block.
 */
#include "world/objects/block_objects.h"

#include <algorithm>
#include <array>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "base/log.h"
#include "base/memory_boundary.h"
#include "base/text.h"
#include "classic/class_loading.h"
#include "core/blocks/block_apply.h"
#include "core/blocks/block_lookup.h"
#include "core/blocks/literals.h"
#include "core/schema/host_kinds.h"
#include "script/import_chain.h"
#include "script/runtime/runtime.h"
#include "script/runtime/trait_calls.h"
#include "world/objects/block_appliers.h"
#include "world/objects/world_objects.h"

namespace halvren::world {
namespace {

using script::DataBlock;
using script::ScriptModule;
using script::runtime::ScriptObject;

// Each recursive walk here starts at depth 0 and fails with ArchetypeCycle once its depth exceeds
// this, so a block that leads back to itself ends in an error instead of endless recursion.
constexpr unsigned kObjectChainLimit = script::kImportChainLimit;
constexpr std::size_t kWarningBytes = 256;

struct BlockKind {
    std::string_view kind;
    std::string_view extension;
};
// A kind missing from this table makes no object. The extension is what a record without a
// template takes its engine kind from, so level and battle blocks share one kind of record.
constexpr std::array<BlockKind, 11> kBlockKinds = {{
    {"hero", ".hro"}, {"fighter", ".ftr"}, {"obstacle", ".obs"}, {"actor", ".act"}, {"item", ".itm"},
    {"weapon", ".wpn"}, {"area", ".are"}, {"anim", ".ba"}, {"active_anim", ".aba"}, {"level", ".lev"},
    {"battle", ".lev"},
}};

const BlockKind* blockKindOf(std::string_view kind) {
    for (const BlockKind& row : kBlockKinds)
        if (row.kind == kind) return &row;
    return nullptr;
}

// One string for the whole process, empty unless a LevelPathScope is alive. Readers treat empty as
// "use the world's current level".
std::string& levelPath() {
    static std::string path;
    return path;
}

// Puts the level path back as it was, whichever way the make ends.
struct LevelPathScope {
    std::string saved;
    // The old value is saved in the initializer list, before the body overwrites it, so nested
    // scopes unwind to the outer level. Copying is deleted because a second destructor would
    // restore the path again.
    explicit LevelPathScope(std::string_view level) : saved(levelPath()) { levelPath() = std::string(level); }
    ~LevelPathScope() { levelPath() = std::move(saved); }
    LevelPathScope(const LevelPathScope&) = delete;
    LevelPathScope& operator=(const LevelPathScope&) = delete;
};

// Module "m" and block "bat" give "m::bat"; a null or unnamed module gives plain "bat".
std::string qualified(const ScriptModule* module, std::string_view name) {
    if (module != nullptr && !module->name.empty()) return text::cat(module->name, "::", name);
    return std::string(name);
}

// An archetype wins over everything: the object's class is named after the block it derives from,
// not after its own block. Without one, a nested block of an unnamed module is joined under the
// level, and the rest get their module-qualified name. The spawn's level path is preferred to
// world.level_name because a path may name a level other than the current one.
std::string sourceNameOf(const state::World& world, const ScriptModule* module, const DataBlock& block,
                         const std::optional<script::BlockMatch>& archetype) {
    if (archetype) return qualified(archetype->module, archetype->block->name);
    const bool named = module != nullptr && !module->name.empty();
    const std::string& level = levelPath().empty() ? world.level_name : levelPath();
    // Only a level's own blocks are named under it, as the entity table names them.
    if (!named && !level.empty() && !isTopLevelBlock(module, block)) return script::joinPath(level, block.name);
    return qualified(module, block.name);
}

// A look may be written as a qualified name, a bare name or a string literal carrying the look
// sigil. A plain string does not count. The view points into the expression's own text, so it is
// good only as long as the parsed block.
std::optional<std::string_view> lookName(const script::ExprNode* value) {
    if (value == nullptr) return std::nullopt;
    if (value->kind == script::ExprKind::qualifiedName) return value->ops.text.name;
    if (value->kind == script::ExprKind::name) return value->ops.name.name;
    if (value->kind == script::ExprKind::literal && value->ops.literal.kind == script::ValueKind::string &&
        value->sigil == script::SigilKind::look)
        return value->ops.literal.payload.s;
    return std::nullopt;
}

Status setOwner(script::runtime::ScriptRuntime& runtime, ScriptObject& object, std::string_view owner) {
    script::runtime::VarSlot* slot = script::runtime::ownerSlot(object);
    if (slot == nullptr) {
        // The variable must exist before the store below, which dereferences the looked-up index
        // without checking it.
        HV_TRY(script::runtime::setObjectVar(object, "owner", {script::ScriptValue::ofString(""), script::VarKind::string}));
    }
    HV_TRY_ASSIGN(script::SymbolId id, script::internLowered("owner"));
    return script::runtime::storeVariable(runtime, object, *object.vars.indexOf(id), script::ScriptValue::ofString(owner));
}

// A block's text field, literal, along its archetype chain; empty when it has none.
std::string_view literalTextField(const state::World& world, const ScriptModule* module, const DataBlock& block,
                                  std::string_view name) {
    const auto field = core::findFieldInScopes(world.registry, module, block, name);
    if (!field || field->value == nullptr || field->value->kind != script::ExprKind::literal ||
        field->value->ops.literal.kind != script::ValueKind::string)
        return {};
    return field->value->ops.literal.payload.s;
}

// The drawing, the morphs and the model preload name an object's model by
// its `meshmorph`, which a block cannot declare: the block's `mesh` (else
// its look's) starts it.
Status startMeshmorph(const state::World& world, ScriptObject& object, const std::optional<script::BlockMatch>& look) {
    static script::runtime::VarNameCache meshName;
    std::string_view mesh;
    if (const script::runtime::VarSlot* slot = script::runtime::cachedObjectVariable(object, meshName, "mesh"))
        if (slot->value.kind == script::ValueKind::string) mesh = slot->value.payload.s;
    if (mesh.empty() && look) mesh = literalTextField(world, look->module, *look->block, "mesh");
    if (mesh.empty() || script::runtime::meshmorphSlot(object) != nullptr) return {};
    return script::runtime::setObjectVar(object, "meshmorph", {script::ScriptValue::ofString(mesh), script::VarKind::string});
}

// Depth counts nesting of sub-blocks here, not archetype steps. A failing child ends the walk with
// its error.
Status createChildren(state::World& world, const ScriptModule* module, const DataBlock& block, std::string_view ownerName,
                      bool qualify, unsigned depth) {
    if (depth > kObjectChainLimit) return Error::ArchetypeCycle;
    std::vector<ChildBlock> children;
    HV_TRY(collectChildBlocks(world, module, block, children));
    const bool levelParent = block.kind == "level" || block.kind == "battle";
    for (const ChildBlock& child : children) {
        const DataBlock& sub = *child.block;
        if (sub.kind == "path") continue;
        // With owner "ogre", an inherited item "axe" becomes "ogre_axe", while an own one stays
        // "axe" unless `qualify` is set. The empty string makes createObjectFromBlock fall back to
        // the block's name.
        const std::string name = qualify || child.inherited ? script::runtime::underscoreName(ownerName, sub.name) : std::string();
        // Items and weapons belong to the object they are nested in, but those placed directly in
        // a level or battle lie free, without an owner.
        const bool owned = (sub.kind == "item" || sub.kind == "weapon") && !levelParent;
        HV_TRY_ASSIGN(ScriptObject * made,
                      createObjectFromBlock(world, child.module, sub, owned ? ownerName : std::string_view(), name, nullptr));
        // A sub-block whose kind makes no object is passed over together with everything nested in
        // it.
        if (made == nullptr) continue;
        const std::string madeName(made->name);
        // Grandchildren are named after the object actually made, and `qualify` is dropped, so
        // below the first level only inherited children get the owner's name in front.
        HV_TRY(createChildren(world, child.module, sub, madeName, false, depth + 1));
    }
    return {};
}

}  // namespace

// The reference is to the live string, which changes as scopes open and close; copy it to keep a
// value.
const std::string& currentLevelPath() { return levelPath(); }

// The nearest answer wins: the block's own field, then its archetype chain, then, for a top-level
// block, its import. The first look field decides even when its value is not a name, so such a
// field hides an inherited look. A name without a matching look block is NoLook, not an empty
// result.
Result<std::optional<script::BlockMatch>> readLookField(const state::World& world, const ScriptModule* module,
                                                        const DataBlock& block, unsigned depth) {
    using Found = std::optional<script::BlockMatch>;
    if (depth > kObjectChainLimit) return Error::ArchetypeCycle;
    for (const script::BlockField& field : block.fields) {
        if (field.name != "look") continue;
        const auto name = lookName(field.value);
        if (!name) return Found();
        auto found = script::findBlockOfKind(world.registry, module != nullptr ? module->name : std::string_view(), "look",
                                             *name);
        if (!found) return Error::NoLook;
        return Found(*found);
    }
    HV_TRY_ASSIGN(Found archetype, findArchetype(world, module, block));
    if (archetype) {
        HV_TRY_ASSIGN(Found look, readLookField(world, archetype->module, *archetype->block, depth + 1));
        if (look) return look;
        // A look field somewhere up the chain that named nothing is the chain's answer.
        const ScriptModule* atModule = archetype->module;
        const DataBlock* at = archetype->block;
        // An empty result from the recursion can mean "no look field" or "a field that names
        // nothing", and only the first may go on to the import. This walk repeats the chain to
        // tell them apart. It needs no error handling of its own, since the recursion has already
        // returned any archetype error on these blocks.
        for (unsigned blocks = 0; at != nullptr && blocks < kObjectChainLimit + 1; ++blocks) {
            for (const script::BlockField& field : at->fields)
                if (field.name == "look") return Found();
            auto next = findArchetype(world, atModule, *at);
            if (!next || !*next) break;
            atModule = (*next)->module;
            at = (*next)->block;
        }
    }
    if (isTopLevelBlock(module, block))
        if (auto related = importedBlock(world, module, block))
            return readLookField(world, related->module, *related->block, depth + 1);
    return Found();
}

// The first classic_id that reads as an integer literal ends the search, even when it is 0; other
// values are skipped. The entity table is asked only at the end of the archetype chain, under that
// last block's name: if "m::rat2" derives from "m::rat" and neither sets an id, "m::rat" is looked
// up.
Result<std::int32_t> classicIdOfBlock(const state::World& world, const ScriptModule* module, const DataBlock& block,
                                      unsigned depth) {
    if (depth > kObjectChainLimit) return Error::ArchetypeCycle;
    for (const script::BlockField& field : block.fields)
        if (field.name == "classic_id" && field.value != nullptr)
            if (auto id = core::literalAsInt(*field.value)) return *id;
    HV_TRY_ASSIGN(auto archetype, findArchetype(world, module, block));
    if (archetype) return classicIdOfBlock(world, archetype->module, *archetype->block, depth + 1);
    const auto id = core::entityClassicId(qualified(module, block.name));
    return id ? static_cast<std::int32_t>(*id) : 0;
}

// Start with an empty list, because entries already in it are marked inherited when the block has
// an archetype. An archetype with items axe and hat, and a block with items axe and bag, give axe
// (the block's, still inherited), hat (inherited), bag (own). The entries point into the parsed
// blocks and own nothing.
Status collectChildBlocks(const state::World& world, const ScriptModule* module, const DataBlock& block,
                          std::vector<ChildBlock>& list, unsigned depth) {
    if (depth > kObjectChainLimit) return Error::ArchetypeCycle;
    HV_TRY_ASSIGN(auto archetype, findArchetype(world, module, block));
    if (archetype) {
        HV_TRY(collectChildBlocks(world, archetype->module, *archetype->block, list, depth + 1));
        // The archetype's own entries arrive unmarked, so the marking happens here, one level
        // down, before this block's sub-blocks are added.
        for (ChildBlock& entry : list) entry.inherited = true;
    }
    for (const DataBlock& sub : block.blocks) {
        auto same = std::find_if(list.begin(), list.end(), [&](const ChildBlock& entry) {
            return entry.block->kind == sub.kind && entry.block->name == sub.name;
        });
        if (same != list.end()) {
            // The module is replaced along with the block, because the child is later made against
            // the module that declares it.
            same->module = module;
            same->block = &sub;
        } else {
            list.push_back({module, &sub, false});
        }
    }
    return {};
}

// Stops at the first error; children made before it remain in the world.
Status createChildObjects(state::World& world, const ScriptModule* module, const DataBlock& block,
                          std::string_view ownerName, bool qualify) {
    return withMemoryBoundary([&]() -> Status { return createChildren(world, module, block, ownerName, qualify, 0); });
}

Result<ScriptObject*> createObjectFromBlock(state::World& world, const ScriptModule* module, const DataBlock& block,
                                            std::string_view ownerName, std::string_view objectName,
                                            const state::WorldObject* objectTemplate) {
    // An object made from a block is a boundary: the level load and the
    // tools make them outside any script call.
    return withMemoryBoundary([&]() -> Result<ScriptObject*> {
        // Both early exits come before anything is allocated and return a null object as success,
        // so callers must check the pointer as well as the result.
        const BlockKind* kind = blockKindOf(block.kind);
        if (kind == nullptr) {
            logWarningf(block.kind, " ", text::cutLongWords(block.name), ": no object of this kind");
            return static_cast<ScriptObject*>(nullptr);
        }
        const core::ClassicClassSchema* schema = core::blockFieldSchema(block.kind);
        if (schema == nullptr) return static_cast<ScriptObject*>(nullptr);
        script::runtime::ScriptRuntime& runtime = *world.runtime;
        script::runtime::ScriptClass* cls = runtime.newClass();
        HV_TRY_ASSIGN(auto archetype, findArchetype(world, module, block));
        cls->className = "hv";
        HV_TRY_ASSIGN(cls->parent, kindClass(world, *schema));
        // sourceNameOf returns a temporary string; the arena copy keeps the text alive for the
        // class and for the id lookup further down.
        const std::string_view sourceName = runtime.arena.copyText(sourceNameOf(world, module, block, archetype));
        cls->sourcePath = sourceName;
        state::WorldObject record;
        if (objectTemplate != nullptr) {
            // A template replaces the whole record, including its kind and from_class_file, so the
            // block's extension plays no part then.
            record = *objectTemplate;
        } else {
            classic::setKindFromPath(record, kind->extension);
            record.from_class_file = 1;
        }
        HV_TRY_ASSIGN(ScriptObject * object, createObject(world, objectName.empty() ? block.name : objectName, cls, record));
        HV_TRY_ASSIGN(auto fields, core::fieldSchemaFor(*schema));
        // Every variable of the kind gets a typed zero under its lowercase name first, so later
        // steps find it declared even if the block never mentions it.
        for (const core::FieldSpec* field : fields)
            HV_TRY(script::runtime::setObjectVar(*object, text::toLowerAscii(field->name),
                                                 {script::runtime::zeroOfKind(field->kind), field->kind}));
        HV_TRY_ASSIGN(auto look, readLookField(world, module, block));
        if (look) HV_TRY(applyActorFields(world, *object, look->module, *look->block));
        // Applied after the look, so the block has the last word where both write the same
        // variable.
        HV_TRY(applyBlockValues(world, *object, module, block));
        HV_TRY(startMeshmorph(world, *object, look));
        if (!ownerName.empty()) HV_TRY(setOwner(runtime, *object, ownerName));
        // Only a zero id is filled in from the entity table, so one set by the block or its
        // archetype stands. The number is converted to the slot's kind: an id of 7 is stored as
        // 7.0 in a float slot.
        if (script::runtime::classicIdValue(*object) == 0)
            if (script::runtime::VarSlot* slot = script::runtime::classicIdSlot(*object))
                if (const auto id = core::entityClassicId(sourceName)) {
                    const auto value = static_cast<std::int32_t>(*id);
                    slot->value = slot->kind == script::VarKind::float_ ? script::ScriptValue::ofFloat(static_cast<float>(value))
                                                                          : script::ScriptValue::ofInt(value);
                }
        script::runtime::recomputeMethodSet(runtime, *object);
        return object;
    });
}

// Tries a direct block path first, then a level's block if there is a slash, else a scan of all
// modules by bare name. Finding nothing gives a null object without an error.
Result<ScriptObject*> spawnBlockByPath(state::World& world, std::string_view objectName, std::string_view path,
                                       const state::WorldObject* objectTemplate, std::optional<script::BlockMatch>* found) {
    std::optional<script::BlockMatch> none;
    // The lookups write through one reference whether or not the caller wants the block. The first
    // lookup overwrites it, so a value left from an earlier call does not survive a miss.
    std::optional<script::BlockMatch>& hit = found != nullptr ? *found : none;
    static constexpr std::array<std::string_view, 4> kPrefixes = {"item ", "weapon ", "fighter ", "hero "};
    auto made = [&](Result<ScriptObject*> result) -> Result<ScriptObject*> {
        // The maker marks a record without a template as coming from a class file; an object
        // spawned by path has that mark cleared, with or without a template.
        if (result && *result != nullptr && (*result)->engine != nullptr) (*result)->engine->from_class_file = 0;
        return result;
    };
    if ((hit = core::resolveBlockPath(world.registry, path, kPrefixes)))
        return made(createObjectFromBlock(world, hit->module, *hit->block, {}, objectName, objectTemplate));
    const std::size_t slash = path.find('/');
    if (slash != std::string_view::npos) {
        // The split is at the first slash: "caves/den/bat" gives level "caves" and rest "den/bat".
        // Such a path never falls through to the bare-name scan, even when the level lacks the
        // block.
        const std::string_view level = path.substr(0, slash), rest = path.substr(slash + 1);
        for (const ScriptModule& module : world.registry.modules)
            for (const DataBlock& top : module.blocks) {
                if ((top.kind != "level" && top.kind != "battle") || !text::equalsNoCase(top.name, level)) continue;
                if (const DataBlock* block = core::findItemOrFighterBlock(top, rest)) {
                    hit = script::BlockMatch{&module, block};
                    // Must stay alive through the make, which reads the level path when it names
                    // the class. The level is spelled as in the path, though it was matched
                    // ignoring case.
                    LevelPathScope scope(level);
                    return made(createObjectFromBlock(world, &module, *block, {}, objectName, objectTemplate));
                }
            }
        return static_cast<ScriptObject*>(nullptr);
    }
    const std::size_t colons = path.rfind("::");
    // The module part is dropped, so "m::bat" is searched as "bat" in every module, and the first
    // match in registry order is taken.
    const std::string_view name = colons == std::string_view::npos ? path : path.substr(colons + 2);
    for (const ScriptModule& module : world.registry.modules)
        for (const DataBlock& top : module.blocks)
            if (const DataBlock* block = core::findItemOrFighterBlock(top, name)) {
                hit = script::BlockMatch{&module, block};
                return made(createObjectFromBlock(world, &module, *block, {}, objectName, objectTemplate));
            }
    return static_cast<ScriptObject*>(nullptr);
}

Status countWorldWarning(state::World& world, std::string_view prefix, std::string_view text) {
    // Measured before the key is built. With the prefix "class ", 6 bytes, a path of up to 250
    // bytes is counted; a longer one is skipped without an error.
    if (prefix.size() + text.size() > kWarningBytes) return {};
    try {
        ++world.warning_counts[text::cat(prefix, text)];
    } catch (const std::bad_alloc&) {
        return Error::OutOfMemory;
    }
    return {};
}

// The result reports the counting, not the error passed in, so a caller can log a failed class and
// carry on; running out of memory is the exception.
Status logClassWarning(state::World& world, std::string_view classPath, Error error) {
    if (error == Error::OutOfMemory) return error;
    logWarningf("class ", classPath, ": ", errorName(error));
    return countWorldWarning(world, "class ", classPath);
}

namespace {

// Order matters: a name that fits several kinds goes to the earliest entry, so a weapon is
// preferred to an item or fighter of the same name.
constexpr std::array<std::string_view, 6> kInstancePrefixes = {
    "weapon weapons::", "item items::", "fighter characters::", "weapon ", "item ", "fighter ",
};

}  // namespace

// Unlike spawnBlockByPath, this has no level or bare-name scan to fall back on and leaves
// from_class_file as the maker set it.
Result<ScriptObject*> instantiateBlockHook(state::World& world, std::string_view objectName, std::string_view blockName,
                                           const state::WorldObject* objectTemplate) {
    auto found = core::resolveBlockPath(world.registry, blockName, kInstancePrefixes);
    if (!found) return static_cast<ScriptObject*>(nullptr);
    return withMemoryBoundary([&]() -> Result<ScriptObject*> {
        std::optional<state::WorldObject> copy;
        // The make works from a local copy of the template, so nothing it does to the world's
        // records can change what it reads.
        if (objectTemplate != nullptr) copy = *objectTemplate;
        return createObjectFromBlock(world, found->module, *found->block, {}, objectName, copy ? &*copy : nullptr);
    });
}

}  // namespace halvren::world
