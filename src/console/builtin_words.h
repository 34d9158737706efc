#pragma once

// The console's built-in words and the command table built from them once.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "data/sound/mixer.h"
#include "render/frame_target.h"
#include "world/levels/game_view.h"
#include "world/state/view/play_view.h"
#include "world/state/view/screen_state.h"

namespace halvren::console {

// What the built-in words and the command groups change and read, handed in
// once. The screens sit above the console, so their flags come one by one.
struct WordTargets {
    world::WorldClock& worldClock;
    world::GameView& gameView;
    // The screens' debug layers: the walk overlay (0 none, 1 walk, 2 walk2),
    // cells, areas, objects, the info overlay (hud) and the perf display.
    std::uint8_t& walkOverlay;
    bool& cellsLayer;
    bool& showAreas;
    bool& showObjects;
    bool& hudLayer;
    bool& perfOverlay;
    // Model scale, the depth-off flag and the shadows layer.
    render::SceneOptions& scene;
    data::Mixer& mixer;
    const bool& audioOn;
    // The menus' state, present in play mode only.
    std::optional<world::state::ScreenState>& screenState;
    const bool& transitionActive;
    const std::uint32_t& transitionStep;
    // The game UI's presence and its hero panel, whose level-up mode is modal.
    const bool& gameUiPresent;
    // The battle input the groups share with the event handler: held item, aim mode.
    world::state::PlayView& playView;
    PrintPolicy print;
    // A driver without a level view lets any World count as one.
    bool anyWorldIsLevel = false;
};

// Whether a level view is loaded (with its World).
bool levelViewLoaded(const WordTargets& targets);

// Built-in words run before the level check (by the word's length) or after it.
enum class WordTier : std::uint8_t { anyView, levelView };

using WordHandler = std::function<ConsoleResult(ConsoleArgs& args, std::string& out)>;

// The console's one table: the built-in words by tier, and the targets that
// the words and the command groups act on.
class CommandTable {
public:
    explicit CommandTable(const WordTargets& targets) : targets_(targets) {}

    void add(std::string_view word, WordTier tier, WordHandler handler);
    // The handler of a word of that tier, matched ASCII case-insensitively.
    const WordHandler* find(WordTier tier, std::string_view word) const;
    const WordTargets& targets() const { return targets_; }

private:
    struct Entry {
        std::string word;
        WordTier tier;
        WordHandler handler;
    };
    WordTargets targets_;
    std::vector<Entry> entries_;
};

// The console's command table over `targets`, which must outlive it. Built
// once, with the records it changes.
CommandTable buildCommandTable(const WordTargets& targets);

}  // namespace halvren::console
