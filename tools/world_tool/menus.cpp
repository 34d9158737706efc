// The menu pages as the program's menu keeps them: "menupage PAGE" opens the
// page as Escape opens the in-game menu (the options, the save slots, the
// texts and the menu font loaded as start-up loads them), "menukey KEY" is
// one key on the open menu. Each prints the command a key produced ("command
// VALUE ACTION"; never carried out), the page with its cursor and scroll,
// and every item with its y and label.
#include <optional>
#include <string>
#include <string_view>

#include "app/config/options_file.h"
#include "base/text.h"
#include "data/sound/sound.h"
#include "ui/menu_pages.h"
#include "world/interact/menu_actions.h"
#include "world/saves/save_slots.h"
#include "world_tool/tool.h"

namespace halvren::world_tool {

namespace {

using world::state::MenuScreen;

// The live option values the sliders and the toggle move, one set per run.
struct MenuOptions {
    float gamma = 100.0f;
    bool shadows = true;
    // Set after the first read of the options file, so a later "menupage" keeps the values that
    // "menukey left" and "menukey right" have moved instead of loading the file over them.
    bool loaded = false;
};
// The function-local static gives the options one address for the whole run. The screen keeps raw
// pointers to gamma and shadows, so they must outlive the step that bound them.
MenuOptions& menuOptions() {
    static MenuOptions options;
    return options;
}

void bindOptions(Tool& tool) {
    world::state::ScreenState& screen = tool.screen;
    MenuOptions& options = menuOptions();
    if (!options.loaded) {
        config::OptionValues values;
        config::readOptionsFile(config::findSavesFolder(), values);
        tool.host.mixer.categoryVolume[static_cast<int>(data::SoundCategory::sfx)] = values.sfx;
        tool.host.mixer.categoryVolume[static_cast<int>(data::SoundCategory::music)] = values.music;
        tool.host.mixer.categoryVolume[static_cast<int>(data::SoundCategory::voice)] = values.voice;
        options.gamma = values.gamma;
        options.shadows = values.shadows;
        options.loaded = true;
    }
    // The same index picks the screen's slider and the mixer's category, so the order of
    // screen.volumes must match data::SoundCategory. The pointers are bound again on each call,
    // while the values are loaded only once.
    for (std::size_t i = 0; i < screen.volumes.size(); ++i) screen.volumes[i] = &tool.host.mixer.categoryVolume[i];
    screen.gamma = &options.gamma;
    screen.shadows = &options.shadows;
}

void printPage(Tool& tool) {
    const world::state::ScreenState& screen = tool.screen;
    // The page's enum value doubles as the index into cursors and scrolls, so each page has its
    // own cursor and scroll.
    const auto page = static_cast<std::size_t>(screen.menu_screen);
    tool.out += text::cat("page ", ui::menuScreenName(screen.menu_screen), " cursor ", screen.cursors[page], " scroll ",
                          screen.scrolls[page], "\n");
    const auto items = ui::menuPageTable(screen);
    for (std::size_t i = 0; i < items.size(); ++i) {
        ui::LabelBuffer buffer;
        tool.out += text::cat("item ", i, " ", number(ui::menuItemY(screen, i)), " ",
                              ui::menuItemLabel(screen, items[i], buffer), "\n");
    }
}

void printCommand(Tool& tool, const world::MenuCommand& command) {
    // Keys that produce no command, such as a cursor move, leave the action at none and print no
    // command line.
    if (command.action == world::MenuAction::none) return;
    tool.out += text::cat("command ", command.value, " ", ui::menuActionWord(command.action), "\n");
}

Status openPage(Tool& tool, std::string_view name) {
    MenuScreen page{};
    // The name is checked before the view host is opened, so an unknown page returns BadArgs with
    // the screen untouched.
    if (!ui::menuScreenNamed(name, page)) return Error::BadArgs;
    HV_TRY(openViewHost(tool));
    world::state::ScreenState& screen = tool.screen;
    bindOptions(tool);
    world::loadSaveSlotList(screen, config::findSavesFolder(), tool.host.renderer.get());
    const world::state::World* w = tool.view.world.get();
    // Saving needs a loaded world that is out of battle, with no scriptlet running and no dialog
    // line shown. The null test comes first because the other tests read through w.
    screen.save_allowed = w != nullptr && !w->inBattle && w->scriptlet_run.running == 0 && w->dialog_line.shown == 0 ? 1 : 0;
    world::openMenuPage(screen, page, w != nullptr);
    // Assigned after openMenuPage so that this value is the one that stands when the page is
    // printed.
    screen.previous_screen = w != nullptr ? MenuScreen::ingame : MenuScreen::main;
    if (page == MenuScreen::credits) screen.credits_start = screen.credits_offset = 0;
    printPage(tool);
    return {};
}

Status menuKey(Tool& tool, std::string_view key) {
    world::state::ScreenState& screen = tool.screen;
    if (screen.menu_open == 0) return Error::BadArgs;
    world::MenuCommand command;
    if (key == "up" || key == "down") {
        ui::moveMenuCursor(screen, key == "down" ? 1 : -1);
    } else if (key == "left" || key == "right") {
        // The slider step takes its direction from key_hold: -1 for left, 1 for right. It is put
        // back to 0 afterwards, so one "menukey" counts as one press and not as a key still held.
        screen.key_hold = static_cast<std::int8_t>(key == "left" ? -1 : 1);
        ui::adjustMenuSlider(screen);
        screen.key_hold = 0;
    } else if (key == "return") {
        // While a save name is being typed, return confirms it and the selected item is not
        // consulted. With selected_slot 3 the output starts with "command 3".
        if (screen.typing != 0) {
            command = {screen.selected_slot, world::MenuAction::save};
        } else if (const world::MenuHit hit = ui::selectedMenuItem(screen); hit.found) {
            command = ui::activateMenuItem(screen, *hit.item);
        }
    } else if (key == "escape") {
        // The in-game page closes only when a world is loaded; without one it takes the escape
        // step like other pages. On the main page escape changes nothing, and the page is printed
        // again.
        if (screen.menu_screen == MenuScreen::ingame && tool.view.world) screen.menu_open = 0;
        else if (screen.menu_screen != MenuScreen::main) ui::menuEscapeStep(screen);
    } else if (key == "back") {
        if (screen.typing != 0) {
            // pop_back on an empty string is undefined, so back on an empty name does nothing.
            if (!screen.save_name.empty()) screen.save_name.pop_back();
        } else {
            ui::menuBackStep(screen);
        }
    } else {
        return Error::BadArgs;
    }
    printCommand(tool, command);
    if (screen.menu_open != 0) printPage(tool);
    else tool.out += "menu closed\n";
    return {};
}

std::optional<Status> runMenuFamily(Tool& tool, std::string_view word, std::string_view rest) {
    // A bare "menupage" falls through to nullopt, the same answer as for a word this family does
    // not know.
    if (word == "menupage" && !rest.empty()) return openPage(tool, rest);
    if (word == "menukey" && !rest.empty()) return menuKey(tool, rest);
    return std::nullopt;
}

const StepFamily kMenus{"menus", "\"menupage PAGE\" \"menukey up|down|left|right|return|escape|back\"", runMenuFamily,
                        nullptr, nullptr};
// The initializer registers the family during static initialization. kMenus has to stay above it,
// since objects in one source file are initialized in order of definition.
[[maybe_unused]] const bool registered = addStepFamily(kMenus);

}  // namespace

}  // namespace halvren::world_tool
