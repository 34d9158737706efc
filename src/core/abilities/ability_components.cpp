/*
 * Gives a fighter its ability components from its abilities row and chooses the direction it
 * faces. attachAbilityComponents walks the native handler table by index; givenParams decides from
 * the row whether that ability is given and collects its parameters, and abilityClass supplies a
 * class shared through the runtime. Each component is owned by the runtime, linked into the
 * fighter and then filled with its parameters as variables. chooseStandAngle works apart from
 * this: it takes the answer of an engine service or measures the nearest opponent, then turns the
 * fighter or writes its angle slot.
 */
#include "core/abilities/ability_components.h"

#include <limits>
#include <new>
#include <vector>

#include "base/text.h"
#include "classic/entity_table.h"
#include "core/abilities/fighter_setup.h"
#include "core/hooks/engine_services.h"
#include "core/hooks/runtime_hooks.h"
#include "script/runtime/trait_calls.h"

namespace halvren::core {
namespace {

using script::runtime::ScriptObject;
using script::runtime::ScriptRuntime;
using script::ScriptValue;
using script::VarKind;

// One shared class per ability, found by its handler table row.
Result<script::runtime::ScriptClass*> abilityClass(ScriptRuntime& runtime, const AbilityComponent& row) {
    // The address of the table row is the key, not the name, so a class that merely has the same
    // name is not taken for the ability's class. The table must therefore stay in place as long as
    // the runtime's classes point into it.
    for (const auto& cls : runtime.classes)
        if (cls->nativeHandlers == &row) return cls.get();
    script::runtime::ScriptClass* cls = runtime.newClass();
    cls->className = row.name;
    // The bits are copied when the class is made; a later change to row.bits does not reach it.
    cls->methodSet = row.bits;
    cls->nativeHandlers = &row;
    cls->nativeKind = row.index;
    return cls;
}

// One variable to set on a component: the kind is passed on with the value, so the variable is
// declared as the ability names it.
struct Param {
    std::string_view name;
    VarKind kind;
    ScriptValue value;
};

// The names are a flat list with two entries per pair, so the second name of pair 1 has index 3. A
// missing or empty name leaves the numeric id in force; a given name wins over the id and becomes
// the classic id of the first entity with that name, or -1 when the table has none.
std::int32_t pairPlace(const rules::AbilitiesRow& row, std::size_t nameIndex, std::int32_t id) {
    if (nameIndex >= row.pairs.names.count || row.pairs.names[nameIndex].empty()) return id;
    const std::string_view name = row.pairs.names[nameIndex];
    const classic::EntityTable& table = classic::currentEntityTable();
    for (const classic::Entity& entity : table.entities)
        if (text::equalsNoCase(entity.name, name)) return static_cast<std::int32_t>(entity.classicId);
    return -1;
}

// Builds a list of two-element int lists, one for each id pair. Both levels lie in the runtime's
// arena, so nothing here frees them.
ScriptValue pairsValue(ScriptRuntime& runtime, const rules::AbilitiesRow& row) {
    const std::uint32_t count = row.pairs.ids.count;
    // An empty row still asks for one element, which avoids a request for zero bytes; the list's
    // count stays 0.
    auto* outer = static_cast<ScriptValue*>(runtime.arena.allocate(sizeof(ScriptValue) * (count ? count : 1), alignof(ScriptValue)));
    for (std::uint32_t k = 0; k < count; ++k) {
        auto* pair = static_cast<ScriptValue*>(runtime.arena.allocate(sizeof(ScriptValue) * 2, alignof(ScriptValue)));
        // The arena hands out raw storage, so the values are constructed in place. For k = 1 the
        // two halves look at names 2 and 3.
        new (pair) ScriptValue(ScriptValue::ofInt(pairPlace(row, 2 * k, row.pairs.ids[k].first)));
        new (pair + 1) ScriptValue(ScriptValue::ofInt(pairPlace(row, 2 * k + 1, row.pairs.ids[k].second)));
        new (outer + k) ScriptValue(ScriptValue::ofList(pair, 2));
    }
    return ScriptValue::ofList(outer, count);
}

// Whether the row gives ability i, and its parameters in table order.
bool givenParams(ScriptRuntime& runtime, const rules::AbilitiesRow& row, std::size_t i, std::vector<Param>& params) {
    auto i32 = [](std::int32_t v) { return ScriptValue::ofInt(v); };
    // Texts are copied into the arena, so the values do not depend on the row's own storage.
    auto text = [&](std::string_view s) { return ScriptValue::ofString(runtime.arena.copyText(s)); };
    // The case numbers are positions in the handler table, so a change in the table's order needs
    // the same change here. The parameters may be filled even when the answer is false; the caller
    // then drops them.
    switch (i) {
    case 0: return row.doubleTurn;
    case 1:
        params = {{"level_mode", VarKind::int_, i32(row.firstInMode)}};
        return row.firstInMode != 0;
    case 2: return row.immobile;
    case 3:
        params = {{"angle", VarKind::float_, ScriptValue::ofFloat(row.stand)},
                  {"after_move", VarKind::bool_, ScriptValue::ofBool(row.standAfterMove)}};
        return row.hasStand;
    case 4:
        params = {{"div", VarKind::int_, i32(row.guard.div)}, {"min", VarKind::int_, i32(row.guard.min)},
                  {"cone", VarKind::float_, ScriptValue::ofFloat(row.guard.cone)}};
        return row.hasGuard;
    case 5:
        params = {{"right", VarKind::int_, i32(row.openFrom.right)}, {"ahead", VarKind::int_, i32(row.openFrom.ahead)},
                  {"dodge", VarKind::string, text(row.dodge)}};
        return row.hasOpenFrom;
    case 6:
        params = {{"left_right", VarKind::int_, i32(row.arms.left.right)}, {"left_ahead", VarKind::int_, i32(row.arms.left.ahead)},
                  {"right_right", VarKind::int_, i32(row.arms.right.right)},
                  {"right_ahead", VarKind::int_, i32(row.arms.right.ahead)}, {"blocked", VarKind::string, text(row.arms.blocked)}};
        return row.hasArms;
    case 7: return row.monitor;
    // Inverted: the component is given when the row denies kill credit.
    case 8: return !row.killCredit;
    case 9:
        // Leaving early keeps the pair list from being built in the arena for a fighter that does
        // not use it.
        if (!row.doubleStrike) return false;
        params = {{"pairs", VarKind::any, pairsValue(runtime, row)}};
        return true;
    case 10:
        params = {{"who", VarKind::string, text(row.heals)}};
        return !row.heals.empty();
    case 11:
        params = {{"avenger", VarKind::string, text(row.avenger)}};
        return !row.avenger.empty();
    case 12: return row.invisible;
    case 13: return row.leaves;
    case 14: return row.noPush;
    case 15: return row.noHands;
    case 16: return row.battleOnly;
    default: return false;
    }
}

}  // namespace

Status attachAbilityComponents(ScriptRuntime& runtime, ScriptObject& fighter) {
    // A single component whose class has native handlers marks the fighter as done.
    for (const ScriptObject* component : fighter.components)
        if (component->cls != nullptr && component->cls->nativeHandlers != nullptr) return {};
    // Stands in when there is no service or it has no row for the fighter, so the loop below needs
    // no null case.
    static const rules::AbilitiesRow kNoAbilities;
    const EngineServices& services = engineServices();
    const rules::AbilitiesRow* row = services.fighterAbilities != nullptr ? services.fighterAbilities(runtime, fighter) : nullptr;
    if (row == nullptr) row = &kNoAbilities;
    const AbilityTable& table = resolveNativeMarkBits();
    for (std::size_t i = 0; i < table.size(); ++i) {
        std::vector<Param> params;
        if (!givenParams(runtime, *row, i, params)) continue;
        HV_TRY_ASSIGN(script::runtime::ScriptClass * cls, abilityClass(runtime, table[i]));
        auto component = std::make_unique<ScriptObject>();
        component->name = table[i].name;
        component->cls = cls;
        component->host = &fighter;
        // The raw pointer is taken before ownership moves to the runtime; the fighter's list holds
        // only this pointer.
        ScriptObject* raw = component.get();
        runtime.componentObjects.push_back(std::move(component));
        fighter.components.push_back(raw);
        // Recomputed after each component and not once after the loop, so an early error return
        // leaves the method set in step with the components already linked.
        script::runtime::recomputeMethodSet(runtime, fighter);
        for (const Param& param : params) HV_TRY(script::runtime::setObjectVar(*raw, param.name, {param.value, param.kind}));
    }
    return {};
}

void chooseStandAngle(battle::state::BattleState& battle, world::state::World& world, std::size_t fighterIndex, bool turnNow) {
    // A bad index or an empty slot is no error; the facing just stays.
    if (fighterIndex >= battle.fighters.size() || battle.fighters[fighterIndex].object == nullptr) return;
    const battle::state::FighterSlot& self = battle.fighters[fighterIndex];
    ScriptObject& fighter = *self.object;
    const EngineServices& services = engineServices();
    std::optional<float> angle;
    if (services.callStandAngle != nullptr) angle = services.callStandAngle(*world.runtime, world, fighter, false);
    if (!angle) {
        // Tested only after the service gave no angle, so a neutral fighter or an unset grid still
        // follows an angle the service returns.
        if (self.side == battle::state::kNeutralSide || !world.gridReady) return;
        const script::runtime::Point3 at = script::runtime::positionOf(fighter);
        double best = std::numeric_limits<double>::infinity();
        std::optional<script::runtime::Point3> nearest;
        for (const battle::state::FighterSlot& other : battle.fighters) {
            // The fighter itself drops out here too, since it shares its own side.
            if (other.object == nullptr || other.side == battle::state::kNeutralSide || other.side == self.side || other.gone)
                continue;
            const script::runtime::Point3 p = script::runtime::positionOf(*other.object);
            // Squared distance is enough for comparing, so no root is taken: an offset of (3, 4,
            // 0) counts as 25. Height counts in the distance but not in the angle, which uses x
            // and y alone.
            const double dx = double{p.x} - at.x, dy = double{p.y} - at.y, dz = double{p.z} - at.z;
            const double d = dx * dx + dy * dy + dz * dz;
            if (!nearest || d < best) {  // the first of equals wins
                best = d;
                nearest = p;
            }
        }
        if (!nearest) return;
        angle = standAngleToward(nearest->x - at.x, nearest->y - at.y, world.gridRotation);
    }
    // An immediate turn goes through the engine service and does nothing without one. Otherwise
    // only the stored angle changes, written in the slot's own kind, and a fighter without an
    // angle slot is left alone.
    if (turnNow) {
        if (services.turnToAngle != nullptr) services.turnToAngle(world, fighter, *angle);
    } else if (script::runtime::VarSlot* slot = script::runtime::angleSlot(fighter)) {
        script::runtime::setFloatByKind(*slot, *angle);
    }
}

}  // namespace halvren::core
