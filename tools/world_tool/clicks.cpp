// Clicks and screens: "play" (the World played with its screens), "click X
// Y" (the left click on the world at a background point), "rclick X Y" (the
// right click), "hold ITEM" (the item on the cursor), "screen X Y" (a left
// release on the screen that is up: examine, loot or inventory), "safeopen
// OBJECT" (the keypad up for the object), "safe X Y" (a press and a release
// on the keypad), "loot BOX HERO" (the loot screen open on the box).
#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "world/interact/click_support.h"
#include "world/interact/safe_keypad.h"
#include "world/interact/screen_clicks.h"
#include "world/state/view/play_view.h"
#include "world/interact/world_clicks.h"
#include "world_tool/tool.h"

namespace halvren::world_tool {

world::state::PlayView& toolPlayView() {
    static world::state::PlayView view;
    return view;
}

namespace {

world::state::PlayView& playView() { return toolPlayView(); }

Result<world::state::Vec2> pointArguments(std::string_view rest) {
    HV_TRY_ASSIGN(const std::vector<float> values, floatArguments(rest, 2));
    return world::state::Vec2{values[0], values[1]};
}

Status rightClick(world::state::World& w, world::state::Vec2 point) {
    world::state::PlayView& view = playView();
    if (view.held_item != nullptr) {
        view.held_item = nullptr;
        return {};
    }
    if (w.play_screens != 0) {
        HV_TRY_ASSIGN(const bool handled, world::clickWorldPoint(w, point, 1, view.held_item));
        if (handled) world::markClickPoint(view, w, point);
        return {};
    }
    HV_TRY(world::useItemOnPoint(w, point, 1, view.held_item));
    return {};
}

// The left release on the screen that is up, in the router's order.
Status screenRelease(Tool& tool, world::state::World& w, float x, float y) {
    world::state::PlayView& view = playView();
    const float scrollX = tool.view.camera.scroll_x;
    if (w.examine_screen.open != 0) return world::clickExamineScreen(w, view.popup_place, x, y, scrollX);
    if (w.loot_screen.open != 0) {
        world::clickLootScreen(view.inventory, w, x, y, scrollX);
        return {};
    }
    if (view.inventory.open != 0) tool.out += text::cat("inventory ", world::clickInventory(view.inventory, w, x, y), "\n");
    return {};
}

Status runClickStep(Tool& tool, world::state::World& w, std::string_view word, std::string_view rest) {
    world::state::PlayView& view = playView();
    if (word == "play") {
        w.play_screens = 1;
        return {};
    }
    if (word == "hold") {
        HV_TRY_ASSIGN(ScriptObject* item, namedObject(w, rest));
        view.held_item = item;
        return {};
    }
    if (word == "safeopen") {
        HV_TRY_ASSIGN(ScriptObject* safe, namedObject(w, rest));
        w.safe_target = safe;
        return {};
    }
    if (word == "loot") {
        HV_TRY_ASSIGN(const auto o, namedObjects(w, rest, 2));
        w.loot_screen = {o[0], o[1], 1};
        return {};
    }
    HV_TRY_ASSIGN(const world::state::Vec2 point, pointArguments(rest));
    if (word == "click") {
        // As the router does: a failed click is written and play goes on.
        if (const Status clicked = world::clickWorld(view, w, point); !clicked) world::logInteraction(clicked.error());
        return {};
    }
    if (word == "rclick") return rightClick(w, point);
    if (word == "screen") return screenRelease(tool, w, point.x, point.y);
    // safe: the press, then the release; a handled release plays the key sound.
    world::pressSafeKey(view.safe, point.x, point.y);
    HV_TRY_ASSIGN(const bool handled, world::enterSafeCode(view.safe, w, point.x, point.y));
    if (handled) world::queueUiSound(w, world::UiSound::safe_key);
    return {};
}

std::optional<Status> runClickFamily(Tool& tool, std::string_view word, std::string_view rest) {
    static constexpr std::string_view kWords[] = {"play", "click", "rclick", "hold", "screen", "safeopen", "safe", "loot"};
    bool known = false;
    for (std::string_view known_word : kWords) known = known || word == known_word;
    if (!known || (word != "play" && rest.empty()) || (word == "play" && !rest.empty())) return std::nullopt;
    return printingChanges(tool, [&](world::state::World& w) { return runClickStep(tool, w, word, rest); });
}

// The play view's lines and the World's click records, each when it is not at rest.
void clickWorldLines(Lines& out, world::state::World& w) {
    const world::state::PlayView& view = playView();
    if (view.held_item != nullptr) out.push_back(text::cat("held_item ", objectPart(view.held_item)));
    if (view.interaction_started != 0) out.push_back("interaction_started 1");
    const world::state::ClickMarker& marker = view.click_marker;
    if (marker.shown != 0)
        out.push_back(text::cat("click_marker ", twoDecimals(marker.point.x), " ", twoDecimals(marker.point.y), " ",
                                twoDecimals(marker.point.z), " tick ", marker.tick, " valid ", int(marker.valid)));
    const world::state::VerbPopup& popup = view.verb_popup;
    if (popup.open != 0) {
        std::string line = text::cat("verb_popup ", twoDecimals(popup.point.x), " ", twoDecimals(popup.point.y));
        for (std::uint8_t i = 0; i < popup.count; ++i)
            line += text::cat(" ", popup.entries[i].text, ":", int(popup.entries[i].verb));
        out.push_back(line);
    }
    if (view.safe.digits != 0) out.push_back(text::cat("safe_code ", quoted(std::string_view(view.safe.code.data(), view.safe.digits))));
    if (w.loot_screen.open != 0 || view.inventory.loot_mask != 0)
        out.push_back(text::cat("loot_screen ", int(w.loot_screen.open), " ", objectPart(w.loot_screen.box), " ",
                                objectPart(w.loot_screen.hero), " mask ", view.inventory.loot_mask));
    if (w.examine_screen.open != 0) out.push_back(text::cat("examine_mask ", w.examine_screen.accepted));
    if (w.box_opening_pending != 0)
        out.push_back(text::cat("box_opening ", objectPart(w.box_opening.object), " ", objectPart(w.box_opening.hero), " ",
                                w.box_opening.countdown));
    if (w.walk_target_valid != 0) out.push_back("walk_target_valid 1");
}

const StepFamily kClicks{"clicks",
                         "\"play\" \"click X Y\" \"rclick X Y\" \"hold ITEM\" \"screen X Y\" \"safeopen OBJECT\" "
                         "\"safe X Y\" \"loot BOX HERO\"",
                         runClickFamily, clickWorldLines};
[[maybe_unused]] const bool registered = addStepFamily(kClicks);

}  // namespace
}  // namespace halvren::world_tool
