// The game screen's item handlers: the amount popup's buttons and gives,
// the inventory screen's drags, tabs and portraits, the quick item list and
// its scrollbar, and the hand button.
#include "world/interact/hud_items.h"

#include <gtest/gtest.h>

#include <string>

#include "support/native_rig.h"
#include "world/interact/screen_services.h"

namespace halvren::world {
namespace {

using namespace script;
using namespace script::runtime;
using rigs::num;
using rigs::txt;

state::InventoryHit gZone;
state::InventoryHit zoneAnswer(state::World&, float, float) { return gZone; }

class HudItems : public rigs::NativeRig {
protected:
    void SetUp() override {
        saved = screenServices();
        screenServices().inventorySlotAt = &zoneAnswer;
        gZone = {};
        view.inventory.world = &world;
        view.inventory_state = 5;
    }
    void TearDown() override {
        screenServices() = saved;
        NativeRig::TearDown();
    }
    ScriptObject& hero(std::string_view name) {
        ScriptObject& made = make(name, state::ObjectKind::actor);
        made.engine->hero = 1;
        made.engine->in_party = 1;
        return made;
    }
    ScriptObject& carried(std::string_view name, std::string_view owner, std::int32_t place, std::int32_t classicId,
                          std::int32_t kind = 0, state::ObjectKind object = state::ObjectKind::item) {
        ScriptObject& made = make(name, object);
        var(made, "owner", txt(owner), VarKind::string);
        var(made, "place", num(place), VarKind::int_);
        var(made, "classic_id", num(classicId), VarKind::int_);
        var(made, "kind", num(kind), VarKind::int_);
        var(made, "count", num(1), VarKind::int_);
        return made;
    }
    std::string sounds() {
        std::string out;
        for (const state::SoundRequest& r : world.sound_queue) out += r.name + " ";
        world.sound_queue.clear();
        return out;
    }
    void openPopup(ScriptObject& giver, ScriptObject& target, ScriptObject& item, std::int32_t maximum, std::int32_t amount) {
        view.quantity_prompt = {1, &giver, &target, &item, maximum, amount};
    }
    ScreenServices saved;
    state::PlayView view;
};

TEST_F(HudItems, ThePopupsButtonsOverlapWithTheLaterOneWinning) {
    ScriptObject& nato = hero("nato");
    ScriptObject& tom = hero("tom");
    ScriptObject& rounds = carried("rounds", "nato", 1, 7, 10);
    struct Case {
        float x, y;
        std::int32_t amount;  // after the press, from 2 of 3
        bool open;
    };
    const Case cases[] = {
        {270, 221, 1, true}, {301, 256, 1, true},  // minus, its corners
        {362, 221, 3, true}, {393, 272, 3, true},  // plus
        {380, 280, 0, false},                      // Cancel, over the plus button's lower part
        {393, 280, 3, true},                       // plus again, right of Cancel
        {300, 300, 2, true},                       // nothing
        {275, 273, 0, false},                      // OK
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << ", " << c.y);
        openPopup(nato, tom, rounds, 3, 2);
        set(rounds, "count", num(100));  // OK with no stack for tom moves nothing
        amountPopupClick(view, world, c.x, c.y);
        EXPECT_EQ(view.quantity_prompt.open != 0, c.open);
        if (c.open) {
            EXPECT_EQ(view.quantity_prompt.value, c.amount);
        }
    }
    // The bounds: minus stops at 0, plus at the maximum, each step with its sound.
    openPopup(nato, tom, rounds, 1, 1);
    sounds();
    amountPopupClick(view, world, 362, 221);
    EXPECT_EQ(view.quantity_prompt.value, 1);
    amountPopupClick(view, world, 270, 221);
    amountPopupClick(view, world, 270, 221);
    EXPECT_EQ(view.quantity_prompt.value, 0);
    EXPECT_EQ(sounds(), "invselect ");
    amountPopupClick(view, world, 300, 280);  // OK with 0 only closes
    EXPECT_EQ(view.quantity_prompt.open, 0);
    EXPECT_EQ(sounds(), "invbuttonweapons ");
}

TEST_F(HudItems, RoundsMoveIntoTheTargetsStackAndAnEmptyHandItemGoesToTheBackpack) {
    ScriptObject& nato = hero("nato");
    ScriptObject& tom = hero("tom");
    ScriptObject& rounds = carried("rounds", "nato", 11, 7, 10);
    ScriptObject& stack = carried("stack", "TOM", 1, 7, 10);
    set(rounds, "count", num(12));
    set(stack, "count", num(2));
    nato.engine->stance = 7;
    openPopup(nato, tom, rounds, 12, 5);
    amountPopupClick(view, world, 300, 280);
    EXPECT_EQ(intVar(rounds, "count"), 7);
    EXPECT_EQ(intVar(stack, "count"), 7);
    EXPECT_EQ(intVar(rounds, "place"), 11);  // rounds left: it stays in the hand
    openPopup(nato, tom, rounds, 7, 7);
    amountPopupClick(view, world, 300, 280);
    EXPECT_EQ(intVar(rounds, "count"), 0);
    EXPECT_EQ(intVar(stack, "count"), 14);
    EXPECT_EQ(intVar(rounds, "place"), 1);
    EXPECT_EQ(nato.engine->stance, 0);  // the unarmed stance outside a combat level
    EXPECT_EQ(view.quantity_prompt.open, 0);
}

TEST_F(HudItems, ANewStackWhoseNameDoesNotFitMovesNothing) {
    ScriptObject& nato = hero("nato");
    ScriptObject& longName = hero(std::string(90, 'k'));
    ScriptObject& rounds = carried("rounds", "nato", 1, 12345, 10);
    set(rounds, "count", num(12));
    openPopup(nato, longName, rounds, 12, 5);
    const std::size_t before = world.runtime->objects.size();
    amountPopupClick(view, world, 300, 280);
    EXPECT_EQ(intVar(rounds, "count"), 12);
    EXPECT_EQ(world.runtime->objects.size(), before);
    EXPECT_EQ(view.quantity_prompt.open, 0);
}

TEST_F(HudItems, LikeItemsMoveFromTheBackpackFirstAndTheHandLast) {
    ScriptObject& nato = hero("nato");
    ScriptObject& tom = hero("tom");
    ScriptObject& held = carried("held", "nato", 11, 4);
    ScriptObject& first = carried("first", "nato", 1, 4);
    ScriptObject& other = carried("other", "nato", 1, 5);
    ScriptObject& second = carried("second", "nato", 1, 4);
    ScriptObject& worn = carried("worn", "nato", 13, 4);
    nato.engine->stance = 7;
    openPopup(nato, tom, first, 5, 3);
    amountPopupClick(view, world, 300, 280);
    const auto owner = [&](ScriptObject& item) { return std::string(varOf(item, "owner").payload.s); };
    // The two in the backpack, then the first other place in list order: the hand.
    EXPECT_EQ(owner(first), "tom");
    EXPECT_EQ(owner(second), "tom");
    EXPECT_EQ(owner(held), "tom");
    EXPECT_EQ(intVar(held, "place"), 1);
    EXPECT_EQ(owner(worn), "nato");
    EXPECT_EQ(owner(other), "nato");
    EXPECT_EQ(nato.engine->stance, 0);
}

TEST_F(HudItems, TheInventoryDragsAndTheirRefusals) {
    ScriptObject& nato = hero("nato");
    hero("tom");
    ScriptObject& knife = carried("knife", "nato", 1, 3, 0, state::ObjectKind::weapon);
    ScriptObject& vest = carried("vest", "nato", 1, 8, 30);
    view.inventory.open = 1;
    // A press on the hand slot picks up nothing: the hand is empty.
    gZone = {state::kInventoryHand, 0};
    inventoryLeftPress(view, world, 100, 100);
    EXPECT_EQ(view.inventory.dragged, nullptr);
    EXPECT_EQ(view.inventory.pressed, gZone);
    // Dragging the knife onto the armour slot leaves it on the pointer.
    pickUpItem(view.inventory, world, knife);
    EXPECT_EQ(intVar(knife, "place"), -1);
    EXPECT_EQ(sounds(), "Itemchoose ");
    gZone = {state::kInventoryArmour, 0};
    inventoryLeftPress(view, world, 100, 100);
    EXPECT_EQ(view.inventory.dragged, &knife);
    // Onto the hand it goes, with the put sound.
    gZone = {state::kInventoryHand, 0};
    inventoryLeftPress(view, world, 100, 100);
    EXPECT_EQ(view.inventory.dragged, nullptr);
    EXPECT_EQ(intVar(knife, "place"), 11);
    EXPECT_EQ(sounds(), "Itemput ");
    // The vest goes onto the armour slot.
    pickUpItem(view.inventory, world, vest);
    gZone = {state::kInventoryArmour, 0};
    inventoryLeftPress(view, world, 100, 100);
    EXPECT_EQ(intVar(vest, "place"), 13);
    // A right press with nothing dragged shows the hand item's details.
    sounds();
    gZone = {state::kInventoryHand, 0};
    inventoryRightPress(view, world, 100, 100);
    EXPECT_EQ(view.inventory.details, &knife);
    // The tabs, each with its sound; the same tab again is silent.
    for (const auto& [tab, sound] : {std::pair{1, "invbuttonitems "}, std::pair{1, ""}, std::pair{2, "invbuttonkeys "},
                                     std::pair{0, "invbuttonweapons "}}) {
        sounds();
        gZone = {state::kInventoryTab, tab};
        inventoryLeftPress(view, world, 100, 100);
        EXPECT_EQ(view.inventory.tab, tab);
        EXPECT_EQ(sounds(), sound);
    }
    // The other portrait shows tom, with the hero-select sound.
    gZone = {state::kInventoryPortrait, 1};
    inventoryLeftPress(view, world, 100, 100);
    EXPECT_EQ(view.inventory.hero_place, 1u);
    EXPECT_EQ(view.inventory.details, nullptr);
    (void)nato;
}

TEST_F(HudItems, DroppingOnAPortraitGivesOrAsksHowMany) {
    ScriptObject& nato = hero("nato");
    ScriptObject& tom = hero("tom");
    ScriptObject& cap = carried("cap", "nato", 1, 9);
    ScriptObject& rounds = carried("rounds", "nato", 1, 7, 10);
    set(rounds, "count", num(12));
    view.inventory.open = 1;
    pickUpItem(view.inventory, world, cap);
    gZone = {state::kInventoryPortrait, 1};
    inventoryLeftPress(view, world, 100, 100);
    EXPECT_EQ(std::string(varOf(cap, "owner").payload.s), "tom");
    EXPECT_EQ(intVar(cap, "place"), 1);
    EXPECT_EQ(view.inventory.dragged, nullptr);
    // Rounds ask how many, from 1 of 12.
    pickUpItem(view.inventory, world, rounds);
    inventoryLeftPress(view, world, 100, 100);
    EXPECT_EQ(view.quantity_prompt.open, 1);
    EXPECT_EQ(view.quantity_prompt.maximum, 12);
    EXPECT_EQ(view.quantity_prompt.value, 1);
    EXPECT_EQ(view.quantity_prompt.receiver, &tom);
    // A press anywhere goes to the popup; a right press closes it.
    inventoryRightPress(view, world, 100, 100);
    EXPECT_EQ(view.quantity_prompt.open, 0);
    // Dropping on the hero itself is refused: the item stays on the pointer.
    pickUpItem(view.inventory, world, cap);
    gZone = {state::kInventoryPortrait, 0};
    inventoryLeftPress(view, world, 100, 100);
    EXPECT_EQ(view.inventory.dragged, &cap);
    (void)nato;
}

TEST_F(HudItems, TheQuickListScrollsWithinTheBackpackAndItsBarIsHitWithFewItems) {
    ScriptObject& nato = hero("nato");
    world.selected_hero = "nato";
    state::GameUiState& ui = view.game_ui;
    ui.quick_list.open = 1;
    for (int i = 0; i < 3; ++i) carried("pill" + std::to_string(i), "nato", 1, 20 + i, 20);
    // Three items: the bar takes the press but nothing moves.
    EXPECT_TRUE(backpackScrollbarPress(ui, world, 170, 380));
    EXPECT_EQ(ui.quick_list.first_row, 0u);
    EXPECT_FALSE(backpackScrollbarPress(ui, world, 177, 380));
    scrollBackpackList(ui, world, 1);
    EXPECT_EQ(ui.quick_list.first_row, 0u);
    for (int i = 3; i < 24; ++i) carried("pill" + std::to_string(i), "nato", 1, 20 + i, 20);
    scrollBackpackList(ui, world, 1);
    scrollBackpackList(ui, world, 1);
    EXPECT_EQ(ui.quick_list.first_row, 2u);
    scrollBackpackList(ui, world, -1);
    EXPECT_EQ(ui.quick_list.first_row, 1u);
    // Below the thumb: 16 rows down, then no further than 24 - 4.
    EXPECT_TRUE(backpackScrollbarPress(ui, world, 170, 380));
    EXPECT_EQ(ui.quick_list.first_row, 17u);
    EXPECT_TRUE(backpackScrollbarPress(ui, world, 170, 386));
    EXPECT_EQ(ui.quick_list.first_row, 20u);
    // A stale first row past the list is clamped where it is read.
    ui.quick_list.first_row = 900;
    scrollBackpackList(ui, world, 1);
    EXPECT_EQ(ui.quick_list.first_row, 20u);
    // On the thumb (at the bottom now) the drag starts.
    EXPECT_TRUE(backpackScrollbarPress(ui, world, 170, 360));
    EXPECT_EQ(ui.quick_list.drag, 1);
    // The rows under the pointer, the first row added: both ends of a band
    // are in it, the upper row winning a shared edge; only while the list is open.
    ui.quick_list.open = 1;
    struct RowCase {
        float x, y;
        bool found;
        std::uint32_t row;
    };
    const RowCase rows[] = {{100, 193, false, 0}, {100, 194, true, 20}, {100, 246, true, 20}, {100, 247, true, 21},
                            {89, 299, true, 21},  {163, 351, true, 22}, {100, 403, true, 23}, {100, 404, true, 23},
                            {100, 405, false, 0}, {164, 300, false, 0}, {88, 300, false, 0}};
    for (const RowCase& c : rows) {
        const ListRow hit = inventoryPortraitAt(ui, c.x, c.y);
        EXPECT_EQ(hit.found, c.found) << c.x << " " << c.y;
        if (c.found) {
            EXPECT_EQ(hit.row, c.row) << c.x << " " << c.y;
        }
    }
    ui.quick_list.open = 0;
    EXPECT_FALSE(inventoryPortraitAt(ui, 100, 300).found);
    (void)nato;
}

TEST_F(HudItems, ChoosingAListRowOrTheHandButton) {
    ScriptObject& nato = hero("nato");
    world.selected_hero = "nato";
    ScriptObject& pill = carried("pill", "nato", 1, 20, 20);
    state::QuickItemList& list = view.game_ui.quick_list;
    // The hand button with an empty hand outside a battle: only the hero-select sound.
    useHandItem(view, world);
    EXPECT_EQ(sounds(), "selecthero ");
    EXPECT_EQ(view.held_item, nullptr);
    // A row past the list does nothing; the first row puts the pill in hand to use it.
    list.open = 1;
    chooseBackpackItem(view, world, 1);
    EXPECT_EQ(list.open, 1);
    chooseBackpackItem(view, world, 0);
    EXPECT_EQ(list.open, 0);
    EXPECT_EQ(intVar(pill, "place"), 11);
    EXPECT_EQ(view.held_item, &pill);
    // The hand button in the list's give mode makes the hand item the one to give.
    view.held_item = nullptr;
    list = {0, 1, 1, 0};
    useHandItem(view, world);
    EXPECT_EQ(view.give_item, &pill);
    EXPECT_EQ(list.open, 0);
    EXPECT_EQ(sounds(), "Itemchoose selecthero Itemchoose ");
    (void)nato;
}

TEST_F(HudItems, TheHeroPanelSlidesInAndOut) {
    hero("nato");
    world.selected_hero = "nato";
    toggleHeroPanel(view, world);
    const state::HeroPanelState& panel = view.game_ui.hero_panel;
    EXPECT_EQ(panel.sliding_in, 1);
    EXPECT_EQ(panel.hero, "nato");
    // From the stats window's hidden x towards its open place.
    EXPECT_FLOAT_EQ(panel.x, 700.0f);
    EXPECT_FLOAT_EQ(panel.target_x, 450.0f);
    EXPECT_FLOAT_EQ(panel.y, 60.0f);
    toggleHeroPanel(view, world);
    EXPECT_EQ(panel.sliding_in, 0);
    EXPECT_EQ(panel.shown, 1);  // a sliding panel is hidden by its drawing
    EXPECT_EQ(sounds(), "battle_menuslide_in battle_menuslide_out ");
    // Not while an item is held.
    view.held_item = world.runtime->objects.front().get();
    toggleHeroPanel(view, world);
    EXPECT_EQ(panel.sliding_in, 0);
}

TEST_F(HudItems, TheStatsPanelsBoxExcludesItsRightAndBottomEdges) {
    state::PanelText panel;
    panel.x = 10;
    panel.y = 20;
    EXPECT_FALSE(pointInStatsPanel(panel, 10, 20));
    panel.shown = 1;
    EXPECT_TRUE(pointInStatsPanel(panel, 10, 20));
    EXPECT_TRUE(pointInStatsPanel(panel, 152.9f, 342.9f));
    EXPECT_FALSE(pointInStatsPanel(panel, 153, 100));
    EXPECT_FALSE(pointInStatsPanel(panel, 100, 343));
}

}  // namespace
}  // namespace halvren::world
