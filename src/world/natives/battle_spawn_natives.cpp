// The battle natives that make or transform objects: fighters spawned on a
// tile, a fighter turned into another class, the large time bomb.
#include <cstdint>
#include <string>

#include "battle/natives/native_fighters.h"
#include "battle/turns/numbered_name.h"
#include "battle/controls/tile_placement.h"
#include "classic/class_loading.h"
#include "core/hooks/engine_services.h"
#include "core/natives/native_args.h"
#include "rules/rows/extra_store.h"
#include "rules/rows/scene_rows.h"
#include "script/runtime/native_bodies.h"
#include "script/runtime/runtime.h"
#include "script/runtime/trait_calls.h"
#include "script/traits.h"
#include "world/tick/actor_anim.h"
#include "world/levels/battle_tiles.h"
#include "world/tick/morph.h"
#include "world/objects/object_startup.h"
#include "world/state/effects/recorded_effects.h"
#include "world/natives/world_natives.h"
#include "world/objects/world_objects.h"

namespace halvren::world {

namespace {

using script::ScriptValue;
using script::runtime::ScriptObject;
using script::runtime::ScriptRuntime;

// The values also index kSideWords in spawnBattleFighter and are handed to the spawn service, so
// their order must match both.
enum SpawnSide : std::int32_t { kSpawnEnemy = 0, kSpawnHero = 1, kSpawnCivilian = 2 };

// The shared body of the three spawn natives. It gives the new fighter's name, or nil when no
// battle runs, arguments are too few, the service is unset, the civilian word is unknown or
// nothing was made. An error from the service is passed on instead of becoming nil.
Result<ScriptValue> spawnBattleFighter(void* context, const ScriptValue* args, std::uint32_t count, SpawnSide side) {
    battle::state::BattleState* battle = battle::runningBattle(context);
    if (battle == nullptr || count < 3) return ScriptValue::nil();
    bool dummy = false;
    if (side == kSpawnCivilian) {
        // A civilian is a dummy unless the fourth argument says normal. An empty text keeps the
        // dummy, and any other word, Normal with a capital included, ends the call before anything
        // is spawned.
        dummy = true;
        const std::string_view word = core::argText(args, count, 3);
        // The words as written, case included.
        if (word == "normal") dummy = false;
        else if (!word.empty() && word != "dummy") return ScriptValue::nil();
    }
    const auto spawn = core::engineServices().spawnFighter;
    if (spawn == nullptr) return ScriptValue::nil();
    auto& world = *static_cast<state::World*>(context);
    const std::int32_t x = core::argInt(args, count, 1), y = core::argInt(args, count, 2);
    HV_TRY_ASSIGN(ScriptObject * made, spawn(world, core::argText(args, count, 0), x, y, side, dummy));
    if (made == nullptr) return ScriptValue::nil();
    // The spawn may have run scripts: the battle is looked up again.
    if (battle::state::BattleState* now = battle::runningBattle(context)) {
        // One word per SpawnSide value, in the order of the enum.
        static constexpr std::string_view kSideWords[] = {"enemy", "hero", "civilian"};
        battle::logLine(*now, "  spawn ", made->name, " ", kSideWords[side], " at ", std::to_string(x), ",", std::to_string(y),
                        " on turn ", std::to_string(now->turn));
    }
    return ScriptValue::ofString(made->name);
}

Result<ScriptValue> nativeBattleSpawnEnemy(void* context, ScriptRuntime&, ScriptObject*, const ScriptValue* args, std::uint32_t count) {
    return spawnBattleFighter(context, args, count, kSpawnEnemy);
}
Result<ScriptValue> nativeBattleSpawnHero(void* context, ScriptRuntime&, ScriptObject*, const ScriptValue* args, std::uint32_t count) {
    return spawnBattleFighter(context, args, count, kSpawnHero);
}
Result<ScriptValue> nativeBattleSpawnCivilian(void* context, ScriptRuntime&, ScriptObject*, const ScriptValue* args,
                                              std::uint32_t count) {
    return spawnBattleFighter(context, args, count, kSpawnCivilian);
}

// Whether the last part of a class path has a dot after its first letter.
bool hasExtension(std::string_view path) {
    // Just the part after the last slash counts, so a.b/orc has no extension while mobs/orc.x has
    // one. The search starts at the second character, so a leading dot as in .orc is not taken for
    // one.
    const std::size_t cut = path.find_last_of("/\\");
    const std::string_view last = cut == std::string_view::npos ? path : path.substr(cut + 1);
    const std::size_t dot = last.find('.', 1);
    return last.size() > 1 && dot != std::string_view::npos;
}

// Accepts the new class in three forms. A text with :: is used as a class name without loading; a
// path with an extension is loaded; a path without one is first compiled by the engine service,
// and the path it returns is loaded. The answer is 1 once the fighter has been transformed and 0
// when a step before that can't be done.
Result<ScriptValue> nativeFighterTransform(void* context, ScriptRuntime& runtime, ScriptObject*, const ScriptValue* args,
                                           std::uint32_t count) {
    battle::state::BattleState* battle = battle::runningBattle(context);
    if (battle == nullptr || count < 2) return ScriptValue::ofInt(0);
    // A slot number is kept rather than a pointer to the fighter, because it still means something
    // after the list has been moved in memory.
    const auto at = battle::namedSlot(*battle, runtime, args, count);
    if (!at) return ScriptValue::ofInt(0);
    auto& world = *static_cast<state::World*>(context);
    std::string into(core::argText(args, count, 1));
    if (into.empty()) return ScriptValue::ofInt(0);
    if (into.find("::") == std::string::npos) {
        if (!hasExtension(into)) {
            const auto compile = core::engineServices().compileSpawnClass;
            if (compile == nullptr) return ScriptValue::ofInt(0);
            std::optional<std::string> compiled;
            HV_TRY_ASSIGN(compiled, compile(world, into));
            if (!compiled || compiled->empty()) return ScriptValue::ofInt(0);
            into = std::move(*compiled);
        }
        auto loaded = classic::loadClass(runtime, into);
        if (!loaded) {
            // Running out of memory is passed on as an error, while any other failure to load is
            // answered with 0 and the fighter stays what it was.
            if (loaded.error() == Error::OutOfMemory) return Error::OutOfMemory;
            return ScriptValue::ofInt(0);
        }
    }
    // Looked up again: loading a class may have grown the battle's lists.
    battle = battle::runningBattle(context);
    // After loading, the battle may be over, the list shorter or the slot empty, so all three are
    // tested before the object is used.
    if (battle == nullptr || *at >= battle->fighters.size() || battle->fighters[*at].object == nullptr) return ScriptValue::ofInt(0);
    HV_TRY(transformObject(battle, world, *battle->fighters[*at].object, into, core::argText(args, count, 2),
                           core::argText(args, count, 3), core::argText(args, count, 4), 1));
    return ScriptValue::ofInt(1);
}

// The first row of that kind wins. The pointer leads into the stored rows, which is why the caller
// copies what it needs before scripts run.
const rules::DeviceRow* largeBombRow() {
    for (const rules::DeviceRow& row : rules::extraRows<rules::DeviceRow>())
        if (row.kind == rules::DeviceKind::large_bomb) return &row;
    return nullptr;
}

// Calls the method on a host list of this single object and drops its result, so just errors come
// back. The cache belongs to one method name and must not be shared between two.
Status callTrait(ScriptRuntime& runtime, ScriptObject& object, script::runtime::TraitHookCache& cache, std::string_view method) {
    ScriptObject* hosts[] = {&object};
    HV_TRY(script::runtime::callTraitMethod(runtime, hosts, 1, script::runtime::hookMethod(cache, method), nullptr, 0));
    return {};
}

Status callFunction(ScriptRuntime& runtime, ScriptObject& object, std::string_view name) {
    HV_TRY(script::runtime::callObjectFunction(runtime, object, name, nullptr, 0));
    return {};
}

Result<ScriptValue> nativePutLargeTimeBomb(void* context, ScriptRuntime&, ScriptObject*, const ScriptValue* args,
                                           std::uint32_t count) {
    auto* world = static_cast<state::World*>(context);
    if (world == nullptr || !world->geometry.grid.present || count < 2) return ScriptValue::ofInt(0);
    const std::int64_t x = core::argInt(args, count, 0), y = core::argInt(args, count, 1);
    // On a grid 10 wide, x may be 0 to 9. Nothing has been made yet, so a refused tile leaves no
    // object behind.
    if (x < 0 || y < 0 || x >= world->geometry.grid.width || y >= world->geometry.grid.height) return ScriptValue::ofInt(0);
    const rules::DeviceRow* row = largeBombRow();
    if (row == nullptr) return ScriptValue::ofInt(0);
    // Copies: the start calls run scripts, which outlive no row view.
    const std::string archetype(row->archetype);
    const std::string prefix(row->prefix);
    const std::int32_t number = row->timer;
    ScriptRuntime& runtime = *world->runtime;
    // Read once before any start script runs, so the same answer governs the whole sequence of
    // start calls.
    const bool hooked = world->block_hook != nullptr;
    state::WorldObject record;
    record.device_number = number;
    HV_TRY_ASSIGN(ScriptObject * bomb, makeBattleObject(*world, prefix, archetype, record));
    if (bomb == nullptr) return ScriptValue::ofInt(0);
    // Written to the finished object's own record before init is called, so the start scripts find
    // the number there.
    if (bomb->engine != nullptr) bomb->engine->device_number = number;
    HV_TRY(callFunction(runtime, *bomb, "init"));
    if (hooked) {
        // Static, so the looked-up methods are kept from one bomb to the next.
        static script::runtime::TraitHookCache onCreate, onStart;
        // With the hook set the order is init, Object.OnCreate, post_init, Actor.OnStart; without
        // it, init is followed directly by post_init. An error in one call ends the native before
        // the later ones.
        HV_TRY(callTrait(runtime, *bomb, onCreate, "Object.OnCreate"));
        HV_TRY(callFunction(runtime, *bomb, "post_init"));
        HV_TRY(callTrait(runtime, *bomb, onStart, "Actor.OnStart"));
    } else {
        HV_TRY(callFunction(runtime, *bomb, "post_init"));
    }
    // Half a tile is added to reach the middle: tile 3, 4 asks for the point at 3.5, 4.5. This
    // comes after the start calls, so it replaces a position they may have set; if there is no
    // point, the position stays.
    if (const auto at = battle::tilePoint(*world, static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f))
        script::runtime::setPosition(*bomb, {at->x, at->y, at->z});
    if (bomb->engine != nullptr) bomb->engine->placed = 1;
    startIdleAnim(*world, *bomb);
    return ScriptValue::ofInt(1);
}

}  // namespace

// Enters the bodies under the names scripts call them by; the functions are local to this file, so
// this table is their way out.
void addBattleSpawnNatives() {
    script::runtime::addNativeBodies({
        {"BattleSpawnEnemy", nativeBattleSpawnEnemy},
        {"BattleSpawnHero", nativeBattleSpawnHero},
        {"BattleSpawnCivilian", nativeBattleSpawnCivilian},
        {"FighterTransform", nativeFighterTransform},
        {"PutLargeTimeBomb", nativePutLargeTimeBomb},
    });
}

}  // namespace halvren::world
