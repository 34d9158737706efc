/*
 * Runs the generated sample game through the real readers, to show that its pictures and sounds
 * are valid input for them. The tests write nothing and need the game to be present at
 * HALVREN_SAMPLE_GAME. Pictures are taken straight from the archives in turn, one background and
 * one texture go through the asset roots, and sounds go through a SoundCache over the opened
 * source.
 */
#include "support/sample_game.h"

#include <gtest/gtest.h>

#include "data/archive/asset_kind.h"
#include "data/archive/asset_roots.h"
#include "data/archive/dat_archive.h"
#include "data/image/image_decode.h"
#include "data/image/texture_3df.h"
#include "data/sound/sound_source.h"
#include "support/sample_media.h"
#include "support/test_paths.h"

namespace halvren::data {
namespace {

// Translates the kind told by an entry's name into the kind the decoder wants. A kind not listed
// becomes unsupported.
ImageKind imageKind(AssetKind kind) {
    switch (kind) {
        case AssetKind::sprite: return ImageKind::sprite;
        case AssetKind::background: return ImageKind::background;
        case AssetKind::jpeg: return ImageKind::jpeg;
        case AssetKind::depth: return ImageKind::depth;
        case AssetKind::texture: return ImageKind::texture;
        default: return ImageKind::unsupported;
    }
}

// Every picture of the generated sample game decodes.
TEST(SampleGame, EveryPictureDecodes) {
    const std::string dat = std::string(HALVREN_SAMPLE_GAME) + "/dat";
    int pictures = 0;
    for (const char* path : {"common/other.dat", "common/sprite.dat", "sample/sprite.dat", "sample/other.dat"}) {
        auto archive = openDatArchive(dat, path);
        // The streamed message is evaluated only when the assertion fails, so error() is not asked
        // of an archive that opened.
        ASSERT_TRUE(archive.ok()) << path << ": " << errorName(archive.error());
        for (const DatEntry& entry : archive->entries) {
            const AssetKind kind = assetKindOf(entry.name);
            // Only these two kinds are passed over. A new asset kind without a case in imageKind
            // would reach the decoder as unsupported.
            if (kind == AssetKind::other || kind == AssetKind::sound) continue;
            auto bytes = readArchiveEntry(*archive, entry);
            ASSERT_TRUE(bytes.ok());
            auto images = decodeImageOfKind(imageKind(kind), *bytes);
            EXPECT_TRUE(images.ok()) << entry.name << ": " << errorName(images.error());
            ++pictures;
        }
    }
    // Without a lower bound the test would also pass on archives that hold no pictures.
    EXPECT_GE(pictures, 10);
}

TEST(SampleGame, BackgroundQuadrantsAndTextureMips) {
    AssetRoots roots;
    roots.roots.push_back(ArchivesRoot{std::string(HALVREN_SAMPLE_GAME) + "/dat", {}});
    auto background = readAsset(roots, "levels/sample/background.bkg");
    ASSERT_TRUE(background.ok()) << errorName(background.error());
    auto image = decodeImageOfKind(ImageKind::background, *background);
    ASSERT_TRUE(image.ok());
    const RgbaImage& quadrants = (*image)[0];
    // The coordinates are x, then y: 500 is right of the middle and 400 below it, so these points
    // fall in three different quadrants.
    EXPECT_EQ(quadrants.at(100, 100)[0], 255);  // red
    EXPECT_EQ(quadrants.at(500, 100)[1], 255);  // green
    EXPECT_EQ(quadrants.at(100, 400)[2], 255);  // blue
    // Blue alone would also be 255 in a white pixel, so red must be zero here.
    EXPECT_EQ(quadrants.at(100, 400)[0], 0);
    auto texture = readAsset(roots, "textures/sample.3df");
    ASSERT_TRUE(texture.ok());
    // A failed decode becomes an empty list, so it fails the count instead of being dereferenced.
    EXPECT_EQ(decode3dfMips(*texture).valueOr({}).size(), 7u);
    closeAssetRoots(roots);
}

TEST(SampleGame, SoundsDecodeThroughTheSoundSource) {
    // The sounds of the sample game are made with ffmpeg, so without the tool there is nothing to
    // decode.
    if (!testing::sampleMediaToolPresent()) GTEST_SKIP() << "no ffmpeg tool: the sample game is silent";
    Result<SoundSource> source = openSoundSource(std::string(HALVREN_SAMPLE_GAME) + "/dat");
    ASSERT_TRUE(source.ok());
    SoundCache cache(std::move(*source));
    const Sound* click = cache.getSound(SoundArchive::effects, "menu1", ".wav");
    ASSERT_NE(click, nullptr);
    EXPECT_EQ(click->channels, 1u);
    EXPECT_EQ(click->sampleRate, 22050u);
    EXPECT_NE(cache.getSound(SoundArchive::effects, "click", ".wav"), nullptr);
    const Sound* music = cache.getSound(SoundArchive::voice, "menu", ".mp3");
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(music->channels, 2u);
    // Samples of both channels are counted: two seconds of stereo at 44100 per second make 176400
    // values.
    EXPECT_GE(music->samples.size(), 2u * 2u * 44100u);
}

}  // namespace
}  // namespace halvren::data
