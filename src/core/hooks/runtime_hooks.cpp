/*
 * Connects the script runtime to the game world. installRuntimeHooks stores function pointers with
 * a context pointer in the runtime, and the hooks cast that context back to the World when called.
 * Native methods answer about the party, items and the running battle; ability components answer
 * from their own parameters and may change fighters in the battle. Work that belongs to higher
 * layers goes through the EngineServices table, whose entries are tested for null before a call.
 * An empty CallResult leaves a question unanswered, which is different from answering false or
 * nil.
 */
#include "core/hooks/runtime_hooks.h"

#include <charconv>
#include <cmath>
#include <new>
#include <numbers>
#include <string>
#include <vector>

#include "base/log.h"
#include "base/text.h"
#include "battle/state/battle_state.h"
#include "core/abilities/fighter_setup.h"
#include "core/hooks/engine_services.h"
#include "core/item_queries.h"
#include "rules/rows/value_row.h"
#include "rules/rules.h"
#include "script/runtime/item_places.h"
#include "script/runtime/trait_calls.h"
#include "script/traits.h"
#include "world/state/world.h"

namespace halvren {
void writeLogLine(std::string_view prefix, std::string_view message);
}

namespace halvren::core {

// One table is shared by the whole program and created on the first call. Its entries are null
// until they are installed through this reference.
EngineServices& engineServices() {
    static EngineServices services;
    return services;
}

namespace {

using script::runtime::CallResult;
using script::runtime::ScriptObject;
using script::runtime::ScriptRuntime;
using script::ScriptValue;
using script::ValueKind;

using script::runtime::kArmorPlace;
constexpr std::uint8_t kHealedTextKind = 1;  // hp_gain

// A component parameter by name, through a per-name cache of its id and
// last index; none when the name was never interned or the variable is absent.
struct ParamCache {
    std::string_view name;
    script::SymbolId id = 0;
    std::uint32_t index = 0;
    bool resolved = false;
};

// The index is only a hint: components that share a cache can keep the same variable at different
// places, so the key there is compared before it is used. If it differs, the variable is searched
// for and the hint moves. A name that is not yet interned is not remembered as missing, so a later
// call tries again.
const ScriptValue* param(ParamCache& cache, ScriptObject& component) {
    if (!cache.resolved) {
        auto id = script::lookupSymbol(cache.name);
        if (!id) return nullptr;
        cache.id = *id;
        cache.resolved = true;
    }
    if (cache.index < component.vars.count() && component.vars.keyAt(cache.index) == cache.id)
        return &component.vars.slotAt(cache.index).value;
    auto index = component.vars.indexOf(cache.id);
    if (!index) return nullptr;
    cache.index = *index;
    return &component.vars.slotAt(*index).value;
}

bool paramTruth(const ScriptValue* value) { return value != nullptr && script::truthOfValue(*value); }

// A missing variable reads as 0, the same as one that holds 0.
std::int32_t intVariable(ScriptObject& object, std::string_view name) {
    auto id = script::lookupSymbol(name);
    const script::runtime::VarSlot* slot = id ? script::runtime::findObjectVariable(object, *id) : nullptr;
    return slot != nullptr ? script::valueAsInt(slot->value) : 0;
}

battle::state::BattleState* runningBattle(world::state::World& world) {
    if (!world.inBattle || world.battle == nullptr || !world.battle->running) return nullptr;
    return world.battle.get();
}

// A slot without a fighter has a null object, so a null argument must not be allowed to match one.
battle::state::FighterSlot* slotOf(battle::state::BattleState& battle, const ScriptObject* object) {
    for (battle::state::FighterSlot& slot : battle.fighters)
        if (slot.object == object && object != nullptr) return &slot;
    return nullptr;
}

CallResult answer(ScriptValue value) {
    CallResult result;
    result.value = value;
    result.answered = true;
    return result;
}

// The items live in the runtime's arena, so the list must not be used after that memory is
// released. An empty list still asks for one item's space, which avoids a request for zero bytes.
Result<ScriptValue> listOf(ScriptRuntime& runtime, const std::vector<ScriptObject*>& objects) {
    auto* items = static_cast<ScriptValue*>(
        runtime.arena.allocate(sizeof(ScriptValue) * (objects.empty() ? 1 : objects.size()), alignof(ScriptValue)));
    for (std::size_t i = 0; i < objects.size(); ++i) new (items + i) ScriptValue(script::runtime::referenceTo(*objects[i]));
    return ScriptValue::ofList(items, static_cast<std::uint32_t>(objects.size()));
}

Result<ScriptValue> inventoryOf(world::state::World& world, ScriptRuntime& runtime, ScriptObject& acting) {
    std::vector<ScriptObject*> held;
    for (const auto& object : runtime.objects) {
        // An item counts as held when its owner text names the acting object and its place is not
        // 0. The list follows the order of the runtime's objects.
        if (!isItemObject(*object) || !sameOwner(ownerText(*object), acting.name) || placeValue(*object) == 0) continue;
        held.push_back(object.get());
    }
    (void)world;
    return listOf(runtime, held);
}

// Only the low 32 bits are kept, so a product too large for an int wraps instead of being clamped.
std::int32_t truncatedReward(double product) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(script::floatAsInt64(product))));
}

