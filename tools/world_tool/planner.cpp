// The battle AI asked directly: "ai F [literal]" (the plan F would make now,
// as one line in the plan step's syntax, then the lines the planner writes
// to the battle log; "literal": by the reference search of every path),
// "fill F BUDGET DIAG" (the reach fill from F's tile with F's footprint: a
// line per reached tile with the budget left) and "distance F TX TY" (the
// path distance from F's tile to the tile, F's own tiles freed as the
// planner frees them). Each prints the dump's changes too.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "battle/turns/side_runner.h"
#include "combat/ai/enemy_plan.h"
#include "combat/ai/reach.h"
#include "world_tool/tool.h"

namespace halvren::world_tool {
namespace {

using battle::state::AiPlan;

std::string planLine(std::string_view fighter, const AiPlan& plan) {
    std::string line = text::cat("plan ", fighter, " path");
    for (std::uint64_t i = 0; i < plan.path_length && i < plan.path.size(); ++i)
        line += text::cat(" ", plan.path[i].first, ",", plan.path[i].second);
    if (plan.has_strike && plan.weapon != nullptr)
        line += text::cat(" strike ", plan.strike_step, " ", plan.weapon->name, " ", plan.aim.x, " ", plan.aim.y, " ",
                          int(plan.aim.variant), " ", int(plan.aim.percent));
    else
        line += " strike none";
    return line + text::cat(" score ", plan.score, " foe ", battle::shortestText(plan.foe_distance), "\n");
}

Status runPlannerStep(Tool& tool, world::state::World& w, std::string_view word, const std::vector<std::string_view>& parts) {
    battle::state::BattleState& b = *w.battle;
    HV_TRY_ASSIGN(const std::uint16_t fighter, fighterIndex(w, parts[0]));
    const battle::state::FighterSlot& slot = b.fighters[fighter];
    if (word == "ai") {
        if (parts.size() > 2 || (parts.size() == 2 && parts[1] != "literal")) return Error::BadArgs;
        const combat::ai::MoveSearch search =
            parts.size() == 2 ? combat::ai::MoveSearch::literal : combat::ai::MoveSearch::pruned;
        // The planner's lines go to a log of the step's own, shown after the plan.
        std::optional<battle::state::BattleLogWriter> kept = std::move(b.log);
        b.log.emplace();
        AiPlan plan;
        const Status planned = combat::ai::planTurn(plan, b, w, fighter, search);
        const std::string lines = b.log->text();
        b.log = std::move(kept);
        HV_TRY(planned);
        tool.out += planLine(parts[0], plan) + lines;
        return {};
    }
    if (word == "fill") {
        if (parts.size() != 3) return Error::BadArgs;
        HV_TRY_ASSIGN(const double budget, text::parseF64(parts[1]));
        HV_TRY_ASSIGN(const double diagonal, text::parseF64(parts[2]));
        std::vector<float> reach;
        combat::ai::fillReach(reach, b.grid, slot.tileX, slot.tileY, slot.footprint, fighter, static_cast<float>(budget),
                              static_cast<float>(diagonal));
        for (std::size_t i = 0; i < reach.size(); ++i)
            if (reach[i] >= 0)
                tool.out += text::cat("reach ", i % b.grid.width, " ", i / b.grid.width, " ", twoDecimals(reach[i]), "\n");
        return {};
    }
    if (parts.size() != 3) return Error::BadArgs;
    HV_TRY_ASSIGN(const std::int32_t tx, intArgument(parts[1]));
    HV_TRY_ASSIGN(const std::int32_t ty, intArgument(parts[2]));
    // Freed as the planner frees the walker's block, then put back cell by cell.
    std::vector<std::uint16_t> cells = b.grid.cells;
    battle::state::clearGridSquare(b.grid, slot.tileX, slot.tileY, slot.footprint);
    const combat::ai::GridView view = combat::ai::gridViewOf(b.grid);
    std::vector<combat::ai::PathQueueEntry> queue(view.tiles() * 8 + 1);
    std::vector<std::uint8_t> done(view.tiles());
    std::vector<float> cache(view.tiles(), combat::ai::distanceUnknown());
    const double d = combat::ai::pathDistance(view, slot.footprint, queue, done, cache, tx, ty, slot.tileX, slot.tileY);
    b.grid.cells = std::move(cells);
    tool.out += text::cat("distance ", battle::shortestText(d), "\n");
    return {};
}

std::optional<Status> runPlannerFamily(Tool& tool, std::string_view word, std::string_view rest) {
    if (word != "ai" && word != "fill" && word != "distance") return std::nullopt;
    const std::vector<std::string_view> parts = words(rest);
    if (parts.empty()) return Error::BadArgs;
    return printingChanges(tool, [&](world::state::World& w) -> Status {
        if (!w.inBattle || w.battle == nullptr) return Error::NotFound;
        return runPlannerStep(tool, w, word, parts);
    });
}

const StepFamily kPlanner{"planner", "\"ai F [literal]\" \"fill F BUDGET DIAG\" \"distance F TX TY\"", runPlannerFamily,
                          nullptr, nullptr, nullptr};
[[maybe_unused]] const bool registered = addStepFamily(kPlanner);

}  // namespace
}  // namespace halvren::world_tool
