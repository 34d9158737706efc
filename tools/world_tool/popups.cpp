// The item screens' content as the program lays it out: "popup OBJECT" lists
// the action popup's rows for the object with their labels and its layout
// (x, y and the text block's height m, with the examine texts and the text
// font loaded as start-up loads them); "container OBJECT" lists the loot
// rows of a container: the slot, the total count and the first object; and
// the steps that set what the frame step shows of those screens and of the
// cursor.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "ui/screen_hits.h"
#include "ui/screen_resources.h"
#include "ui/screens/item_popups.h"
#include "world/interact/point_hits.h"
#include "world_tool/tool.h"

namespace halvren::world_tool {

namespace {

// The screens' texts and fonts, loaded once, when no frame has loaded them.
struct PopupResources {
    ui::ScreenResources resources;
    bool loaded = false;
    ~PopupResources() { ui::releaseScreenResources(resources); }
};

Status popupStep(Tool& tool, std::string_view name) {
    HV_TRY(openViewHost(tool));
    if (!tool.view.world) return Error::NoWorld;
    world::state::World& w = *tool.view.world;
    HV_TRY_ASSIGN(ScriptObject * object, namedObject(w, name));
    static PopupResources popup;
    if (!popup.loaded) {
        ui::loadScreenResources(popup.resources, tool.host.renderer.get(), tool.dataFolder, false);
        popup.loaded = true;
    }
    const std::uint16_t mask = w.examine_screen.open != 0 && w.examine_screen.target == object ? w.examine_screen.accepted : 0;
    const std::vector<world::ExamineRow> rows = world::objectActions(w, *object, mask);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        std::array<char, 96> buffer{};
        tool.out += text::cat("row ", i, " ", ui::popupRowLabel(rows[i], rows.size(), buffer), "\n");
    }
    world::state::PopupPlacement placement;
    const world::PopupLayout layout = ui::layoutActionPopup(w, placement, rows, *object, tool.view.camera.scroll_x);
    tool.out += text::cat("layout ", number(layout.x), " ", number(layout.y), " ", number(layout.m), "\n");
    return {};
}

Status containerStep(Tool& tool, std::string_view name) {
    if (!tool.view.world) return Error::NoWorld;
    world::state::World& w = *tool.view.world;
    HV_TRY_ASSIGN(ScriptObject * object, namedObject(w, name));
    for (const world::ItemGroup& row : world::containerItems(w, *object))
        tool.out += text::cat("loot ", row.variable, " ", row.total, " ", row.items[0]->name, "\n");
    return {};
}

// The screens' input the frame step draws with: "examine OBJECT HERO" opens
// the popup, "press X Y" holds the left button there, "lootmark SLOT" flips
// a loot row's check mark, "cursor give|use OBJECT" puts an item on the
// cursor, "cursor push" and "cursor none".
Status screenInputStep(Tool& tool, std::string_view word, std::string_view rest) {
    if (!tool.view.world) return Error::NoWorld;
    world::state::World& w = *tool.view.world;
    world::state::PlayView& view = toolPlayView();
    const std::vector<std::string_view> parts = words(rest);
    if (word == "examine") {
        HV_TRY_ASSIGN(const auto o, namedObjects(w, rest, 2));
        w.examine_screen = {o[0], o[1], 0, 1};
        return {};
    }
    if (word == "press") {
        HV_TRY_ASSIGN(const std::vector<float> at, floatArguments(rest, 2));
        view.inventory.press = 1;
        view.inventory.press_x = at[0];
        view.inventory.press_y = at[1];
        return {};
    }
    if (word == "lootmark") {
        HV_TRY_ASSIGN(const std::int32_t slot, intArgument(rest));
        if (slot < 1 || slot > 13) return Error::BadArgs;
        view.inventory.loot_mask = static_cast<std::uint16_t>(view.inventory.loot_mask ^ (1u << slot));
        return {};
    }
    // cursor
    view.give_item = view.held_item = nullptr;
    view.push_mode = 0;
    if (parts.size() == 1 && parts[0] == "push") {
        view.push_mode = 1;
        return {};
    }
    if (parts.size() == 1 && parts[0] == "none") return {};
    if (parts.size() != 2 || (parts[0] != "give" && parts[0] != "use")) return Error::BadArgs;
    HV_TRY_ASSIGN(ScriptObject * item, namedObject(w, parts[1]));
    (parts[0] == "give" ? view.give_item : view.held_item) = item;
    return {};
}

std::optional<Status> runPopupFamily(Tool& tool, std::string_view word, std::string_view rest) {
    if (word == "popup" && !rest.empty()) return popupStep(tool, rest);
    if (word == "container" && !rest.empty()) return containerStep(tool, rest);
    if ((word == "examine" || word == "press" || word == "lootmark" || word == "cursor") && !rest.empty())
        return screenInputStep(tool, word, rest);
    return std::nullopt;
}

const StepFamily kPopups{"popups",
                         "\"popup OBJECT\" \"container OBJECT\" \"examine OBJECT HERO\" \"press X Y\" \"lootmark SLOT\" "
                         "\"cursor give|use OBJECT|push|none\"",
                         runPopupFamily, nullptr, nullptr};
[[maybe_unused]] const bool registered = addStepFamily(kPopups);

}  // namespace

}  // namespace halvren::world_tool
