#include "world/game_view.h"

namespace halvren::world {

Status selectLevelView(GameView& view, std::size_t) {
    closeGameView(view);
    return {};
}

Status switchLevel(GameView& view, const std::string& levelName) {
    auto world = std::make_unique<World>();
    world->levelName = levelName;
    view.world = std::move(world);
    view.viewLoaded = true;
    view.clock = WorldClock{};
    return {};
}

void closeGameView(GameView& view) {
    view.world.reset();
    view.viewLoaded = false;
    view.backgroundWidth = 0;
    view.backgroundHeight = 0;
    view.clock = WorldClock{};
}

}  // namespace halvren::world
