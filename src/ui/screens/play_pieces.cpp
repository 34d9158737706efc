/*
 * Adapts the frame's shared sources to the HUD's own drawing functions. Each draw call here picks
 * the loaded resources, the World and the play view's state out of FrameSources, returns success
 * without drawing when one it needs is missing, and otherwise forwards to the overload that does
 * the work. Nothing is kept between calls. The pointer and modal queries at the end read the same
 * sources, so callers and pieces agree on one state.
 */
#include "ui/screens/play_pieces.h"

#include "classic/classic_texts.h"
#include "ui/draw_frame.h"
#include "ui/screens.h"
#include "ui/hud/battle_panel.h"
#include "ui/hud/hero_panel.h"
#include "ui/hud/quantity_popup.h"
#include "ui/hud/short_list.h"
#include "ui/screens/frame_view.h"
#include "world/levels/game_view.h"
#include "world/state/view/play_view.h"

namespace halvren::ui {

namespace {

// Null means the game UI is not loaded; each caller tests it before dereferencing.
GameUi* gameUiOf(const FrameSources& s) {
    return s.screens.resources.game.present ? &s.screens.resources.game : nullptr;
}

HudFrame hudFrameOf(const FrameSources& s) { return {spriteUpscaleOf(s), s.marginX, s.marginY}; }

}  // namespace


Status drawHeroPanel(SDL_Renderer* renderer, const FrameSources& s) {
    GameUi* ui = gameUiOf(s);
    if (ui == nullptr || s.playView == nullptr || !s.gameView.world) return {};
    return drawHeroPanel(*ui, renderer, *s.gameView.world, classic::currentClassicTexts(), s.playView->game_ui.hero_panel,
                         spriteUpscaleOf(s));
}

Status drawBattlePanel(SDL_Renderer* renderer, const FrameSources& s) {
    GameUi* ui = gameUiOf(s);
    if (ui == nullptr || !s.gameView.world) return {};
    // The play view is optional here, unlike in drawHeroPanel: without it the panel is still
    // drawn, with a null UI state.
    return drawBattlePanel(*ui, renderer, *s.gameView.world, s.playView != nullptr ? &s.playView->game_ui : nullptr,
                           hudFrameOf(s));
}

Status drawWeaponSlot(SDL_Renderer* renderer, const FrameSources& s) {
    GameUi* ui = gameUiOf(s);
    if (ui == nullptr || !s.gameView.world) return {};
    return drawWeaponSlot(*ui, renderer, *s.gameView.world, hudFrameOf(s));
}

Status drawButtonShutters(SDL_Renderer* renderer, const FrameSources& s) {
    GameUi* ui = gameUiOf(s);
    if (ui == nullptr) return {};
    return drawButtonShutters(*ui, renderer, hudFrameOf(s));
}

Status drawWeaponSkillsPanel(SDL_Renderer* renderer, const FrameSources& s) {
    GameUi* ui = gameUiOf(s);
    if (ui == nullptr || s.playView == nullptr || !s.gameView.world) return {};
    return drawWeaponSkillsPanel(*ui, renderer, *s.gameView.world, classic::currentClassicTexts(), s.playView->skills_panel,
                                 s.playView->game_ui.skills_first_row, spriteUpscaleOf(s));
}

Status drawShortList(SDL_Renderer* renderer, const FrameSources& s) {
    GameUi* ui = gameUiOf(s);
    if (ui == nullptr || s.playView == nullptr || !s.gameView.world) return {};
    return drawShortList(*ui, renderer, *s.gameView.world, s.playView->game_ui, spriteUpscaleOf(s));
}

// Without a play view the press fields keep PopupPointer's own defaults and only the position is
// filled in.
PopupPointer popupPointerOf(const FrameSources& s) {
    PopupPointer pointer{s.gameView.camera.pointer_x, s.gameView.camera.pointer_y};
    if (s.playView != nullptr) {
        const world::state::InventoryScreen& screen = s.playView->inventory;
        pointer.pressed = screen.press != 0;
        pointer.pressX = screen.press_x;
        pointer.pressY = screen.press_y;
    }
    return pointer;
}

// Needs the inventory's resources, not the game UI's. Whether the prompt is open is not tested
// here; drawPlayView calls this only while it is.
Status drawAcceptCancel(SDL_Renderer* renderer, const FrameSources& s) {
    if (!s.screens.resources.inventory.present || s.playView == nullptr) return {};
    return drawAcceptCancel(s.screens.resources.inventory, renderer, s.playView->quantity_prompt, popupPointerOf(s),
                            spriteUpscaleOf(s));
}

// The level-up sheet holds the HUD alone.
bool heroPanelModal(const FrameSources& s) {
    // Both flags are needed: a panel shown without level_up leaves the rest of the HUD in place.
    if (s.playView == nullptr) return false;
    const world::state::HeroPanelState& panel = s.playView->game_ui.hero_panel;
    return panel.shown != 0 && panel.level_up != 0;
}

}  // namespace halvren::ui