Result<ScriptValue> battleMethod(world::state::World& world, ScriptRuntime& runtime, ScriptObject& acting,
                                 std::string_view method) {
    battle::state::BattleState* battle = runningBattle(world);
    battle::state::FighterSlot* slot = battle != nullptr ? slotOf(*battle, &acting) : nullptr;
    // Outside a running battle, or for an object that is not one of its fighters, all three
    // methods give nil, the reward included.
    if (slot == nullptr) return ScriptValue::nil();
    const EngineServices& services = engineServices();
    if (method == "ai_profile") {
        std::string_view name = services.aiProfileName != nullptr ? services.aiProfileName(runtime, acting) : std::string_view();
        return ScriptValue::ofString(name.empty() ? std::string_view("generic") : runtime.arena.copyText(name));
    }
    if (method == "forced_target") {
        if (acting.engine != nullptr && !acting.engine->forcedTarget.empty()) {
            // A forced target set by name comes before the slot's own target. If no object has
            // that name the answer is nil, and the slot's target is not tried.
            ScriptObject* named = script::runtime::objectByName(runtime, acting.engine->forcedTarget);
            return named != nullptr ? script::runtime::referenceTo(*named) : ScriptValue::nil();
        }
        // The link holds an index, not a pointer, so it is checked against the fighter list, and
        // the slot it names may have no object.
        if (slot->target.slot < battle->fighters.size() && battle->fighters[slot->target.slot].object != nullptr)
            return script::runtime::referenceTo(*battle->fighters[slot->target.slot].object);
        return ScriptValue::nil();
    }
    // reward
    if (services.givesKillCredit == nullptr || !services.givesKillCredit(*slot)) return ScriptValue::ofInt(0);
    // The rule is in thousandths of max_hp: at 200, a fighter with max_hp 55 is worth 11.
    const double perMille = rules::ruleValue(rules::ValueKey::kill_exp_pm, 200);
    return ScriptValue::ofInt(truncatedReward(static_cast<double>(intVariable(acting, "max_hp")) * perMille / 1000.0));
}

}  // namespace

// The strings returned here are literals, so a caller may keep the view.
std::string_view hostKindHook(void* context, const ScriptObject& object) {
    const auto& world = *static_cast<const world::state::World*>(context);
    // A component answers for its host.
    const ScriptObject& holder = object.engine == nullptr && object.host != nullptr ? *object.host : object;
    const world::state::WorldObject* record = holder.engine;
    if (record == nullptr) return "object";
    using world::state::ObjectKind;
    switch (record->kind) {
    // The same level object changes its kind with the world's state: it is "battle" while a battle
    // is on and "level" otherwise.
    case ObjectKind::level: return world.inBattle && &holder == world.level_object ? "battle" : "level";
    case ObjectKind::anim: return "anim";
    case ObjectKind::active_anim: return "active_anim";
    case ObjectKind::area: return "area";
    case ObjectKind::item: return "item";
    case ObjectKind::weapon: return "weapon";
    case ObjectKind::actor:
        // The fighter mark is tested first, so an actor that has both marks is a fighter.
        if (record->fighter != 0) return "fighter";
        return record->obstacle != 0 ? "obstacle" : "actor";
    case ObjectKind::ambient:
    case ObjectKind::other: break;
    }
    return "object";
}

