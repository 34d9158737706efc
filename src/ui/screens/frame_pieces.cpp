/*
 * Draws the inventory with the weapon skills panel over it, choosing the optional inputs of the
 * frame's sources first. Without inventory resources, a play view or a world it draws nothing and
 * reports no error.
 */
#include "ui/screens/frame_pieces.h"

#include <SDL3/SDL.h>

#include "ui/draw_frame.h"
#include "ui/screens/frame_ops.h"
#include "classic/classic_texts.h"
#include "ui/hud/quantity_popup.h"
#include "ui/screens.h"
#include "ui/screens/frame_view.h"
#include "ui/screens/inventory_screen.h"
#include "ui/screens/play_pieces.h"
#include "world/levels/game_view.h"

namespace halvren::ui {

// The inventory, then the weapon skills panel over it.
Status drawInventoryScreen(SDL_Renderer* renderer, const FrameSources& s) {
    if (!s.screens.resources.inventory.present || s.playView == nullptr || !s.gameView.world) return {};
    // A null ui still draws the inventory, without the hero panel, scrollbar and hover label.
    GameUi* ui = s.screens.resources.game.present ? &s.screens.resources.game : nullptr;
    InventoryFrame frame;
    frame.pointer = popupPointerOf(s);
    frame.upscale = spriteUpscaleOf(s);
    const data::InfTable& project = classic::projectExamineTexts().examine;
    // One project entry is enough to replace the shared table whole; the two are not merged.
    frame.examine = !project.empty() ? &project : &s.screens.resources.shared.examine;
    HV_TRY(drawInventory(s.screens.resources.inventory, renderer, *s.gameView.world, ui, *s.playView, frame));
    return drawWeaponSkillsPanel(renderer, s);
}

}  // namespace halvren::ui
