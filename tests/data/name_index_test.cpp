#include "data/archive/name_index.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace halvren::data {
namespace {

// Lookups fold the path once and hash it with hashLowered; the index was
// built with hashNoCase, so the two must agree on every folded name,
// whatever its length against the eight-byte words.
TEST(NameIndex, LoweredHashMatchesFoldingHash) {
    const std::vector<std::string> names = {"", "a", "abcdefg", "abcdefgh", "abcdefghi",
                                            "gfx_3d\\textures\\", "gfx_3d\\textures\\texture_17.3df", "x\xC4y"};
    for (const std::string& name : names) {
        std::string upper = name;
        for (char& c : upper) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        EXPECT_EQ(hashLowered(name), hashNoCase(name)) << name;
        EXPECT_EQ(hashLowered(name), hashNoCase(upper)) << name;
    }
}

TEST(NameIndex, FindsFirstOfEqualNamesAndMissesNearNames) {
    const std::vector<std::string> stored = {"Boom.WAV", "other", "BOOM.wav", "boom.wa", "a\\b\\c.txt"};
    std::vector<std::string_view> views(stored.begin(), stored.end());
    NoCaseIndex index;
    index.build(views);
    struct Case {
        const char* name;
        std::optional<std::uint32_t> position;
    };
    const Case cases[] = {{"boom.wav", 0u}, {"BOOM.WAV", 0u}, {"boom.wa", 3u}, {"OTHER", 1u},
                          {"A\\B\\C.TXT", 4u}, {"boom.wavx", std::nullopt}, {"a/b/c.txt", std::nullopt},
                          {"", std::nullopt}};
    for (const Case& c : cases) {
        EXPECT_EQ(index.find(c.name), c.position) << c.name;
        EXPECT_EQ(index.find(c.name, hashNoCase(c.name)), c.position) << c.name;
    }
    index.clear();
    EXPECT_EQ(index.find("other"), std::nullopt);
}

// Names of every length against the eight-byte words, asked in another case
// and with any one byte changed: the tail is read with one load that ends at
// the name's last byte.
TEST(NameIndex, EveryLengthFoundInAnyCaseAndMissedWhenOneByteDiffers) {
    std::vector<std::string> stored;
    for (int size = 1; size <= 26; ++size) {
        std::string name;
        for (int i = 0; i < size; ++i) name.push_back("Ab\\cD_9e.F"[(i * 3 + size) % 10]);
        stored.push_back(name);
    }
    std::vector<std::string_view> views(stored.begin(), stored.end());
    NoCaseIndex index;
    index.build(views);
    for (std::uint32_t i = 0; i < stored.size(); ++i) {
        std::string other = stored[i];
        for (char& c : other) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A')
                                  : (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        EXPECT_EQ(index.find(other), i) << other;
        for (std::size_t at = 0; at < stored[i].size(); ++at) {
            std::string changed = stored[i];
            changed[at] = '#';
            EXPECT_EQ(index.find(changed), std::nullopt) << changed;
        }
    }
}

}  // namespace
}  // namespace halvren::data