// Kept out of line: the table's loop stays small.
[[noreturn, gnu::cold, gnu::noinline]] void stopNoFoundationMark(std::string_view name) {
    writeLogLine("", text::cat("foundation/traits.hvs has no method or mark ", name));
    std::exit(1);
}

// The table is built on the first call and then reused, so the returned reference stays valid for
// the rest of the program. A foundation name that is not found ends the program, so no table with
// an empty mark is handed out.
const AbilityTable& resolveNativeMarkBits() {
    static AbilityTable table;
    static bool built = false;
    if (built) return table;
    const script::FoundationTables& foundation = script::loadFoundation();
    AbilityTable made;
    for (std::size_t i = 0; i < kAbilityCount; ++i) {
        made[i].name = kAbilityRows[i].name;
        made[i].index = static_cast<std::uint8_t>(i);
        for (std::string_view name : kAbilityRows[i].foundationNames) {
            if (name.empty()) continue;
            bool found = false;
            for (std::size_t bit = 0; bit < foundation.bitNames.size() && bit < 256; ++bit) {
                if (foundation.bitNames[bit] != name) continue;
                // The mask is split into 64-bit words: bit 70 is bit 6 of word 1. An ability with
                // two foundation names gets both bits in the same mask.
                made[i].bits[bit / 64] |= std::uint64_t{1} << (bit % 64);
                found = true;
                break;
            }
            if (!found) stopNoFoundationMark(name);
        }
    }
    table = made;
    built = true;
    return table;
}

std::optional<ScriptValue> hostVariableHook(void* world, ScriptObject& object, std::string_view field) {
    script::runtime::AnsweredValue value = script::runtime::fighterSideValue(*static_cast<world::state::World*>(world), object, field);
    // Not answered becomes an empty optional, so that it stays distinct from an answered value
    // that happens to be nil.
    if (!value.answered) return std::nullopt;
    return value.value;
}

// Methods are matched by exact name. A wrong argument to equipped or skill is an error, while a
// question that merely has no answer gives nil, and an unknown method gives NoSuchNative.
Result<ScriptValue> nativeMethodHook(void* context, ScriptRuntime& runtime, ScriptObject* acting, std::string_view method,
                                     const ScriptValue* args, std::uint32_t count) {
    world::state::World& world = *static_cast<world::state::World*>(context);
    if (method == "inventory") {
        if (acting == nullptr) return listOf(runtime, {});
        return inventoryOf(world, runtime, *acting);
    }
    if (method == "equipped") {
        // The place name is checked before the acting object, so a bad name is an error even when
        // nobody is acting.
        std::int32_t place = 0;
        if (count >= 1 && args[0].kind == ValueKind::string && args[0].payload.s == "hand") place = script::runtime::kHandPlace;
        else if (count >= 1 && args[0].kind == ValueKind::string && args[0].payload.s == "armor") place = kArmorPlace;
        else return Error::NoSuchPlace;
        ScriptObject* item = acting != nullptr ? findItemAt(runtime.objects, *acting, place) : nullptr;
        return item != nullptr ? script::runtime::referenceTo(*item) : ScriptValue::nil();
    }
    if (method == "party_slot") {
        const std::vector<ScriptObject*> party = partyHeroes(world);
        // Slots count from 0, and an object outside the party falls through to nil.
        for (std::size_t i = 0; i < party.size(); ++i)
            if (party[i] == acting) return ScriptValue::ofInt(static_cast<std::int32_t>(i));
        return ScriptValue::nil();
    }
    if (method == "skill") {
        ScriptObject* weapon = count >= 1 ? script::runtime::objectOfValue(args[0]) : nullptr;
        if (weapon == nullptr) return Error::NotAWeapon;
        if (acting == nullptr || acting->engine == nullptr) return ScriptValue::nil();
        // A skill is found by the weapon's classic id, compared as unsigned with the class number
        // in the actor's skill list. The first entry that matches gives the level.
        const auto id = static_cast<std::uint32_t>(script::runtime::classicIdValue(*weapon));
        for (const world::state::WeaponSkill& skill : acting->engine->weaponSkills)
            if (skill.weaponClass == id) return ScriptValue::ofInt(skill.level);
        return ScriptValue::nil();
    }
    if (method == "ai_profile" || method == "forced_target" || method == "reward") {
        if (acting == nullptr) return ScriptValue::nil();
        return battleMethod(world, runtime, *acting, method);
    }
    return Error::NoSuchNative;
}

