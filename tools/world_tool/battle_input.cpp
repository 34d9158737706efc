// The player's hand on the battle grid and the enemies' plans: "tile X Y"
// (the click on a battle tile, through the world's battle clicks),
// "attackmode on|off", "push X Y" (the click in push mode), "medicine ITEM
// X Y" (the item used from the selected fighter on that tile) and "plan F
// [path X,Y…] [strike STEP WEAPON X Y V P] [score S] [foe D]" (the plan the
// AI answers next for F; its path the fighter's own tile first, that tile
// alone without one; a fighter with no plan queued plans for itself). The dump shows the runner and the action playing.
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "battle/controls/battle_clicks.h"
#include "combat/ai/enemy_plan.h"
#include "world/interact/world_clicks.h"
#include "world_tool/tool.h"

namespace halvren::world_tool {
namespace {

using battle::state::AiPlan;

// Turns the text of battle steps into clicks, pushes, item uses and enemy plans on the running
// battle. runInputFamily picks out its own words and sends the battle ones through printingChanges
// to runInputStep, while attackmode only sets a field of the tool that later tile clicks read. A
// plan step works in two halves: queuePlan parses and stores the plan, and plannedTurn, installed
// as the AI's planner, hands it out when that fighter's turn is planned. The queue is the state
// the two halves share.
struct QueuedPlan {
    std::string fighter;
    AiPlan plan;
    bool ownTile = false;  // no path given: the fighter's tile when asked
};
// One queue for the whole process, since plannedTurn is installed as a plain function pointer and
// can carry no state of its own. Plans wait here across steps until their fighter is asked for a
// turn.
std::deque<QueuedPlan>& queuedPlans() {
    static std::deque<QueuedPlan> plans;
    return plans;
}

// The first queued plan whose name matches, ignoring case, is used up, so several plans for one
// fighter are answered in the order given. With A, B, A queued, a turn of A takes the first entry
// and leaves B, A.
Status plannedTurn(AiPlan& plan, battle::state::BattleState& battle, world::state::World& world, std::uint16_t fighter) {
    const battle::state::FighterSlot& slot = battle.fighters[fighter];
    auto& plans = queuedPlans();
    for (auto it = plans.begin(); it != plans.end(); ++it) {
        // A slot without an object has no name to compare, so it matches nothing and falls through
        // to the AI's own planning.
        if (slot.object == nullptr || !text::equalsNoCase(it->fighter, slot.object->name)) continue;
        plan = it->plan;
        // The tile is read at the turn and not when the step ran, because the fighter may have
        // moved in between.
        if (it->ownTile) {
            plan.path[0] = {slot.tileX, slot.tileY};
            plan.path_length = 1;
        }
        // The plan has to be copied out before this, as erasing ends the entry and makes the
        // iterator invalid; the return keeps the loop from using it again.
        plans.erase(it);
        return {};
    }
    return combat::ai::planTurn(plan, battle, world, fighter);
}

Result<std::pair<std::int32_t, std::int32_t>> tileArgument(std::string_view text) {
    const std::size_t comma = text.find(',');
    if (comma == std::string_view::npos) return Error::BadArgs;
    HV_TRY_ASSIGN(const std::int32_t x, intArgument(text.substr(0, comma)));
    HV_TRY_ASSIGN(const std::int32_t y, intArgument(text.substr(comma + 1)));
    return std::pair{x, y};
}

// The plan is built in a local and queued only after every word has parsed, so a bad argument
// leaves the queue and the planner as they were. The fighter's name is not looked up here, only
// compared at the turn, while the weapon must already exist in the World.
Status queuePlan(world::state::World& w, const std::vector<std::string_view>& parts) {
    if (parts.empty()) return Error::BadArgs;
    QueuedPlan queued{std::string(parts[0]), {}, true};
    AiPlan& plan = queued.plan;
    plan.score = 0;
    std::size_t i = 1;
    while (i < parts.size()) {
        const std::string_view key = parts[i++];
        if (key == "path") {
            queued.ownTile = false;
            plan.path_length = 0;
            // Tiles are told from keywords by their comma, so "path 3,4 3,5 strike" takes two
            // tiles and stops at strike. A second path word starts the list over.
            while (i < parts.size() && parts[i].find(',') != std::string_view::npos) {
                // A plan walks at most 32 tiles, its own first.
                if (plan.path_length == plan.path.size()) return Error::BadArgs;
                HV_TRY_ASSIGN(plan.path[plan.path_length], tileArgument(parts[i]));
                ++plan.path_length;
                ++i;
            }
        } else if (key == "strike") {
            // i already stands past the keyword, so six more words must remain: with i at 4, ten
            // parts pass and nine are refused.
            if (i + 6 > parts.size()) return Error::BadArgs;
            HV_TRY_ASSIGN(const std::int32_t step, intArgument(parts[i]));
            HV_TRY_ASSIGN(plan.weapon, namedObject(w, parts[i + 1]));
            HV_TRY_ASSIGN(plan.aim.x, intArgument(parts[i + 2]));
            HV_TRY_ASSIGN(plan.aim.y, intArgument(parts[i + 3]));
            HV_TRY_ASSIGN(const std::int32_t variant, intArgument(parts[i + 4]));
            HV_TRY_ASSIGN(const std::int32_t percent, intArgument(parts[i + 5]));
            // The ranges are tested before the casts below, which would otherwise wrap: a percent
            // of 300 would be stored as 44 in a byte.
            if (step < 0 || variant < 0 || variant > 3 || percent < 0 || percent > 100) return Error::BadArgs;
            plan.strike_step = static_cast<std::uint64_t>(step);
            plan.aim.variant = static_cast<std::uint8_t>(variant);
            plan.aim.percent = static_cast<std::uint8_t>(percent);
            plan.has_strike = true;
            i += 6;
        } else if (key == "score" && i < parts.size()) {
            HV_TRY_ASSIGN(plan.score, intArgument(parts[i++]));
        } else if (key == "foe" && i < parts.size()) {
            HV_TRY_ASSIGN(plan.foe_distance, text::parseF64(parts[i++]));
        } else {
            // Besides unknown words, a score or foe with no value after it ends here.
            return Error::BadArgs;
        }
    }
    combat::ai::setEnemyPlanner(&plannedTurn);
    queuedPlans().push_back(std::move(queued));
    return {};
}

// The count must match exactly, which also keeps both reads in bounds. For medicine, from is 1 to
// step over the item, so three words are needed.
Result<std::pair<std::int32_t, std::int32_t>> twoInts(const std::vector<std::string_view>& parts, std::size_t from) {
    if (parts.size() != from + 2) return Error::BadArgs;
    HV_TRY_ASSIGN(const std::int32_t x, intArgument(parts[from]));
    HV_TRY_ASSIGN(const std::int32_t y, intArgument(parts[from + 1]));
    return std::pair{x, y};
}

// A plan is taken before the battle check, so it can be queued ahead of the battle; the other
// words need one running. Whatever is not plan, tile or push is treated as medicine, which holds
// because runInputFamily lets no other word through.
Status runInputStep(Tool& tool, world::state::World& w, std::string_view word, const std::vector<std::string_view>& parts) {
    if (word == "plan") return queuePlan(w, parts);
    if (!w.inBattle || w.battle == nullptr) return Error::NotFound;
    const world::BattleClickHooks& hooks = world::battleClickHooks();
    if (word == "tile") {
        HV_TRY_ASSIGN(const auto tile, twoInts(parts, 0));
        if (hooks.clickBattleTile == nullptr) return Error::NotFound;
        return hooks.clickBattleTile(w, {tile.first, tile.second}, tool.play.attack_mode != 0);
    }
    if (word == "push") {
        HV_TRY_ASSIGN(const auto tile, twoInts(parts, 0));
        HV_TRY_ASSIGN(const bool pushed, battle::pushClick(*w.battle, w, tile.first, tile.second));
        // A push that does not happen is an answer, not an error: the step still succeeds.
        tool.out += pushed ? "pushed\n" : "not pushed\n";
        return {};
    }
    // medicine
    if (parts.empty()) return Error::BadArgs;
    HV_TRY_ASSIGN(ScriptObject * item, namedObject(w, parts[0]));
    HV_TRY_ASSIGN(const auto tile, twoInts(parts, 1));
    if (hooks.useMedicine == nullptr) return Error::NotFound;
    HV_TRY_ASSIGN(const std::uint8_t answer, hooks.useMedicine(w, *item, {tile.first, tile.second}));
    constexpr std::string_view kAnswers[] = {"nothing", "out of range", "used"};
    // An answer past the table prints "?" instead of reading beyond its three entries.
    tool.out += text::cat("medicine ", answer < 3 ? kAnswers[answer] : std::string_view("?"), "\n");
    return {};
}

// An empty optional means the word is not of this family; a word that is ours but has bad
// arguments gives an error status instead.
std::optional<Status> runInputFamily(Tool& tool, std::string_view word, std::string_view rest) {
    if (word == "attackmode") {
        if (rest != "on" && rest != "off") return Error::BadArgs;
        tool.play.attack_mode = rest == "on" ? 1 : 0;
        return Status{};
    }
    if (word != "tile" && word != "push" && word != "medicine" && word != "plan") return std::nullopt;
    const std::vector<std::string_view> parts = words(rest);
    return printingChanges(tool, [&](world::state::World& w) { return runInputStep(tool, w, word, parts); });
}

void inputWorldLines(Lines& out, world::state::World& w) {
    if (!w.inBattle || w.battle == nullptr) return;
    const battle::state::BattleState& b = *w.battle;
    if (b.action.kind == battle::state::BattleActionKind::push)
        out.push_back(text::cat("push ", b.action.push.pusher, " ", b.action.push.pushed, " to ", b.action.push.x, ",",
                                b.action.push.y, " ", quoted(b.action.push.sound), " after ", b.action.push.sound_delay));
    if (b.runner_position != 0 || b.runner_stage != 0)
        out.push_back(text::cat("runner ", b.runner_position, " stage ", int(b.runner_stage)));
    if (b.runner_pause.active)
        out.push_back(text::cat("runner_pause ", b.runner_pause.fighter, " stage ", int(b.runner_pause.stage), " ",
                                b.runner_pause.countdown));
    if (b.enemy_attack.shown)
        out.push_back(text::cat("enemy_attack ", b.enemy_attack.attacker, " at ", b.enemy_attack.x, ",", b.enemy_attack.y));
    if (b.aim_armed) out.push_back("facing_mode");
}

const StepFamily kInput{"battle input",
                        "\"tile X Y\" \"attackmode on|off\" \"push X Y\" \"medicine ITEM X Y\" "
                        "\"plan F [path X,Y...] [strike STEP WEAPON X Y V P] [score S] [foe D]\"",
                        runInputFamily, inputWorldLines, nullptr, nullptr};
// The variable exists for its initialiser, which registers the family during static initialisation
// without a call from elsewhere.
[[maybe_unused]] const bool registered = addStepFamily(kInput);

}  // namespace
}  // namespace halvren::world_tool
