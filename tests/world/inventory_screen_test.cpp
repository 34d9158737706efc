// The inventory screen's opening and closing, the stance it restores, and
// the view's scroll within the picture it shows.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "battle/state/battle_state.h"
#include "support/native_rig.h"
#include "world/interact/inventory_screen.h"
#include "world/view/view_scroll.h"

namespace halvren::world {
namespace {

using namespace script;
using namespace script::runtime;
using rigs::num;
using rigs::txt;

// Supplies the screen tests with party heroes, carried items and one screen. GoogleTest builds a
// new fixture for each test, so no drag, hover or hand item passes from one test to the next.
class InventoryScreen : public rigs::NativeRig {
protected:
    // The order of making matters to a test that reads hero_place: places count from 0, so with
    // nato made before tom, tom is at place 1.
    ScriptObject& hero(std::string_view name) {
        ScriptObject& made = make(name, state::ObjectKind::actor);
        made.engine->hero = 1;
        made.engine->in_party = 1;
        return made;
    }
    // The place variable can be an int or a float, which lets a test see that putting an item back
    // keeps the variable's kind.
    ScriptObject& carried(std::string_view name, std::string_view owner, std::int32_t place, bool floatPlace = false) {
        ScriptObject& made = make(name, state::ObjectKind::weapon);
        var(made, "owner", txt(owner), VarKind::string);
        if (floatPlace) var(made, "place", rigs::flo(static_cast<float>(place)), VarKind::float_);
        else var(made, "place", num(place), VarKind::int_);
        return made;
    }
    state::InventoryScreen screen;
};

// The selected name is matched without regard to case: TOM finds tom. Of tom's two items the gun
// at place 11 becomes the hand item, not the spare at place 1.
TEST_F(InventoryScreen, OpeningTakesTheSelectedPartyHeroAndTheItemInItsHand) {
    hero("nato");
    hero("tom");
    ScriptObject& gun = carried("gun", "tom", 11);
    carried("spare", "tom", 1);
    world.selected_hero = "TOM";
    // Old drag and hover values go in first, so the null and the -1 below can only come from
    // opening.
    screen.dragged = &gun;
    screen.hovered = 4;
    openInventoryScreen(screen, world);
    EXPECT_EQ(screen.open, 1);
    EXPECT_EQ(screen.world, &world);
    EXPECT_EQ(screen.hero_place, 1u);
    EXPECT_EQ(screen.hand_item, &gun);
    EXPECT_EQ(screen.dragged, nullptr);
    EXPECT_EQ(screen.hovered, -1);
    // No hero selected: place 0, nothing in nato's hand.
    world.selected_hero.clear();
    // The same screen is opened again, so place 1 and the gun must be overwritten, not just left
    // unset.
    openInventoryScreen(screen, world);
    EXPECT_EQ(screen.hero_place, 0u);
    EXPECT_EQ(screen.hand_item, nullptr);
}

// The knife goes from place 5.0 to 1.0 and stays a float, while stance 8 falls back to 0.
TEST_F(InventoryScreen, ClosingPutsADraggedItemBackAndRestoresTheStance) {
    ScriptObject& nato = hero("nato");
    ScriptObject& knife = carried("knife", "nato", 5, true);
    world.selected_hero = "nato";
    openInventoryScreen(screen, world);
    screen.dragged = &knife;
    nato.engine->stance = 8;
    closeInventoryScreen(screen, world);
    EXPECT_EQ(screen.open, 0);
    EXPECT_EQ(screen.dragged, nullptr);
    EXPECT_EQ(varOf(knife, "place").kind, ValueKind::float_);
    EXPECT_FLOAT_EQ(varOf(knife, "place").payload.f, 1.0f);
    EXPECT_EQ(nato.engine->stance, 0);
    EXPECT_EQ(nato.engine->anim_changes, 2u);  // no animation assigned: two starts
    // A screen of another World takes this one and forgets its hand item, restoring nothing.
    state::World other;
    // The drag, place 5.0 and stance 8 are set up again, so closing through the wrong World would
    // show as 1.0 and 0.
    screen.world = &other;
    screen.open = 1;
    screen.hand_item = &knife;
    screen.dragged = &knife;
    set(knife, "place", rigs::flo(5.0f));
    nato.engine->stance = 8;
    closeInventoryScreen(screen, world);
    EXPECT_EQ(screen.world, &world);
    EXPECT_EQ(screen.hand_item, nullptr);
    EXPECT_FLOAT_EQ(varOf(knife, "place").payload.f, 5.0f);
    EXPECT_EQ(nato.engine->stance, 8);
}

// Stance 4 is kept but its idle starts again. Stance 1 falls to 0 and starts that stance's idle,
// unless the hero is a defending fighter: then neither the stance nor the animation changes.
TEST_F(InventoryScreen, TheStanceIsLeftToADefendingFighterAndOtherStancesStay) {
    ScriptObject& nato = hero("nato");
    nato.engine->stance = 4;
    nato.engine->current_animation = "stand";
    // Each idle start plays the stance's one idle.
    nato.engine->idle_counts[4] = nato.engine->idle_counts[0] = 1;
    nato.engine->idles[4][0] = {"lie", 1, 0};
    nato.engine->idles[0][0] = {"rest", 1, 0};
    restoreHeroStance(world, nato);
    EXPECT_EQ(nato.engine->stance, 4);
    EXPECT_EQ(nato.engine->anim_changes, 1u);  // an animation assigned: one start
    EXPECT_EQ(nato.engine->current_animation, "lie");
    world.inBattle = true;
    world.battle = std::make_unique<battle::state::BattleState>();
    world.battle->fighters.resize(1);
    world.battle->fighters[0].object = &nato;
    world.battle->fighters[0].defend = 1;
    nato.engine->stance = 1;
    restoreHeroStance(world, nato);
    EXPECT_EQ(nato.engine->stance, 1);
    EXPECT_EQ(nato.engine->anim_changes, 1u);
    world.battle->fighters[0].defend = 0;
    restoreHeroStance(world, nato);
    EXPECT_EQ(nato.engine->stance, 0);  // the level is no combat level
    EXPECT_EQ(nato.engine->anim_changes, 2u);
    EXPECT_EQ(nato.engine->current_animation, "rest");
}

// The largest scroll is the picture less a view of 640 by 480: 1000 - 640 = 360, so 300 + 200
// stops at 360. A negative limit, as with 600 - 640, gives 0.
TEST(ViewScroll, TheScrollStaysWithinThePictureLessTheView) {
    struct Case {
        float width, height, from, dx;
        float want;
    };
    const Case cases[] = {
        {1000, 480, 300, 200, 360},  // past the right edge of 1,000 pixels
        {1000, 480, 300, -400, 0},
        {1000, 480, 10, 25.5f, 35.5f},
        {600, 480, 0, 50, 0},  // narrower than the view: always 0
        {1000, 480, 0, std::nanf(""), 0},
    };
    for (const Case& c : cases) {
        state::ViewCamera camera;
        camera.scroll_x = c.from;
        // Scrolling clears the follow flag even when the position ends up where it was.
        std::uint8_t follow = 1;
        scrollViewBy(camera, {c.width, c.height}, &follow, c.dx, 30);
        EXPECT_EQ(camera.scroll_x, c.want) << c.width << " " << c.dx;
        EXPECT_EQ(camera.scroll_y, 0.0f);
        EXPECT_EQ(follow, 0);
    }
    state::ViewCamera camera;
    // The follow pointer may be null. Downwards the limit is 900 - 480 = 420, so a step of 500 is
    // cut, while 10 across fits within 160.
    scrollViewBy(camera, {800, 900}, nullptr, 10, 500);
    EXPECT_EQ(camera.scroll_x, 10.0f);
    EXPECT_EQ(camera.scroll_y, 420.0f);
}

}  // namespace
}  // namespace halvren::world
