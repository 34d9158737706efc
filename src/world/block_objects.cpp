#include "world/block_objects.h"

#include <array>
#include <new>
#include <string>

#include "base/memory_boundary.h"
#include "base/text.h"
#include "core/blocks/block_apply.h"
#include "core/blocks/block_lookup.h"
#include "core/schema/host_kinds.h"
#include "script/runtime/runtime.h"
#include "script/runtime/trait_calls.h"

namespace halvren::world {
namespace {

WorldObject recordOfKind(std::string_view kind) {
    WorldObject record = freshWorldObject();
    if (kind == "fighter" || kind == "hero" || kind == "actor" || kind == "obstacle") record.kind = ObjectKind::actor;
    else if (kind == "item") record.kind = ObjectKind::item;
    else if (kind == "weapon") record.kind = ObjectKind::weapon;
    else if (kind == "area") record.kind = ObjectKind::area;
    else if (kind == "anim") record.kind = ObjectKind::anim;
    else if (kind == "active_anim") record.kind = ObjectKind::active_anim;
    else if (kind == "level" || kind == "battle") record.kind = ObjectKind::level;
    else record.kind = ObjectKind::other;
    record.hero = kind == "hero";
    record.fighter = kind == "fighter" || kind == "hero";
    record.obstacle = kind == "obstacle";
    return record;
}

constexpr std::array<std::string_view, 6> kInstancePrefixes = {
    "weapon weapons::", "item items::", "fighter characters::", "weapon ", "item ", "fighter ",
};

}  // namespace

Result<script::ScriptObject*> createObjectFromBlock(World& world, const script::ScriptModule* module,
                                                    const script::DataBlock& block, std::string_view ownerName,
                                                    std::string_view objectName, const WorldObject* objectTemplate) {
    // An object made from a block is a boundary: the level load and the
    // tools make them outside any script call.
    return withMemoryBoundary([&]() -> Result<script::ScriptObject*> {
        script::ScriptRuntime& runtime = *world.runtime;
        HV_TRY_ASSIGN(script::ScriptObject * object,
                      runtime.createObject(objectName.empty() ? block.name : objectName, nullptr));
        world.engineRecords.push_back(
            std::make_unique<WorldObject>(objectTemplate != nullptr ? *objectTemplate : recordOfKind(block.kind)));
        object->engine = world.engineRecords.back().get();
        if (const core::ClassicClassSchema* schema = core::blockFieldSchema(block.kind)) {
            HV_TRY_ASSIGN(auto fields, core::fieldSchemaFor(*schema));
            for (const core::FieldSpec* field : fields)
                HV_TRY(script::setObjectVar(*object, text::toLowerAscii(field->name),
                                            {script::zeroOfKind(field->kind), field->kind}));
        }
        if (!ownerName.empty())
            if (script::VarSlot* owner = script::ownerSlot(*object)) {
                HV_TRY_ASSIGN(script::ScriptValue text, script::coerceValue(script::ScriptValue::ofString(ownerName),
                                                                            owner->kind, runtime.scratch));
                HV_TRY(script::storeVariable(runtime, *object, *object->vars.indexOf(*script::lookupSymbol("owner")), text));
            }
        HV_TRY(core::attachBlockComponents(world.registry, runtime, *object, module, block));
        script::recomputeMethodSet(runtime, *object);
        return object;
    });
}

Result<script::ScriptObject*> instantiateBlockHook(World& world, std::string_view objectName, std::string_view blockName,
                                                   const WorldObject* objectTemplate) {
    auto found = core::resolveBlockPath(world.registry, blockName, kInstancePrefixes);
    if (!found) return static_cast<script::ScriptObject*>(nullptr);
    return withMemoryBoundary([&]() -> Result<script::ScriptObject*> {
        std::optional<WorldObject> copy;
        if (objectTemplate != nullptr) copy = *objectTemplate;
        return createObjectFromBlock(world, found->module, *found->block, {}, objectName, copy ? &*copy : nullptr);
    });
}

}  // namespace halvren::world
