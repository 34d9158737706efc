#include "ui/screens/play_pieces.h"

#include "ui/draw_frame.h"

namespace halvren::ui {

Status drawWeaponSkillsPanel(SDL_Renderer*, const FrameSources&) { return {}; }
Status drawHeroPanel(SDL_Renderer*, const FrameSources&) { return {}; }
Status drawShortList(SDL_Renderer*, const FrameSources&) { return {}; }
Status drawBattlePanel(SDL_Renderer*, const FrameSources&) { return {}; }
Status drawWeaponSlot(SDL_Renderer*, const FrameSources&) { return {}; }
Status drawButtonShutters(SDL_Renderer*, const FrameSources&) { return {}; }
bool heroPanelModal(const FrameSources&) { return false; }
Status drawAcceptCancel(SDL_Renderer*, const FrameSources&) { return {}; }

}  // namespace halvren::ui
