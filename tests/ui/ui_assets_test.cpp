/*
 * Loads the blocks of user interface assets (fonts, game, inventory, safe, menus) from whole,
 * partial and damaged data folders, and splits the credits text. The loaders are called for their
 * effect: a block that fails leaves its present flag false, and its reason, if any, is read from
 * the captured log. The shared record is filled first, because the game and inventory blocks draw
 * on its fonts.
 */
#include "ui/ui_assets.h"

#include <gtest/gtest.h>

#include "classic/classic_entities.h"
#include "base/log.h"
#include "support/dat_writer.h"
#include "support/image_fixtures.h"
#include "support/software_renderer.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

namespace halvren::ui {
namespace {

class UiAssetsTest : public testing::SoftwareRendererTest {
protected:
    // Releases in the reverse order of loading and before the base teardown. shared_ needs no
    // call: declared first, it is destroyed after the blocks that point into it.
    void TearDown() override {
        releaseMenuResources(menu_);
        releaseSafeUi(safe_);
        releaseInventoryUi(inventory_);
        releaseGameUi(game_);
        SoftwareRendererTest::TearDown();
    }
    // The order is fixed by the data: the fonts must be in shared_ before the game and inventory
    // blocks take them. No block's failure stops the later ones.
    void loadAll(const std::string& dat) {
        const UiAssetNames& names = activeUiAssetNames();
        shared_.fonts = loadUiFonts(dat, names, classic::editionLanguage());
        loadDialogueFont(shared_.dialogueFont, dat, names, classic::editionLanguage());
        loadGameUi(game_, shared_.fonts, renderer_, dat, names, classic::editionLanguage());
        loadInventoryUi(inventory_, shared_, renderer_, dat, names);
        loadSafeUi(safe_, renderer_, dat, names);
        loadMenuResources(menu_, renderer_, dat, names, classic::editionLanguage());
    }
    SharedUiAssets shared_;  // first: the others point into it
    GameUi game_;
    InventoryUi inventory_;
    SafeUi safe_;
    MenuResources menu_;
};

TEST_F(UiAssetsTest, SampleGameLoadsEveryBlock) {
    const std::string dat = std::string(HALVREN_SAMPLE_GAME) + "/dat";
    classic::loadClassicTextsAndEntities(dat);
    // Captured only after the texts are loaded, so the empty log below speaks for the asset blocks
    // alone.
    LogCapture capture;
    loadAll(dat);
    EXPECT_EQ(capture.text(), "");

    EXPECT_TRUE(shared_.dialogueFont.present);
    EXPECT_TRUE(shared_.dialogueFont.widthPresent['A']);
    EXPECT_EQ(shared_.dialogueFont.widths['A'], 8);
    EXPECT_EQ(shared_.dialogueFont.widths[' '], 0);

    ASSERT_TRUE(game_.present);
    EXPECT_EQ(game_.panel.textures.size(), 47u);
    EXPECT_EQ(game_.panel.pixels.size(), 47u);  // kept for upscaling
    EXPECT_EQ(game_.cursor.textures.size(), 8u);
    EXPECT_EQ(game_.border.textures.size(), 4u);
    EXPECT_EQ(game_.spinner.textures.size(), 5u);
    EXPECT_EQ(game_.heroStats.textures.size(), 19u);
    EXPECT_NE(game_.plate, nullptr);
    EXPECT_TRUE(game_.hpFont['A'].present);
    EXPECT_NE(game_.smallFont, nullptr);
    EXPECT_NE(game_.systemFont, nullptr);
    EXPECT_EQ(game_.strip.byteLength(), 174080u);
    EXPECT_EQ(game_.frame.byteLength(), 1228800u);
    EXPECT_NE(game_.messageFont.atlases[0], nullptr);
    EXPECT_EQ(game_.messageFont.atlases[1], nullptr);  // language 1 has no variant
    EXPECT_TRUE(game_.messageFont.text.glyphs['A'].present);
    EXPECT_EQ(game_.messageFont.text.pageOf['A'], 0);
    // The text font's page is a plain pointer to the atlas the message font owns, so it is valid
    // only as long as that atlas.
    EXPECT_EQ(game_.messageFont.text.pages[0], game_.messageFont.atlases[0].get());

    ASSERT_TRUE(inventory_.present);
    // Both text tables are filled by the inventory's load, the one loader handed the whole shared
    // record.
    EXPECT_EQ(shared_.examine.at(702), "A brass key. It smells of the sea.");
    EXPECT_EQ(shared_.areaExamine.at(10), "The harbour gate.");
    EXPECT_EQ(inventory_.secondBuffer.byteLength(), 1228800u);

    ASSERT_TRUE(safe_.present);
    EXPECT_TRUE(safe_.atlas.pixels.empty());  // the safe's atlas keeps no pixels
    EXPECT_EQ(safe_.safe.pixels.size(), 13u);
    EXPECT_EQ(safe_.atlas.textures.size(), 3u);

    ASSERT_TRUE(menu_.present);
    EXPECT_EQ(menu_.save.textures.size(), 2u);  // the save page's picture frame and placeholder
    EXPECT_NE(menu_.menuFont.pages[0], nullptr);
    EXPECT_TRUE(menu_.menuFont.glyphs['a'].present);
    EXPECT_NE(menu_.textures[0], nullptr);  // the title logo
    ASSERT_EQ(menu_.creditsLines.size(), 2u);
    EXPECT_EQ(menu_.creditsLines[1].text, "Made by: the fixture writers");
    EXPECT_TRUE(menu_.creditsLines[1].hasColon);
    EXPECT_EQ(menu_.creditsLines[1].language, 1);
}

// One sprite of a single pixel is enough for the game block. The other three each fail on the
// absent archive and log their own warning.
TEST_F(UiAssetsTest, WithoutOtherDat) {
    testing::TempDir dir;
    const std::string dat = dir.file("dat");
    testing::writeDatArchive(dat + "/common/sprite.dat",
                             {{"game_box.spr", testing::writeSprite({testing::rawFrame(1, 1, 0xFFFFFFFF, {1})})}});
    testing::writeDatArchive(dat + "/common/lang.dat", {{"string.tab", "1=x"}});
    LogCapture capture;
    loadAll(dat);
    EXPECT_TRUE(game_.present);  // it only needs common/sprite.dat
    EXPECT_FALSE(inventory_.present);
    EXPECT_FALSE(safe_.present);
    EXPECT_FALSE(menu_.present);
    EXPECT_TRUE(capture.contains("warning: inventory: FileNotFound"));
    EXPECT_TRUE(capture.contains("warning: safe: FileNotFound"));
    EXPECT_TRUE(capture.contains("warning: menu: FileNotFound"));
}

TEST_F(UiAssetsTest, MissingPanelAndCorruptSave) {
    testing::TempDir dir;
    const std::string dat = dir.file("dat");
    // save.spr is there but holds just four bytes, so the menus fail with Truncated and not with a
    // missing file. The archive has no panel sprite, which fails the game block.
    testing::writeDatArchive(dat + "/common/sprite.dat", {{"save.spr", "spr1"}});
    testing::writeDatArchive(dat + "/common/other.dat", {{"x.txt", ""}});
    testing::writeDatArchive(dat + "/common/lang.dat", {{"string.tab", "1=x"}});
    LogCapture capture;
    const UiAssetNames& names = activeUiAssetNames();
    loadGameUi(game_, shared_.fonts, renderer_, dat, names, 0);
    EXPECT_FALSE(game_.present);
    // Checked before the menus load, as they write a warning to the same capture.
    EXPECT_EQ(capture.text(), "");  // the GameUi block is silent
    loadMenuResources(menu_, renderer_, dat, names, 0);
    EXPECT_FALSE(menu_.present);
    EXPECT_TRUE(capture.contains("warning: menu: Truncated"));
}

TEST(CreditsText, Sections) {
    // Six lines go in and five come out: "#3" yields no line but sets the language of those after
    // it. The carriage return and outer spaces are cut, while the blank line is kept.
    const auto lines = splitCreditsText("Title\r\n#3\nRole: Name\n#x\n\n  end  ", 0);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0].text, "Title");
    EXPECT_EQ(lines[0].language, 1);  // edition language 0 counts as 1
    EXPECT_EQ(lines[1].text, "Role: Name");
    EXPECT_TRUE(lines[1].hasColon);
    EXPECT_EQ(lines[1].language, 3);
    EXPECT_EQ(lines[2].text, "#x");  // "#" and a letter is text
    EXPECT_EQ(lines[3].text, "");
    EXPECT_EQ(lines[4].text, "end");
    // Without a section line the edition's language is used as given; only 0 is replaced.
    EXPECT_EQ(splitCreditsText("a", 5)[0].language, 5);
}

}  // namespace
}  // namespace halvren::ui
