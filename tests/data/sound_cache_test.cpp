/*
 * Checks how SoundCache looks up, decodes and remembers sounds. The cache first asks its
 * SoundSource whether a name exists, with and then without help from the extension, and decodes
 * only what was found. Sounds and failures alike are kept under the requested name, so repeated
 * calls neither ask nor warn again. FakeArchives plays the source and counts the calls; its
 * functions hold its address, so it must outlive the cache. The last tests build sources with
 * makeSoundSource, which decodes from file bytes.
 */
#include "data/sound/sound_cache.h"

#include <gtest/gtest.h>

#include <map>

#include "base/log.h"
#include "base/fs.h"
#include "base/text.h"
#include "support/media_encoder.h"
#include "support/temp_dir.h"

namespace halvren::data {
namespace {

// What an archive entry decodes to: a sound of these samples, or an error.
struct Entry {
    std::vector<std::int16_t> samples;
    // Matters only when broken is set.
    Error error = Error::Unexpected;
    // A separate flag, because an entry without samples is still a valid sound and not a failure.
    bool broken = false;
};
Entry sound(std::vector<std::int16_t> samples) { return Entry{std::move(samples)}; }
Entry broken(Error error) { return Entry{{}, error, true}; }

// Entries of the two archives, with counts of what the cache asked.
struct FakeArchives {
    std::map<std::string, Entry> effects;
    std::map<std::string, Entry> voice;
    int finds = 0;
    int decodes = 0;
    std::vector<std::string> asked;

