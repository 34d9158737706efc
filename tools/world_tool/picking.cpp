// What lies under the pointer and where objects stand: "under X Y" (the
// pointer at the screen point: the hero, actor, area and ground item there,
// the cursor and the HUD's hover text), "objpoint NAME" (the object's screen
// point), "items HERO 0|1|2|backpack" (an inventory tab's stacks, or the
// short list's), "show zoom|fade|letterbox|notice VALUE" (what the play view
// shows over the scene).
#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "battle/controls/battle_panel.h"
#include "classic/classic_texts.h"
#include "core/item_queries.h"
#include "ui/hud/hud_layout.h"
#include "world/interact/point_hits.h"
#include "world/view/screen_point.h"
#include "world_tool/tool.h"

namespace halvren::world_tool {
namespace {

// The bound is inclusive: a pointer at y 412 asks the HUD for its text, while one at 411.5 prints
// "hover -" without asking.
constexpr float kHudTop = 412.0f;

// A null object becomes "-", so each printed line keeps its second word even when nothing was hit.
std::string nameOrDash(const ScriptObject* object) { return object != nullptr ? std::string(object->name) : "-"; }

// One screen point is tested in two forms: objectUnderPointer and chooseCursorKind take the
// pointer with its zoom and scroll, while the actor, area and ground tests share the background
// point worked out from it.
Status underStep(Tool& tool, world::state::World& w, std::string_view rest) {
    HV_TRY_ASSIGN(const std::vector<float> at, floatArguments(rest, 2));
    world::state::ViewCamera& camera = tool.view.camera;
    // The pointer stays in the camera after the step, so later steps that read the camera find it
    // there.
    camera.pointer_x = at[0];
    camera.pointer_y = at[1];
    const world::PointerView pointer{at[0], at[1], camera.zoom, 1.0f, 0.0f, camera.scroll_x, camera.scroll_y};
    const world::state::Vec2 point = world::backgroundPointOf(pointer);
    world::state::PlayView& view = toolPlayView();
    world::state::GameUiState& ui = view.game_ui;
    tool.out += text::cat("under ", nameOrDash(world::objectUnderPointer(w, pointer)), "\n");
    tool.out += text::cat("actor ", nameOrDash(world::actorAtPoint(w, point)), "\n");
    tool.out += text::cat("area ", nameOrDash(world::areaAtPoint(w, point)), "\n");
    tool.out += text::cat("ground ", nameOrDash(world::groundItemAt(w, point)), "\n");
    // The call stands before the print so that cursor_mode is read from ui after the choice was
    // made.
    const std::uint64_t kind = ui::chooseCursorKind(w, view, ui, pointer);
    tool.out += text::cat("cursor ", kind, " mode ", int(ui.cursor_mode), "\n");
    // Stays unset above the HUD. An unset value and an empty text both end as "hover -" below.
    std::optional<std::string_view> hover;
    if (at[1] >= kHudTop) {
        const battle::PanelHit hit = battle::battleButtonAt(at[0], at[1]);
        // hudHoverText is handed ui and not the hit, so the hit has to be stored first. A miss is
        // stored too, with its second field 0.
        ui.hovered = {hit.id, static_cast<std::uint8_t>(hit.found ? 1 : 0)};
        hover = ui::hudHoverText(ui, w, classic::currentClassicTexts());
    }
    if (hover && !hover->empty())
        tool.out += text::cat("hover ", *hover, ui.hover_suffix.text(), "\n");
    else
        tool.out += "hover -\n";
    return {};
}

Status objpointStep(Tool& tool, world::state::World& w, std::string_view rest) {
    HV_TRY_ASSIGN(ScriptObject* object, namedObject(w, rest));
    const world::ObjectPoint at = world::objectScreenPoint(w, *object);
    // An object without a screen point is an ordinary answer, "none", and the step succeeds. Only
    // a failed name lookup returns an error.
    if (!at.found)
        tool.out += "none\n";
    else
        tool.out += text::cat("screen ", twoDecimals(at.point.x), " ", twoDecimals(at.point.y), "\n");
    return {};
}

Status itemsStep(Tool& tool, world::state::World& w, std::string_view rest) {
    const std::vector<std::string_view> parts = words(rest);
    if (parts.size() != 2) return Error::BadArgs;
    HV_TRY_ASSIGN(ScriptObject* hero, namedObject(w, parts[0]));
    // The list is a span and owns nothing, so the storage given to the queries is declared out
    // here, where it lives until the last row is printed.
    core::ItemListStorage storage;
    std::span<core::ItemListEntry> list;
    // Whole words are compared, so "3" or "10" ends in BadArgs. The digit test also makes the
    // subtraction sound: "2" gives '2' - '0' = 2.
    if (parts[1] == "backpack")
        list = core::backpackItemsOf(w.runtime->objects, *hero, storage);
    else if (parts[1] == "0" || parts[1] == "1" || parts[1] == "2")
        list = core::listTabItems(static_cast<std::uint8_t>(parts[1][0] - '0'), w.runtime->objects, *hero, storage);
    else
        return Error::BadArgs;
    // The count comes before the rows, so an empty list still prints one line that ends in 0.
    tool.out += text::cat("items ", hero->name, " ", parts[1], " ", list.size(), "\n");
    for (const core::ItemListEntry& entry : list) tool.out += text::cat("  ", entry.object->name, " ", entry.count, "\n");
    return {};
}

// What the play view shows over the scene: the zoom, the fade, the letterbox
// bars and the notice line.
Status showStep(Tool& tool, world::state::World& w, std::string_view rest) {
    // Only the first space splits, so a notice keeps its own: "notice Gate is shut" gives the
    // field "notice" and the value "Gate is shut".
    const std::size_t space = rest.find(' ');
    if (space == std::string_view::npos) return Error::BadArgs;
    const std::string_view field = rest.substr(0, space), value = rest.substr(space + 1);
    // Handled ahead of the number parsing, since a notice is free text and would fail there.
    if (field == "notice") {
        w.notice = std::string(value);
        return {};
    }
    // The number is parsed before the field is known, so a bad number is reported even when the
    // field is unknown too.
    HV_TRY_ASSIGN(const std::vector<float> number, floatArguments(value, 1));
    if (field == "zoom") tool.view.camera.zoom = number[0];
    else if (field == "fade") w.fade_level = number[0];
    else if (field == "letterbox") {
        // The bars need the switch as well as the height. A height of 0 still leaves the switch at
        // 1.
        w.panorama_on = 1;
        w.panorama_height = number[0];
    } else
        return Error::BadArgs;
    return {};
}

std::optional<Status> runPickingFamily(Tool& tool, std::string_view word, std::string_view rest) {
    // A step word with nothing after it gives nullopt, just as a foreign word does, so the
    // handlers below can count on a non-empty rest.
    if ((word != "under" && word != "objpoint" && word != "items" && word != "show") || rest.empty()) return std::nullopt;
    if (!tool.view.world) return Status(Error::NotFound);
    world::state::World& w = *tool.view.world;
    if (word == "show") return showStep(tool, w, rest);
    if (word == "under") return underStep(tool, w, rest);
    if (word == "objpoint") return objpointStep(tool, w, rest);
    // The first test let four words through and three have returned, so this is "items".
    return itemsStep(tool, w, rest);
}

const StepFamily kPicking{"picking",
                          "\"under X Y\" \"objpoint NAME\" \"items HERO 0|1|2|backpack\" "
                          "\"show zoom|fade|letterbox|notice VALUE\"",
                          runPickingFamily};
// The initialiser runs for its side effect and the bool is never read. It must stay below
// kPicking, because statics of one file are initialised in the order they are written.
[[maybe_unused]] const bool registered = addStepFamily(kPicking);

}  // namespace
}  // namespace halvren::world_tool
