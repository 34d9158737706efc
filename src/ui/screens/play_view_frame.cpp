// Mode 8: the play view's pieces in their order, up to the notice line; the
// info overlay, the console overlay and the cursor follow in drawFrame.
#include <SDL3/SDL.h>

#include <cmath>

#include "base/log.h"
#include "battle/controls/battle_panel.h"
#include "classic/classic_texts.h"
#include "render/frame_target.h"
#include "ui/draw_frame.h"
#include "ui/screens.h"
#include "ui/screens/frame_ops.h"
#include "ui/screens/frame_pieces.h"
#include "ui/screens/play_overlays.h"
#include "ui/screens/play_pieces.h"
#include "ui/screens/play_scene.h"
#include "ui/ui_assets.h"
#include "world/levels/game_view.h"
#include "world/state/view/play_view.h"

namespace halvren::ui {

namespace {

// What drawOverScene needs, passed through the scene's untyped context pointer. It lives on
// drawPlayView's stack, which is enough because drawPlayScene runs the hook before it returns.
// `ui` may be null.
struct OverScene {
    const FrameSources* sources;
    world::state::World* world;
    GameUi* ui;
    float offsetX, offsetY;
};

// The flag alone is not enough: the battle object must exist too.
bool battleRunning(const world::state::World& world) { return world.inBattle && world.battle != nullptr; }

// Steps 4 to 9, into the scene's target.
Status drawOverScene(SDL_Renderer* renderer, void* context) {
    const OverScene& over = *static_cast<const OverScene*>(context);
    const FrameSources& s = *over.sources;
    world::state::World& world = *over.world;
    // The level's filter chain runs before the overlays and the marker, so these are drawn over
    // its result and not put through it. A level without a row, or with an empty one, skips it.
    if (const rules::PostChainRow* row = levelPostChain(world.level_name); row != nullptr && !row->steps.empty())
        applyPostChain(renderer, s.screens.postFilter, {row->steps.data, row->steps.count});
    BattleOverlaySources overlays{world};
    overlays.font = over.ui != nullptr ? &over.ui->messageFont.text : nullptr;
    overlays.texts = classic::currentClassicTexts();
    overlays.offsetX = over.offsetX;
    overlays.offsetY = over.offsetY;
    overlays.hud = s.gameView.view.hud != 0;
    HV_TRY(drawWorldOverlays(renderer, overlays));
    if (over.ui != nullptr && !heroPanelModal(s) && !battleRunning(world) && world.gui_disabled == 0 &&
        world.panorama_on == 0)
        HV_TRY(drawSelectedHeroMarker(renderer, s, over.offsetX, over.offsetY));
    return {};
}

// Draws the HUD back to front and also records which battle button the pointer is over, which
// drawPlayScene reads on the next frame.
Status drawHud(SDL_Renderer* renderer, const FrameSources& s, world::state::World& world) {
    HV_TRY(fadeBanner(renderer, s));
    HV_TRY(drawTurnBanner(renderer, s));
    world::state::GameUiState* state = s.playView != nullptr ? &s.playView->game_ui : nullptr;
    if (heroPanelModal(s)) {
        // The battle panel is not drawn under the modal sheet, so no button may stay hovered; a
        // stale hit would keep the scene's hover suppressed.
        if (state != nullptr) state->hovered = {};
        return drawHeroPanel(renderer, s);
    }
    // The two banners above are still drawn while the panorama or a disabled GUI hides the rest.
    if (world.panorama_on != 0 || world.gui_disabled != 0) return {};
    if (state != nullptr) {
        const battle::PanelHit hit = battle::battleButtonAt(s.gameView.camera.pointer_x, s.gameView.camera.pointer_y);
        state->hovered = {hit.id, static_cast<std::uint8_t>(hit.found ? 1 : 0)};
    }
    HV_TRY(drawWeaponSkillsPanel(renderer, s));
    HV_TRY(drawHeroPanel(renderer, s));
    HV_TRY(drawShortList(renderer, s));
    // panel_hidden takes away just these three pieces; with no play view they count as visible.
    if (s.playView == nullptr || s.playView->panel_hidden == 0) {
        HV_TRY(drawBattlePanel(renderer, s));
        HV_TRY(drawWeaponSlot(renderer, s));
        HV_TRY(drawButtonShutters(renderer, s));
    }
    return drawBattleReport(renderer, s);
}

}  // namespace

Status drawPlayView(SDL_Renderer* renderer, const FrameSources& s) {
    // A World shown without a level view entered (an arena) has no scene yet.
    if (!s.gameView.view_loaded || s.gameView.view.world == nullptr || s.frame == nullptr || !s.gameView.world)
        return {};
    world::state::World& world = *s.gameView.world;
    GameUi* ui = s.screens.resources.game.present ? &s.screens.resources.game : nullptr;
    const world::state::ViewCamera& camera = s.gameView.camera;
    PlayGeometryInputs inputs;
    // The geometry gets the same zoom, scroll, margins and shake as the scene, so that overlays
    // and the hover box line up with what drawPlayScene draws.
    inputs.zoom = camera.zoom;
    inputs.worldZoom = s.frame->worldZoom;
    inputs.factor = s.frame->factor;
    inputs.marginX = s.marginX;
    inputs.marginY = s.marginY;
    inputs.scrollX = camera.scroll_x;
    inputs.scrollY = camera.scroll_y;
    inputs.viewOffset = {world.shake_x, world.shake_y};
    inputs.pointer = {camera.pointer_x, camera.pointer_y};
    const PlayGeometry geometry = playGeometry(inputs);

    // Steps 1 to 10: the scene and what lies over it, zoomed together.
    OverScene over{&s, &world, ui, geometry.offsetX, geometry.offsetY};
    PlaySceneSources scene{s.gameView.view, s.gameView, *s.frame, s.playView, s.grid};
    scene.overScene = &drawOverScene;
    scene.overSceneContext = &over;
    HV_TRY(drawPlayScene(renderer, scene));
    // A scene-only frame ends here, before the steps that change state: the HUD's hovered button,
    // the popup's place and the World's notice stay untouched.
    if (s.sceneOnly) return {};

    setFrameViewport(renderer, s.marginX, s.marginY);
    const world::state::PlayView* view = s.playView;
    // The hover box gives way while the player picks a quantity, holds or gives an item, or pushes
    // in a running battle. push_mode outside a battle does not count.
    const bool handsFree = view == nullptr || (view->quantity_prompt.open == 0 && view->held_item == nullptr &&
                                               view->give_item == nullptr &&
                                               !(view->push_mode != 0 && battleRunning(world)));
    // This takes the pointer from the geometry, a world point, not the camera's screen position.
    if (ui != nullptr && !heroPanelModal(s) && handsFree) HV_TRY(drawHoverInfo(renderer, s, geometry.pointer));

    // The letterbox and fade must cover the margins too, so the viewport is lifted for them and
    // set again for the pieces that follow.
    if (!SDL_SetRenderViewport(renderer, nullptr)) {
        logSdlError();
        return Error::Sdl;
    }
    HV_TRY(drawLetterboxAndFade(renderer, world, 640.0f + 2.0f * s.marginX, 480.0f + 2.0f * s.marginY));
    setFrameViewport(renderer, s.marginX, s.marginY);

    // From here on the pieces are drawn after the fade, so it does not darken them.
    if (world.dialog_text_shown != 0) HV_TRY(drawDialogueBox(renderer, s));
    if (ui != nullptr) HV_TRY(drawHud(renderer, s, world));
    // Only the value 1 draws the prompt, while any nonzero value already hides the hover box
    // above.
    if (view != nullptr && view->quantity_prompt.open == 1) HV_TRY(drawAcceptCancel(renderer, s));
    if (world.loot_screen.open == 1) HV_TRY(drawLootScreen(renderer, s));
    if (world.examine_screen.open == 1) HV_TRY(drawActionPopup(renderer, s));
    // Each opening places the popup anew.
    else if (s.playView != nullptr) s.playView->popup_place = {};

    // The notice moves from the World into the screens; the frame clock is the console's.
    takeNotice(world, s.screens.notice, s.consoleClockMs);
    // Drawn after the item screens so that the labels lie over them; only the notice line comes
    // later.
    if (ui != nullptr) HV_TRY(drawCursorLabels(renderer, s));
    return drawNoticeLine(renderer, s.screens.notice, s.consoleClockMs);
}

}  // namespace halvren::ui
