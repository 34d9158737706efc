/*
 * Checks how sounds are found and decoded, first from the two game archives and then from a stack
 * of project and archive roots. A test writes its archives from freshly encoded media, opens a
 * source, and usually puts a SoundCache on top. findSound is checked by the stored size and
 * getSound by the decoded audio. The three media files have different sample rates, so the rate
 * shows which of them was served. Failures in the cache appear as a null pointer and one warning,
 * compared with the captured log text.
 */
#include "data/sound/sound_source.h"

#include <gtest/gtest.h>

#include "base/log.h"
#include "support/dat_writer.h"
#include "support/hvp_writer.h"
#include "support/media_encoder.h"
#include "support/temp_dir.h"

namespace halvren::data {
namespace {

using testing::ToneSpec;

// The rates 22050 here, 44100 for the line and 11025 for the third file identify the media in
// later checks, so they must stay different.
const ToneSpec stepTone{22050, 1, 0.1, 440, "pcm_s16le"};
const ToneSpec lineTone{44100, 2, 0.2, 330, "libmp3lame"};

// Encoded media, made once per test, to put into archives.
struct Media {
    testing::TempDir dir;
    std::string step;  // mono WAV
    std::string line;  // stereo MP3
    std::string other; // mono WAV at another rate
    // Uses EXPECT because googletest's ASSERT macros return from the function, which a constructor
    // doesn't allow. After a failed encode the reads below still run. The strings hold the file
    // contents, so tests never go back to these files.
    Media() {
        EXPECT_TRUE(testing::encodeTone(dir.file("step.wav"), stepTone));
        EXPECT_TRUE(testing::encodeTone(dir.file("line.mp3"), lineTone));
        EXPECT_TRUE(testing::encodeTone(dir.file("other.wav"), ToneSpec{11025, 1, 0.05, 220, "pcm_s16le"}));
        step = dir.read("step.wav");
        line = dir.read("line.mp3");
        other = dir.read("other.wav");
    }
};

// googletest builds a new fixture for each test, so archives written to `game` by one test are
// never seen by another.
class SoundSourceTest : public ::testing::Test {
protected:
    // Log text is compared as a whole, so warnings must come through and less severe messages must
    // not.
    void SetUp() override { setLogLevel(LogLevel::warn); }
    Media media;
    testing::TempDir game;

    // Writes both archives at once because openSoundSource fails when either is absent. The names
    // are relative to `game`, and the tests open its "dat" folder.
    void writeArchives(std::vector<testing::ArchiveFile> effects, std::vector<testing::ArchiveFile> voice) {
        testing::writeDatArchive(game.file("dat/common/sound.dat"), effects);
        testing::writeDatArchive(game.file("dat/common/voice.dat"), voice);
    }
};

TEST_F(SoundSourceTest, DecodesEffectsVoiceAndMusicFromTheArchives) {
    writeArchives({{"Step.wav", media.step}, {"bad.wav", "RIFF but nothing more"}},
                  {{"line01.mp3", media.line}, {"theme.mp3", media.line}, {"sub\\hi.wav", media.other}});
    Result<SoundSource> source = openSoundSource(game.file("dat"));
    ASSERT_TRUE(source.ok());

    // The entry is stored as "Step.wav", so this also shows that letter case doesn't matter. The
    // answer is the size of the encoded file, not of the decoded samples.
    EXPECT_EQ(source->findSound(SoundArchive::effects, "STEP.WAV"), media.step.size());
    // Each archive is searched on its own: a name that exists only in the other one is not found.
    EXPECT_EQ(source->findSound(SoundArchive::voice, "step.wav"), std::nullopt);
    EXPECT_EQ(source->findSound(SoundArchive::voice, "line01.mp3"), media.line.size());
    EXPECT_EQ(source->findSound(SoundArchive::effects, "line01.mp3"), std::nullopt);

    SoundCache cache(*source);
    const Sound* step = cache.getSound(SoundArchive::effects, "step", ".wav");
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->sampleRate, 22050u);
    EXPECT_EQ(step->samples, testing::rawToneSamples(stepTone));

