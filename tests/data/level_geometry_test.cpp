/*
 * Tests the parsers for a level's walk maps, areas, grid and paths, then the builder that combines
 * them. The parser tests feed text or bytes straight in and check either the values or the exact
 * error. The builder tests go through FakeLevel, whose reader hands the builder file contents, an
 * absent file or a read error. They start from fullLevel, where every file is valid, and replace
 * one or two entries, so a result can be traced to the file that was changed.
 */
#include "data/level/level_geometry.h"

#include <gtest/gtest.h>

#include <map>

#include "base/log.h"
#include "support/level_fixtures.h"

namespace halvren::data {
namespace {

using testing::AreaSpec;
using testing::GridSpec;
using testing::PathSpec;

// A level whose files live in a map; a missing key is an absent file.
struct FakeLevel {
    std::map<std::string, std::string> files;
    Error readError = Error::Unexpected;
    // Name of the one file whose read fails with readError.
    std::string failing;

    LevelFileReader reader() const {
        // The lambda holds this, so the FakeLevel must outlive the reader it gives out. An absent
        // file is a success holding an empty optional, which the builder can tell from a failed
        // read.
        return [this](std::string_view name) -> Result<std::optional<std::string>> {
            // Tested before the map lookup, so a file that has contents can still be made to fail.
            if (name == failing) return readError;
            auto it = files.find(std::string(name));
            if (it == files.end()) return std::optional<std::string>{};
            return std::optional<std::string>{it->second};
        };
    }
};

TEST(WalkMap, SizesAndCells) {
    auto map = parseWalkMap(testing::walkMapBytes(2, 1, {{1, 0x1234}, {6, 7}}));
    ASSERT_TRUE(map.ok());
    EXPECT_TRUE(map->present);
    ASSERT_EQ(map->cells.size(), 2u);
    EXPECT_EQ(map->cells[0].flags, 1);
    EXPECT_EQ(map->cells[0].value, 0x1234);
    EXPECT_EQ(map->cells[1].flags, 6);

    // A side of zero gives a map that is present but has no cells, which differs from a level
    // without the file.
    auto empty = parseWalkMap(testing::walkMapBytes(0, 5, {}));
    ASSERT_TRUE(empty.ok());
    EXPECT_TRUE(empty->present);
    EXPECT_TRUE(empty->cells.empty());
}

TEST(WalkMap, BrokenSizesAreTruncated) {
    // The length must match the sizes exactly: one byte too many is reported as Truncated, just
    // like one too few.
    std::string oneMore = testing::uniformWalkMap(3, 2, 1) + "x";
    std::string oneLess = testing::uniformWalkMap(3, 2, 1);
    oneLess.pop_back();
    const std::string cases[] = {
        "", std::string(7, '\0'), oneMore, oneLess,
        // Exactly 2^24 cells may be loaded, so the missing bytes count.
        testing::walkMapBytes(4096, 4096, {}),
    };
    for (const std::string& bytes : cases) {
        auto map = parseWalkMap(bytes);
        ASSERT_FALSE(map.ok());
        EXPECT_EQ(map.error(), Error::Truncated);
    }
}

// Past 2^24 cells a map is refused before its size is checked.
TEST(WalkMap, MoreThanTheCellLimitIsTooBig) {
    // 4097 * 4096 is 16781312 cells, 4096 over the limit of 16777216. In 32-bit arithmetic
    // 0xFFFFFFFF squared would wrap to 1 and pass as a tiny map.
    const std::string cases[] = {
        testing::walkMapBytes(4097, 4096, {}),
        // 2^32-1 squared: the product must not wrap to a small size.
        testing::walkMapBytes(0xFFFFFFFFu, 0xFFFFFFFFu, {}),
        // n * 3 wraps to 2^64 - ... when computed carelessly.
        testing::walkMapBytes(0x55555556u, 0x80000000u, {}),
    };
    for (const std::string& bytes : cases) {
        auto map = parseWalkMap(bytes);
        ASSERT_FALSE(map.ok());
        EXPECT_EQ(map.error(), Error::FileTooBig);
    }
}

TEST(Areas, ReadsNamesPointsAndControlPoints) {
    // The third field says whether a control point line is written. The first area has none, so
    // its control point falls back to x and y of its first point.
    std::vector<AreaSpec> areas = {{"door", {{1, 2, 3}, {4, 5, 6}}, false, {}},
                                   {"", {{7, 8, 9}}, true, {10, 20}}};
    auto parsed = parseAreasFile(testing::areasText(areas));
    ASSERT_TRUE(parsed.ok()) << errorName(parsed.error());
    ASSERT_EQ(parsed->size(), 2u);
    EXPECT_EQ((*parsed)[0].name, "door");
    EXPECT_EQ((*parsed)[0].points.size(), 2u);
    EXPECT_EQ((*parsed)[0].controlPoint, (std::array<float, 2>{1, 2}));  // the first point
    EXPECT_EQ((*parsed)[1].name, "");
    EXPECT_EQ((*parsed)[1].controlPoint, (std::array<float, 2>{10, 20}));
}

TEST(Areas, PointLineSeparators) {
    // Blanks around the name are dropped and repeated commas count as one separator. A control
    // point may carry a third number, which is checked but not kept, and lines after the last
    // counted area are not read.
    auto parsed = parseAreasFile("areaCnt=1\nareaName: a \npointCnt=1\n,1,,2,3,\ncontrolPoint: 10, 20, 5\n"
                                 "areaName:extra beyond the count\n");
    ASSERT_TRUE(parsed.ok());
    EXPECT_EQ((*parsed)[0].name, "a");
    EXPECT_EQ((*parsed)[0].points[0], (std::array<float, 3>{1, 2, 3}));
    EXPECT_EQ((*parsed)[0].controlPoint, (std::array<float, 2>{10, 20}));
}

struct TextCase {
    const char* name;
    const char* text;
};

TEST(Areas, BrokenFilesAreBadSyntax) {
    // Each text breaks a single rule. An area needs at least one point, a point line holds exactly
    // three numbers, and a control point holds two or three, each of which must parse even when it
    // is not kept.
    const TextCase cases[] = {
        {"key in another case", "areacnt=1\n"},
        {"zero points", "areaCnt=1\nareaName:a\npointCnt=0\n"},
        {"two numbers", "areaCnt=1\nareaName:a\npointCnt=1\n1,2\n"},
        {"four numbers", "areaCnt=1\nareaName:a\npointCnt=1\n1,2,3,4\n"},
        {"missing point", "areaCnt=1\nareaName:a\npointCnt=2\n1,2,3\n"},
        {"control point with one number", "areaCnt=1\nareaName:a\npointCnt=1\n1,2,3\ncontrolPoint:10\n"},
        {"control point with four numbers", "areaCnt=1\nareaName:a\npointCnt=1\n1,2,3\ncontrolPoint:1,2,3,4\n"},
        {"control point third not a number", "areaCnt=1\nareaName:a\npointCnt=1\n1,2,3\ncontrolPoint:1,2,z\n"},
        {"count above the file size", "areaCnt=99999\n"},
        {"missing area", "areaCnt=2\nareaName:a\npointCnt=1\n1,2,3\n"},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto parsed = parseAreasFile(c.text);
        ASSERT_FALSE(parsed.ok());
        EXPECT_EQ(parsed.error(), Error::BadSyntax);
    }
}

TEST(Grid, ReadsCellsAndHeights) {
    GridSpec spec;
    spec.centerX = 100;
    spec.rotation = 0.5f;
    // An 'O' becomes 1 and a '.' becomes 0, stored row after row. Cell x of row y is at y * width
    // + x, so the 'O' that opens the second row lands at index 3.
    spec.rows = {"..O", "O.."};
    spec.writeHeights = true;
    spec.heights = {{1, 2, -3.7f}};
    auto grid = parseGridFile(testing::gridText(spec));
    ASSERT_TRUE(grid.ok()) << errorName(grid.error());
    EXPECT_TRUE(grid->present);
    EXPECT_EQ(grid->width, 3u);
    EXPECT_EQ(grid->height, 2u);
    EXPECT_EQ(grid->cells, (std::vector<std::uint8_t>{0, 0, 1, 1, 0, 0}));
    EXPECT_FLOAT_EQ(grid->centerX, 100);
    EXPECT_FLOAT_EQ(grid->rotation, 0.5f);
    ASSERT_EQ(grid->heights.size(), 1u);
    EXPECT_EQ(grid->heights[0].a, 1);
    EXPECT_EQ(grid->heights[0].c, -3);  // truncated toward zero
}

TEST(Grid, WidthLimit) {
    GridSpec spec;
    // 255 is the largest width accepted; one more column is a syntax error.
    spec.rows = {std::string(255, '.')};
    EXPECT_TRUE(parseGridFile(testing::gridText(spec)).ok());
    spec.rows = {std::string(256, '.')};
    EXPECT_EQ(parseGridFile(testing::gridText(spec)).error(), Error::BadSyntax);
}

TEST(Grid, BrokenFilesAreBadSyntax) {
    // The shared start lists the keys in the order the parser demands; the first case below swaps
    // two of them and fails for that alone.
    const std::string head = "centerX=0\ncenterY=0\ncenterZ=0\nrotation=0\nxSize=1\nySize=1\n";
    // After the swapped keys come a lower-case cell letter, a row that is too long, a missing row
    // and a height of 256. The remaining cases concern height lines, where a number must be finite
    // and within range, commas do not separate, and the count must match the lines that follow.
    const std::string cases[] = {
        "centerY=0\ncenterX=0\ncenterZ=0\nrotation=0\nxSize=1\nySize=1\nwidth=1\nheight=1\n.\n",
        head + "width=2\nheight=1\n.o\n",
        head + "width=2\nheight=1\n...\n",
        head + "width=2\nheight=2\n..\n",
        head + "width=1\nheight=256\n",
        head + "width=1\nheight=1\n.\nheightCnt=1\n1 2 2147483648\n",
        head + "width=1\nheight=1\n.\nheightCnt=1\n1 2 -2147483648\n",
        head + "width=1\nheight=1\n.\nheightCnt=1\n1 2 nan\n",
        head + "width=1\nheight=1\n.\nheightCnt=1\n1,2,3\n",
        head + "width=1\nheight=1\n.\nheightCnt=2\n1 2 3\n",
        head + "width=1\nheight=1\n.\nheightCnt=9999\n1 2 3\n",
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        auto grid = parseGridFile(text);
        ASSERT_FALSE(grid.ok());
        EXPECT_EQ(grid.error(), Error::BadSyntax);
    }
    // Floats just below 2^31 lie 128 apart, so 2147483520 is the largest one that still converts
    // to a 32-bit int. The line also shows that tabs and repeated spaces separate the numbers.
    auto largest = parseGridFile(head + "width=1\nheight=1\n.\nheightCnt=1\n2147483520\t-2147483520  0\n");
    ASSERT_TRUE(largest.ok());
    EXPECT_EQ(largest->heights[0].a, 2147483520);
}

TEST(Paths, LinkLabelsAndPoints) {
    // The labels are optional and may touch their numbers, and either commas or spaces separate
    // them. All three spellings must give 3, 4, 10, 4.
    for (const char* link : {"link: sx 3 sy 4 dx 10 dy 4", "link:sx3,sy4,dx10,dy4", "link: 3,4,10,4"}) {
        SCOPED_TRACE(link);
        auto paths = parsePathsFile(std::string("pathCnt=1\npathName:walk in\n") + link +
                                    "\npointCnt=2\n1,2,0.5,3\n,4,5,6,7,\n");
        ASSERT_TRUE(paths.ok()) << errorName(paths.error());
        ASSERT_EQ(paths->size(), 1u);
        EXPECT_EQ((*paths)[0].name, "walk in");
        EXPECT_EQ((*paths)[0].link, (std::array<float, 4>{3, 4, 10, 4}));
        ASSERT_EQ((*paths)[0].points.size(), 2u);
        // The angle is the third number of a point line and z the fourth, so "1,2,0.5,3" has angle
        // 0.5 and z 3.
        EXPECT_FLOAT_EQ((*paths)[0].points[0].angle, 0.5f);
        EXPECT_FLOAT_EQ((*paths)[0].points[1].z, 7);
    }
    // A path may have no points, unlike an area, where a count of zero is refused.
    auto empty = parsePathsFile("pathCnt=1\npathName:p\nlink:0 0 0 0\npointCnt=0\n");
    ASSERT_TRUE(empty.ok());
    EXPECT_TRUE((*empty)[0].points.empty());
}

TEST(LevelGeometry, AllFilesAbsent) {
    // None of the five files is required to exist: a missing one leaves its part empty and the
    // build still succeeds.
    FakeLevel level;
    auto geometry = buildLevelGeometry("L1", level.reader());
    ASSERT_TRUE(geometry.ok());
    EXPECT_FALSE(geometry->walkMap.present);
    EXPECT_FALSE(geometry->walkMap2.present);
    EXPECT_FALSE(geometry->grid.present);
    EXPECT_TRUE(geometry->areas.empty());
    EXPECT_TRUE(geometry->paths.empty());
}

// Gives a level in which all five files are present, small and valid. Tests overwrite single
// entries, so the keys must be the names the builder asks the reader for.
FakeLevel fullLevel() {
    FakeLevel level;
    level.files["areas.ar"] = testing::areasText({{"a", {{1, 2, 3}}, false, {}}});
    GridSpec grid;
    grid.rows = {".."};
    level.files["grid.cm"] = testing::gridText(grid);
    level.files["walk.wm"] = testing::uniformWalkMap(2, 2, 1);
    level.files["walk2.wm2"] = testing::uniformWalkMap(1, 1, 1);
    level.files["paths.ap"] = testing::pathsText({{"p", {1, 2, 3, 4}, {{0, 0, 0, 0}}}});
    return level;
}

TEST(LevelGeometry, ReadsAllFive) {
    FakeLevel level = fullLevel();
    auto geometry = buildLevelGeometry("L1", level.reader());
    ASSERT_TRUE(geometry.ok());
    EXPECT_TRUE(geometry->walkMap.present);
    EXPECT_TRUE(geometry->walkMap2.present);
    EXPECT_TRUE(geometry->grid.present);
    EXPECT_EQ(geometry->areas.size(), 1u);
    EXPECT_EQ(geometry->paths.size(), 1u);
}

TEST(LevelGeometry, BrokenOptionalFilesWarnAndTheLevelLoads) {
    FakeLevel level = fullLevel();
    // Five bytes cannot hold the two sizes at the start of a walk map, and the link below has two
    // numbers instead of four.
    level.files["walk2.wm2"] = "short";
    level.files["paths.ap"] = "pathCnt=1\npathName:p\nlink:1 2\n";
    // Must exist before the build, since the warnings are logged while the files are being parsed.
    LogCapture log;
    auto geometry = buildLevelGeometry("L1", level.reader());
    ASSERT_TRUE(geometry.ok());
    EXPECT_FALSE(geometry->walkMap2.present);
    EXPECT_TRUE(geometry->paths.empty());
    EXPECT_TRUE(geometry->walkMap.present);
    // The warning names the file by the level's name and the extension, not by the name passed to
    // the reader.
    EXPECT_TRUE(log.contains("warning: L1.wm2: Truncated\n"));
    EXPECT_TRUE(log.contains("warning: L1.ap: BadSyntax\n"));
}

TEST(LevelGeometry, BrokenRequiredFilesAndReadErrorsFail) {
    struct Case {
        const char* file;
        std::string bytes;
        Error error;
    };
    // These three may be absent, but once present they must parse; the parser's own error is what
    // the builder returns.
    const Case cases[] = {
        {"areas.ar", "areaCnt=x", Error::BadSyntax},
        {"grid.cm", "width=1", Error::BadSyntax},
        {"walk.wm", "1234567", Error::Truncated},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        FakeLevel level = fullLevel();
        level.files[c.file] = c.bytes;
        auto geometry = buildLevelGeometry("L1", level.reader());
        ASSERT_FALSE(geometry.ok());
        EXPECT_EQ(geometry.error(), c.error);
    }
    // Bad contents in the paths file only cause a warning, but failing to read it stops the build.
    // The reader's error comes back unchanged.
    FakeLevel unreadable = fullLevel();
    unreadable.failing = "paths.ap";
    unreadable.readError = Error::InputOutput;
    EXPECT_EQ(buildLevelGeometry("L1", unreadable.reader()).error(), Error::InputOutput);
}

}  // namespace
}  // namespace halvren::data
