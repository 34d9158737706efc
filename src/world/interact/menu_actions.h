#pragma once

// The in-game menu's actions on the running game, and the game-over answer.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "data/image/rgba_image.h"
#include "world/levels/game_view.h"
#include "world/view/level_view.h"
#include "world/state/view/screen_state.h"

struct SDL_Renderer;

namespace halvren::world {

enum class MenuAction : std::uint8_t {
    none = 0,
    new_game = 1,
    close_menu = 2,
    main_menu = 3,
    quit = 4,
    save = 5,
    load = 6,
    retry = 7,
};

// What activating a menu item returns: the slot of save and load, else 0.
struct MenuCommand {
    std::uint64_t value = 0;
    MenuAction action = MenuAction::none;
    bool operator==(const MenuCommand&) const = default;
};

// Opens the menu on the page with every cursor, scroll offset and the slot
// selection zeroed; `fromGame`: back from load, save and options leads to the
// in-game page.
void openMenuPage(state::ScreenState& screen, state::MenuScreen page, bool fromGame);

// The menu action of its name ("new_game", "save" …); none for another name.
std::optional<MenuAction> menuActionNamed(std::string_view name);

// What the actions touch beside the game view, filled by the App (or a driver).
struct MenuHost {
    state::ScreenState* screen = nullptr;  // none: the actions do nothing
    LevelViewEntry entry;
    std::string datFolder;
    std::optional<std::string> savesFolder;
    const data::RgbaImage* thumbnail = nullptr;  // the frame captured for a save
    SDL_Renderer* renderer = nullptr;            // for the slot list's thumbnails
    bool hud = false;
    bool* quit = nullptr;
    // Queues the new game's videos and starts the first; none: no videos.
    void (*playVideos)(void* context, std::string_view list) = nullptr;
    void* videoContext = nullptr;
    // Plays a UI sound by name; none: silent.
    void (*playUiSound)(void* context, std::string_view name) = nullptr;
    void* soundContext = nullptr;
    // The game-over confirmation's picture is released; none: there is no game UI.
    void (*dropConfirmation)(void* context) = nullptr;
    void* confirmationContext = nullptr;
};

// Carries the action out. The slot (0 to 29) is read by save and load only.
// A failed save is logged ("save: " and the error's name) and the menu stays
// open; load and retry log their failures; only new_game returns an error.
Status runMenuAction(GameView& view, MenuHost& host, std::uint64_t slot, MenuAction action);

// The game-over question: yes retries, no leaves to the main menu.
Status answerConfirmation(GameView& view, MenuHost& host, bool yes);

}  // namespace halvren::world