    // A music name without its extension is found through the music row.
    const Sound* theme = cache.getSound(SoundArchive::voice, "theme", ".mp3");
    ASSERT_NE(theme, nullptr);
    EXPECT_EQ(theme->channels, 2u);
    EXPECT_EQ(theme->sampleRate, 44100u);
    // 44100 / 5 is 8820 frames for 0.2 s, times two channels is 17640 samples. MP3 padding may add
    // more, so this is only a lower limit.
    EXPECT_GE(theme->samples.size(), 2u * 44100u / 5u);

    // The name is given whole, with its folder and extension, and the backslash is part of the
    // entry name as stored.
    const Sound* nested = cache.getSound(SoundArchive::voice, "sub\\hi.wav", "");
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(nested->sampleRate, 11025u);

    // Capturing starts only here, so the text below holds just the two failures.
    LogCapture log;
    EXPECT_EQ(cache.getSound(SoundArchive::effects, "bad", ".wav"), nullptr);
    EXPECT_EQ(cache.getSound(SoundArchive::effects, "door", ".wav"), nullptr);
    // The two warnings differ: an entry that exists but can't be decoded gives the error's name,
    // an absent one says "not found". Both show the name as it was passed, without the extension.
    EXPECT_EQ(log.text(), "warning: sound bad: BadAudio\nwarning: sound door: not found\n");
}

TEST_F(SoundSourceTest, MissingOrBrokenArchiveGivesNoSourceAndTheOpensError) {
    struct Case {
        const char* what;
        bool effects;
        bool voice;
        std::string voiceBytes;
        Error error;
    };
    // Empty voiceBytes stand for a valid archive and other bytes are written as they are. The
    // explicit length 4 keeps the zero bytes.
    const Case cases[] = {
        {"no sound.dat", false, true, {}, Error::FileNotFound},
        {"no voice.dat", true, false, {}, Error::FileNotFound},
        {"truncated voice.dat", true, true, std::string("\x05\0\0\0", 4), Error::Truncated},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A folder for each case, so an archive written by an earlier one can't stand in for the
        // one that should be missing.
        testing::TempDir dir;
        if (c.effects) testing::writeDatArchive(dir.file("dat/common/sound.dat"), {{"a.wav", media.step}});
        if (c.voice) {
            if (c.voiceBytes.empty()) testing::writeDatArchive(dir.file("dat/common/voice.dat"), {{"b.mp3", media.line}});
            else dir.write("dat/common/voice.dat", c.voiceBytes);
        }
        LogCapture log;
        Result<SoundSource> source = openSoundSource(dir.file("dat"));
        ASSERT_FALSE(source.ok());
        EXPECT_EQ(source.error(), c.error);
        // Opening only returns the error and logs nothing; reporting it is left to the caller.
        EXPECT_EQ(log.text(), "");
    }
}

// Both the folder and the file names differ in case from the ones openSoundSource is given
// elsewhere. Only a case-sensitive file system really tests this, as others would find the files
// anyway.
TEST_F(SoundSourceTest, ArchiveFilesAreFoundWhateverTheirCaseOnDisk) {
    testing::writeDatArchive(game.file("dat/Common/SOUND.DAT"), {{"a.wav", media.step}});
    testing::writeDatArchive(game.file("dat/Common/Voice.dat"), {{"b.mp3", media.line}});
    Result<SoundSource> source = openSoundSource(game.file("dat"));
    ASSERT_TRUE(source.ok());
    EXPECT_EQ(source->findSound(SoundArchive::effects, "a.wav"), media.step.size());
    EXPECT_EQ(source->findSound(SoundArchive::voice, "B.MP3"), media.line.size());
}

TEST_F(SoundSourceTest, ProjectAssetsShadowTheArchives) {
    writeArchives({{"step.wav", media.step}}, {{"theme.mp3", media.line}});
    testing::TempDir project;
    // Effects are looked up under "sounds" and the theme under "music". The capitals here check
    // that a project folder is also searched without regard to case.
    project.write("src/assets/Sounds/STEP.wav", media.other);
    // WAV bytes under an .mp3 name: the theme can only decode below if the format is taken from
    // the content and not from the extension.
    testing::writeHvpPackage(project.file("p.hvp"), {{"src/assets/music/theme.mp3", media.step}});
    Result<PackageArchive> package = openPackageArchive(project.path(), "p.hvp");
    // PackageRoot below keeps a pointer into `package`, so it must outlive the cache. Being
    // declared earlier, it is destroyed later.
    ASSERT_TRUE(package);

    AssetRoots roots;
    // Order is priority: the archives come last and hold both names, so they would win if they
    // were searched first. The package and the folder hold different names, so their order between
    // themselves isn't tested here.
    roots.roots.push_back(PackageRoot{&*package});
    roots.roots.push_back(FolderRoot{project.file("src/assets")});
    roots.roots.push_back(ArchivesRoot{game.file("dat"), {}});
    SoundCache cache(soundSourceOverRoots(std::move(roots)));

    EXPECT_EQ(cache.source().findSound(SoundArchive::effects, "step.wav"), media.other.size());
    EXPECT_EQ(cache.source().findSound(SoundArchive::voice, "theme.mp3"), media.step.size());
    const Sound* step = cache.getSound(SoundArchive::effects, "step", ".wav");
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->sampleRate, 11025u);
    const Sound* theme = cache.getSound(SoundArchive::voice, "theme", ".mp3");
    ASSERT_NE(theme, nullptr);
    EXPECT_EQ(theme->sampleRate, 22050u);
}