// Works out the fighter's facing before the plain tile arithmetic. An answer from the StandAngle
// service comes first, then the object's own angle variable, then 0. The grid's rotation is used
// only once the grid is ready.
Tile relativeTile(world::state::World& world, ScriptRuntime& runtime, const battle::state::FighterSlot& slot, std::int32_t right,
                  std::int32_t ahead) {
    float facing = 0.0f;
    std::optional<float> stand;
    const EngineServices& services = engineServices();
    if (slot.object != nullptr && services.callStandAngle != nullptr)
        stand = services.callStandAngle(runtime, world, *slot.object, false);
    if (stand) facing = *stand;
    else if (slot.object != nullptr)
        if (const script::runtime::VarSlot* angle = script::runtime::angleSlot(*slot.object)) facing = script::runtime::valueAsFloat(angle->value);
    return relativeTile({slot.tileX, slot.tileY}, facing, world.gridReady ? world.gridRotation : 0.0f, right, ahead);
}

bool isObstacleAt(const battle::state::BattleState& battle, std::int32_t x, std::int32_t y) {
    const battle::state::BattleGrid& grid = battle.grid;
    // Negative values are refused before the unsigned comparison, where they would turn into huge
    // numbers. Tiles outside the grid are not obstacles.
    if (x < 0 || y < 0 || static_cast<std::uint32_t>(x) >= grid.width || static_cast<std::uint32_t>(y) >= grid.height)
        return false;
    // Cells are stored row by row: on a grid 10 wide, tile (3,2) is cell 23. An occupied cell
    // holds the index of a fighter slot.
    const std::size_t cell = static_cast<std::size_t>(y) * grid.width + static_cast<std::size_t>(x);
    if (cell >= grid.cells.size() || grid.cells[cell] == battle::state::kFreeTile) return false;
    const std::uint16_t index = grid.cells[cell];
    if (index >= battle.fighters.size()) return false;
    const battle::state::FighterSlot& slot = battle.fighters[index];
    // Standing on the tile is not enough: the slot must be on the neutral side, and its object
    // must have nothing that cntItmSlot finds.
    return slot.side == battle::state::kNeutralSide && slot.object != nullptr && script::runtime::cntItmSlot(*slot.object) == nullptr;
}

