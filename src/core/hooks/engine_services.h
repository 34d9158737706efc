#pragma once

// What the runtime's hooks ask of the floors above: AI profiles, battle
// rules and actor animation. Each floor installs its own entries at
// start-up; an empty entry is no answer.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "classic/object_row_cache.h"
#include "rules/rows/ability_rows.h"
#include "rules/rows/fx_launch.h"
#include "script/runtime/runtime.h"
#include "world/state/effects/flight_records.h"
#include "world/state/medicine_use.h"
#include "world/state/effects/weapon_effect_records.h"

namespace halvren::world::state {
struct World;
struct WorldObject;
}
namespace halvren::battle::state {
struct FighterSlot;
struct BattleState;
}

namespace halvren::core {

struct EngineServices {
    // The scoring name of the AI profile rows that apply to the enemy.
    std::string_view (*aiProfileName)(script::runtime::ScriptRuntime& runtime, script::runtime::ScriptObject& fighter) = nullptr;
    // The Abilities row that applies to the fighter.
    const rules::AbilitiesRow* (*fighterAbilities)(script::runtime::ScriptRuntime& runtime, script::runtime::ScriptObject& fighter) = nullptr;
    bool (*givesKillCredit)(const battle::state::FighterSlot& slot) = nullptr;
    // The Fighter.StandAngle chain's answer.
    std::optional<float> (*callStandAngle)(script::runtime::ScriptRuntime& runtime, world::state::World& world,
                                           script::runtime::ScriptObject& fighter, bool afterMove) = nullptr;
    void (*turnToAngle)(world::state::World& world, script::runtime::ScriptObject& fighter, float angle) = nullptr;
    // A combat text of that kind over the fighter; fails only when the battle's list cannot grow.
    Status (*showCombatText)(battle::state::BattleState& battle, script::runtime::ScriptObject& fighter,
                             std::string_view text, std::uint8_t kind) = nullptr;
    // The arm byte (9 left, 10 right) of a weapon class number's record.
    std::optional<std::uint8_t> (*weaponClassArm)(std::int32_t classNumber) = nullptr;
    void (*playActorAnim)(world::state::World& world, script::runtime::ScriptObject& actor, std::string_view animation,
                          std::int32_t first, std::int32_t second) = nullptr;
    // A fighter of a class put on a battle tile (side 0 enemy, 1 hero, 2
    // civilian): the object, none when nothing could be spawned, or an error.
    Result<script::runtime::ScriptObject*> (*spawnFighter)(world::state::World& world, std::string_view className, std::int32_t x,
                                                           std::int32_t y, std::int32_t side, bool dummy) = nullptr;
    // The class generated and compiled for a class name without extension:
    // its path, none when its text cannot be read, or an error.
    Result<std::optional<std::string>> (*compileSpawnClass)(world::state::World& world, std::string_view className) = nullptr;

    // --- items (the world's) ---
    bool (*hasNoHands)(const script::runtime::ScriptObject& object) = nullptr;
    Status (*takeItem)(world::state::World& world, script::runtime::ScriptObject* item,
                       script::runtime::ScriptObject* hero) = nullptr;
    void (*useUpItem)(script::runtime::ScriptObject& item) = nullptr;
    // True when a hook handled the use.
    Result<bool> (*runItemUseHooks)(world::state::World& world, script::runtime::ScriptObject* user,
                                    script::runtime::ScriptObject* item, script::runtime::ScriptObject* target) = nullptr;
    world::state::MedicineUse (*useMedicineBuiltIn)(world::state::World& world, script::runtime::ScriptObject* user,
                                                    script::runtime::ScriptObject& target,
                                                    script::runtime::ScriptObject& item) = nullptr;
    std::uint8_t (*containerActionFlag)(script::runtime::ScriptObject& object) = nullptr;

    // --- strikes (the world's) ---
    // The object's background point, from its x, y and z.
    void (*screenPosOf)(const world::state::World& world, script::runtime::ScriptObject& object, float& x,
                        float& y) = nullptr;
    // The look's walk speed for "walk".
    float (*lookWalkSpeed)(const world::state::WorldObject& actor) = nullptr;
    void (*startIdleAnim)(world::state::World& world, script::runtime::ScriptObject& actor) = nullptr;
    // --- actor animation and orders (the world's) ---
    std::string (*resolveAnimName)(const world::state::WorldObject& actor, std::string_view name) = nullptr;
    void (*focusFighter)(battle::state::BattleState& battle, world::state::World& world, std::uint16_t index,
                         bool sound) = nullptr;
    // --- effects and morphs (the world's) ---
    Status (*transformObject)(battle::state::BattleState* battle, world::state::World& world,
                              script::runtime::ScriptObject& object, std::string_view name, std::string_view mesh,
                              std::string_view extra, std::string_view sound, std::int32_t flag) = nullptr;
    world::state::EffectVec3 (*aimPointOf)(script::runtime::ScriptObject& object, float scale,
                                           world::state::EffectVec3 offset) = nullptr;
    void (*spawnProjectile)(world::state::Projectile& out, world::state::World& world, script::runtime::ScriptObject* shooter,
                            const rules::FxLaunch& launch, const world::state::Projectile& setup, bool second,
                            const classic::ObjectRowKey* key) = nullptr;
    void (*startWeaponEffect)(world::state::World& world, script::runtime::ScriptObject& shooter,
                              const world::state::WeaponEffectRequest& request, world::state::EffectVec3 target) = nullptr;
    // The steps run in order at the target; the override fighter may be none.
    void (*spawnAttackEffect)(world::state::World& world, script::runtime::ScriptObject& shooter,
                              rules::FxStepList steps, world::state::EffectVec3 target,
                              script::runtime::ScriptObject* overrideFighter) = nullptr;
    // A landed hit's blood burst with its red light, or its flare burst; each with a blood sound.
    void (*spawnBloodBurst)(world::state::World& world, script::runtime::ScriptObject& struck,
                            script::runtime::ScriptObject& attacker) = nullptr;
    void (*spawnFlareBurst)(world::state::World& world, script::runtime::ScriptObject& struck,
                            script::runtime::ScriptObject& attacker) = nullptr;
    // --- attacks (the world's) ---
    // The background point of a world point, projected as screenPosOf projects an object's.
    void (*worldToScreen)(const world::state::World& world, float x, float y, float z, float& sx, float& sy) = nullptr;
    // A device made on the battle field with its start calls, standing at
    // the point; none when nothing was made.
    Result<script::runtime::ScriptObject*> (*battleSpawnHooks)(world::state::World& world, std::string_view prefix,
                                                               std::string_view archetype,
                                                               const world::state::WorldObject& record,
                                                               script::runtime::Point3 point) = nullptr;
};

EngineServices& engineServices();

}  // namespace halvren::core
