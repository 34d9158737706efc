#pragma once

// The level-up prompt: whenever a party hero has level points waiting, the
// hero panel opens by itself in level-up mode for that hero, with its
// slide-in sound and its own music; the music that played before comes back
// once the panel is gone.

#include <string>

namespace halvren::world {
struct GameView;
namespace state {
struct GameUiState;
}
}  // namespace halvren::world

namespace halvren::app {

struct App;

// What the prompt reads and changes: the game's UI present, the view with
// its World and music, the play view's UI state and the track to resume.
struct LevelUpSources {
    bool gameUi = false;
    world::GameView& view;
    world::state::GameUiState& ui;
    std::string& resumeTrack;
};
void openLevelUpSheet(const LevelUpSources& sources);

// One hero per call; nothing without the game's UI or a level view. The run
// loop calls it once per iteration (an update step), the batch modes before
// each picture.
void openLevelUpSheet(App& app);

}  // namespace halvren::app
