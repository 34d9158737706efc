#include "app/input/play_clicks.h"

#include "app/app.h"
#include "app/input/input_support.h"
#include "battle/controls/reach_aim.h"
#include "core/abilities/fighter_setup.h"
#include "rules/rows/menu_rows.h"
#include "world/state/effects/popup_texts.h"
#include "world/state/effects/windows_row.h"

namespace halvren::app {

// Carries the inventory screen's answer over to the skills panel; an answer of 0, or no shown
// level, changes nothing.
void applyInventoryClick(App& app, std::int32_t result) {
    if (!app.screenState || !app.gameView.view_loaded || !app.gameView.world || result == 0) return;
    world::state::PanelText& panel = app.playView.skills_panel;
    if (result == 1) {
        panel.shown = 0;
        // During a battle, closing the inventory also builds reach and aim anew from the present
        // state.
        if (battle::state::BattleState* battle = runningBattle(app)) battle::buildReachAndAim(*battle, *app.gameView.world);
        return;
    }
    if (panel.shown != 0) {
        panel.shown = 0;
        return;
    }
    const auto party = core::partyHeroes(*app.gameView.world);
    const std::uint32_t place = app.playView.inventory.hero_place;
    // The place indexes the party list built just above, so a place past its end must stop here
    // before the lookup.
    if (place >= party.size()) return;
    // Opened from the inventory, the skills window stands at its inventory place.
    const rules::RowVec2 at = world::state::windowsRow().skillsInventory;
    world::state::startPanelText(panel, at.x, at.y, party[place]->name);
}

}  // namespace halvren::app
