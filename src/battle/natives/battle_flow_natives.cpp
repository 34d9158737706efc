// The natives of the battle as a whole: its outcome, its turn, its tiles and
// the nearest fighter of a side.
#include <cstdint>

#include "base/text.h"
#include "battle/natives/native_fighters.h"
#include "battle/controls/tile_placement.h"
#include "battle/turns/turn_calls.h"
#include "core/natives/native_args.h"
#include "script/runtime/native_bodies.h"
#include "script/runtime/runtime.h"
#include "world/state/object_tests.h"

namespace halvren::battle {

namespace {

using script::ScriptValue;
using script::ValueKind;
using script::runtime::ScriptObject;
using script::runtime::ScriptRuntime;

// Only records the outcome in the battle, 0 for lost and 1 for won; a later call overwrites an
// earlier one. Answers 1 when recorded and 0 when no battle is running.
ScriptValue declareOutcome(void* context, std::uint8_t outcome) {
    state::BattleState* battle = runningBattle(context);
    if (battle == nullptr) return ScriptValue::ofInt(0);
    battle->outcome = outcome;
    battle->outcomeDeclared = 1;
    return ScriptValue::ofInt(1);
}

Result<ScriptValue> nativeBattleLose(void* context, ScriptRuntime&, ScriptObject*, const ScriptValue*, std::uint32_t) {
    return declareOutcome(context, 0);
}

Result<ScriptValue> nativeBattleWin(void* context, ScriptRuntime&, ScriptObject*, const ScriptValue*, std::uint32_t) {
    return declareOutcome(context, 1);
}

// Without a running battle the answer is 0.
Result<ScriptValue> nativeAIGetTurnNo(void* context, ScriptRuntime&, ScriptObject*, const ScriptValue*, std::uint32_t) {
    const state::BattleState* battle = runningBattle(context);
    return ScriptValue::ofInt(battle != nullptr ? battle->turn : 0);
}

Result<ScriptValue> nativeEndTurnGlobal(void* context, ScriptRuntime&, ScriptObject*, const ScriptValue*, std::uint32_t) {
    state::BattleState* battle = runningBattle(context);
    if (battle == nullptr) return ScriptValue::ofInt(0);
    // While an action plays out the heroes' turn ends at the next idle tick.
    if (battle->phase == state::BattlePhase::player && battle->busy()) {
        battle->endTurnRequest = true;
        // The answer is 0 on each path, so a script cannot tell a postponed end of turn from one
        // done at once.
        return ScriptValue::ofInt(0);
    }
    // In the other cases, an idle player phase or another phase, the side changes within this
    // call.
    HV_TRY(switchTurnSide(*battle, *static_cast<world::state::World*>(context)));
    return ScriptValue::ofInt(0);
}

// Answers 1 only for a tile inside the grid that is not marked blocked and whose cell holds
// kFreeTile. Too few arguments, a tile outside the grid or no battle answer 0, the same as an
// occupied tile.
Result<ScriptValue> nativeAIFreeTile(void* context, ScriptRuntime&, ScriptObject*, const ScriptValue* args, std::uint32_t count) {
    const state::BattleState* battle = runningBattle(context);
    if (battle == nullptr || count < 2) return ScriptValue::ofInt(0);
    const std::int64_t x = core::argInt(args, count, 0), y = core::argInt(args, count, 1);
    const std::int64_t columns = battle->grid.width, rows = battle->grid.height;
    if (x < 0 || y < 0 || x >= columns || y >= rows) return ScriptValue::ofInt(0);
    // Tiles are stored row by row: with 10 columns, x 3 and y 2 give index 23. The range check
    // above must come first, since x 10 would otherwise read the first tile of the next row.
    const auto at = static_cast<std::size_t>(y * columns + x);
    // The two lists are guarded in opposite ways: an index past blockedTiles counts as not
    // blocked, an index past the cells as not free.
    const bool blocked = at < battle->blockedTiles.size() && battle->blockedTiles[at] == 1;
    const bool free = at < battle->grid.cells.size() && battle->grid.cells[at] == state::kFreeTile;
    return ScriptValue::ofInt(!blocked && free ? 1 : 0);
}

// Takes a tile as a list of x and y, then a side word, and answers a reference to the nearest
// living fighter of that side. The answer is nil when the arguments do not fit or no fighter
// matches, as with an unknown side word.
Result<ScriptValue> nativeBattleNearest(void* context, ScriptRuntime&, ScriptObject*, const ScriptValue* args, std::uint32_t count) {
    const state::BattleState* battle = runningBattle(context);
    if (battle == nullptr || count < 2 || args[0].kind != ValueKind::list || args[0].payload.list.count < 2)
        return ScriptValue::nil();
    const ScriptValue* tile = args[0].payload.list.items;
    // The 2 is the number of list items argInt may read, which the count check above has made sure
    // of.
    const std::int64_t x = core::argInt(tile, 2, 0), y = core::argInt(tile, 2, 1);
    const std::string_view side = core::argText(args, count, 1);
    ScriptObject* best = nullptr;
    std::int64_t bestDistance = 0;
    for (const state::FighterSlot& slot : battle->fighters) {
        if (slot.dead || slot.object == nullptr || !text::equalsNoCase(sideWord(slot.side), side)) continue;
        const std::int64_t dx = slot.tileX - x, dy = slot.tileY - y;
        // The squared distance is enough for comparing and stays in whole numbers. From tile 2,2 a
        // fighter at 5,6 gives 9 + 16 = 25.
        const std::int64_t distance = dx * dx + dy * dy;
        // The strict comparison keeps the earlier slot when two fighters are equally far away.
        if (best == nullptr || distance < bestDistance) {
            best = slot.object;
            bestDistance = distance;
        }
    }
    return best != nullptr ? script::runtime::referenceTo(*best) : ScriptValue::nil();
}

// Takes the actor, a tile x and y and an angle in degrees. The point is worked out before anything
// is written, so a tile without a point leaves the actor as it was.
Result<ScriptValue> nativePlaceCombatActor(void* context, ScriptRuntime& runtime, ScriptObject*, const ScriptValue* args,
                                           std::uint32_t count) {
    auto* world = static_cast<world::state::World*>(context);
    ScriptObject* actor = core::argToObject(world, runtime, args, count);
    if (world == nullptr || !world::state::isActor(actor) || count < 4) return ScriptValue::ofInt(0);
    const auto at = tilePoint(*world, core::argFloat(args, count, 1), core::argFloat(args, count, 2));
    if (!at) return ScriptValue::ofInt(0);
    script::runtime::setPosition(*actor, {at->x, at->y, at->z});
    // The angle is stored in radians: 90 degrees become about 1.5708. An actor without an angle
    // variable is still placed, with its position alone.
    if (script::runtime::VarSlot* angle = script::runtime::angleSlot(*actor))
        script::runtime::setFloatByKind(*angle, core::argFloat(args, count, 3) * 3.1415927f / 180.0f);
    actor->engine->placed = 1;
    return ScriptValue::ofInt(1);
}

}  // namespace

// The functions above are local to this file, so this table is what makes them reachable; a new
// native needs its entry here.
void addBattleFlowNatives() {
    script::runtime::addNativeBodies({
        {"BattleLose", nativeBattleLose},
        {"BattleWin", nativeBattleWin},
        {"AIGetTurnNo", nativeAIGetTurnNo},
        {"EndTurnGlobal", nativeEndTurnGlobal},
        {"AIFreeTile", nativeAIFreeTile},
        {"BattleNearest", nativeBattleNearest},
        {"PlaceCombatActor", nativePlaceCombatActor},
    });
}

}  // namespace halvren::battle