namespace {

// The tile is expected as a list of at least two numbers in the first argument. Any other shape
// counts as a different tile.
bool fromTileIs(const ScriptValue* args, std::uint32_t count, Tile tile) {
    if (count < 1 || args[0].kind != ValueKind::list || args[0].payload.list.count < 2) return false;
    const ScriptValue* items = args[0].payload.list.items;
    return script::valueAsInt(items[0]) == tile.x && script::valueAsInt(items[1]) == tile.y;
}

void playAnim(world::state::World& world, ScriptObject& actor, std::string_view animation) {
    if (engineServices().playActorAnim != nullptr) engineServices().playActorAnim(world, actor, animation, 0, 1);
}

CallResult guardAnswer(ScriptObject& component, ScriptObject& fighter, const ScriptValue* args, std::uint32_t count) {
    static ParamCache cone{"cone"}, div{"div"}, min{"min"};
    ScriptObject* attacker = count >= 1 ? script::runtime::objectOfValue(args[0]) : nullptr;
    const script::runtime::Point3 at = attacker != nullptr ? script::runtime::positionOf(*attacker) : script::runtime::Point3{};
    const script::runtime::Point3 self = script::runtime::positionOf(fighter);
    float facing = 0.0f;
    if (const script::runtime::VarSlot* angle = script::runtime::angleSlot(fighter)) facing = script::runtime::valueAsFloat(angle->value);
    // The difference of two angles can pass half a turn, so sine and cosine bring it back into
    // range: a direction of 3.0 against a facing of -3.0 differs by 6.0, which is really about
    // 0.28.
    const double d = std::atan2(static_cast<double>(at.y) - self.y, static_cast<double>(at.x) - self.x) - facing;
    const double deviation = std::fabs(std::atan2(std::sin(d), std::cos(d)));
    // Written as a negated less-than so that a NaN also leaves the blow unguarded. A missing cone
    // reads as 0 and guards nothing, because the deviation cannot be below 0.
    if (!(deviation < static_cast<double>(paramAsFloat(param(cone, component))))) return {};
    const std::optional<std::int32_t> divisor = paramAsInt(param(div, component));
    if (!divisor || *divisor == 0) return {};
    const std::int32_t floor = paramAsInt(param(min, component)).value_or(0);
    const std::int32_t amount = count >= 3 ? script::valueAsInt(args[2]) : 0;
    // The script division rule: INT_MIN / -1 wraps instead of trapping.
    const std::int32_t quotient =
        *divisor == -1 ? static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(amount)) : amount / *divisor;
    // With an amount of 50 and a divisor of 4 the quotient is 12; a min of 15 raises the answer to
    // 15.
    return answer(ScriptValue::ofInt(std::max(floor, quotient)));
}