TEST_F(SoundSourceTest, EntryNamesNeverLeaveTheAssetsFolder) {
    writeArchives({{"..\\..\\outside.wav", media.step}}, {{"x.mp3", media.line}});
    testing::TempDir project;
    // From src/assets, "..\\..\\outside.wav" leads to exactly this file. It has another size and
    // rate than the archive entry, so serving it would be noticed.
    project.write("outside.wav", media.other);
    // Makes the sounds folder exist, so the lookup has a real folder to start from.
    project.write("src/assets/sounds/keep.txt", "x");
    AssetRoots roots;
    roots.roots.push_back(FolderRoot{project.file("src/assets")});
    roots.roots.push_back(ArchivesRoot{game.file("dat"), {}});
    SoundCache cache(soundSourceOverRoots(std::move(roots)));
    // The archive's own entry of that name is served; the file above the
    // assets folder never is.
    EXPECT_EQ(cache.source().findSound(SoundArchive::effects, "..\\..\\outside.wav"), media.step.size());
    const Sound* sound = cache.getSound(SoundArchive::effects, "..\\..\\outside.wav", "");
    ASSERT_NE(sound, nullptr);
    // 22050 Hz is the archive's entry; 11025 would mean the file outside the assets folder was
    // read.
    EXPECT_EQ(sound->sampleRate, 22050u);
}

TEST_F(SoundSourceTest, ReleasedSourceAnswersNothing) {
    writeArchives({{"a.wav", media.step}}, {{"b.mp3", media.line}});
    Result<SoundSource> source = openSoundSource(game.file("dat"));
    ASSERT_TRUE(source.ok());
    releaseSoundSource(*source);
    // The cache is made from the source after its release, and asking it must still be possible:
    // the result is an ordinary "not found" and no crash.
    SoundCache cache(*source);
    LogCapture log;
    EXPECT_EQ(cache.getSound(SoundArchive::effects, "a", ".wav"), nullptr);
    EXPECT_EQ(log.text(), "warning: sound a: not found\n");
}

}  // namespace
}  // namespace halvren::data
