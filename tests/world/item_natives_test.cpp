/*
 * Calls script natives for items, their holders and their ammunition, and checks the variables,
 * engine fields and walk-map cells they leave behind. A test builds objects in the rig's world
 * through item() or make(), then passes call() the native's name, the object that THIS stands for
 * (or null) and the script arguments. The setters called here answer 0 even when they refuse their
 * input, so their effect has to be read back from the object. Calls within one test share its
 * world, and later steps often build on what earlier ones stored.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/native_rig.h"
#include "world/state/view/camera_projection.h"

namespace halvren::world {
namespace {

using namespace script;
using namespace script::runtime;
using state::ObjectKind;
using rigs::flo;
using rigs::num;
using rigs::txt;

class ItemNatives : public rigs::NativeRig {
protected:
    // The variables have to exist before a native runs, because a setter may leave a missing one
    // unmade, as Item_SetVisible does below. Action 5 appears in no row of the action test, so a
    // first write that failed would show.
    ScriptObject& item(std::string_view name, ObjectKind kind = ObjectKind::item) {
        ScriptObject& made = make(name, kind);
        var(made, "place", num(0), VarKind::int_);
        var(made, "owner", txt(""), VarKind::string);
        var(made, "classic_id", num(0), VarKind::int_);
        var(made, "count", num(1), VarKind::int_);
        var(made, "kind", num(2), VarKind::int_);
        var(made, "action", num(5), VarKind::int_);
        return made;
    }
    void own(ScriptObject& object, std::string_view owner) { set(object, "owner", txt(owner)); }
    // Projects the object's world position back to background pixels, the coordinates in which
    // areas give their points, so a test can compare the two directly.
    state::Vec2 backgroundOf(ScriptObject& object) {
        return state::projectToBackground(world.projection, {valueAsFloat(varOf(object, "x")), valueAsFloat(varOf(object, "y")),
                                                             valueAsFloat(varOf(object, "z"))});
    }
};

TEST_F(ItemNatives, ReadersAnswerMinusOneForWhatIsNoItem) {
    item("knife");
    // The id arrives as text with blanks around it and is still stored as the number 42.
    ASSERT_EQ(call("Item_SetNameID", nullptr, {txt("knife"), txt(" 42 ")}), 0);
    ScriptObject& guard = make("guard", ObjectKind::actor);
    var(guard, "classic_id", num(7), VarKind::int_);
    // A deleted item is still an item to the readers.
    ScriptObject& lost = item("lost");
    set(lost, "classic_id", num(9));
    lost.engine->disabled = 1;
    struct Case {
        const char* native;
        const char* object;
        std::int32_t answer;
    };
    const Case cases[] = {
        {"Item_GetNameID", "knife", 42}, {"Item_GetNameID", "guard", -1}, {"Item_GetNameID", "lost", 9},
        {"Item_GetType", "knife", 2},    {"Item_GetType", "guard", -1},   {"Item_GetPlace", "knife", 0},
        {"Item_GetPlace", "ghost", -1},  {"GetNameID", "guard", 7},       {"GetNameID", "ghost", -1},
        {"Item_GetType", "lost", 2},
    };
    for (const Case& c : cases) EXPECT_EQ(call(c.native, nullptr, {txt(c.object)}), c.answer) << c.native << " " << c.object;
    EXPECT_EQ(call("GetNameID", &guard, {txt("THIS")}), 7);
    // Two rows of the table ask for "ghost", one through Item_GetPlace and one through GetNameID,
    // and each failed lookup adds one to the count for that name.
    EXPECT_EQ(world.unknown_name_counts.at("ghost"), 2u);
}

TEST_F(ItemNatives, ActionsByNameAndKind) {
    ScriptObject& knife = item("knife");
    struct Case {
        ScriptValue action;
        std::int32_t stored;
    };
    // The rows run in order on one knife, so each starts from the value the row above stored.
    // Numbers lose their fraction (2.7 gives 2), true becomes 1 and nil becomes 0.
    const Case cases[] = {
        {txt("walk"), -1}, {txt("none"), 0}, {txt("no such action"), 0}, {flo(2.7f), 2},
        {num(9), 9},       {ScriptValue::ofBool(true), 1}, {txt("NoSuchAction"), 1}, {ScriptValue::nil(), 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(call("Item_SetFuncID", nullptr, {txt("knife"), c.action}), 0);
        EXPECT_EQ(intVar(knife, "action"), c.stored);
    }
    EXPECT_EQ(call("ActionId", nullptr, {txt("walk")}), -1);
    EXPECT_EQ(call("ActionId", nullptr, {txt("Walk")}), 0);  // "walk" is matched exactly
    EXPECT_EQ(call("ActionId", nullptr, {txt("jump")}), 0);
}

TEST_F(ItemNatives, PuttingAHeldWeaponDownChoosesTheHoldersStanceAgain) {
    ScriptObject& hero = make("hero", ObjectKind::actor);
    hero.engine->hero = 1;
    ScriptObject& gun = item("gun", ObjectKind::weapon);
    // The owner is a name, not a pointer, and matches the object "hero" although the case differs.
    own(gun, "Hero");
    EXPECT_EQ(call("Item_SetPlace", nullptr, {txt("gun"), num(11)}), 0);
    EXPECT_EQ(intVar(gun, "place"), 11);
    EXPECT_EQ(call("Item_SetPlace", nullptr, {txt("gun"), txt("0")}), 0);  // a place must be an int
    EXPECT_EQ(intVar(gun, "place"), 11);
    // A stance other than 0, so that the new choice made by the next call is visible.
    hero.engine->stance = 8;
    // Place 0 puts the gun down: it empties the owner and makes the holder choose a stance. The
    // owner text is what ties gun to hero in this test, so the holder has to be found before that
    // text is cleared.
    EXPECT_EQ(call("Item_SetPlace", nullptr, {txt("gun"), num(0)}), 0);
    EXPECT_EQ(intVar(gun, "place"), 0);
    EXPECT_EQ(varOf(gun, "owner").payload.s, "");
    // Outside a battle the stance chosen again is 0.
    EXPECT_EQ(hero.engine->stance, 0);
    // From the backpack, the holder's stance stays.
    ScriptObject& bag = item("bag");
    own(bag, "hero");
    set(bag, "place", num(1));
    hero.engine->stance = 7;
    // The owner is cleared here as it was for the gun, but the stance of 7 survives. The bag
    // differs from the gun both in kind and in the place it leaves.
    EXPECT_EQ(call("Item_SetPlace", nullptr, {txt("bag"), num(0)}), 0);
    EXPECT_EQ(varOf(bag, "owner").payload.s, "");
    EXPECT_EQ(hero.engine->stance, 7);
}

TEST_F(ItemNatives, PositionsByAreaPointOrByValues) {
    addArea("shelf", {{{10.7f, 20.2f, 0.5f}, {30.0f, 40.0f, 1.5f}}}, {50.0f, 60.0f});
    ScriptObject& cup = item("cup");
    // item() does not make the approach variables. This one is an int and the other two are
    // floats, so the native has to write each in the kind it was declared with.
    var(cup, "approach_x", num(0), VarKind::int_);
    var(cup, "approach_y", flo(0.0f), VarKind::float_);
    var(cup, "approach_angle", flo(0.0f), VarKind::float_);
    // The area is found whatever the case of its name. Point 0 is (10.7, 20.2) with facing 0.5;
    // its coordinates lose their fractions, so the cup lands on background pixel (10, 20).
    EXPECT_EQ(call("Item_SetPos", nullptr, {txt("cup"), txt("SHELF"), num(0), flo(0.0f)}), 0);
    EXPECT_EQ(intVar(cup, "approach_x"), 10);
    EXPECT_FLOAT_EQ(valueAsFloat(varOf(cup, "approach_y")), 40.0f);
    EXPECT_FLOAT_EQ(valueAsFloat(varOf(cup, "approach_angle")), 0.5f);
    EXPECT_NEAR(backgroundOf(cup).x, 10.0f, 1e-3);
    EXPECT_NEAR(backgroundOf(cup).y, 20.0f, 1e-3);
    // One past the outline, and an unknown area, change nothing.
    EXPECT_EQ(call("Item_SetPos", nullptr, {txt("cup"), txt("shelf"), num(2), flo(0.0f)}), 0);
    EXPECT_EQ(call("Item_SetPos", nullptr, {txt("cup"), txt("table"), num(0), flo(0.0f)}), 0);
    EXPECT_NEAR(backgroundOf(cup).x, 10.0f, 1e-3);
    // -1 is the area's reference point; the facing stays.
    EXPECT_EQ(call("Item_SetPos", nullptr, {txt("cup"), txt("shelf"), num(-1), flo(0.0f)}), 0);
    EXPECT_EQ(intVar(cup, "approach_x"), 50);
    EXPECT_FLOAT_EQ(valueAsFloat(varOf(cup, "approach_angle")), 0.5f);
    // A number in the second argument selects the form with plain x, y and z. Text is converted
    // here, so "2.5" becomes 2.5, whereas Item_SetPlace ignores a text.
    EXPECT_EQ(call("Item_SetPos", nullptr, {txt("cup"), num(1), txt("2.5"), flo(-3.0f)}), 0);
    EXPECT_FLOAT_EQ(valueAsFloat(varOf(cup, "x")), 1.0f);
    EXPECT_FLOAT_EQ(valueAsFloat(varOf(cup, "y")), 2.5f);
    EXPECT_FLOAT_EQ(valueAsFloat(varOf(cup, "z")), -3.0f);
    EXPECT_EQ(call("Item_SetPos", nullptr, {txt("cup"), num(9), num(9)}), 0);  // three arguments: nothing
    EXPECT_FLOAT_EQ(valueAsFloat(varOf(cup, "x")), 1.0f);
    EXPECT_EQ(call("Item_SetAngle", &cup, {txt("this"), num(2)}), 0);
    EXPECT_FLOAT_EQ(valueAsFloat(varOf(cup, "angle")), 2.0f);
    EXPECT_EQ(call("Item_SetVisible", nullptr, {txt("cup"), txt("1")}), 0);  // no such variable: not made
    EXPECT_EQ(varOf(cup, "visible").kind, ValueKind::nil);
}

TEST_F(ItemNatives, AnimationPlaysOnceAndSetsItsBytes) {
    ScriptObject& chest = item("chest");
    EXPECT_EQ(call("Item_Animation", nullptr, {txt("chest"), txt("open"), num(1)}), 0);
    EXPECT_EQ(chest.engine->animation_playing, 1);
    EXPECT_EQ(chest.engine->hold, 1);
    EXPECT_EQ(chest.engine->current_animation, "open");
    EXPECT_EQ(chest.engine->anim_loops, 0);
    // Leaving out the name and the hold flag resets both, and the call still counts as an
    // animation change, which brings the counter to 2.
    EXPECT_EQ(call("Item_Animation", nullptr, {txt("chest")}), 0);
    EXPECT_EQ(chest.engine->hold, 0);
    EXPECT_EQ(chest.engine->current_animation, "");
    EXPECT_EQ(chest.engine->anim_changes, 2u);
}

TEST_F(ItemNatives, WalkCircleClearsCellsStrictlyInsideItsRadius) {
    data::WalkMap& grid = world.geometry.walkMap;
    grid.width = 12;
    grid.height = 12;
    grid.present = true;
    grid.cells.assign(144, data::WalkCell{0, 7});
    ScriptObject& barrel = item("barrel");
    // The extra half pixel keeps a small rounding error in the projection there and back from
    // truncating the centre to 39.
    const state::Vec3 at = state::backgroundToWorldAt(world.projection, 40.5f, 40.5f, 0.0f);  // truncated to (40, 40)
    setPosition(barrel, {at.x, at.y, at.z});
    var(barrel, "walk_block_radius", num(16), VarKind::int_);
    EXPECT_EQ(call("Item_DisableWalkCircle", nullptr, {txt("barrel")}), 0);
    // Sample points 8 pixels apart from (24, 24); only those within 8 on both axes lie inside.
    for (std::uint32_t row = 0; row < 12; ++row)
        for (std::uint32_t column = 0; column < 12; ++column) {
            // With radius 16 the samples on each axis are 24, 32, 40, 48 and 56. Sample (32, 32)
            // is about 11.3 from the centre and counts; (24, 40) is exactly 16 away and does not.
            // At 8 pixels a cell, 32 to 48 are cells 4 to 6. Clearing takes 7 to 4, so the highest
            // of the three bits stays.
            const bool inside = row >= 4 && row <= 6 && column >= 4 && column <= 6;
            EXPECT_EQ(grid.cells[row * 12 + column].flags, inside ? 4 : 7) << column << " " << row;
        }
    EXPECT_EQ(call("Item_EnableWalkCircle", nullptr, {txt("barrel")}), 0);
    for (const data::WalkCell& cell : grid.cells) EXPECT_EQ(cell.flags, 7);
    ScriptObject& small = item("small");
    setPosition(small, {at.x, at.y, at.z});
    // The first sample is the corner of the square around the centre, already farther away than
    // the radius, and the next lies 8 pixels on. No cell is hit, not even the one under the item.
    var(small, "walk_block_radius", flo(1.9f), VarKind::float_);
    EXPECT_EQ(call("Item_DisableWalkCircle", nullptr, {txt("small")}), 0);
    for (const data::WalkCell& cell : grid.cells) EXPECT_EQ(cell.flags, 7);
}

TEST_F(ItemNatives, CarryingAndAmmunition) {
    ScriptObject& hero = make("hero", ObjectKind::actor);
    hero.engine->in_party = 1;
    make("guard", ObjectKind::actor);
    ScriptObject& gun = item("gun", ObjectKind::weapon);
    // A weapon's ammo number is compared with the classic_id of items, so both the shells and the
    // loose item fit this gun.
    var(gun, "ammo", num(30), VarKind::int_);
    ScriptObject& shells = item("shells");
    set(shells, "classic_id", num(30));
    own(shells, "HERO");
    ScriptObject& loose = item("loose");
    set(loose, "classic_id", num(30));
    set(loose, "count", num(0));
    EXPECT_EQ(call("AnyHero_HaveItem", nullptr, {txt("shells")}), 1);
    // The guard exists but is not in the party, so shells in his hands no longer count for any
    // hero.
    own(shells, "guard");
    EXPECT_EQ(call("AnyHero_HaveItem", nullptr, {txt("shells")}), 0);
    EXPECT_EQ(call("Actor_HaveAmmoForWeapon", nullptr, {txt("Guard"), txt("gun")}), 1);
    EXPECT_EQ(call("Actor_HaveAmmoForWeapon", nullptr, {txt("hero"), txt("gun")}), 0);
    EXPECT_EQ(call("Actor_HaveAmmoForWeapon", nullptr, {txt("guard"), txt("shells")}), 0);  // not a weapon
    // No owner: a loose item counts once it has a count.
    EXPECT_EQ(call("Actor_HaveAmmoForWeapon", nullptr, {txt(""), txt("gun")}), 0);
    set(loose, "count", num(2));
    // An empty actor name asks for items without an owner: the loose item answers, not the guard's
    // shells.
    EXPECT_EQ(call("Actor_HaveAmmoForWeapon", nullptr, {txt(""), txt("gun")}), 1);
    // Unlike the readers, the ammunition search skips a deleted item. The loose item still fits
    // the gun but does not belong to the guard.
    shells.engine->disabled = 1;
    EXPECT_EQ(call("Actor_HaveAmmoForWeapon", nullptr, {txt("guard"), txt("gun")}), 0);
}

}  // namespace
}  // namespace halvren::world