    // Walks the whole map because its own lookup would tell case apart. The pointer leads into the
    // member map and stays valid after the loop.
    const Entry* find(SoundArchive archive, std::string_view name) {
        for (auto& [entry, value] : archive == SoundArchive::effects ? effects : voice) {
            if (text::equalsNoCase(entry, name)) return &value;
        }
        return nullptr;
    }
    SoundSource source() {
        SoundSource source;
        // The number is the size of the entry. The value 100 only has to be small enough to be
        // accepted; an empty answer means that there is no such entry.
        source.findSound = [this](SoundArchive archive, std::string_view name) -> std::optional<std::uint64_t> {
            ++finds;
            // Noted before the lookup, so names that are not found are recorded too.
            asked.emplace_back(name);
            if (find(archive, name) == nullptr) return std::nullopt;
            return 100;
        };
        source.decodeSound = [this](SoundArchive archive, std::string_view name) -> Result<Sound> {
            ++decodes;
            const Entry* entry = find(archive, name);
            if (entry == nullptr) return Error::NotFound;
            if (entry->broken) return entry->error;
            return Sound{entry->samples, 1, 22050};
        };
        return source;
    }
};

class SoundCacheTest : public ::testing::Test {
protected:
    // Sets the level before each test so that warnings reach the LogCapture, whatever level was
    // set earlier.
    void SetUp() override { setLogLevel(LogLevel::warn); }
    FakeArchives archives;
};

TEST_F(SoundCacheTest, NameIsDecodedOnceWhateverItsCase) {
    archives.effects["click.wav"] = sound({1, 2, 3});
    SoundCache cache(archives.source());
    const Sound* first = cache.getSound(SoundArchive::effects, "CLICK", ".wav");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->samples, (std::vector<std::int16_t>{1, 2, 3}));
        const Sound* second = cache.getSound(SoundArchive::effects, "click", ".wav");
    // The same address shows that the second call was answered from the cache, although the name
    // was spelled in another case.
    EXPECT_EQ(second, first);
    EXPECT_EQ(archives.decodes, 1);
}

TEST_F(SoundCacheTest, MissingNameWarnsOnceAndIsRemembered) {
    SoundCache cache(archives.source());
    {
        LogCapture log;
        EXPECT_EQ(cache.getSound(SoundArchive::effects, "door", ".wav"), nullptr);
        // The warning names the sound as requested, without the extension.
        EXPECT_EQ(log.text(), "warning: sound door: not found\n");
    }
    const int findsBefore = archives.finds;
    LogCapture log;
    EXPECT_EQ(cache.getSound(SoundArchive::effects, "DOOR", ".wav"), nullptr);
    EXPECT_EQ(log.text(), "");
    // An unchanged count shows that the failure itself was remembered, also for another spelling.
    EXPECT_EQ(archives.finds, findsBefore);
}

TEST_F(SoundCacheTest, BrokenSoundWarnsWithTheErrorOnce) {
    archives.effects["bad.wav"] = broken(Error::BadAudio);
    archives.effects["six.wav"] = broken(Error::UnsupportedChannels);
    SoundCache cache(archives.source());
    LogCapture log;
    EXPECT_EQ(cache.getSound(SoundArchive::effects, "bad", ".wav"), nullptr);
    // The second call is answered from memory, so three calls lead to two decodes and two
    // warnings.
    EXPECT_EQ(cache.getSound(SoundArchive::effects, "bad", ".wav"), nullptr);
    EXPECT_EQ(cache.getSound(SoundArchive::effects, "six", ".wav"), nullptr);
    EXPECT_EQ(log.text(), "warning: sound bad: BadAudio\nwarning: sound six: UnsupportedChannels\n");
    EXPECT_EQ(archives.decodes, 2);
}

TEST_F(SoundCacheTest, NameLimitCountsTheExtension) {
    // With ".wav" this makes 112 characters, the longest name accepted; one letter more makes 113.
    const std::string fits(108, 'a');
    const std::string tooLong(109, 'b');
    archives.effects[fits + ".wav"] = sound({7});
    // The entry does exist, so the null below comes from the length and not from a missing sound.
    archives.effects[tooLong + ".wav"] = sound({7});
    SoundCache cache(archives.source());
    EXPECT_NE(cache.getSound(SoundArchive::effects, fits, ".wav"), nullptr);
    LogCapture log;
    const int findsBefore = archives.finds;
    EXPECT_EQ(cache.getSound(SoundArchive::effects, tooLong, ".wav"), nullptr);
    // The long name is refused before the source is asked, and without a warning.
    EXPECT_EQ(archives.finds, findsBefore);
    EXPECT_EQ(log.text(), "");
}

TEST_F(SoundCacheTest, NameFoundByItselfIsNotExtended) {
    archives.voice["line01.mp3"] = sound({5, 6});
    SoundCache cache(archives.source());
    ASSERT_NE(cache.getSound(SoundArchive::voice, "line01.mp3", ".mp3"), nullptr);
    // The name is tried as given first, and the extension is added only when that finds nothing.
    // One recorded name shows there was no second try.
    EXPECT_EQ(archives.asked, (std::vector<std::string>{"line01.mp3"}));
}

TEST_F(SoundCacheTest, KeyIgnoresArchiveAndExtension) {
    archives.effects["theme.wav"] = sound({1});
    archives.voice["theme.mp3"] = sound({2, 2});
    SoundCache cache(archives.source());
    const Sound* effect = cache.getSound(SoundArchive::effects, "theme", ".wav");
    ASSERT_NE(effect, nullptr);
    // The first sound loaded under a name answers for both archives: the voice entry has two
    // samples, but the effect with one comes back. Names must therefore differ between archives to
    // be told apart.
    EXPECT_EQ(cache.getSound(SoundArchive::voice, "theme", ".mp3"), effect);
    EXPECT_EQ(effect->samples.size(), 1u);
}

TEST_F(SoundCacheTest, SourceWithoutDecoderAnswersNotFound) {
    // The decoder is left unset, and calling an empty std::function would throw. The cache has to
    // turn this into the NotFound error instead.
    SoundSource source;
    source.findSound = [](SoundArchive, std::string_view) -> std::optional<std::uint64_t> { return 10; };
    SoundCache cache(source);
    LogCapture log;
    EXPECT_EQ(cache.getSound(SoundArchive::effects, "x", ".wav"), nullptr);
    EXPECT_EQ(log.text(), "warning: sound x: NotFound\n");
}

TEST_F(SoundCacheTest, EntriesOfFourGibibytesCountAsMissing) {
    // The size is 4294967296, one more than 32 bits can hold. The warning says "not found" and not
    // Unexpected, so the reading function was not reached.
    SoundSource source = makeSoundSource(
        [](SoundArchive, std::string_view) -> std::optional<std::uint64_t> { return std::uint64_t{1} << 32; },
        [](SoundArchive, std::string_view) -> Result<std::string> { return Error::Unexpected; });
    SoundCache cache(source);
    LogCapture log;
    EXPECT_EQ(cache.getSound(SoundArchive::effects, "huge", ".wav"), nullptr);
    EXPECT_EQ(log.text(), "warning: sound huge: not found\n");
}

TEST_F(SoundCacheTest, SourceOverBytesDecodesEncodedFiles) {
    testing::TempDir dir;
    ASSERT_TRUE(testing::encodeTone(dir.file("effects/step.wav"), testing::ToneSpec{22050, 1, 0.1, 440, "pcm_s16le"}));
    ASSERT_TRUE(testing::encodeTone(dir.file("voice/hello.mp3"), testing::ToneSpec{44100, 2, 0.2, 440, "libmp3lame"}));
    // The functions below refer to this lambda and to dir. Both are declared before the cache and
    // so are destroyed after it.
    auto pathOf = [&](SoundArchive archive, std::string_view name) {
        return dir.file(text::cat(archive == SoundArchive::effects ? "effects/" : "voice/", name));
    };
    SoundCache cache(makeSoundSource(
        [&](SoundArchive archive, std::string_view name) -> std::optional<std::uint64_t> {
            Result<std::uint64_t> size = fs::fileSize(pathOf(archive, name));
            // A size that cannot be read means no such entry. This happens for plain "step", after
            // which the cache tries "step.wav".
            if (!size) return std::nullopt;
            return *size;
        },
        [&](SoundArchive archive, std::string_view name) { return fs::readFile(pathOf(archive, name)); }));
    const Sound* step = cache.getSound(SoundArchive::effects, "step", ".wav");
    ASSERT_NE(step, nullptr);
    // A tenth of a second at 22050 samples per second gives 2205.
    EXPECT_EQ(step->sampleCount(), 2205u);
    const Sound* hello = cache.getSound(SoundArchive::voice, "hello", ".mp3");
    ASSERT_NE(hello, nullptr);
    EXPECT_EQ(hello->channels, 2u);
    EXPECT_EQ(hello->sampleRate, 44100u);
}

}  // namespace
}  // namespace halvren::data
