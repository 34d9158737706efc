#pragma once

// The World of the current level or battle and its objects' records.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/result.h"
#include "data/level/level_geometry.h"
#include "script/arena.h"
#include "script/diagnostics.h"
#include "script/registry.h"
#include "world/state/actor_order.h"
#include "world/state/camera_projection.h"
#include "world/state/recorded_actions.h"

namespace halvren::script::runtime {
struct ScriptObject;
struct ScriptRuntime;
}  // namespace halvren::script::runtime

namespace halvren::battle::state {
struct BattleState;
}

namespace halvren::world::state {

// What a class-file object is, by its class path's extension.
enum class ObjectKind : std::uint8_t {
    level = 0,
    anim = 1,
    active_anim = 2,
    area = 3,
    item = 4,
    actor = 5,  // also fighters, heroes and obstacles
    weapon = 6,
    ambient = 7,
    other = 8,
};

struct WeaponSkill {
    std::uint32_t weaponClass = 0;
    std::int32_t level = 0;
};

// A fresh look walks at 1.0 in every classic animation state.
inline std::array<float, kClassicAnimationCount> filledWalkSpeeds() {
    std::array<float, kClassicAnimationCount> speeds;
    speeds.fill(1.0f);
    return speeds;
}

// The engine record of a world object; its ScriptObject points to it.
struct WorldObject {
    ObjectKind kind = ObjectKind::level;
    std::uint8_t hero = 0;
    std::uint8_t fighter = 0;
    std::uint8_t obstacle = 0;
    std::uint8_t drawn = 0;
    std::uint8_t disabled = 0;
    std::uint8_t fromFile = 0;  // made from a level or class file
    // Weapon skills by weapon class id, and the fighter a rule forces it to target.
    std::vector<WeaponSkill> weaponSkills;
    std::string forcedTarget;

    // --- actor orders, route and placement (placement and order services) ---
    std::vector<ActorOrder> orderQueue;  // first in, first out
    std::uint32_t orderWait = 0;
    std::uint8_t turning = 0;
    float turnTarget = 0.0f;
    std::uint8_t animBlocking = 0;
    std::uint8_t animDone = 0;
    std::uint8_t animAsync = 0;
    std::uint8_t frozen = 0;
    WalkRoute route;
    std::array<float, kClassicAnimationCount> walkSpeedByAnim = filledWalkSpeeds();
    std::array<NamedWalkSpeed, 16> walkSpeedByName{};
    std::uint8_t secondWalkGrid = 0;
    std::uint8_t placed = 0;
};

// A fighter class's armour and resistances as its class file gives them.
struct ClassResist {
    std::string key;  // the class name lower-cased; may be empty
    std::uint32_t classicId = 0;
    std::int32_t armor = 0;
    std::array<bool, 8> resist{};
};
inline constexpr std::size_t kClassResistCapacity = 32;

struct World;
// Makes the project's object of a name from the data block the name leads
// to; a null object and no error when no block matches.
using InstantiateBlockHook = Result<script::runtime::ScriptObject*> (*)(World& world, std::string_view objectName,
                                                               std::string_view blockName,
                                                               const WorldObject* objectTemplate);

// The values of a new object's record, before its kind is set.
inline WorldObject freshWorldObject() { return WorldObject{}; }

// The world of the current level or battle. Only the fields in use exist so
// far; the level, its objects and the battle come with their work.
struct World {
    std::uint64_t tickCounter = 0;  // one per world tick
    std::string levelName;
    std::vector<std::string> areas;  // the level's area names, in file order
    // The level's script texts and their records; outlives everything below.
    std::unique_ptr<script::Arena> scriptArena = std::make_unique<script::Arena>();
    // The interpreter state of this level, which also keeps its objects.
    std::unique_ptr<script::runtime::ScriptRuntime> runtime;
    script::runtime::ScriptObject* levelObject = nullptr;
    bool inBattle = false;
    // The running battle's record while inBattle.
    std::unique_ptr<battle::state::BattleState> battle;
    // The level's registered scripts, the foundation file first.
    script::PackageRegistry registry;
    // Overwritten at every registration or checking fault of the level start.
    script::ScriptDiagnostic lastScriptFault;
    std::uint32_t firstUncheckedFile = 0;
    // The battle grid's turn in radians, once the grid is set up.
    float gridRotation = 0.0f;
    bool gridReady = false;
    // At most kClassResistCapacity entries.
    std::vector<ClassResist> classResists;
    // Names natives found no object for, each with its count of misses; the
    // key is a copy, so it outlives the script text it came from.
    std::unordered_map<std::string, std::uint32_t> unknownNameCounts;
    // Empty: no project objects exist.
    InstantiateBlockHook instantiateBlock = nullptr;
    // The party's hero blocks in party order, found once the project's files
    // are checked; a party name without a hero block has no entry. They
    // point into `registry`, valid until it is rebuilt.
    std::vector<script::BlockMatch> partyHeroBlocks;
    // Actor turns, animations and combat texts asked for, in the order asked.
    std::vector<RecordedTurn> recordedTurns;
    std::vector<RecordedAnim> recordedAnims;
    std::vector<RecordedCombatText> recordedCombatTexts;
    // The engine records of the objects made here, owned with the World.
    std::vector<std::unique_ptr<WorldObject>> engineRecords;

    // --- level geometry, camera and actor calls (placement and order services) ---
    data::LevelGeometry geometry;
    CameraProjection projection;
    // Route resets, idle starts and order runs asked for, in the order asked.
    std::vector<RecordedActorCall> recordedRouteResets;
    std::vector<RecordedActorCall> recordedIdleStarts;
    std::vector<RecordedActorCall> recordedOrderRuns;

    // Defined beside the runtime, which a World owns.
    World();
    ~World();
    // Frees the battle's lists while in a battle, then clears the battle record.
    void release();
    World(const World&) = delete;
    World& operator=(const World&) = delete;
};

}  // namespace halvren::world::state
