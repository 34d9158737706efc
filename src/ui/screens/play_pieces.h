#pragma once

// The play view's pieces that other screens draw, called in the play view's
// order (ui/screens/play_view_frame.cpp). A piece whose screen is not built
// yet draws nothing; its owner fills its body (ui/screens/play_pieces.cpp)
// or moves the definition into its own file.

#include "base/result.h"
#include "world/state/view/camera_projection.h"

struct SDL_Renderer;

namespace halvren::ui {

struct FrameSources;

// Into the world layer (the background less the offset), over the
// overlays: the selected hero's marker (outside battles, cutscenes and the
// letterbox, the hero panel not modal).
Status drawSelectedHeroMarker(SDL_Renderer* renderer, const FrameSources& sources, float offsetX, float offsetY);
// The box of the fighter at the pointer's world point, in the 640 × 480 viewport.
Status drawHoverInfo(SDL_Renderer* renderer, const FrameSources& sources, world::state::Vec2 worldPoint);
// While the World's dialogue is open.
Status drawDialogueBox(SDL_Renderer* renderer, const FrameSources& sources);
// The HUD, in this order, while the game UI is loaded.
Status fadeBanner(SDL_Renderer* renderer, const FrameSources& sources);
Status drawTurnBanner(SDL_Renderer* renderer, const FrameSources& sources);
Status drawWeaponSkillsPanel(SDL_Renderer* renderer, const FrameSources& sources);
Status drawHeroPanel(SDL_Renderer* renderer, const FrameSources& sources);
Status drawShortList(SDL_Renderer* renderer, const FrameSources& sources);
Status drawBattlePanel(SDL_Renderer* renderer, const FrameSources& sources);
Status drawWeaponSlot(SDL_Renderer* renderer, const FrameSources& sources);
Status drawButtonShutters(SDL_Renderer* renderer, const FrameSources& sources);
Status drawBattleReport(SDL_Renderer* renderer, const FrameSources& sources);
// Whether the hero panel is modal (only it is drawn of the HUD then).
bool heroPanelModal(const FrameSources& sources);
// The item screens over the play view.
struct PopupPointer;
PopupPointer popupPointerOf(const FrameSources& sources);
Status drawAcceptCancel(SDL_Renderer* renderer, const FrameSources& sources);
Status drawLootScreen(SDL_Renderer* renderer, const FrameSources& sources);
Status drawActionPopup(SDL_Renderer* renderer, const FrameSources& sources);
// The hover labels next to the pointer.
Status drawCursorLabels(SDL_Renderer* renderer, const FrameSources& sources);

}  // namespace halvren::ui
