#include "ui/screens/play_pieces.h"

#include "ui/draw_frame.h"

namespace halvren::ui {

Status drawSelectedHeroMarker(SDL_Renderer*, const FrameSources&) { return {}; }
Status drawHoverInfo(SDL_Renderer*, const FrameSources&) { return {}; }
Status drawDialogueBox(SDL_Renderer*, const FrameSources&) { return {}; }
Status fadeBanner(SDL_Renderer*, const FrameSources&) { return {}; }
Status drawTurnBanner(SDL_Renderer*, const FrameSources&) { return {}; }
Status drawWeaponSkillsPanel(SDL_Renderer*, const FrameSources&) { return {}; }
Status drawHeroPanel(SDL_Renderer*, const FrameSources&) { return {}; }
Status drawShortList(SDL_Renderer*, const FrameSources&) { return {}; }
Status drawBattlePanel(SDL_Renderer*, const FrameSources&) { return {}; }
Status drawWeaponSlot(SDL_Renderer*, const FrameSources&) { return {}; }
Status drawButtonShutters(SDL_Renderer*, const FrameSources&) { return {}; }
Status drawBattleReport(SDL_Renderer*, const FrameSources&) { return {}; }
bool heroPanelModal(const FrameSources&) { return false; }
Status drawAcceptCancel(SDL_Renderer*, const FrameSources&) { return {}; }

}  // namespace halvren::ui
