/*
 * Builds script objects from data blocks. The object is created first and given an engine record,
 * then its schema fields are zeroed and its owner stored, and then the blocks of its import chain
 * are applied, the farthest archetype first and the object's own block last. The method set is
 * computed once all of them are attached. The instantiate hook resolves a block path and goes
 * through the same build, and a step that fails ends the build with its error.
 */
#include "world/block_objects.h"

#include <algorithm>
#include <array>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "base/log.h"
#include "base/memory_boundary.h"
#include "base/text.h"
#include "core/blocks/block_apply.h"
#include "core/blocks/block_lookup.h"
#include "core/schema/host_kinds.h"
#include "script/import_chain.h"
#include "script/runtime/runtime.h"
#include "script/runtime/trait_calls.h"

namespace halvren::world {
namespace {

// Kind names are compared exactly, and an unlisted one becomes `other`. A hero gets kind actor
// with both the hero and fighter flags, while an obstacle is an actor with only the obstacle flag.
state::WorldObject recordOfKind(std::string_view kind) {
    state::WorldObject record = state::freshWorldObject();
    if (kind == "fighter" || kind == "hero" || kind == "actor" || kind == "obstacle") record.kind = state::ObjectKind::actor;
    else if (kind == "item") record.kind = state::ObjectKind::item;
    else if (kind == "weapon") record.kind = state::ObjectKind::weapon;
    else if (kind == "area") record.kind = state::ObjectKind::area;
    else if (kind == "anim") record.kind = state::ObjectKind::anim;
    else if (kind == "active_anim") record.kind = state::ObjectKind::active_anim;
    else if (kind == "level" || kind == "battle") record.kind = state::ObjectKind::level;
    else record.kind = state::ObjectKind::other;
    record.hero = kind == "hero";
    record.fighter = kind == "fighter" || kind == "hero";
    record.obstacle = kind == "obstacle";
    return record;
}

// The last three are the beginnings of the first three, so "weapon weapons::x" matches two
// entries; the longer one is listed first.
constexpr std::array<std::string_view, 6> kInstancePrefixes = {
    "weapon weapons::", "item items::", "fighter characters::", "weapon ", "item ", "fighter ",
};

// The block a block imports when it is of the block's own kind (a fighter's
// may be a hero), the block itself excepted. An import of another kind
// brings no components.
std::optional<script::BlockMatch> sameKindArchetype(const script::PackageRegistry& registry,
                                                    const script::ScriptModule* module, const script::DataBlock& block) {
    const std::optional<core::SameAsName> import = core::sameAsName(block);
    if (!import) return std::nullopt;
    const std::string_view name = import->name, kind = import->kind;
    const std::string_view moduleName = module != nullptr ? module->name : std::string_view();
    const bool fighter = block.kind == "fighter";
    // An import that names its kind must match the block's: a fighter may import a hero, but an
    // item importing a weapon gets no archetype.
    if (!kind.empty() && kind != block.kind && !(fighter && kind == "hero")) return std::nullopt;
    auto found = script::findBlock(registry, moduleName, kind.empty() ? block.kind : kind, name);
    // Without a named kind, a fighter whose name finds nothing, or finds the fighter itself, is
    // looked up again as a hero. This lets a fighter import the hero that shares its name.
    if (kind.empty() && fighter && (!found || found->block == &block))
        found = script::findBlock(registry, moduleName, "hero", name);
    // A block that finds itself has no archetype; returning it would make the chain report a
    // cycle.
    if (!found || found->block == &block) return std::nullopt;
    return found;
}

// The imported block's values and components first, so the block's own
// override them.
Status applyBlockChain(state::World& world, script::runtime::ScriptObject& object, const script::ScriptModule* module,
                       const script::DataBlock& block, std::vector<const script::DataBlock*>& chain) {
    // Blocks are compared by address, so two blocks of the same name in different modules are not
    // a cycle.
    const bool cycle = std::find(chain.begin(), chain.end(), &block) != chain.end();
    // The current block is not in the chain yet, so a limit of N lets N + 1 blocks through. Both
    // failures return the same error, but only excessive depth is logged here.
    if (cycle || chain.size() > script::kImportChainLimit) {
        if (!cycle)
            logWarningf(chain.front()->kind, " ", text::cutLongWords(chain.front()->name),
                        ": import chain too deep (ArchetypeCycle)");
        return Error::ArchetypeCycle;
    }
    // Added before the recursion, so an archetype that leads back to this block is caught.
    chain.push_back(&block);
    if (auto archetype = sameKindArchetype(world.registry, module, block))
        HV_TRY(applyBlockChain(world, object, archetype->module, *archetype->block, chain));
    return core::attachBlockComponents(world.registry, *world.runtime, object, module, block);
}

}  // namespace

Result<script::runtime::ScriptObject*> createObjectFromBlock(state::World& world, const script::ScriptModule* module,
                                                    const script::DataBlock& block, std::string_view ownerName,
                                                    std::string_view objectName, const state::WorldObject* objectTemplate) {
    // An object made from a block is a boundary: the level load and the
    // tools make them outside any script call.
    return withMemoryBoundary([&]() -> Result<script::runtime::ScriptObject*> {
        script::runtime::ScriptRuntime& runtime = *world.runtime;
        // An empty object name falls back to the block's name.
        HV_TRY_ASSIGN(script::runtime::ScriptObject * object,
                      runtime.createObject(objectName.empty() ? block.name : objectName, nullptr));
        // A template is copied whole and the block's kind is then not consulted, so the kind and
        // the hero, fighter and obstacle flags come from the template.
        world.engineRecords.push_back(
            std::make_unique<state::WorldObject>(objectTemplate != nullptr ? *objectTemplate : recordOfKind(block.kind)));
        // The World owns the record and the object only points to it. The pointer stays valid as
        // the list grows, because the list holds unique_ptrs and the records do not move.
        object->engine = world.engineRecords.back().get();
        // Gives the schema's fields a typed zero under lower-case names before any block is
        // applied, so fields the blocks leave out still exist.
        if (const core::ClassicClassSchema* schema = core::blockFieldSchema(block.kind)) {
            HV_TRY_ASSIGN(auto fields, core::fieldSchemaFor(*schema));
            for (const core::FieldSpec* field : fields)
                HV_TRY(script::runtime::setObjectVar(*object, text::toLowerAscii(field->name),
                                            {script::runtime::zeroOfKind(field->kind), field->kind}));
        }
        // The owner is stored only when a name is given and the object has an owner slot. The text
        // is first coerced to the slot's kind.
        if (!ownerName.empty())
            if (script::runtime::VarSlot* owner = script::runtime::ownerSlot(*object)) {
                HV_TRY_ASSIGN(script::ScriptValue text, script::runtime::coerceValue(script::ScriptValue::ofString(ownerName),
                                                                            owner->kind, runtime.scratch));
                HV_TRY(script::runtime::storeVariable(runtime, *object, *object->vars.indexOf(*script::lookupSymbol("owner")), text));
            }
        std::vector<const script::DataBlock*> chain;
        HV_TRY(applyBlockChain(world, *object, module, block, chain));
        // Must follow the whole chain, so that components brought in by archetypes are attached
        // when the methods are worked out.
        script::runtime::recomputeMethodSet(runtime, *object);
        return object;
    });
}

Result<script::runtime::ScriptObject*> instantiateBlockHook(state::World& world, std::string_view objectName, std::string_view blockName,
                                                   const state::WorldObject* objectTemplate) {
    auto found = core::resolveBlockPath(world.registry, blockName, kInstancePrefixes);
    // An unknown block is a success holding a null pointer, so callers must test the pointer as
    // well as the error.
    if (!found) return static_cast<script::runtime::ScriptObject*>(nullptr);
    return withMemoryBoundary([&]() -> Result<script::runtime::ScriptObject*> {
        std::optional<state::WorldObject> copy;
        // A local copy of the template is taken, so the build reads a snapshot and not the
        // caller's record.
        if (objectTemplate != nullptr) copy = *objectTemplate;
        // The owner name is empty, so the owner step is skipped for objects made through this
        // hook.
        return createObjectFromBlock(world, found->module, *found->block, {}, objectName, copy ? &*copy : nullptr);
    });
}

}  // namespace halvren::world
