// The turn flow of a battle: "select NAME" (the hero selected by name),
// "control V" (the selection's control value set, as no step of play does),
// "end" (the heroes' turn ends), "auto on|off" (automatic play) and
// "until idle|player|enemy|counter|won|lost [N]" (world ticks until no action
// plays and no pause is active, in that phase when one is named; at most N
// ticks, 3,000 unless given; "until <what>: <ticks> ticks", else "timeout"
// and the run stops with exit code 1).
#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "battle/turns/turn_calls.h"
#include "world/interact/hero_selection.h"
#include "world/tick/world_tick.h"
#include "world_tool/tool.h"

namespace halvren::world_tool {
namespace {

using battle::state::BattlePhase;

constexpr std::uint64_t kUntilTicks = 3000;

bool reached(const battle::state::BattleState& b, std::string_view what) {
    if (b.action.kind != battle::state::BattleActionKind::none) return false;
    const bool over = b.phase == BattlePhase::won || b.phase == BattlePhase::lost;
    // A battle that is over runs no pause, even one left active.
    if (!over && (b.side_pause.active || b.runner_pause.active)) return false;
    return what == "idle" || battle::state::phaseWord(b.phase) == what;
}

Status runUntil(Tool& tool, world::state::World& w, std::string_view rest) {
    const std::vector<std::string_view> parts = words(rest);
    if (parts.empty() || parts.size() > 2) return Error::BadArgs;
    const std::string_view what = parts[0];
    bool known = what == "idle";
    for (std::uint8_t p = 1; p <= static_cast<std::uint8_t>(BattlePhase::lost); ++p)
        known = known || battle::state::phaseWord(static_cast<BattlePhase>(p)) == what;
    if (!known) return Error::BadArgs;
    std::uint64_t limit = kUntilTicks;
    if (parts.size() == 2) {
        HV_TRY_ASSIGN(limit, text::parseU64(parts[1]));
    }
    if (w.battle == nullptr) return Error::NotFound;
    std::uint64_t ticks = 0;
    while (!reached(*w.battle, what)) {
        if (ticks == limit) {
            tool.out += "timeout\n";
            tool.timedOut = true;
            return {};
        }
        ++ticks;
        HV_TRY(world::worldTick(w));
        for (const StepFamily* family : stepFamilies())
            if (family->afterTick != nullptr) HV_TRY(family->afterTick(tool, w));
        if (w.battle == nullptr) return Error::NotFound;
    }
    tool.out += text::cat("until ", what, ": ", ticks, " ticks\n");
    return {};
}

Status runTurnStep(Tool& tool, world::state::World& w, std::string_view word, std::string_view rest) {
    if (!w.inBattle || w.battle == nullptr) return Error::NotFound;
    battle::state::BattleState& b = *w.battle;
    if (word == "select") {
        world::selectHeroByName(w, rest);
        return {};
    }
    if (word == "end") return battle::switchTurnSide(b, w);
    if (word == "control") {
        HV_TRY_ASSIGN(b.selection.control, intArgument(rest));
        return {};
    }
    if (word == "auto") {
        if (rest != "on" && rest != "off") return Error::BadArgs;
        b.automatic = rest == "on";
        return {};
    }
    return runUntil(tool, w, rest);
}

std::optional<Status> runTurnFamily(Tool& tool, std::string_view word, std::string_view rest) {
    const bool needsRest = word == "select" || word == "control" || word == "auto" || word == "until";
    if (!needsRest && word != "end") return std::nullopt;
    if (needsRest == rest.empty()) return Error::BadArgs;
    return printingChanges(tool, [&](world::state::World& w) { return runTurnStep(tool, w, word, rest); });
}

// The turn flow's state beside the phase: the side-change pause, the
// selection, the appearing fighter and the flags.
void turnWorldLines(Lines& out, world::state::World& w) {
    if (!w.inBattle || w.battle == nullptr) return;
    const battle::state::BattleState& b = *w.battle;
    const battle::state::SideChangePause& p = b.side_pause;
    if (p.active)
        out.push_back(text::cat("side_pause ", int(p.side), " next ", p.next_fighter, " wait ", p.wait, " delay ",
                                p.start_delay, " devices ", int(p.devices_pass)));
    if (b.selection.set) out.push_back(text::cat("selection ", b.selection.fighter));
    if (b.selection.control != 0) out.push_back(text::cat("selection_control ", b.selection.control));
    if (b.appearing.set) out.push_back(text::cat("appearing ", b.appearing.fighter));
    if (b.automatic) out.push_back("automatic");
    if (b.switch_requested) out.push_back("switch_requested");
    if (b.endTurnRequest) out.push_back("end_turn_request");
    if (b.outcome_ticks != 0) out.push_back(text::cat("outcome_ticks ", b.outcome_ticks));
}

const StepFamily kTurns{"turns",
                        "\"select NAME\" \"control V\" \"end\" \"auto on|off\" "
                        "\"until idle|player|enemy|counter|won|lost [N]\"",
                        runTurnFamily, turnWorldLines, nullptr};
[[maybe_unused]] const bool registered = addStepFamily(kTurns);

}  // namespace
}  // namespace halvren::world_tool
