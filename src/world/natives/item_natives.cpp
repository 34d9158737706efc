/*
 * Gives scripts the calls that create items and weapons, read and change their variables, place
 * and animate them, block walk cells around them, and ask about ownership and ammunition. Most
 * bodies first settle on one object through theObject, then read or write its script variables
 * through slots, so the script object holds the main state and the engine record adds kind,
 * disabled and animation flags. Ownership is a name stored in the item, resolved to an object when
 * needed. Setters answer 0 whether they acted or refused. Moving an owned item to the ground also
 * clears its owner and may change that fighter's stance.
 */
#include "world/natives/item_natives.h"

#include <cstdint>

#include "base/text.h"
#include "battle/controls/battle_walk.h"
#include "core/abilities/fighter_setup.h"
#include "core/hooks/engine_hooks.h"
#include "core/hooks/engine_services.h"
#include "core/natives/native_args.h"
#include "script/runtime/item_places.h"
#include "script/runtime/native_bodies.h"
#include "world/tick/actor_anim.h"
#include "world/tick/area_outline.h"
#include "world/natives/native_objects.h"
#include "world/objects/object_startup.h"
#include "world/tick/placement.h"
#include "core/item_queries.h"

namespace halvren::world {

namespace {

using script::ScriptValue;
using script::ValueKind;
using script::runtime::ScriptObject;
using script::runtime::ScriptRuntime;
using script::runtime::VarSlot;

// The place value that makes setPlace take the item away from its owner.
constexpr std::int32_t kGroundPlace = 0;

// The answer of natives that only act, and of refused calls too, so a script cannot tell the two
// apart.
ScriptValue zero() { return ScriptValue::ofInt(0); }

// An int variable takes the int, a float one the int as a float; others stay.
void storeIntByKind(VarSlot* slot, std::int32_t value) {
    // A null slot is accepted so that callers can pass the result of a variable lookup straight
    // in; an object without the variable is left as it is.
    if (slot == nullptr) return;
    if (slot->kind == script::VarKind::int_) slot->value = ScriptValue::ofInt(value);
    else if (slot->kind == script::VarKind::float_) slot->value = ScriptValue::ofFloat(static_cast<float>(value));
}

// A missing variable reads as 0, the same as one that holds 0.
std::int32_t intOf(const VarSlot* slot) { return slot != nullptr ? script::valueAsInt(slot->value) : 0; }

// Whichever way the object is found, the callers read their own values from args[1] onwards and
// require a count that includes args[0].
ScriptObject* theObject(void* context, ScriptRuntime& runtime, ScriptObject* self, const ScriptValue* args,
                        std::uint32_t count) {
    return core::thisOrArgObject(&worldOfNative(context), runtime, self, args, count);
}

// The third argument is either an owner's name or a number of items; a fourth is always the
// number. With ("a", "b", 5) the owner is empty and the count 5; with ("a", "b", "c", 3) the owner
// is "c" and the count 3. A third argument of another kind is ignored.
Result<ScriptValue> newItem(void* context, const ScriptValue* args, std::uint32_t count, state::ObjectKind kind) {
    std::string_view owner;
    std::int32_t itemCount = 0;
    // Keeps a count given as 0 apart from no count at all, as itemCount is 0 in both cases.
    bool countGiven = false;
    if (count > 2) {
        const ScriptValue& third = args[2];
        if (third.kind == ValueKind::string) {
            owner = third.payload.s;
        } else if (third.kind == ValueKind::int_ || third.kind == ValueKind::float_ || third.kind == ValueKind::bool_) {
            itemCount = script::valueAsInt(third);
            countGiven = true;
        }
    }
    // Read last, so it wins over a number in third place: ("a", "b", 5, 2) makes the count 2.
    if (count > 3) {
        itemCount = core::argInt(args, count, 3);
        countGiven = true;
    }
    HV_TRY(initItemClass(worldOfNative(context), core::argText(args, count, 0), core::argText(args, count, 1), owner,
                         itemCount, countGiven, kind));
    return zero();
}

Result<ScriptValue> itemNew(void* context, ScriptRuntime&, ScriptObject*, const ScriptValue* args, std::uint32_t count) {
    return newItem(context, args, count, state::ObjectKind::item);
}

Result<ScriptValue> weaponNew(void* context, ScriptRuntime&, ScriptObject*, const ScriptValue* args, std::uint32_t count) {
    return newItem(context, args, count, state::ObjectKind::weapon);
}

// An item's variable read as an int, or -1 for an object that is not an item.
template <VarSlot* (*Slot)(ScriptObject&)>
Result<ScriptValue> readItem(void* context, ScriptRuntime& runtime, ScriptObject* self, const ScriptValue* args,
                             std::uint32_t count) {
    // The slot getter is a template argument, so one body serves the type, place and name id
    // natives. An item that lacks the variable answers 0, not -1.
    ScriptObject* object = theObject(context, runtime, self, args, count);
    return ScriptValue::ofInt(isItemObject(object) ? intOf(Slot(*object)) : -1);
}

Result<ScriptValue> getNameId(void* context, ScriptRuntime& runtime, ScriptObject* self, const ScriptValue* args,
                              std::uint32_t count) {
    // Works for any object, not just items as readItem does; -1 is left for the case where no
    // object is found.
    ScriptObject* object = theObject(context, runtime, self, args, count);
    return ScriptValue::ofInt(object != nullptr ? intOf(script::runtime::classicIdSlot(*object)) : -1);
}

Result<ScriptValue> actionId(void*, ScriptRuntime&, ScriptObject*, const ScriptValue* args, std::uint32_t count) {
    // An unknown action name answers 0, the same as a name whose id is 0.
    return ScriptValue::ofInt(core::actionIdOf(core::argText(args, count, 0)).value_or(0));
}

Result<ScriptValue> setPlace(void* context, ScriptRuntime& runtime, ScriptObject* self, const ScriptValue* args,
                             std::uint32_t count) {
    ScriptObject* item = theObject(context, runtime, self, args, count);
    // The place must be an int: a float or a bool is refused here, not converted.
    if (count < 2 || !isItemObject(item) || args[1].kind != ValueKind::int_) return zero();
    const std::int32_t place = args[1].payload.i;
    VarSlot* owner = script::runtime::ownerSlot(*item);
    // Only a move to the ground with a named owner goes through the release steps. Other moves
    // just write the new place and leave the owner alone.
    if (place == kGroundPlace && owner != nullptr && owner->value.kind == ValueKind::string && !owner->value.payload.s.empty()) {
        // Read before the place is overwritten at the end, because the stance step depends on
        // where the item was.
        const std::int32_t oldPlace = intOf(script::runtime::placeSlot(*item));
        // The former owner has to be found while the item still carries the name; the store below
        // empties it.
        ScriptObject* former = script::runtime::objectByName(runtime, owner->value.payload.s);
        const auto id = script::lookupSymbol("owner");
        // The owner goes through storeVariable instead of being written into the slot. The slot
        // found above is what stands for the variable existing, so the symbol and its index are
        // used without another test.
        HV_TRY(script::runtime::storeVariable(runtime, *item, *item->vars.indexOf(*id), ScriptValue::ofString({})));
        // The stance matters only when the item leaves the hand of an actor; an item dropped from
        // any other place does not touch it.
        if (oldPlace == script::runtime::kHandPlace && isActor(former)) {
            state::World& world = worldOfNative(context);
            // At this point the dropped item's place still reads as the hand, and only its emptied
            // owner keeps it from being found again. The search must therefore follow the store
            // above.
            ScriptObject* held = core::findItemAt(runtime.objects, *former, script::runtime::kHandPlace);
            // Whatever is still held counts only if it is a weapon; with anything else, or
            // nothing, the stance is set for no weapon.
            battle::setFighterStance(world, world.level_object, *former,
                                     isKind(held, state::ObjectKind::weapon) ? held : nullptr);
        }
    }
    // Reached for all accepted places, after the release steps have used the old value.
    script::runtime::setPlaceValue(*item, place);
    return zero();
}

Result<ScriptValue> setNameId(void* context, ScriptRuntime& runtime, ScriptObject* self, const ScriptValue* args,
                              std::uint32_t count) {
    ScriptObject* object = theObject(context, runtime, self, args, count);
    if (object != nullptr && count >= 2) storeIntByKind(script::runtime::classicIdSlot(*object), core::argInt(args, count, 1));
    return zero();
}

Result<ScriptValue> setFuncId(void* context, ScriptRuntime& runtime, ScriptObject* self, const ScriptValue* args,
                              std::uint32_t count) {
    ScriptObject* object = theObject(context, runtime, self, args, count);
    if (object == nullptr || count < 2) return zero();
    std::int32_t action = 0;
    switch (args[1].kind) {
        case ValueKind::int_:
        case ValueKind::float_:
        case ValueKind::bool_: action = script::valueAsInt(args[1]); break;
        case ValueKind::string: {
            const auto id = core::actionIdOf(args[1].payload.s);
            // An unknown action name leaves the variable as it was, unlike actionId, which answers
            // 0 for it.
            if (!id) return zero();
            action = *id;
            break;
        }
        // Kinds that are neither number nor text fall through with action 0, which is then stored.
        default: break;
    }
    storeIntByKind(variableNamed(*object, "action"), action);
    return zero();
}

Result<ScriptValue> setVisible(void* context, ScriptRuntime& runtime, ScriptObject* self, const ScriptValue* args,
                               std::uint32_t count) {
    ScriptObject* object = theObject(context, runtime, self, args, count);
    // The number is stored as given and not reduced to 0 or 1.
    if (object != nullptr && count >= 2) storeIntByKind(variableNamed(*object, "visible"), core::argInt(args, count, 1));
    return zero();
}

Result<ScriptValue> setAngle(void* context, ScriptRuntime& runtime, ScriptObject* self, const ScriptValue* args,
                             std::uint32_t count) {
    ScriptObject* object = theObject(context, runtime, self, args, count);
    if (object == nullptr || count < 2) return zero();
    if (VarSlot* slot = script::runtime::angleSlot(*object)) script::runtime::setFloatByKind(*slot, core::argFloat(args, count, 1));
    return zero();
}

// Places the object at one point of an area and fills its approach variables. An index of -1 means
// the area's control point; from 0 up it picks an outline point. The caller must have checked the
// upper bound, as setPos does.
void setAtAreaPoint(state::World& world, ScriptObject& object, const data::LevelArea& area, std::int32_t index, float lift) {
    float x = area.controlPoint[0], y = area.controlPoint[1];
    if (index >= 0) {
        const auto& point = area.points[static_cast<std::size_t>(index)];
        x = point[0];
        y = point[1];
        // The third component of an outline point is an angle. The control point branch has none
        // to give, so approach_angle then keeps its old value.
        if (VarSlot* slot = variableNamed(object, "approach_angle")) script::runtime::setFloatByKind(*slot, point[2]);
    }
    // Both coordinates become whole numbers before any use, so the approach variables and the
    // final position start from the same rounded point.
    const std::int32_t t = script::floatAsInt(x);
    const std::int32_t u = script::floatAsInt(y);
    storeIntByKind(variableNamed(object, "approach_x"), t);
    // The approach point lies 20 further along y than the object: area point (100, 240) gives an
    // approach of (100, 260), while the position is still worked out from 240. Adding as unsigned
    // makes an extreme value wrap instead of overflowing a signed int.
    storeIntByKind(variableNamed(object, "approach_y"), static_cast<std::int32_t>(static_cast<std::uint32_t>(u) + 20u));
    const data::WalkMap& grid = world.geometry.walkMap;
    // The lift is added to the walk map's height at that point; without a walk map the ground
    // counts as height 0.
    const float height = grid.present ? walkHeightAt(grid, static_cast<float>(t), static_cast<float>(u)) : 0.0f;
    const state::Vec3 at = state::backgroundToWorldAt(world.projection, static_cast<float>(t), static_cast<float>(u), height + lift);
    script::runtime::setPosition(object, {at.x, at.y, at.z});
}

Result<ScriptValue> setPos(void* context, ScriptRuntime& runtime, ScriptObject* self, const ScriptValue* args,
                           std::uint32_t count) {
    ScriptObject* object = theObject(context, runtime, self, args, count);
    if (object == nullptr || count < 4) return zero();
    state::World& world = worldOfNative(context);
    // A text in args[1] selects the area form: area name, point index, lift. Otherwise the three
    // values are world x, y and z and are stored unchanged.
    if (args[1].kind == ValueKind::string) {
        const data::LevelArea* area = findAreaOutline(world.geometry.areas, args[1].payload.s);
        if (area == nullptr) return zero();
        const std::int32_t index = core::argInt(args, count, 2);
        // Comparing in 64 signed bits keeps -1 below the size; an unsigned comparison would turn
        // it into a huge number. An area of 4 points accepts -1 to 3.
        if (index < -1 || index >= static_cast<std::int64_t>(area->points.size())) return zero();
        setAtAreaPoint(world, *object, *area, index, core::argFloat(args, count, 3));
        return zero();
    }
    script::runtime::setPosition(
        *object, {core::argFloat(args, count, 1), core::argFloat(args, count, 2), core::argFloat(args, count, 3)});
    return zero();
}

Result<ScriptValue> itemAnimation(void* context, ScriptRuntime& runtime, ScriptObject* self, const ScriptValue* args,
                                  std::uint32_t count) {
    ScriptObject* object = theObject(context, runtime, self, args, count);
    if (object == nullptr || object->engine == nullptr) return zero();
    // Without a second argument the empty name is still handed to the player, so the call is not
    // skipped.
    const std::string_view animation = count >= 2 ? core::argText(args, count, 1) : std::string_view();
    playActorAnim(worldOfNative(context), *object, animation, 0, 0);
    object->engine->animation_playing = 1;
    // Written on each call, so leaving out the third argument ends a hold set by an earlier one.
    object->engine->hold = count >= 3 && core::argInt(args, count, 2) != 0 ? 1 : 0;
    return zero();
}

// Sets or clears bits 0 and 1 of the walk cells whose 8-pixel sample points
// lie strictly inside the object's `walk_block_radius`.
void setWalkCircle(state::World& world, ScriptObject& object, bool walkable) {
    const VarSlot* radius = variableNamed(object, "walk_block_radius");
    if (radius == nullptr) return;
    // Kept in 64 bits because the squares compared below can exceed 32 bits for a large radius.
    const std::int64_t r = script::valueAsInt(radius->value);
    data::WalkMap& grid = world.geometry.walkMap;
    if (r < 2 || !grid.present) return;
    const state::Vec2 at = screenPosOf(world, object);
    const std::int64_t x = script::floatAsInt64(at.x);
    const std::int64_t y = script::floatAsInt64(at.y);
    // The steps match the cell size of 8 but start at the circle's edge, not on a cell border. For
    // a centre of (100, 100) and r 16 the samples run 84, 92, 100, 108, 116; those at distance 16
    // fail the strict test, so columns and rows 11 to 13 change.
    for (std::int64_t py = y - r; py <= y + r; py += 8)
        for (std::int64_t px = x - r; px <= x + r; px += 8) {
            // Negative samples are dropped before the division, which rounds toward zero and would
            // put -3 into cell 0.
            if (px < 0 || py < 0 || (px - x) * (px - x) + (py - y) * (py - y) >= r * r) continue;
            const std::int64_t column = px / 8, row = py / 8;
            if (column >= grid.width || row >= grid.height) continue;
            const std::size_t at = static_cast<std::size_t>(row) * grid.width + static_cast<std::size_t>(column);
            // The cell list is checked by its own length as well, so a list shorter than width
            // times height is not overrun.
            if (at >= grid.cells.size()) continue;
            std::uint8_t& flags = grid.cells[at].flags;
            // The other flag bits are kept. No earlier state is remembered: where two circles
            // overlap, the last call decides for the shared cells.
            flags = walkable ? static_cast<std::uint8_t>(flags | 3u) : static_cast<std::uint8_t>(flags & ~3u);
        }
}

Result<ScriptValue> enableWalkCircle(void* context, ScriptRuntime& runtime, ScriptObject* self, const ScriptValue* args,
                                     std::uint32_t count) {
    if (ScriptObject* object = theObject(context, runtime, self, args, count)) setWalkCircle(worldOfNative(context), *object, true);
    return zero();
}

Result<ScriptValue> disableWalkCircle(void* context, ScriptRuntime& runtime, ScriptObject* self, const ScriptValue* args,
                                      std::uint32_t count) {
    if (ScriptObject* object = theObject(context, runtime, self, args, count)) setWalkCircle(worldOfNative(context), *object, false);
    return zero();
}

// Whether the owner (none: the empty name) carries a live item of the weapon's ammunition.
bool ownerHasAmmoFor(ScriptRuntime& runtime, std::string_view ownerName, ScriptObject& weapon) {
    // The weapon's `ammo` holds the name id of its ammunition, which is compared with each item's
    // own id.
    const std::int32_t ammo = intOf(variableNamed(weapon, "ammo"));
    for (const auto& owned : runtime.objects) {
        ScriptObject& object = *owned;
        // isItemObject goes first, as the engine record is read only for objects that pass it.
        if (!isItemObject(&object) || object.engine->disabled != 0) continue;
        if (intOf(script::runtime::classicIdSlot(object)) != ammo) continue;
        // At least one piece must be left. The item's place is not looked at, so ammunition counts
        // wherever its owner keeps it.
        if (intOf(script::runtime::countSlot(object)) < 1) continue;
        const std::string_view owner = core::ownerText(object);
        // An empty name matches only items without an owner; it does not stand for any owner.
        if (ownerName.empty() ? owner.empty() : text::equalsNoCase(owner, ownerName)) return true;
    }
    return false;
}

// Null for a missing object and for an item of another kind alike, so the ammunition queries need
// one test before they answer 0.
ScriptObject* namedWeapon(ScriptRuntime& runtime, const ScriptValue* args, std::uint32_t count, std::uint32_t index) {
    ScriptObject* object = namedObject(runtime, args, count, index);
    return isItemObject(object) && object->engine->kind == state::ObjectKind::weapon ? object : nullptr;
}

Result<ScriptValue> anyHeroHaveItem(void*, ScriptRuntime& runtime, ScriptObject*, const ScriptValue* args, std::uint32_t count) {
    ScriptObject* item = namedObject(runtime, args, count, 0);
    if (!isItemObject(item)) return zero();
    const std::string_view owner = core::ownerText(*item);
    ScriptObject* holder = owner.empty() ? nullptr : script::runtime::objectByName(runtime, owner);
    // Follows the item's owner name to an object and asks whether that object is in the party.
    // Whether the holder is active does not matter.
    return ScriptValue::ofInt(holder != nullptr && holder->engine != nullptr && holder->engine->in_party != 0 ? 1 : 0);
}

Result<ScriptValue> actorHaveAmmoForWeapon(void*, ScriptRuntime& runtime, ScriptObject*, const ScriptValue* args,
                                           std::uint32_t count) {
    ScriptObject* weapon = namedWeapon(runtime, args, count, 1);
    if (weapon == nullptr) return zero();
    // The actor's name is passed on as text and not looked up, so it is only compared with the
    // items' owner names.
    return ScriptValue::ofInt(ownerHasAmmoFor(runtime, core::argText(args, count, 0), *weapon) ? 1 : 0);
}

Result<ScriptValue> anyHeroHaveAmmoForWeapon(void* context, ScriptRuntime& runtime, ScriptObject*, const ScriptValue* args,
                                             std::uint32_t count) {
    ScriptObject* weapon = namedWeapon(runtime, args, count, 0);
    if (weapon == nullptr) return zero();
    // One hero with the ammunition is enough, and the weapon need not belong to that hero.
    for (ScriptObject* hero : core::partyHeroes(worldOfNative(context)))
        if (ownerHasAmmoFor(runtime, hero->name, *weapon)) return ScriptValue::ofInt(1);
    return zero();
}

}  // namespace

// GetNameID and Item_GetNameID read the same slot but differ for an object that is not an item:
// the first answers its id, the second -1.
void registerItemNatives() {
    script::runtime::addNativeBodies({
        {"Item_New", itemNew},
        {"Weapon_New", weaponNew},
        {"Item_GetType", readItem<script::runtime::kindSlot>},
        {"Item_GetPlace", readItem<script::runtime::placeSlot>},
        {"Item_GetNameID", readItem<script::runtime::classicIdSlot>},
        {"GetNameID", getNameId},
        {"ActionId", actionId},
        {"Item_SetPlace", setPlace},
        {"Item_SetNameID", setNameId},
        {"Item_SetFuncID", setFuncId},
        {"Item_SetVisible", setVisible},
        {"Item_SetAngle", setAngle},
        {"Item_SetPos", setPos},
        {"Item_Animation", itemAnimation},
        {"Item_EnableWalkCircle", enableWalkCircle},
        {"Item_DisableWalkCircle", disableWalkCircle},
        {"AnyHero_HaveItem", anyHeroHaveItem},
        {"Actor_HaveAmmoForWeapon", actorHaveAmmoForWeapon},
        {"AnyHero_HaveAmmoForWeapon", anyHeroHaveAmmoForWeapon},
    });
}

}  // namespace halvren::world
