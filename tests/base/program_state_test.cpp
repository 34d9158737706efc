#include "base/program_state.h"

#include <gtest/gtest.h>

#include "app/config/tuning.h"
#include "app/loop/perf_report.h"
#include "classic/classic_texts.h"
#include "classic/entity_table.h"
#include "data/level/row_cache_generation.h"
#include "rules/rules.h"

namespace halvren {
namespace {

TEST(ProgramState, OneResetEmptiesEveryProgramWideTable) {
    ASSERT_TRUE(config::setTunable("probe", config::TunableValue::ofInt(7)));
    rules::setProjectMode(true);
    app::perfCounters().totalFrames = 12;
    classic::ClassicTextTable table;
    table.bytes = std::make_unique<const std::string>("950=2\n");
    auto texts = classic::readNumberedTexts(*table.bytes);
    ASSERT_TRUE(texts);
    table.texts = *texts;
    classic::installClassicTexts(std::move(table));
    ASSERT_NE(classic::currentClassicTexts(), nullptr);
    const std::uint64_t rulesBefore = rules::rulesGeneration();
    const std::uint64_t programBefore = programGeneration();

    resetProgramState();

    EXPECT_FALSE(config::lookupTunable("probe").has_value());
    EXPECT_FALSE(rules::projectMode());
    EXPECT_EQ(app::perfCounters().totalFrames, 0u);
    EXPECT_EQ(classic::currentClassicTexts(), nullptr);
    EXPECT_EQ(classic::editionLanguage(), 0);
    EXPECT_GT(rules::rulesGeneration(), rulesBefore);  // caches built before rebuild
    EXPECT_EQ(programGeneration(), programBefore + 1);
}

// The rules and the row caches count on one generation: a row cache built at
// the rules' generation goes stale when either the rules or the entity table
// change, while the rules' own readers stay current across a new entity table.
TEST(ProgramState, RulesAndRowCachesShareOneGeneration) {
    resetProgramState();
    const std::uint64_t start = programGeneration();
    EXPECT_EQ(rules::rulesGeneration(), start);  // the reset's rules reset counted once

    rules::resetRules();
    EXPECT_EQ(programGeneration(), start + 1);
    EXPECT_EQ(rules::rulesGeneration(), start + 1);

    ASSERT_TRUE(classic::installEntityTable({}).ok());
    EXPECT_EQ(programGeneration(), start + 2);
    EXPECT_EQ(rules::rulesGeneration(), start + 1);
    data::nextRowCacheGeneration();
    EXPECT_EQ(programGeneration(), start + 3);

    ASSERT_TRUE(rules::installRules(rules::Rules{}).ok());
    EXPECT_EQ(rules::rulesGeneration(), start + 4);
    EXPECT_EQ(programGeneration(), start + 4);

    resetProgramState();
    EXPECT_EQ(programGeneration(), start + 5);
    EXPECT_EQ(rules::rulesGeneration(), start + 5);
}

}  // namespace
}  // namespace halvren
