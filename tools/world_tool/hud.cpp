// The HUD's panels and the item screens: "panel HERO [POINTS]" (the play
// view's hero panel opened as the stats button opens it, or with POINTS in
// level-up mode as the level-up sheet does; after it and after each tick its
// update runs as a frame's would: "panel X Y open|closed"), "stat HERO K"
// (the panel's stat bar K: "stat VALUE MAX"), "invslot X Y" (what the
// inventory screen has under the point: "slot KIND INDEX"), "hudpress X Y"
// (a mouse button held down on the HUD's button there), "shortlist [FIRST]"
// (the short list open at its first row), "skills HERO [FIRST]" (the weapon
// skills panel sliding in for the hero, from its first row), "inventory PLACE TAB [FIRST]" (the
// inventory screen open on the party place), "details ITEM" (the item box's
// item), "carry ITEM" (the item dragged on the pointer),
// "amount ITEM TOTAL AMOUNT" (the quantity popup), "mousedown X Y" (the press
// point of the item screens) and "skill HERO CLASS LEVEL" (a weapon skill
// added to the hero's list); a weapon's turns to fire again are the attack
// steps' "recharge".
#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "battle/controls/battle_panel.h"
#include "rules/rows/menu_rows.h"
#include "ui/hud/hero_panel.h"
#include "ui/hud/hud_text.h"
#include "ui/screen_hits.h"
#include "ui/screens/inventory_screen.h"
#include "world/interact/hud_items.h"
#include "world/interact/inventory_screen.h"
#include "world/state/effects/popup_texts.h"
#include "world/state/effects/windows_row.h"
#include "world/state/view/play_view.h"
#include "world_tool/tool.h"

