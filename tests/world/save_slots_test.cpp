/*
 * Covers what a load or save menu needs to know about its slots: file paths, labels, the newest
 * slot and the thumbnails. Slots are indexed from 0 in code and numbered from 1 in file names.
 * loadSaveSlotList fills a ScreenState from the files in a folder, and calling it again on the
 * same state must replace what an earlier call left there. Pictures are decoded into textures of
 * the given renderer, so the label and time tests pass none.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "data/image/png_writer.h"
#include "support/software_renderer.h"
#include "support/temp_dir.h"
#include "world/saves/save_slots.h"

namespace halvren {
namespace {

using world::state::ScreenState;

// Just the order of the times matters, so the base may be any fixed moment. Setting them by hand
// keeps files written within the same instant apart.
void setTime(const std::string& path, int secondsAfter) {
    std::filesystem::last_write_time(
        path, std::filesystem::file_time_type(std::chrono::seconds(1'700'000'000 + secondsAfter)));
}

void writePng(const std::string& path, std::uint32_t width, std::uint32_t height) {
    // Four bytes per pixel. The width is widened first so that the product is computed in size_t.
    std::vector<std::uint8_t> pixels(std::size_t{width} * height * 4, 200);
    ASSERT_TRUE(data::writePngFile(path, data::PngPixels{width, height, pixels}));
}

TEST(SaveSlotPaths, SlotsAreNumberedFromOne) {
    const std::optional<std::string> folder = "/saves";
    EXPECT_EQ(world::saveSlotPath(folder, 0), "/saves/slot1.hvsave");
    EXPECT_EQ(world::saveSlotPath(folder, 29), "/saves/slot30.hvsave");
    EXPECT_EQ(world::saveSlotPath(folder, 30), std::nullopt);
    // Adding 1 to this index would wrap around to 0, so the range has to hold for the index
    // itself, not for the slot number.
    EXPECT_EQ(world::saveSlotPath(folder, ~std::uint64_t{0}), std::nullopt);
    EXPECT_EQ(world::saveSlotPath(std::nullopt, 0), std::nullopt);
    // "/slot30.hvsave" is 14 bytes: a path of 511 fits, one of 512 does not.
    EXPECT_TRUE(world::saveSlotPath(std::string(497, 'a'), 29));
    EXPECT_FALSE(world::saveSlotPath(std::string(498, 'a'), 29));
    EXPECT_EQ(*world::slotThumbnailPath("/s/slot1.hvsave"), "/s/slot1.hvsave.png");
    // ".png" adds 4 bytes: 515 + 4 = 519 still fits, 516 + 4 = 520 does not. Here a path that is
    // too long is an error, while saveSlotPath answers with an empty optional.
    EXPECT_TRUE(world::slotThumbnailPath(std::string(515, 'a')));
    EXPECT_EQ(world::slotThumbnailPath(std::string(516, 'a')).error(), Error::NoSpaceLeft);
}

// A name that is not empty wins over the current level, whichever comes first, and the first
// current line counts. The search ends at the first world line, so "Late" is not found. In the
// last case 9 + 1000 + 1 bytes precede "current ", which takes 8 more; 1024 - 1018 leaves 6 bytes
// of the label, "Cut sh".
TEST(SaveSlotList, LabelsFromTheFirstKilobyte) {
    struct Case {
        std::string text;
        const char* label;
    };
    const Case cases[] = {
        {"HVSAVE 1\ncurrent Dock1\nhero Ria\nname Before the storm\nworld Dock1\nend\n", "Before the storm"},
        {"HVSAVE 1\ncurrent Dock1\nhero Ria\nname \nworld Dock1\nend\n", "Dock1"},
        {"HVSAVE 1\r\ncurrent Dock1\r\nname \r\r\nworld Dock1\r\n", "Dock1"},
        {"HVSAVE 1\r\nname Named\r\ncurrent Later\r\n", "Named"},
        {"HVSAVE 1\ncurrent First\ncurrent Second\n", "First"},
        {"HVSAVE 1\nworld Dock1\ncurrent Dock1\nname Late\nend\n", ""},
        {"HVSAVE 1\nhero Ria\n", ""},
        {"HVSAVE 1\n" + std::string(1100, 'x') + "\nname Too far\n", ""},
        {"HVSAVE 1\n" + std::string(1000, 'x') + "\ncurrent Cut short here\n", "Cut sh"},
    };
    testing::TempDir dir;
    for (std::size_t i = 0; i < std::size(cases); ++i) dir.write("slot" + std::to_string(i + 1) + ".hvsave", cases[i].text);
    ScreenState screen;
    world::loadSaveSlotList(screen, dir.path(), nullptr);
    for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(screen.slot_labels[i], cases[i].label) << i;
    for (std::size_t i = std::size(cases); i < world::state::kSaveSlots; ++i) EXPECT_EQ(screen.slot_labels[i], "") << i;
}

TEST(SaveSlotList, TheNewestSlotByModificationTime) {
    struct Case {
        std::vector<std::pair<int, int>> slotTimes;  // slot index, seconds
        std::optional<std::size_t> newest;
    };
    const Case cases[] = {
        {{{0, 10}, {5, 30}, {9, 20}}, 5},
        {{{3, 50}, {7, 50}, {1, 40}}, 3},  // equal times: the first wins
        {{{29, 1}}, 29},
        {{}, std::nullopt},
    };
    for (const Case& c : cases) {
        testing::TempDir dir;
        for (const auto& [slot, seconds] : c.slotTimes) {
            const std::string name = "slot" + std::to_string(slot + 1) + ".hvsave";
            dir.write(name, "HVSAVE 1\ncurrent a\n");
            // The time is set after the write, since writing would replace it with the present.
            setTime(dir.file(name), seconds);
        }
        ScreenState screen;
        // Stale values from an earlier call: the empty folder must reset newest_found, and the
        // others must overwrite slot 12.
        screen.newest_slot = 12;
        screen.newest_found = true;
        world::loadSaveSlotList(screen, dir.path(), nullptr);
        EXPECT_EQ(screen.newest_found, c.newest.has_value());
        if (c.newest) {
            EXPECT_EQ(screen.newest_slot, *c.newest);
        }
    }
    // Without a saves folder nothing is found.
    ScreenState none;
    none.newest_found = true;
    world::loadSaveSlotList(none, std::nullopt, nullptr);
    EXPECT_FALSE(none.newest_found);
}

class SaveSlotThumbnails : public testing::SoftwareRendererTest {};

TEST_F(SaveSlotThumbnails, DecodedWhenSmallEnoughElseNone) {
    testing::TempDir dir;
    for (int slot = 1; slot <= 7; ++slot) dir.write("slot" + std::to_string(slot) + ".hvsave", "HVSAVE 1\ncurrent a\n");
    writePng(dir.file("slot1.hvsave.png"), 3, 2);
    // slot 2 has no thumbnail
    dir.write("slot3.hvsave.png", "not a picture");
    writePng(dir.file("slot4.hvsave.png"), 4097, 1);
    writePng(dir.file("slot5.hvsave.png"), 4096, 1);
    {
        // A thumbnail just over 1 MiB: a valid PNG with trailing bytes.
        std::vector<std::uint8_t> pixels(16, 9);
        data::StringWriter png;
        ASSERT_TRUE(data::encodePng(png, data::PngPixels{2, 2, pixels}));
        // Zero bytes after the picture do not stop it from decoding, so size alone separates the
        // two files: 2^20 + 1 bytes are refused, 2^20 are accepted.
        dir.write("slot6.hvsave.png", png.bytes + std::string((1u << 20) + 1 - png.bytes.size(), '\0'));
        dir.write("slot7.hvsave.png", png.bytes + std::string((1u << 20) - png.bytes.size(), '\0'));
    }
    ScreenState screen;
    world::loadSaveSlotList(screen, dir.path(), renderer_);
    // In slot order: small picture, none, unreadable file, 4097 wide, 4096 wide, one byte too
    // large, exactly at the size limit.
    const bool expected[] = {true, false, false, false, true, false, true};
    for (std::size_t i = 0; i < std::size(expected); ++i) EXPECT_EQ(screen.slot_thumbnails[i] != nullptr, expected[i]) << i;
    float w = 0, h = 0;
    ASSERT_TRUE(SDL_GetTextureSize(screen.slot_thumbnails[0].get(), &w, &h));
    EXPECT_EQ(w, 3.0f);
    EXPECT_EQ(h, 2.0f);

    // A slot deleted since loses its label and picture; a thumbnail deleted
    // leaves a labelled slot without one.
    std::filesystem::remove(dir.file("slot1.hvsave"));
    std::filesystem::remove(dir.file("slot5.hvsave.png"));
    // The same ScreenState is used again on purpose, as it still holds the labels and textures of
    // the first call.
    world::loadSaveSlotList(screen, dir.path(), renderer_);
    EXPECT_EQ(screen.slot_labels[0], "");
    EXPECT_EQ(screen.slot_thumbnails[0], nullptr);
    EXPECT_EQ(screen.slot_labels[4], "a");
    EXPECT_EQ(screen.slot_thumbnails[4], nullptr);
    EXPECT_NE(screen.slot_thumbnails[6], nullptr);
    screen = ScreenState{};  // the textures go before the renderer
}

}  // namespace
}  // namespace halvren
