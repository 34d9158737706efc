// The battle grid's lines and the scene's markers as the scene step draws
// them: "gridkey" (the Tab key's toggle of the lines, while the World has a
// battle grid), "lines" (one "edge C R SIDE LEVEL" line per grid edge in
// list order, then "display D speed S"), "hover" ("hover INDEX AGE" or
// "hover none", as the last scene left it) and "marker X Y Z green|red" (the
// walk marker set at the World's tick).
#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "render/overlays/grid_lines.h"
#include "world_tool/tool.h"

namespace halvren::world_tool {

namespace {

std::optional<Status> runOverlayFamily(Tool& tool, std::string_view word, std::string_view rest) {
    if (word != "gridkey" && word != "lines" && word != "hover" && word != "marker") return std::nullopt;
    if (!tool.view.world) return Status(Error::NotFound);
    world::state::World& w = *tool.view.world;
    if (word == "gridkey") {
        if (!rest.empty()) return Status(Error::BadArgs);
        if (w.gridReady) render::toggleGridDisplay(tool.gridDisplay);
        return Status();
    }
    if (word == "lines") {
        if (!rest.empty()) return Status(Error::BadArgs);
        for (const world::state::GridEdge& edge : tool.view.view.overlays.grid_lines.edges)
            tool.out += text::cat("edge ", unsigned(edge.column), " ", unsigned(edge.row), " ", unsigned(edge.side), " ", edge.level, "\n");
        tool.out += text::cat("display ", unsigned(tool.gridDisplay.display), " speed ", tool.gridDisplay.reveal_speed, "\n");
        return Status();
    }
    if (word == "hover") {
        if (!rest.empty()) return Status(Error::BadArgs);
        const world::state::OverlayHover& hover = tool.view.view.overlays.hover;
        tool.out += hover.hovered != 0 ? text::cat("hover ", hover.index, " ", hover.age, "\n") : std::string("hover none\n");
        return Status();
    }
    const std::vector<std::string_view> parts = words(rest);
    if (parts.size() != 4 || (parts[3] != "green" && parts[3] != "red")) return Status(Error::BadArgs);
    std::string point = text::cat(parts[0], " ", parts[1], " ", parts[2]);
    auto at = floatArguments(point, 3);
    if (!at) return Status(at.error());
    world::state::ClickMarker& marker = tool.play.click_marker;
    marker.point = {(*at)[0], (*at)[1], (*at)[2]};
    marker.tick = w.tick;
    marker.shown = 1;
    marker.valid = parts[3] == "green" ? 1 : 0;
    return Status();
}

const StepFamily kOverlays{"scene overlays", "\"gridkey\", \"lines\", \"hover\", \"marker X Y Z green|red\"",
                           runOverlayFamily, nullptr, nullptr};
[[maybe_unused]] const bool registered = addStepFamily(kOverlays);

}  // namespace

}  // namespace halvren::world_tool
