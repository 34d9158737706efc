#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/log.h"
#include "script/runtime/runtime.h"
#include "core/natives/natives.h"
#include "rules/rows/game_rows.h"
#include "rules/rows/value_row.h"
#include "rules/rules.h"
#include "world/objects/block_objects.h"
#include "world/levels/script_stage.h"
#include "world/state/world.h"

namespace halvren::world {
namespace {

std::vector<std::string> keptNames(const state::World& world) {
    std::vector<std::string> names;
    for (const script::ScriptFile& file : world.registry.files) names.emplace_back(file.fileName);
    return names;
}

struct StageRun {
    std::string log;
    std::vector<std::string> kept;
    std::size_t warnings = 0;
    std::string lastFault;
};

StageRun runStage(const std::vector<rules::ProjectSourceFile>& sources, LogLevel level) {
    state::World world;
    setLogLevel(level);
    StageRun run;
    {
        LogCapture capture;
        core::SourceNameContext classic;
        EXPECT_TRUE(runScriptStage(world, &sources, LevelStartOptions{}, classic));
        run.log = capture.text();
    }
    setLogLevel(LogLevel::warn);
    run.kept = keptNames(world);
    run.warnings = world.registry.warnings.size();
    run.lastFault = std::string(world.lastScriptFault.file) + ":" + std::to_string(world.lastScriptFault.line) + ": " +
                    world.lastScriptFault.message;
    return run;
}

TEST(ScriptStage, ParseAndRegistrationFaultsLeaveTheirFilesOut) {
    const std::vector<rules::ProjectSourceFile> sources = {
        {"a.hvs", "module m { fn F() { } }"},
        {"b.hvs", "\n\nfn ( {"},
        {"c.hvs", "module m {\n fn F() { } }"},
        {"d.hvs", "module n { fn G() { } }"},
    };
    for (LogLevel level : {LogLevel::warn, LogLevel::none}) {
        const StageRun run = runStage(sources, level);
        EXPECT_EQ(run.log, level == LogLevel::warn ? "warning: b.hvs:3: expected function name (ParseError)\n"
                                                     "warning: c.hvs:2: m::F is defined twice (LinkError)\n"
                                                   : "");
        EXPECT_EQ(run.kept, (std::vector<std::string>{"engine.hvs", "a.hvs", "d.hvs"}));
        EXPECT_EQ(run.lastFault, "c.hvs:2: m::F is defined twice");
    }
}

TEST(ScriptStage, CheckingFaultsDropFilesAndCheckTheRestAgain) {
    const std::vector<rules::ProjectSourceFile> sources = {
        {"c.hvs", "trait X : lib::Base { }"},
        {"a.hvs", "module lib { trait Base { }\n component W for fighter { fn OnHti() { } }\n component Bad for fightr { } }"},
        {"b.hvs", "\ntrait U : Nope { }"},
        {"d.hvs", "component D for fighter { fn OnHti() { } }"},
    };
    for (LogLevel level : {LogLevel::warn, LogLevel::none}) {
        const StageRun run = runStage(sources, level);
        // c.hvs passed once, but its base went with a.hvs.
        EXPECT_EQ(run.log, level == LogLevel::warn ? "warning: a.hvs:3: Bad for fightr: no such host kind (LinkError)\n"
                                                     "warning: c.hvs:1: trait X: no trait lib::Base (LinkError)\n"
                                                     "warning: b.hvs:2: trait U: no trait Nope (LinkError)\n"
                                                   : "");
        EXPECT_EQ(run.kept, (std::vector<std::string>{"engine.hvs", "d.hvs"}));
        // d.hvs was checked in every pass; its near miss is listed once.
        EXPECT_EQ(run.warnings, 1u);
        EXPECT_EQ(run.lastFault, "b.hvs:2: trait U: no trait Nope");
    }
}

// A game's level l that a mod joins. A fault of the mod is placed in the
// mod's file and takes only the mod's share with it; a fault of the game's
// file leaves the mod's share as the level.
TEST(ScriptStage, AFileLeftOutTakesOnlyItsShareOfAJoinedLevel) {
    const std::string game = "module m {\n    level l { fov = 1.5; }\n}\n";
    struct Case {
        std::string gameText;
        std::string modText;
        std::string log;
        std::vector<std::string> kept;
        std::string level;  // its fields, "+code" when it has its own
    };
    const std::vector<Case> cases = {
        // The mod's own field is wrong.
        {game, "module m {\n    level l {\n        eye_x = 2.0;\n        fov2 = 3;\n    }\n}\n",
         "warning: mods/extra.hvs:4: level has no field fov2 (LinkError)\n", {"engine.hvs", "game.hvs"}, "fov"},
        // Its var, attach, child block, archetype and import.
        {game, "module m {\n    level l {\n\n        var eye_y;\n    }\n}\n",
         "warning: mods/extra.hvs:4: level has field eye_y: no var of that name (LinkError)\n", {"engine.hvs", "game.hvs"},
         "fov"},
        {game, "module m {\n    level l {\n\n        attach Nothing();\n    }\n}\n",
         "warning: mods/extra.hvs:4: no component Nothing (LinkError)\n", {"engine.hvs", "game.hvs"}, "fov"},
        {game, "module m {\n    level l {\n\n        actor guard { zzz = 1; }\n    }\n}\n",
         "warning: mods/extra.hvs:4: actor has no field zzz (LinkError)\n", {"engine.hvs", "game.hvs"}, "fov"},
        {game, "module m {\n\n\n    level l : nowhere { }\n}\n", "warning: mods/extra.hvs:4: no level nowhere (LinkError)\n",
         {"engine.hvs", "game.hvs"}, "fov"},
        {game, "module m {\n    level l {\n\n        import nowhere;\n    }\n}\n",
         "warning: mods/extra.hvs:4: import nowhere: no block there (LinkError)\n", {"engine.hvs", "game.hvs"}, "fov"},
        // The mod's other code is wrong: its var, attach and code go too.
        {game,
         "module m {\n    fn Bad() { return nope(); }\n    level l { eye_x = 2.0; var int n; attach K(); fn Extra() { return 1; } }\n"
         "    component K for level { }\n}\n",
         "warning: mods/extra.hvs:2: unknown function nope (LinkError)\n", {"engine.hvs", "game.hvs"}, "fov"},
        // The mod is left out when it registers.
        {game, "module m {\n    level l { eye_x = 2.0; fn Extra() { return 1; } }\n}\nmodule classic { }\n",
         "warning: mods/extra.hvs:0: classic: reserved package (LinkError)\n", {"engine.hvs", "game.hvs"}, "fov"},
        // The game's file is left out when it registers, after the mod.
        {"module m {\n    fn F() { }\n    level l { fov = 1.5; }\n}\n",
         "module m {\n    fn F() { }\n    level l { eye_x = 2.0; fn Extra() { return 1; } }\n}\n",
         "warning: game.hvs:2: m::F is defined twice (LinkError)\n", {"engine.hvs", "mods/extra.hvs"}, "eye_x+code"},
        // The game's file is wrong: the mod's share is the level.
        {"module m {\n    level l { fov = 1.5; }\n    fn Bad() { return nope(); }\n}\n",
         "module m {\n    level l { eye_x = 2.0; fn Extra() { return 1; } }\n}\n",
         "warning: game.hvs:3: unknown function nope (LinkError)\n", {"engine.hvs", "mods/extra.hvs"}, "eye_x+code"},
        // Both pass: one level of both shares.
        {game, "module m {\n    level l { eye_x = 2.0; fn Extra() { return 1; } }\n}\n", "",
         {"engine.hvs", "mods/extra.hvs", "game.hvs"}, "fov,eye_x+code"},
    };
    for (const Case& c : cases) {
        const std::vector<rules::ProjectSourceFile> sources = {{"mods/extra.hvs", c.modText}, {"game.hvs", c.gameText}};
        state::World world;
        core::SourceNameContext classic;
        LogCapture capture;
        ASSERT_TRUE(runScriptStage(world, &sources, LevelStartOptions{}, classic));
        EXPECT_EQ(capture.text(), c.log) << c.modText;
        EXPECT_EQ(keptNames(world), c.kept) << c.modText;
        auto found = script::findBlock(world.registry, "m", "level", "l");
        ASSERT_TRUE(found) << c.modText;
        std::string level;
        for (const script::BlockField& field : found->block->fields) level += (level.empty() ? "" : ",") + std::string(field.name);
        if (found->block->component != nullptr) level += "+code";
        EXPECT_EQ(level, c.level) << c.modText;
        // The level can be made: every part of it linked.
        auto object = createObjectFromBlock(world, found->module, *found->block, {}, {}, nullptr);
        EXPECT_TRUE(object) << c.modText << ": " << world.runtime->fault.message;
    }
}

TEST(ScriptStage, TraitTestsMayNameTheAbilityComponents) {
    // Guard is one of the engine's own components; Gaurd is nothing.
    const std::vector<rules::ProjectSourceFile> sources = {
        {"a.hvs", "fn A(o) { return o.get(Guard); }"},
        {"b.hvs", "fn B(o) { return o.get(Gaurd); }"},
    };
    const StageRun run = runStage(sources, LogLevel::warn);
    EXPECT_EQ(run.kept, (std::vector<std::string>{"engine.hvs", "a.hvs"}));
    EXPECT_EQ(run.lastFault, "b.hvs:1: get(Gaurd): no trait Gaurd");
}

TEST(ScriptStage, MakesAFreshRuntimeWithTheNatives) {
    state::World world;
    world.runtime->callDepth = 3;
    core::SourceNameContext classic;
    ASSERT_TRUE(runScriptStage(world, nullptr, LevelStartOptions{true}, classic));
    EXPECT_EQ(world.runtime->callDepth, 0u);
    EXPECT_EQ(world.runtime->generation, 0u);
    EXPECT_TRUE(world.runtime->recordedInit);
    EXPECT_EQ(world.runtime->natives.size(), core::kNativeCount);
    EXPECT_TRUE(world.runtime->nativeMethodPresent);
    EXPECT_EQ(world.block_hook, nullptr);  // no project objects
    EXPECT_TRUE(world.registry.files.empty());
    std::vector<rules::ProjectSourceFile> none;
    ASSERT_TRUE(runScriptStage(world, &none, LevelStartOptions{}, classic));
    EXPECT_EQ(world.block_hook, &instantiateBlockHook);
}

// The blocks found for a campaign party text, as "<module>|<kind> <name>".
std::vector<std::string> partyBlocks(const std::vector<rules::ProjectSourceFile>& sources, std::string_view party,
                                     int partyMax = 6) {
    rules::CampaignRow campaign;
    campaign.panelFirst = party;
    rules::ValueRow size;
    size.key = rules::ValueKey::party_max;
    size.value = partyMax;
    rules::Rules record = rules::builtinRules();
    record.slots[static_cast<std::size_t>(rules::RuleSlot::Campaign)] = {&campaign, 1};
    record.slots[static_cast<std::size_t>(rules::RuleSlot::Value)] = {&size, 1};
    EXPECT_TRUE(rules::installRules(record));
    state::World world;
    core::SourceNameContext classic;
    EXPECT_TRUE(runScriptStage(world, &sources, LevelStartOptions{}, classic));
    rules::resetRules();
    std::vector<std::string> found;
    for (const script::BlockMatch& match : world.partyHeroBlocks)
        found.push_back(std::string(match.module->name) + "|" + std::string(match.block->kind) + " " +
                        std::string(match.block->name));
    return found;
}

TEST(ScriptStage, FindsThePartysHeroBlocksInPartyOrder) {
    // The game block's module is where bare names are read; kestrov exists
    // as a hero there and as a hero outside any module.
    const std::vector<rules::ProjectSourceFile> sources = {
        {"heroes.hvs", "module crew {\n game g { }\n hero kestrov { }\n hero belqa { }\n fighter varoune { }\n}\n"
                       "module extra { hero tall { } }\n"},
        {"loose.hvs", "hero kestrov { }\nhero loner { }\n"},
    };
    struct Case {
        std::string_view party;
        int partyMax;
        std::vector<std::string> found;
    };
    const std::vector<Case> cases = {
        // A name without a hero block (a fighter only, or nothing) is skipped.
        {"belqa, varoune nobody  kestrov", 6, {"crew|hero belqa", "crew|hero kestrov"}},
        {"loner extra::tall belqa belqa", 6, {"|hero loner", "extra|hero tall", "crew|hero belqa"}},
        // The party is the first party_max heroes found (at least 3).
        {"kestrov nobody belqa loner extra::tall", 2, {"crew|hero kestrov", "crew|hero belqa", "|hero loner"}},
        {"", 6, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(partyBlocks(sources, c.party, c.partyMax), c.found) << c.party;

    // Without a game block a bare name is read outside any module.
    EXPECT_EQ(partyBlocks({{"a.hvs", "module crew { hero kestrov { } }\nhero kestrov { }\n"}}, "kestrov crew::kestrov"),
              (std::vector<std::string>{"|hero kestrov", "crew|hero kestrov"}));
}

TEST(ScriptStage, FindsNoPartyWithoutAProjectOrACampaign) {
    state::World world;
    core::SourceNameContext classic;
    const std::vector<rules::ProjectSourceFile> sources = {{"a.hvs", "hero kestrov { }"}};
    ASSERT_TRUE(runScriptStage(world, &sources, LevelStartOptions{}, classic));
    EXPECT_TRUE(world.partyHeroBlocks.empty());  // the built-in campaign names no hero block
    world.partyHeroBlocks.push_back({});
    ASSERT_TRUE(runScriptStage(world, nullptr, LevelStartOptions{}, classic));
    EXPECT_TRUE(world.partyHeroBlocks.empty());
}

}  // namespace
}  // namespace halvren::world
