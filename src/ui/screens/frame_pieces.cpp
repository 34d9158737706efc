#include "ui/screens/frame_pieces.h"

#include <SDL3/SDL.h>

#include "ui/draw_frame.h"
#include "ui/screens/frame_ops.h"
#include "ui/screens/play_scene.h"
#include "world/levels/game_view.h"

namespace halvren::ui {

Status drawMenuScreen(SDL_Renderer*, const FrameSources&) { return {}; }

Status drawInventoryScreen(SDL_Renderer*, const FrameSources&) { return {}; }

// The scene; the overlays, the dialogue box, the HUD and the item screens over it are not built yet.
Status drawPlayView(SDL_Renderer* renderer, const FrameSources& sources) {
    // A World shown without a level view entered (an arena) has no scene yet.
    if (!sources.gameView.view_loaded || sources.gameView.view.world == nullptr || sources.frame == nullptr) return {};
    return drawPlayScene(renderer, PlaySceneSources{sources.gameView.view, sources.gameView, *sources.frame,
                                                    sources.playView, sources.grid});
}

}  // namespace halvren::ui