// The ability components answer from their parameters; only a combat text
// that finds no room fails, through `failure`.
CallResult abilityAnswer(void* context, ScriptRuntime& runtime, ScriptObject& component, std::uint8_t ability,
                         std::string_view method, ScriptValue* args, std::uint32_t count, std::optional<Error>& failure) {
    world::state::World& world = *static_cast<world::state::World*>(context);
    ScriptObject* fighter = component.host;
    // The case numbers are positions in kAbilityRows. Cases that act on an event, such as a dodge
    // or a death, do their work and return unanswered.
    switch (ability) {
    case 0: return answer(ScriptValue::ofBool(true));  // DoubleTurn
    case 1: {  // GoesFirst
        static ParamCache levelMode{"level_mode"};
        if (world.level_object == nullptr) return {};
        const std::int32_t mode = paramAsInt(param(levelMode, component)).value_or(0);
        // A missing level_mode reads as 0 and so matches a level whose mode is 0 or absent.
        if (intVariable(*world.level_object, "mode") != mode) return {};
        return answer(ScriptValue::ofInt(1));
    }
    case 3: {  // Stand
        static ParamCache angle{"angle"}, afterMove{"after_move"};
        const bool askedAfterMove = count >= 1 && script::truthOfValue(args[0]);
        // When the question is about the angle after a move, the component answers only if its
        // after_move parameter is true. Otherwise its angle applies without that test.
        if (askedAfterMove && !paramTruth(param(afterMove, component))) return {};
        return answer(ScriptValue::ofFloat(paramAsFloat(param(angle, component))));
    }
    case 4:  // Guard
        if (fighter == nullptr) return {};
        return guardAnswer(component, *fighter, args, count);
    case 5: {  // OpenFrom
        static ParamCache dodge{"dodge"}, right{"right"}, ahead{"ahead"};
        if (fighter == nullptr) return {};
        // The dodge animation is handled before the battle lookup because it needs only the
        // fighter.
        if (method == "OnDodge") {
            playAnim(world, *fighter, paramAsText(param(dodge, component)));
            return {};
        }
        battle::state::BattleState* battle = runningBattle(world);
        battle::state::FighterSlot* slot = battle != nullptr ? slotOf(*battle, fighter) : nullptr;
        if (slot == nullptr) return {};
        const Tile open = relativeTile(world, runtime, *slot, paramAsInt(param(right, component)).value_or(0),
                                       paramAsInt(param(ahead, component)).value_or(0));
        // A strike from the open tile is left unanswered, not allowed outright, so this component
        // only ever forbids. With no usable tile argument the strike is forbidden.
        if (fromTileIs(args, count, open)) return {};
        return answer(ScriptValue::ofBool(false));
    }
    case 6: {  // Arms
        static ParamCache leftRight{"left_right"}, leftAhead{"left_ahead"}, rightRight{"right_right"},
            rightAhead{"right_ahead"}, blocked{"blocked"};
        if (fighter == nullptr) return {};
        battle::state::BattleState* battle = runningBattle(world);
        battle::state::FighterSlot* slot = battle != nullptr ? slotOf(*battle, fighter) : nullptr;
        if (slot == nullptr) return {};
        const Tile rightArm = relativeTile(world, runtime, *slot, paramAsInt(param(rightRight, component)).value_or(0),
                                           paramAsInt(param(rightAhead, component)).value_or(0));
        const Tile leftArm = relativeTile(world, runtime, *slot, paramAsInt(param(leftRight, component)).value_or(0),
                                          paramAsInt(param(leftAhead, component)).value_or(0));
        // The blocked animation plays only when both arm tiles hold obstacles; one free arm is
        // enough to skip it.
        if (method == "OnMoveEnd") {
            if (isObstacleAt(*battle, rightArm.x, rightArm.y) && isObstacleAt(*battle, leftArm.x, leftArm.y))
                playAnim(world, *fighter, paramAsText(param(blocked, component)));
            return {};
        }
        ScriptObject* weapon = count >= 1 ? script::runtime::objectOfValue(args[0]) : nullptr;
        if (weapon == nullptr || engineServices().weaponClassArm == nullptr) return {};
        // The weapon's class number decides which arm holds it, and only that arm's tile is
        // tested. A weapon without an arm record, or with another arm byte, is left unanswered.
        const std::optional<std::uint8_t> arm = engineServices().weaponClassArm(intVariable(*weapon, "class"));
        if (!arm || (*arm != 9 && *arm != 10)) return {};
        const Tile tile = *arm == 9 ? leftArm : rightArm;
        if (isObstacleAt(*battle, tile.x, tile.y)) return answer(ScriptValue::ofBool(false));
        return {};
    }
    case 10: {  // Heals
        static ParamCache who{"who"};
        battle::state::BattleState* battle = runningBattle(world);
        if (battle == nullptr || count < 3) return {};
        const ScriptValue& lostValue = args[2];
        // Kinds that hold no number are turned away before the conversion to an int.
        if (lostValue.kind == ValueKind::nil || lostValue.kind == ValueKind::object || lostValue.kind == ValueKind::list ||
            lostValue.kind == ValueKind::map)
            return {};
        const std::int32_t lost = script::valueAsInt(lostValue);
        if (lost <= 0) return {};
        const std::string_view name = paramAsText(param(who, component));
        for (battle::state::FighterSlot& slot : battle->fighters) {
            if (slot.gone || slot.object == nullptr || !text::equalsNoCase(slot.object->name, name)) continue;
            // The subtraction is done in 64 bits so that extreme values cannot overflow. With 30
            // lost, hp 80 and max_hp 100, only 20 is healed; a fighter at or above max_hp gets
            // nothing and shows no text.
            const std::int64_t room = std::int64_t{intVariable(*slot.object, "max_hp")} - intVariable(*slot.object, "hp");
            const std::int64_t healed = std::min<std::int64_t>(lost, room);
            if (healed >= 1) {
                auto id = script::lookupSymbol("hp");
                auto index = id ? slot.object->vars.indexOf(*id) : std::nullopt;
                if (index) {
                    script::runtime::VarSlot& hp = slot.object->vars.slotAt(*index);
                    const std::int64_t now = std::int64_t{script::valueAsInt(hp.value)} + healed;
                    // The new value keeps the variable's declared kind, so a float hp does not
                    // turn into an int.
                    hp.value = hp.kind == script::VarKind::float_ ? ScriptValue::ofFloat(static_cast<float>(now))
                                                                   : ScriptValue::ofInt(static_cast<std::int32_t>(now));
                }
                if (engineServices().showCombatText != nullptr) {
                    char digits[24];
                    const auto written = std::to_chars(digits, digits + sizeof digits, healed);
                    const Status shown = engineServices().showCombatText(
                        *battle, *slot.object, std::string_view(digits, static_cast<std::size_t>(written.ptr - digits)),
                        kHealedTextKind);
                    // The error is passed out through failure because the return value has no room
                    // for it. The hp has already changed by then and is not put back.
                    if (!shown) failure = shown.error();
                }
            }
            // Only the first fighter of the name who is still present is healed, even if others
            // share it.
            break;
        }
        return {};
    }
    case 11: {  // Avenger
        static ParamCache avenger{"avenger"};
        battle::state::BattleState* battle = runningBattle(world);
        battle::state::FighterSlot* slot = battle != nullptr && fighter != nullptr ? slotOf(*battle, fighter) : nullptr;
        if (slot == nullptr) return {};
        const std::string_view name = paramAsText(param(avenger, component));
        const battle::state::SlotLink attacker = slot->lastAttacker;
        bool changed = false;
        for (battle::state::FighterSlot& other : battle->fighters) {
            if (other.object == nullptr || !text::equalsNoCase(other.object->name, name)) continue;
            // Every fighter with the avenger's name is turned on the attacker; unlike Heals, this
            // loop does not stop at the first.
            other.target = attacker;
            changed = true;
            // In project mode the target still changes, but nothing is logged and no end of turn
            // is requested.
            if (rules::projectMode()) continue;
            if (battle->log) {
                std::string_view attackerName = "-";
                // The name is read only when the link's first flag is set and its slot holds an
                // object; otherwise the log shows "-".
                if (attacker.flags[0] != 0 && attacker.slot < battle->fighters.size() &&
                    battle->fighters[attacker.slot].object != nullptr)
                    attackerName = battle->fighters[attacker.slot].object->name;
                std::string line;
                logTargetLine(line, other.object->name, attackerName);
                // logTargetLine ends its text with a newline, which is removed because the battle
                // log is given a single line.
                line.pop_back();
                battle->log->line(line);
            }
        }
        // The end of the turn is only requested here, by a flag, and only if a target was set
        // during the player's phase.
        if (changed && !rules::projectMode() && battle->phase == battle::state::BattlePhase::player) battle->endTurnRequest = true;
        return {};
    }
    case 14:  // NoPush
    case 16:  // BattleOnly
        return answer(ScriptValue::ofBool(false));
    // Abilities without a case here, such as Immobile and Monitor, get no answer from this
    // function.
    default: return {};
    }
}

}  // namespace