namespace halvren::world_tool {
namespace {

// Set by "panel": from then on each tick prints the panel's place.
bool gPanelFollowed = false;

void printPanel(Tool& tool, world::state::World& w) {
    world::state::HeroPanelState& panel = toolPlayView().game_ui.hero_panel;
    ui::updateHeroPanel(panel, w.tick, ui::hiddenStatsX());
    tool.out += text::cat("panel ", twoDecimals(panel.x), " ", twoDecimals(panel.y), " ",
                          panel.shown != 0 ? "open" : "closed", "\n");
}

Status afterTick(Tool& tool, world::state::World& w) {
    if (gPanelFollowed) printPanel(tool, w);
    return {};
}

Result<std::uint32_t> unsignedArgument(std::string_view text) {
    HV_TRY_ASSIGN(const std::int32_t value, intArgument(text));
    if (value < 0) return Error::BadArgs;
    return static_cast<std::uint32_t>(value);
}

Status runHudStep(Tool& tool, world::state::World& w, std::string_view word, std::string_view rest) {
    world::state::PlayView& view = toolPlayView();
    const std::vector<std::string_view> parts = words(rest);
    if (word == "panel") {
        if (parts.empty() || parts.size() > 2) return Error::BadArgs;
        HV_TRY_ASSIGN(ScriptObject* hero, namedObject(w, parts[0]));
        const rules::WindowsRow& windows = world::state::windowsRow();
        if (parts.size() == 2) {
            HV_TRY_ASSIGN(const std::int32_t points, intArgument(parts[1]));
            world::openHeroPanelState(view.game_ui.hero_panel, windows.levelUp.x, windows.levelUp.y, hero->name, true,
                                      points);
        } else {
            world::openHeroPanelState(view.game_ui.hero_panel, windows.stats.at.x, windows.stats.at.y, hero->name,
                                      false, 0);
        }
        view.game_ui.hero_panel.last_tick = w.tick;
        gPanelFollowed = true;
        printPanel(tool, w);
        return {};
    }
    if (word == "stat") {
        if (parts.size() != 2) return Error::BadArgs;
        HV_TRY_ASSIGN(ScriptObject* hero, namedObject(w, parts[0]));
        HV_TRY_ASSIGN(const std::uint32_t stat, unsignedArgument(parts[1]));
        const world::StatBar bar = ui::heroStatBar(*hero, stat);
        tool.out += text::cat("stat ", number(bar.value), " ", number(bar.maximum), "\n");
        return {};
    }
    if (word == "invslot") {
        HV_TRY_ASSIGN(const std::vector<float> at, floatArguments(rest, 2));
        const world::state::InventoryHit hit = ui::inventorySlotAt(w, at[0], at[1]);
        tool.out += text::cat("slot ", int(hit.kind), " ", hit.index, "\n");
        return {};
    }
    if (word == "hudpress") {
        HV_TRY_ASSIGN(const std::vector<float> at, floatArguments(rest, 2));
        const battle::PanelHit hit = battle::battleButtonAt(at[0], at[1]);
        view.game_ui.pressed = {hit.id, static_cast<std::uint8_t>(hit.found ? 1 : 0)};
        return {};
    }
    if (word == "shortlist") {
        view.game_ui.quick_list.open = 1;
        if (!parts.empty()) {
            HV_TRY_ASSIGN(view.game_ui.quick_list.first_row, unsignedArgument(parts[0]));
        }
        return {};
    }
    if (word == "skills") {
        if (parts.empty() || parts.size() > 2) return Error::BadArgs;
        HV_TRY_ASSIGN(ScriptObject* hero, namedObject(w, parts[0]));
        if (parts.size() == 2) {
            HV_TRY_ASSIGN(view.game_ui.skills_first_row, unsignedArgument(parts[1]));
        }
        const rules::RowVec2 at = world::state::windowsRow().skills.at;
        world::state::startPanelText(view.skills_panel, at.x, at.y, hero->name);
        view.skills_panel.last_tick = w.tick;
        return {};
    }
    if (word == "inventory") {
        if (parts.size() < 2 || parts.size() > 3) return Error::BadArgs;
        HV_TRY_ASSIGN(const std::uint32_t place, unsignedArgument(parts[0]));
        HV_TRY_ASSIGN(const std::uint32_t tab, unsignedArgument(parts[1]));
        if (tab > 2) return Error::BadArgs;
        world::openInventoryScreen(view.inventory, w);
        view.inventory.hero_place = place;
        view.inventory.tab = static_cast<std::uint8_t>(tab);
        if (parts.size() == 3) {
            HV_TRY_ASSIGN(view.inventory.first_row, unsignedArgument(parts[2]));
        }
        return {};
    }
    if (word == "details" || word == "carry") {
        HV_TRY_ASSIGN(ScriptObject* item, namedObject(w, rest));
        (word == "details" ? view.inventory.details : view.inventory.dragged) = item;
        return {};
    }
    if (word == "amount") {
        if (parts.size() != 3) return Error::BadArgs;
        HV_TRY_ASSIGN(ScriptObject* item, namedObject(w, parts[0]));
        HV_TRY_ASSIGN(const std::int32_t total, intArgument(parts[1]));
        HV_TRY_ASSIGN(const std::int32_t amount, intArgument(parts[2]));
        view.quantity_prompt = {};
        view.quantity_prompt.open = 1;
        view.quantity_prompt.item = item;
        view.quantity_prompt.maximum = total;
        view.quantity_prompt.value = amount;
        return {};
    }
    if (word == "skill") {
        if (parts.size() != 3) return Error::BadArgs;
        HV_TRY_ASSIGN(ScriptObject* hero, namedObject(w, parts[0]));
        HV_TRY_ASSIGN(const std::uint32_t weaponClass, unsignedArgument(parts[1]));
        HV_TRY_ASSIGN(const std::int32_t level, intArgument(parts[2]));
        hero->engine->weaponSkills.push_back({weaponClass, level, 0});
        return {};
    }
    // mousedown
    HV_TRY_ASSIGN(const std::vector<float> at, floatArguments(rest, 2));
    view.inventory.press = 1;
    view.inventory.press_x = at[0];
    view.inventory.press_y = at[1];
    return {};
}

std::optional<Status> runHudFamily(Tool& tool, std::string_view word, std::string_view rest) {
    static constexpr std::string_view kWords[] = {"panel",   "stat",      "invslot", "hudpress", "shortlist", "skills",
                                                  "inventory", "details", "carry",   "amount",   "mousedown", "skill"};
    bool known = false;
    for (const std::string_view w : kWords) known = known || w == word;
    if (!known || (rest.empty() && word != "shortlist")) return std::nullopt;
    // "panel close" is the frame steps' (the hero panel gone).
    if (word == "panel" && rest == "close") return std::nullopt;
    if (!tool.view.world) return Status(Error::NotFound);
    return runHudStep(tool, *tool.view.world, word, rest);
}

const StepFamily kHud{"hud",
                      "\"panel HERO [POINTS]\" \"stat HERO K\" \"invslot X Y\" \"hudpress X Y\" \"shortlist [FIRST]\" "
                      "\"skills HERO [FIRST]\" \"inventory PLACE TAB [FIRST]\" \"details ITEM\" \"carry ITEM\" "
                      "\"amount ITEM TOTAL AMOUNT\" \"mousedown X Y\" \"skill HERO CLASS LEVEL\"",
                      runHudFamily, nullptr, nullptr, afterTick};
[[maybe_unused]] const bool registered = addStepFamily(kHud);

}  // namespace
}  // namespace halvren::world_tool
