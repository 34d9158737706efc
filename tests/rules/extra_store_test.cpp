#include "rules/rows/extra_store.h"

#include <gtest/gtest.h>

#include <cstddef>

#include "rules/rows/dispatch.h"

namespace halvren::rules {
namespace {

// Specs that only carry the row layout, for putting made rows into a builder.
const CanvasRow kCanvasDefaults{};
const RowKindSpec kCanvasLayout{"Canvas", sizeof(CanvasRow), alignof(CanvasRow), &kCanvasDefaults, nullptr, 0};
const MaterialRow kMaterialDefaults{};
const FieldSpec kMaterialKey[] = {{"name", FieldReader::exactString, FieldUse::required, true, offsetof(MaterialRow, name)}};
const RowKindSpec kMaterialLayout{"Material", sizeof(MaterialRow), alignof(MaterialRow), &kMaterialDefaults,
                                  kMaterialKey, 1};

class ExtraStoreTest : public ::testing::Test {
protected:
    void SetUp() override { resetRules(); }
    void TearDown() override { resetRules(); }

    // A project load: reset, rows built, both installs.
    void load(const std::vector<std::string_view>& materials, const CanvasRow* canvas) {
        resetRules();
        setProjectMode(true);
        ExtraRulesBuilder& builder = extraRulesBuilder();
        for (std::string_view name : materials) {
            MaterialRow row{name};
            ASSERT_TRUE(appendBuilderRow(rulesArena(), kMaterialLayout, builder.list(ExtraSlot::Material), &row));
        }
        if (canvas) {
            ASSERT_TRUE(appendBuilderRow(rulesArena(), kCanvasLayout, builder.list(ExtraSlot::Canvas), canvas));
        }
        ASSERT_TRUE(installRules(rulesBuilder().record()));
        installExtraRows(builder);
    }
};

TEST_F(ExtraStoreTest, CurrentOnlyAfterInstallUntilTheGenerationMoves) {
    EXPECT_FALSE(extraStoreCurrent());
    EXPECT_EQ(currentExtraRow<CanvasRow>()->width, 640);
    EXPECT_EQ(currentExtraRow<CanvasRow>()->height, 480);

    const CanvasRow canvas{800, 600};
    load({"glass"}, &canvas);
    EXPECT_TRUE(extraStoreCurrent());
    EXPECT_EQ(extraStoreStamp(), rulesGeneration());
    EXPECT_EQ(currentExtraRow<CanvasRow>()->width, 800);
    ASSERT_NE(findMaterialRow("glass"), nullptr);

    // A later install of rules alone makes every reader fall back.
    const std::uint32_t fallbacks = classicFallbackCount();
    ASSERT_TRUE(installRules(rulesBuilder().record()));
    EXPECT_FALSE(extraStoreCurrent());
    EXPECT_EQ(currentExtraRow<CanvasRow>()->height, 480);
    EXPECT_EQ(findMaterialRow("glass"), nullptr);
    EXPECT_EQ(classicFallbackCount(), fallbacks + 2);

    load({"glass"}, &canvas);
    resetRules();
    EXPECT_FALSE(extraStoreCurrent());
    EXPECT_EQ(extraRowList(ExtraSlot::Material).count, 0u);
    // Vardun's own data: falling back is the normal road, not counted.
    const std::uint32_t before = classicFallbackCount();
    EXPECT_EQ(currentExtraRow<CanvasRow>()->width, 640);
    EXPECT_EQ(classicFallbackCount(), before);
}

TEST_F(ExtraStoreTest, KindsWithoutRows) {
    load({}, nullptr);
    ASSERT_TRUE(extraStoreCurrent());
    // A current-row kind falls back to its built-in row at install.
    EXPECT_EQ(static_cast<const void*>(currentExtraRow<CanvasRow>()),
              extraBuiltIns().rows[static_cast<std::size_t>(ExtraSlot::Canvas)]);
    EXPECT_EQ(currentExtraRow<CanvasRow>()->width, 640);
    // An installed-list kind stays empty while the project's rules stand.
    EXPECT_EQ(extraRowList(ExtraSlot::PanelPlace).count, 0u);
    EXPECT_EQ(extraRowList(ExtraSlot::Canvas).count, 0u);
    EXPECT_EQ(extraRow(ExtraSlot::Material), nullptr);
}

TEST_F(ExtraStoreTest, MaterialsByExactNameLastFirst) {
    load({"Glass", "glass", "Glass", "metal"}, nullptr);
    RowView<MaterialRow> rows = extraRows<MaterialRow>();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(findMaterialRow("Glass"), &rows[2]);
    EXPECT_EQ(findMaterialRow("glass"), &rows[1]);
    EXPECT_EQ(findMaterialRow("metal"), &rows[3]);
    EXPECT_EQ(findMaterialRow("GLASS"), nullptr);
    EXPECT_EQ(findMaterialRow(""), nullptr);

    // A second load: only its own rows are seen.
    load({"stone"}, nullptr);
    EXPECT_EQ(findMaterialRow("Glass"), nullptr);
    ASSERT_NE(findMaterialRow("stone"), nullptr);
    EXPECT_EQ(extraRows<MaterialRow>().size(), 1u);
}

}  // namespace
}  // namespace halvren::rules
