/*
 * Checks the translation between logical paths and the archive and entry that hold them, in both
 * directions, with tables of input and expected result. mapLogicalPath goes from path to entry and
 * logicalPathOfEntry goes back. mapLogicalPathFolding lowers the entry name while mapping, and is
 * held against mapLogicalPathInto fed with a path lowered beforehand. The last test covers the
 * choice of an asset kind from a file name.
 */
#include "data/archive/mount_tables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/text.h"
#include "data/archive/asset_kind.h"

namespace halvren::data {
namespace {

struct MapCase {
    const char* logical;
    const char* archive;  // null: not mapped
    const char* entry;
};

TEST(MountTables, MapLogicalPath) {
    // Folder names must match in case, so "Textures/" is not mapped, while extensions match in any
    // case, as big.FNT shows. Slashes in the tail become backslashes. In a level path the level
    // name picks the archive folder and can also name the entry: levels/L1/walk.wm becomes L1.wm
    // in L1/other.dat. The fixed level files need their whole name, so walk.wm2 is refused
    // although walk2.wm2 is mapped.
    const MapCase cases[] = {
        {"textures/wall.3df", "common/other.dat", "gfx_3d\\textures\\wall.3df"},
        {"effects/fire/a.eff", "common/other.dat", "gfx_3d\\effects\\fire\\a.eff"},
        {"models/hero.mdl", "common/other.dat", "gfx_3d\\hero.mdl"},
        {"Textures/wall.3df", nullptr, nullptr},
        {"fonts/big.FNT", "common/other.dat", "big.FNT"},
        {"fonts/big.txt", nullptr, nullptr},
        {"other/string.tab", "common/other.dat", "string.tab"},
        {"sprites/icons/a.spr", "common/sprite.dat", "icons\\a.spr"},
        {"sounds/boom.wav", "common/sound.dat", "boom.wav"},
        {"music/intro.wav", nullptr, nullptr},
        {"music/intro.mp3", "common/voice.dat", "intro.mp3"},
        {"voice/a.wav", "common/voice.dat", "a.wav"},
        {"levels/L1/background.jpg", "L1/sprite.dat", "background\\L1.jpg"},
        {"levels/L1/background.", "L1/sprite.dat", "background\\L1."},
        {"levels/L1/sprites/a/b.spr", "L1/sprite.dat", "a\\b.spr"},
        {"levels/L1/walk.wm", "L1/other.dat", "L1.wm"},
        {"levels/L1/walk2.wm2", "L1/other.dat", "L1.wm2"},
        {"levels/L1/grid.cm", "L1/other.dat", "L1.cm"},
        {"levels/L1/areas.ar", "L1/other.dat", "L1.ar"},
        {"levels/L1/paths.ap", "L1/other.dat", "L1.ap"},
        {"levels/L1/lights.lts", "L1/other.dat", "L1.lts"},
        {"levels/L1/files/a/b.txt", "L1/other.dat", "a\\b.txt"},
        {"levels/L1/Walk.wm", nullptr, nullptr},
        {"levels/L1/walk.wm2", nullptr, nullptr},
        {"levels/L1", nullptr, nullptr},
        {"levels//walk.wm", nullptr, nullptr},
        {"levels/L1/readme.txt", nullptr, nullptr},
        {"levels/textures/wall.3df", nullptr, nullptr},
        {"levels/", nullptr, nullptr},
        // Level names become folders under `dat`: one safe component only.
        {"levels/../walk.wm", nullptr, nullptr},
        {"levels/./walk.wm", nullptr, nullptr},
        {"levels/a\\..\\..\\x/walk.wm", nullptr, nullptr},
        {"levels/C:/walk.wm", nullptr, nullptr},
        {"", nullptr, nullptr},
    };
    for (const MapCase& c : cases) {
        auto mapped = mapLogicalPath(c.logical);
        if (!c.archive) {
            EXPECT_FALSE(mapped) << c.logical;
            continue;
        }
        ASSERT_TRUE(mapped) << c.logical;
        EXPECT_EQ(mapped->archivePath, c.archive) << c.logical;
        EXPECT_EQ(mapped->entryName, c.entry) << c.logical;
    }
}

TEST(MountTables, TextsThatDoNotFitAreNotMapped) {
    // The limit applies to the entry name, not to the logical path: "sounds/" is dropped, so a
    // tail of 256 letters just fits. For textures, "gfx_3d\textures\" adds 16 characters, and 250
    // letters become 266.
    EXPECT_TRUE(mapLogicalPath("sounds/" + std::string(256, 'a')));
    EXPECT_FALSE(mapLogicalPath("sounds/" + std::string(257, 'a')));
    EXPECT_FALSE(mapLogicalPath("textures/" + std::string(250, 'a')));  // entry name grows by the template
}

// The lookup path folds the entry name while it copies it, eight bytes at a
// time; it must map exactly as folding first and mapping after, whatever the
// tail's length against the words and wherever its '/' and letters fall.
TEST(MountTables, FoldingWhileCopyingMapsAsFoldingFirst) {
    // The list includes bytes outside ASCII, a backslash in the tail, an empty tail and paths that
    // map to nothing, since both ways must also agree on what they refuse.
    std::vector<std::string> paths = {"textures/wall.3df", "textures/A/B/C/D/E/F/G/H.3DF", "sprites/ICONS/a.spr",
                                      "sounds/\xC4\xD6/Boom.WAV", "sounds/x\\y/Z", "effects/fire/a.eff",
                                      "fonts/BIG.fnt", "music/Intro.MP3", "levels/L1/files/A/b.TXT",
                                      "levels/Lx/background.JPG", "levels/L1/sprites/Q/R.spr", "models/hero.mdl",
                                      "Textures/wall.3df", "nothing", "sounds/"};
    // Lengths 1 to 24 cover up to three full eight-byte words and every remainder between them.
    for (int size = 1; size <= 24; ++size) {
        std::string tail;
        // A step of 5 visits all eight characters before repeating, and size shifts the start, so
        // slashes and capitals land on different positions. Size 3 picks indices 3, 0 and 5, which
        // gives "9a.".
        for (int i = 0; i < size; ++i) tail.push_back("aZ/9_.Q/"[(i * 5 + size) % 8]);
        paths.push_back("sounds/" + tail);
        paths.push_back("textures/" + tail);
    }
    for (const std::string& path : paths) {
        // Separate buffers keep the second call from disturbing what the first one wrote before
        // the two are compared.
        MappedBuffers first, folding;
        const std::string lowered = text::toLowerAscii(path);
        auto expected = mapLogicalPathInto(path, lowered, first);
        auto got = mapLogicalPathFolding(path, folding);
        ASSERT_EQ(got.has_value(), expected.has_value()) << path;
        if (!got) continue;
        EXPECT_EQ(got->archivePath, expected->archivePath) << path;
        EXPECT_EQ(got->entryName, expected->entryName) << path;
        EXPECT_EQ(got->fixedArchive, expected->fixedArchive) << path;
    }
    MappedBuffers buffers;
    // The lengths are given because a plain literal would end at its first zero byte. The zero
    // sits inside the first eight bytes of the tail, then at the very end past a full word, then
    // in a level file's tail; the path must be refused in each case.
    for (std::string path : {std::string("sounds/ab\0cdefghij", 18), std::string("sounds/abcdefghij\0", 18),
                             std::string("levels/L1/files/a\0b", 19)}) {
        EXPECT_FALSE(mapLogicalPathFolding(path, buffers)) << path.size();
    }
    // Folding must not move the limit: it is the same 256 as for mapLogicalPath.
    EXPECT_TRUE(mapLogicalPathFolding("sounds/" + std::string(256, 'A'), buffers));
    EXPECT_FALSE(mapLogicalPathFolding("sounds/" + std::string(257, 'A'), buffers));
}

struct EntryCase {
    const char* archive;
    const char* entry;
    const char* logical;  // null: none
};

TEST(MountTables, LogicalPathOfEntry) {
    // Archive names match in any case and with either slash, and so do the folders inside an entry
    // in any case, while the tail keeps its own spelling, as in intro.MP3. In common/other.dat the
    // more specific places come first, and string.tab falls back to "other/". For l1.WM the
    // level's spelling comes from the archive folder and the file name from the fixed form, which
    // gives levels/L1/walk.wm.
    const EntryCase cases[] = {
        {"COMMON\\SOUND.DAT", "boom.wav", "sounds/boom.wav"},
        {"common/other.dat", "gfx_3d\\textures\\wall.3df", "textures/wall.3df"},
        {"common/other.dat", "GFX_3D\\Effects\\x.eff", "effects/x.eff"},
        {"common/other.dat", "gfx_3d\\hero.mdl", "models/hero.mdl"},
        {"common/other.dat", "big.fnt", "fonts/big.fnt"},
        {"common/other.dat", "string.tab", "other/string.tab"},
        {"common/voice.dat", "intro.MP3", "music/intro.MP3"},
        {"common/voice.dat", "a.wav", "voice/a.wav"},
        {"L1/other.dat", "l1.WM", "levels/L1/walk.wm"},
        {"L1/other.dat", "x\\y.txt", "levels/L1/files/x/y.txt"},
        {"L1\\sprite.dat", "background\\L1.jpg", "levels/L1/background.jpg"},
        {"L1/sprite.dat", "a\\b.spr", "levels/L1/sprites/a/b.spr"},
        {"common.dat", "a", nullptr},
        {"sound.dat", "boom.wav", nullptr},
        {"common/lang.dat", "a.txt", nullptr},
    };
    for (const EntryCase& c : cases) {
        auto logical = logicalPathOfEntry(c.archive, c.entry);
        if (!c.logical) {
            EXPECT_FALSE(logical) << c.archive << " " << c.entry;
            continue;
        }
        ASSERT_TRUE(logical) << c.archive << " " << c.entry;
        EXPECT_EQ(*logical, c.logical) << c.archive << " " << c.entry;
    }
}

TEST(AssetKind, ByLastExtension) {
    // The last extension decides, so a.spr.txt is not a sprite. A name that is nothing but an
    // extension, such as ".spr" or "x/.wav", has no kind of its own, yet a trailing slash does not
    // hide the extension in "dir.spr/".
    const std::pair<const char*, AssetKind> cases[] = {
        {"A.SPZ", AssetKind::sprite},     {"x/y.spr", AssetKind::sprite},   {".spr", AssetKind::other},
        {"spr", AssetKind::other},        {"x.Mp3", AssetKind::sound},      {"a\\b.wav", AssetKind::sound},
        {"bg.bkg", AssetKind::background}, {"p.JPG", AssetKind::jpeg},      {"d.zbf", AssetKind::depth},
        {"t.3df", AssetKind::texture},    {"a.spr.txt", AssetKind::other},  {"dir.spr/", AssetKind::sprite},
        {"x/.wav", AssetKind::other},     {"", AssetKind::other},
    };
    for (const auto& [name, kind] : cases) EXPECT_EQ(assetKindOf(name), kind) << name;
}

}  // namespace
}  // namespace halvren::data
