#include "base/program_state.h"

#include <gtest/gtest.h>

#include "app/config/tuning.h"
#include "app/perf_report.h"
#include "classic/classic_texts.h"
#include "data/archive/game_folders.h"
#include "rules/rules.h"

namespace halvren {
namespace {

TEST(ProgramState, OneResetEmptiesEveryProgramWideTable) {
    data::setVardunFolder(std::string("/somewhere/vardun"));
    ASSERT_TRUE(app::setTunable("probe", app::TunableValue::ofInt(7)));
    rules::setProjectMode(true);
    app::perfCounters().totalFrames = 12;
    classic::ClassicTextTable table;
    table.bytes = std::make_unique<const std::string>("950=2\n");
    auto texts = classic::readNumberedTexts(*table.bytes);
    ASSERT_TRUE(texts);
    table.texts = *texts;
    classic::installClassicTexts(std::move(table));
    ASSERT_NE(classic::currentClassicTexts(), nullptr);
    const std::uint32_t rulesBefore = rules::rulesGeneration();
    const std::uint64_t programBefore = programGeneration();

    resetProgramState();

    EXPECT_FALSE(data::vardunFolder().has_value());
    EXPECT_FALSE(app::lookupTunable("probe").has_value());
    EXPECT_FALSE(rules::projectMode());
    EXPECT_EQ(app::perfCounters().totalFrames, 0u);
    EXPECT_EQ(classic::currentClassicTexts(), nullptr);
    EXPECT_EQ(classic::editionLanguage(), 0);
    EXPECT_GT(rules::rulesGeneration(), rulesBefore);  // caches built before rebuild
    EXPECT_EQ(programGeneration(), programBefore + 1);
}

}  // namespace
}  // namespace halvren
