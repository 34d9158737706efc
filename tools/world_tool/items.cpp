// Items, area actions and boxes: "take HERO ITEM", "give GIVER RECEIVER
// ITEM" (refused, or the stack questions' answers), "use USER ITEM TARGET"
// (medicine on an actor), "action HERO OBJECT SLOT" (the examine questions,
// then the action), "box OBJECT HERO" (the loot screen it opens).
#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "world/interact/area_actions.h"
#include "world/interact/item_actions.h"
#include "world_tool/tool.h"

namespace halvren::world_tool {
namespace {

// Runs one item or box step against the World and appends what it did to the tool's output.
// runItemFamily claims a step by its word and hands it to printingChanges, which supplies the
// World to runItemStep; kItems joins the step families when the program's statics are initialised.
// Names resolve in the order typed, while the world calls take the same objects in an order of
// their own, so the indices into o matter.
Status runItemStep(Tool& tool, world::state::World& w, std::string_view word, std::string_view rest) {
    if (word == "take") {
        HV_TRY_ASSIGN(const auto o, namedObjects(w, rest, 2));
        return world::takeItem(w, o[1], o[0]);
    }
    if (word == "give") {
        HV_TRY_ASSIGN(const auto o, namedObjects(w, rest, 3));
        if (!world::canGiveItem(w, *o[2], *o[0], *o[1])) {
            tool.out += "give refused\n";
            return {};
        }
        // The stack answers are read before giveItem runs, so they describe the receiver as it
        // stood before the gift.
        tool.out += text::cat("stack ", int(world::isStackable(w, *o[2])), " ", world::stackCountFor(w, *o[0], *o[2]), "\n");
        world::giveItem(w, *o[0], *o[1], *o[2]);
        return {};
    }
    if (word == "use") {
        HV_TRY_ASSIGN(const auto o, namedObjects(w, rest, 3));
        HV_TRY_ASSIGN(const world::ItemUseOutcome outcome, world::useItemOnFighter(w, o[0], *o[2], *o[1]));
        tool.out += outcome == world::ItemUseOutcome::done ? "use done\n" : "use nothing\n";
        return {};
    }
    if (word == "action") {
        const std::vector<std::string_view> parts = words(rest);
        if (parts.size() != 3) return Error::BadArgs;
        HV_TRY_ASSIGN(const std::uint64_t slot, text::parseU64(parts[2]));
        // The slot is narrowed to a byte below; without this check 256 would become slot 0.
        if (slot > 255) return Error::BadArgs;
        HV_TRY_ASSIGN(const auto o, namedObjects(w, text::cat(parts[0], " ", parts[1]), 2));
        tool.out += text::cat("examine ", int(world::opensExamineScreen(o[1])), "\n");
        HV_TRY_ASSIGN(const std::uint16_t mask, world::acceptedUseItems(w, o[1], o[0]));
        tool.out += text::cat("accepted mask ", mask, "\n");
        return world::runAreaAction(w, o[1], o[0], static_cast<std::uint8_t>(slot));
    }
    // box
    HV_TRY_ASSIGN(const auto o, namedObjects(w, rest, 2));
    // Cleared first, so that the loot line shows what this call opened and nothing an earlier box
    // step left.
    w.loot_screen = {};
    HV_TRY(world::openBoxFirstTime(w, *o[0], *o[1]));
    tool.out += text::cat("loot ", objectPart(w.loot_screen.box), " ", objectPart(w.loot_screen.hero), " ",
                          int(w.loot_screen.open), "\n");
    return {};
}

std::optional<Status> runItemFamily(Tool& tool, std::string_view word, std::string_view rest) {
    // No value means "not this family's step", so runStep goes on looking; an error status would
    // end the search.
    if ((word != "take" && word != "give" && word != "use" && word != "action" && word != "box") || rest.empty())
        return std::nullopt;
    return printingChanges(tool, [&](world::state::World& w) { return runItemStep(tool, w, word, rest); });
}

const StepFamily kItems{"items",
                        "\"take HERO ITEM\" \"give GIVER RECEIVER ITEM\" \"use USER ITEM TARGET\" "
                        "\"action HERO OBJECT SLOT\" \"box OBJECT HERO\"",
                        runItemFamily};
[[maybe_unused]] const bool registered = addStepFamily(kItems);

}  // namespace
}  // namespace halvren::world_tool
