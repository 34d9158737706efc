// The play view's own pieces: its geometry, the level's screen filter row,
// the state words, the debug battle line, the health bar, the fade and the
// notice.
#include "ui/screens/play_overlays.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "rules/row_load.h"
#include "rules/rules.h"
#include "support/battle_rig.h"
#include "support/row_calls.h"

namespace halvren::ui {
namespace {

using script::ScriptValue;

// Replaces the installed rules with the rows in the text. The reset comes first because the rules
// are shared by the whole process, and rows from an earlier call would otherwise remain;
// installing comes last, once every parsed call has been dispatched. It returns void because
// ASSERT_TRUE can only be used in such functions.
void loadRows(std::string_view text) {
    rules::resetRules();
    rules::setProjectMode(true);
    for (const script::ExprNode* call : testing::parseRowCalls(rules::rulesArena(), text))
        ASSERT_TRUE(rules::dispatchRowCall(*call, "rows.hvs"));
    ASSERT_TRUE(rules::installBuiltRows());
}

// The layer factor is the factor times the zoom, less a hundredth before rounding up, so an exact
// 3 stays 3 instead of slipping to 4. The offset is scroll less margin plus the view's own shift:
// 100 - 40 + 3 = 63 and 50 - 10 - 2 = 38. The pointer's distance from the centre is divided by the
// zoom before the centre and scroll are added, which gives 100 + 320 + 100 = 520 across.
TEST(PlayOverlays, TheGeometryOfZoomLayerOffsetAndPointer) {
    PlayGeometryInputs in;
    in.zoom = 1.5f;
    in.factor = 2;
    in.marginX = 40;
    in.marginY = 10;
    in.scrollX = 100;
    in.scrollY = 50;
    in.viewOffset = {3, -2};
    in.pointer = {470, 240};
    const PlayGeometry g = playGeometry(in);
    EXPECT_EQ(g.zoom, 1.5f);
    EXPECT_EQ(g.layerFactor, 3u) << "max(2, min(ceil(2.99), 4))";
    EXPECT_EQ(g.offsetX, 63.0f);
    EXPECT_EQ(g.offsetY, 38.0f);
    EXPECT_FLOAT_EQ(g.pointer.x, 150.0f / 1.5f + 320.0f + 100.0f);
    EXPECT_FLOAT_EQ(g.pointer.y, 10.0f / 1.5f + 240.0f + 50.0f);
    in.factor = 1;
    in.zoom = 3.0f;
    EXPECT_EQ(playGeometry(in).layerFactor, 1u) << "a factor below 2 stays";
    in.factor = 2;
    in.worldZoom = 2.0f;
    EXPECT_EQ(playGeometry(in).layerFactor, 4u) << "capped at 4";
}

// The level name is matched without regard to case, so "yard" finds "Yard". A level with no row of
// its own gets the row that names no level; when there is none, the result is null and callers
// must check for it.
TEST(PlayOverlays, TheFilterRowByLevelNameElseTheUnnamedRow) {
    loadRows("PostChain(level = \"Yard\", steps = [step(program = grade, k = 0.5)]);\n"
             "PostChain(steps = [step(program = vignette, k = 0.3)]);\n"
             "PostChain(level = \"cellar\");\n");
    const rules::PostChainRow* yard = levelPostChain("yard");
    ASSERT_NE(yard, nullptr);
    EXPECT_EQ(yard->level, "Yard");
    const rules::PostChainRow* other = levelPostChain("tower");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->level, "");
    loadRows("PostChain(level = \"yard\");\n");
    EXPECT_EQ(levelPostChain("tower"), nullptr);
    loadRows("KillIcon(fighter = \"rat\", icon = \"skull\");\n");
    EXPECT_EQ(levelPostChain("yard"), nullptr) << "loaded rules without PostChain rows filter nothing";
    // Clears the shared rules so that later tests do not start with these rows.
    rules::resetRules();
}

// The order of the words is fixed and does not follow the order in which the states were set:
// sleep comes first although it is set after gas. Gas and a bite each add their own "poisoned",
// and the two are not merged.
TEST(PlayOverlays, StateWordsInTheirOrderJoinedWithinNinetySixBytes) {
    battle::state::FighterSlot slot;
    StateWords buffer{};
    EXPECT_EQ(fighterStateWords(buffer, slot, nullptr), "");
    slot.gasTurns = 1;
    slot.bitten = true;
    EXPECT_EQ(fighterStateWords(buffer, slot, nullptr), "poisoned + poisoned");
    slot.sleepTurns = 2;
    slot.soakTurns = 1;
    slot.rageTurns = 3;
    EXPECT_EQ(fighterStateWords(buffer, slot, nullptr), "tranquilized + poisoned + poisoned + flammable + enraged");
    // Long texts: the list ends at the last word that fits (95 bytes and a zero).
    classic::ClassicTextTable texts;
    const std::string thirty(30, 'a');
    texts.texts[526] = thirty;
    texts.texts[527] = thirty;
    texts.texts[528] = thirty;
    texts.texts[529] = "x";
    const std::string_view words = fighterStateWords(buffer, slot, &texts);
    EXPECT_EQ(words, thirty + " + " + thirty) << "the third would need 96 bytes; the x after it is not tried";
    // One letter less makes it fit exactly: 30 + 3 + 30 + 3 + 29 = 95, which leaves the last byte
    // for the closing zero.
    texts.texts[528] = std::string_view(thirty).substr(0, 29);
    EXPECT_EQ(fighterStateWords(buffer, slot, &texts).size(), 95u);
}

// A maximum of 0 gives the full 32 pixels instead of a division by zero, and health outside 0 to
// the maximum is held to the bar's ends. Alpha is cut off after scaling, so 0.5 gives 127;
// unclamped, 1.01 would scale to 257 and wrap to 1 in a byte.
TEST(PlayOverlays, HealthBarsAndTheFadeClamp) {
    EXPECT_EQ(healthBarWidth(5, 0), 32.0f);
    EXPECT_EQ(healthBarWidth(-3, 10), 0.0f);
    EXPECT_EQ(healthBarWidth(5, 10), 16.0f);
    EXPECT_EQ(healthBarWidth(50, 10), 32.0f);
    EXPECT_EQ(fadeAlpha(0.5f), 127);
    EXPECT_EQ(fadeAlpha(1.0f), 255);
    EXPECT_EQ(fadeAlpha(1.01f), 255) << "clamped before scaling, not wrapped";
    EXPECT_EQ(fadeAlpha(-0.5f), 0);
    EXPECT_EQ(fadeAlpha(std::numeric_limits<float>::quiet_NaN()), 0);
}

TEST(PlayOverlays, TheDebugBattleLineOfEachPhase) {
    test::BattleRig rig;
    world::state::World& world = *rig.world;
    battle::state::BattleState& battle = rig.battle();
    rig.setVar("wolf", "max_hp", ScriptValue::ofInt(20));
    rig.setVar("wolf", "walk_range", ScriptValue::ofInt(6));
    battle::state::FighterSlot& wolf = rig.fighter(0);
    // Of a walk range of 6 this leaves the 4.5 shown as "move" in the expected line.
    wolf.walked = 1.5f;
    wolf.weapon = &rig.object("stone");
    wolf.defend = 1;
    BattleLineBuffer buffer{};
    // Copies the result into a string because every call writes to the same buffer.
    const auto line = [&] { return std::string(debugBattleLine(buffer, world, battle)); };
    struct Case {
        battle::state::BattlePhase phase;
        bool selected;
        const char* line;
    };
    using P = battle::state::BattlePhase;
    const Case cases[] = {
        {P::appear, true, "Enemies appear..."},
        {P::player, false, "Your turn"},
        {P::player, true, "Turn 4: wolf hp 10/20 lv1 move 4.5 stone [defending]  [Q]weapon [X]defend [E]end"},
        {P::enemy, true, "Turn 4: enemies move"},
        {P::counter, false, "Counterattack!"},
        {P::counter, true, "COUNTERATTACK: wolf with stone - click an enemy, [E] skip"},
        {P::won, true, "Victory!"},
        {P::lost, true, "Defeat (Backspace to leave)"},
    };
    for (const Case& c : cases) {
        battle.phase = c.phase;
        // The middle member says whether a fighter is selected. Without one, the player and
        // counter phases have no fighter to describe and fall back to their short texts.
        battle.selection = {0, c.selected, 0};
        EXPECT_EQ(line(), c.line);
    }
    battle.phase = P::enemy;
    battle.turn = 12;
    EXPECT_EQ(line(), "Turn 12: enemies move");
    // States and effects in their order of precedence; a done fighter with no budget left.
    battle.phase = P::player;
    battle.selection = {0, true, 0};
    wolf.weapon = nullptr;
    wolf.defend = 0;
    wolf.done = true;
    // More than the range of 6, so the remaining move must show as 0 and not as -3.
    wolf.walked = 9.0f;
    wolf.soakTurns = 1;
    EXPECT_EQ(line(), "Turn 12: wolf hp 10/20 lv1 move 0 - (done) [soaked]  [Q]weapon [X]defend [E]end");
    // The line has room for one state in parentheses and one effect in brackets. Sleep takes the
    // place of "(done)", and burning is shown ahead of both gas and soaking, though all three are
    // set.
    wolf.sleepTurns = 1;
    wolf.burnTurns = 2;
    wolf.gasTurns = 1;
    EXPECT_EQ(line(), "Turn 12: wolf hp 10/20 lv1 move 0 - (frozen/asleep) [burning]  [Q]weapon [X]defend [E]end");
    // A line past 160 bytes falls back to the phase's plain word.
    rig.setVar("wolf", "level", ScriptValue::ofInt(1));
    wolf.weapon = &rig.object("stone");
    const std::string longName(150, 'w');
    const std::string_view name = rig.object("stone").name;
    // With 150 letters for the weapon alone, the rest of the line passes the limit. The object's
    // own name is put back below, before longName is destroyed.
    rig.object("stone").name = longName;
    EXPECT_EQ(line(), "Your turn");
    rig.object("stone").name = name;
}

// With no notice waiting, the message is left untouched. Otherwise the text is moved over with an
// end time of now + 2000 ms, and the world's copy is emptied so that the next frame does not take
// it again and extend its time.
TEST(PlayOverlays, TheNoticeMovesIntoTheScreensForTwoSeconds) {
    world::state::World world;
    StatusMessage notice;
    takeNotice(world, notice, 1000);
    EXPECT_TRUE(notice.text.empty());
    world.notice = "Twenty characters ok";
    takeNotice(world, notice, 1000);
    EXPECT_EQ(notice.text, "Twenty characters ok");
    EXPECT_EQ(notice.until, 3000u);
    EXPECT_TRUE(world.notice.empty());
}

}  // namespace
}  // namespace halvren::ui