// Turns a failure noted on the way into the error result, which then replaces any answer. Changes
// already made to fighters stay.
Result<CallResult> abilityComponentHook(void* context, ScriptRuntime& runtime, ScriptObject& component,
                                        std::uint8_t ability, std::string_view method, ScriptValue* args,
                                        std::uint32_t count) {
    std::optional<Error> failure;
    CallResult answered = abilityAnswer(context, runtime, component, ability, method, args, count, failure);
    if (failure) return *failure;
    return answered;
}

// The world's runtime must exist before this call. The runtime keeps plain pointers to the world
// and to sources, so both must outlive its use of the hooks.
void installRuntimeHooks(world::state::World& world, SourceNameContext& sources) {
    ScriptRuntime& runtime = *world.runtime;
    runtime.registry = &world.registry;
    runtime.hostKind = &hostKindHook;
    runtime.hostKindContext = &world;
    runtime.readScript = &resolveSourceName;
    runtime.readScriptContext = &sources;
    runtime.hostVariable = &hostVariableHook;
    runtime.hostVariableContext = &world;
    runtime.hostVariablePresent = true;
    runtime.nameToNumber = &actionIdHook;
    // actionIdHook ignores its context and reads the active rules, so null is enough here.
    runtime.nameToNumberContext = nullptr;
    runtime.nativeMethod = &nativeMethodHook;
    runtime.nativeMethodContext = &world;
    runtime.nativeMethodPresent = true;
    runtime.nativeHandler = &abilityComponentHook;
    runtime.nativeHandlerContext = &world;
    // The runtime keeps a pointer to this table, which is possible because the table is static.
    // The call ends the program if the foundation lacks a needed name.
    const AbilityTable& table = resolveNativeMarkBits();
    runtime.abilityTable = &table;
    runtime.abilityCount = static_cast<std::uint32_t>(table.size());
}

}  // namespace halvren::core
