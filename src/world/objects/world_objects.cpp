/*
 * Builds world objects as two joined halves: an engine record kept in the World and a script
 * object that points at it. loadObjectFile picks the kind from the file's extension, loads the
 * class and hands both to createObject, which fills in the class variables, joins the halves and
 * picks the trait for the host kind. kindClass makes classes for schemas, one per lower-cased
 * name, and finds them again through the runtime's class map. The World's runtime must be set
 * before these are called.
 */
#include "world/objects/world_objects.h"

#include <string>

#include "base/log.h"
#include "base/memory_boundary.h"
#include "base/text.h"
#include "classic/class_loading.h"
#include "classic/field_names.h"
#include "script/runtime/trait_calls.h"
#include "script/symbols.h"
#include "script/traits.h"

namespace halvren::world {

namespace {

using script::runtime::ScriptClass;
using script::runtime::ScriptObject;

constexpr std::size_t kKindKeyBytes = 64;

bool hasVariable(ScriptObject& object, std::string_view name) {
    const auto id = script::lookupSymbol(name);
    return id && script::runtime::findObjectVariable(object, *id) != nullptr;
}

// The last path component; trailing separators do not count.
std::string_view lastComponent(std::string_view path) {
    while (!path.empty() && (path.back() == '/' || path.back() == '\\')) path.remove_suffix(1);
    // A colon splits as well, so "d:wolf.ext" gives "wolf.ext"; the trimming above takes slashes
    // only, so "d:" gives an empty name.
    const std::size_t slash = path.find_last_of("/\\:");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string_view hostKindWord(ScriptObject& object) {
    if (object.engine == nullptr) return "object";
    const state::WorldObject& record = *object.engine;
    switch (record.kind) {
    case state::ObjectKind::level: return script::runtime::isCombatLevel(object.cls) ? "battle" : "level";
    case state::ObjectKind::anim: return "anim";
    case state::ObjectKind::active_anim: return "active_anim";
    case state::ObjectKind::area: return "area";
    case state::ObjectKind::item: return "item";
    case state::ObjectKind::actor:
        // The obstacle flag is tested first, so an obstacle that has a walk_range variable is
        // still an "obstacle".
        if (record.obstacle != 0) return "obstacle";
        return hasVariable(object, "walk_range") ? "fighter" : "actor";
    case state::ObjectKind::weapon: return "weapon";
    default: return "object";
    }
}

Result<ScriptObject*> createObject(state::World& world, std::string_view name, ScriptClass* cls,
                                   const state::WorldObject& record) {
    return withMemoryBoundary([&]() -> Result<ScriptObject*> {
        script::runtime::ScriptRuntime& runtime = *world.runtime;
        // The copy lives on the heap by itself, so the raw pointer the object gets stays good when
        // engineRecords grows.
        auto owned = std::make_unique<state::WorldObject>(record);
        HV_TRY_ASSIGN(ScriptObject * object, runtime.createObject(name, cls));
        if (cls != nullptr) HV_TRY(initClassVariables(runtime, *object, *cls));
        world.engineRecords.push_back(std::move(owned));
        object->engine = world.engineRecords.back().get();
        // The word depends on the record and, for an actor, on its variables, so it is asked for
        // only after both are in place.
        const std::string_view word = hostKindWord(*object);
        for (const script::TraitRecord& trait : runtime.foundationTables().traits)
            if (trait.hostKind == word) {
                object->kindTrait = &trait;
                break;
            }
        return object;
    });
}

Result<ScriptObject*> loadObjectFile(state::World& world, std::string_view path) {
    const std::string_view file = lastComponent(path);
    const std::size_t dot = file.rfind('.');
    // A name that only starts with a dot has no extension: "wolf.a.b" gives ".b", while ".b" gives
    // none.
    const std::string_view extension = dot == std::string_view::npos || dot == 0 ? std::string_view() : file.substr(dot);
    if (classic::objectKindByExtension(extension) == state::ObjectKind::other) return static_cast<ScriptObject*>(nullptr);
    script::runtime::ScriptRuntime& runtime = *world.runtime;
    // Cleared first, so that the warning below cannot show the details of an earlier failure.
    runtime.diagnostic = {};
    auto cls = classic::loadClass(runtime, path);
    if (!cls) {
        if (cls.error() == Error::OutOfMemory) return Error::OutOfMemory;
        const script::runtime::FaultDetail& why = runtime.diagnostic;
        logWarningf(path, ": ", why.source, ":", why.line, ": ", why.message, " (", errorName(cls.error()), ")");
        return static_cast<ScriptObject*>(nullptr);
    }
    state::WorldObject record;
    classic::setKindFromPath(record, extension);
    record.from_class_file = 1;
    // The directories stay in the name: "pack/wolf.ext" becomes "pack/wolf".
    HV_TRY_ASSIGN(ScriptObject * object,
                  createObject(world, path.substr(0, path.size() - extension.size()), *cls, record));
    if (record.kind == state::ObjectKind::level) world.level_object = object;
    return object;
}

Result<ScriptClass*> kindClass(state::World& world, const core::ClassicClassSchema& schema) {
    // The prefix takes 3 of the 64 bytes, so a name of 61 passes and one of 62 is refused.
    if (schema.name.size() + 3 > kKindKeyBytes) return Error::NoSpaceLeft;
    const std::string key = text::cat("hv:", text::toLowerAscii(schema.name));
    script::runtime::ScriptRuntime& runtime = *world.runtime;
    if (auto found = runtime.classMap.find(key); found != runtime.classMap.end()) return found->second;
    ScriptClass* parent = nullptr;
    // The parent is made, or found, before the class itself, and so on up the chain. A parent name
    // without a schema leaves the class with no parent.
    if (!schema.parent.empty())
        if (const core::ClassicClassSchema* above = core::blockKindSchema(schema.parent)) {
            HV_TRY_ASSIGN(parent, kindClass(world, *above));
        }
    return withMemoryBoundary([&]() -> Result<ScriptClass*> {
        ScriptClass* cls = runtime.newClass();
        // The schema's name as the source, so that a combat level's chain reads as one.
        cls->sourcePath = runtime.arena.copyText(schema.name);
        cls->className = cls->sourcePath;
        cls->parent = parent;
        runtime.classMap.emplace(key, cls);
        return cls;
    });
}

Status initClassVariables(script::runtime::ScriptRuntime& runtime, ScriptObject& object, const ScriptClass& cls) {
    const auto group = classic::classGroup(cls);
    for (const script::runtime::ClassicDeclaration& var : cls.declaredVars) {
        const std::string name = text::toLowerAscii(classic::translateClassicName(group, var.name));
        const script::VarKind kind = script::runtime::varKindOfByte(var.typeCode);
        // The name is a local string that dies with this turn of the loop, so the variable gets an
        // arena copy.
        HV_TRY(script::runtime::setObjectVar(object, runtime.arena.copyText(name),
                                             {script::runtime::zeroOfKind(kind), kind}));
    }
    return {};
}

}  // namespace halvren::world
