#include "app/input/play_clicks.h"

#include "app/app.h"
#include "app/input/input_support.h"
#include "battle/controls/reach_aim.h"
#include "core/abilities/fighter_setup.h"
#include "world/state/effects/popup_texts.h"

namespace halvren::app {

namespace {
constexpr float kSkillsPanelX = 16.0f;
constexpr float kSkillsPanelY = 75.0f;
}  // namespace

void applyInventoryClick(App& app, std::int32_t result) {
    if (!app.screenState || !app.gameView.view_loaded || !app.gameView.world || result == 0) return;
    world::state::PanelText& panel = app.playView.skills_panel;
    if (result == 1) {
        panel.shown = 0;
        if (battle::state::BattleState* battle = runningBattle(app)) battle::buildReachAndAim(*battle, *app.gameView.world);
        return;
    }
    if (panel.shown != 0) {
        panel.shown = 0;
        return;
    }
    const auto party = core::partyHeroes(*app.gameView.world);
    const std::uint32_t place = app.playView.inventory.hero_place;
    if (place >= party.size()) return;
    world::state::startPanelText(panel, kSkillsPanelX, kSkillsPanelY, party[place]->name);
}

}  // namespace halvren::app
