/*
 * Builds the entries of one small level, both its own files and those it needs in the common
 * archives. writeSampleLevelFiles derives the file names from sampleLevelNames and the map sizes
 * from the background size, then serialises each part through the fixture writers. The parts share
 * positions and names: the path, the scriptlet and the start point meet at (84, 60), and the
 * model, variables and effect are filed under the names handed out to tests.
 */
#include "support/sample_level.h"

#include "support/level_fixtures.h"

namespace halvren::testing {

SampleLevelNames sampleLevelNames(std::string_view level) {
    std::string l(level);
    return {l, l + "_intro", l + "_meet.dlg", "guard", "crate", "spark"};
}

// Each run is a count with the top bit set, followed by the value. At 640 × 480 there are 307200
// samples, which makes 18 full runs of 16383 and a last one of 12306. A size of zero writes just
// the header.
std::string uniformDepthBufferBytes(std::uint32_t width, std::uint32_t height, std::uint16_t value) {
    std::string out = "zbc1";
    putU32(out, width);
    putU32(out, height);
    // The product is taken in 64 bits because two 32-bit sizes could overflow.
    std::uint64_t left = static_cast<std::uint64_t>(width) * height;
    while (left > 0) {
        auto run = static_cast<std::uint16_t>(left > 16383 ? 16383 : left);
        putU16(out, static_cast<std::uint16_t>(0x8000 | run));
        putU16(out, value);
        left -= run;
    }
    return out;
}

namespace {

std::string sampleWalkMap(std::uint32_t width, std::uint32_t height) {
    std::vector<WalkCellSpec> cells;
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            // Border cells get 0 and the inside gets 1. Writing x + 1 == width avoids width - 1,
            // which would wrap at a width of zero.
            bool border = x == 0 || y == 0 || x + 1 == width || y + 1 == height;
            cells.push_back({static_cast<std::uint8_t>(border ? 0 : 1), static_cast<std::uint16_t>(y * width + x)});
        }
    }
    // One link between two walkable cells, for the path below.
    cells[1 * width + 2].flags |= 2;
    // At the default width of 80 cells the two marks fall on (2, 1) and (10, 1), the cells the
    // "patrol" path starts with. The indices need a map of more than width + 10 cells.
    cells[1 * width + 10].flags |= 4;
    return walkMapBytes(width, height, cells);
}

// A pyramid: four base corners, an apex at y = 20, four side triangles and two for the base.
ModelSpec crateModel() {
    ModelSpec spec;
    spec.name = "crate";
    spec.bones = {{0, 0, 0}};
    MeshSpec mesh;
    mesh.name = "box";
    mesh.vertices = {{-10, 0, -10, 0, 0}, {10, 0, -10, 1, 0}, {10, 0, 10, 1, 1}, {-10, 0, 10, 0, 1},
                     {0, 20, 0, 0.5f, 0.5f}};
    // Vertex i owns the weights from i up to but not including i + 1, so the weight list must hold
    // one entry per vertex in the same order. Each binds its vertex to bone 0 with 100, the
    // model's single bone.
    for (std::uint32_t i = 0; i < mesh.vertices.size(); ++i) mesh.weightRanges.push_back({i, i + 1});
    for (std::size_t i = 0; i < mesh.vertices.size(); ++i) mesh.weights.push_back({0, 100});
    mesh.triangles = {{0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 0, 4}, {0, 2, 1}, {0, 3, 2}};
    mesh.textureName = "crate.3df";
    spec.meshes = {mesh};
    return spec;
}

}  // namespace

std::vector<SampleArchiveEntry> writeSampleLevelFiles(std::string_view levelName, std::uint32_t backgroundWidth,
                                                      std::uint32_t backgroundHeight) {
    SampleLevelNames names = sampleLevelNames(levelName);
    const std::string& level = names.level;
    const std::string other = level + "/other.dat";
    const std::string sprite = level + "/sprite.dat";
    std::vector<SampleArchiveEntry> entries;

    // One walk cell covers 8 × 8 background pixels, rounded up so that a partial cell at the edge
    // still counts: 640 gives 80 and 641 gives 81.
    std::uint32_t walkWidth = (backgroundWidth + 7) / 8;
    std::uint32_t walkHeight = (backgroundHeight + 7) / 8;
    entries.push_back({other, level + ".wm", sampleWalkMap(walkWidth, walkHeight)});
    entries.push_back({other, level + ".wm2", uniformWalkMap(walkWidth, walkHeight, 1)});

    GridSpec grid;
    grid.centerX = 64;
    grid.centerY = 96;
    grid.rotation = 0;
    grid.xSize = 48;
    grid.ySize = 32;
    grid.rows = {"..........", "...OO.....", "..........", ".......O..", "..........", ".........."};
    grid.writeHeights = true;
    grid.heights = {{3, 1, 12}};
    entries.push_back({other, level + ".cm", gridText(grid)});

    // The exit's extra point is the middle of its rectangle: (560 + 630) / 2 = 595 and (380 + 470)
    // / 2 = 425. The chest is a triangle without such a point.
    entries.push_back({other, level + ".ar",
                       areasText({{"exit", {{560, 380, 0}, {630, 380, 0}, {630, 470, 0}, {560, 470, 0}}, true,
                                   {595, 425}},
                                  {"chest", {{100, 100, 0}, {140, 100, 0}, {120, 140, 0}}, false, {}}})});
    // The first two points are the centres of the cells named before them: cell (2, 1) gives 2 * 8
    // + 4 = 20 and 1 * 8 + 4 = 12, and cell 10 gives 84.
    entries.push_back({other, level + ".ap", pathsText({{"patrol", {2, 1, 10, 1},
                                                         {{20, 12, 0, 0}, {84, 12, 1.5f, 0}, {84, 60, 3.1f, 0}}}})});

    data::LevelLighting lights;
    lights.lights = {{{320, 240, 100}, {1, 0.9f, 0.7f}, 400}, {{50, 50, 80}, {0.2f, 0.2f, 0.6f}, 150}};
    lights.ambient = {0.3f, 0.3f, 0.35f};
    lights.directionalColor = {0.8f, 0.8f, 0.75f};
    lights.shadowLight = {-1, -1, 2};
    lights.shadowIntensity = 0.5f;
    entries.push_back({other, level + ".lts", lightsText(lights)});

    entries.push_back({sprite, "background\\" + level + ".cfg",
                       backgroundConfigText({{"gscale", 150}, {"g0", 57000}, {"g1", 28000}})});
    // Depth has one sample per background pixel, unlike the walk maps with their 8-pixel cells.
    entries.push_back({sprite, "background\\" + level + ".zbf",
                       uniformDepthBufferBytes(backgroundWidth, backgroundHeight, 0x4000)});

    const std::string common = "common/other.dat";
    // Only the first call ends in a semicolon, so a parser of this text has to accept both forms,
    // along with CRLF line ends. The spoken line repeats the opening line of the dialogue below.
    entries.push_back({common, "scriptlets\\" + names.scriptlet + ".scr",
                       "// the sample level's opening\r\n"
                       "PLACEHEROES();\r\n"
                       "WALKTO(hero, 84, 60)\r\n"
                       "SAY(guard, \"Halt, who goes there?\")\r\n"
                       "WAIT(30)\r\n"});
    // "door" lies inside the exit area, and "start" is where WALKTO sends the hero.
    entries.push_back({common, "scriptlets\\" + names.scriptlet + ".pts", pointsText({{"door", 600, 420, 0},
                                                                                      {"start", 84, 60, 1.5f}})});
    entries.push_back({common, "variables\\" + names.object + ".var",
                       variablesText({{"strength", "12"}, {"name", "Old Tom"}})});
    entries.push_back({common, "gfx_3d\\" + names.model + ".msh", mshBytes(crateModel())});
    // The clip spans frames 0 to 1, so the frame file below has to hold two frames for the crate's
    // one bone.
    entries.push_back({common, "gfx_3d\\" + names.model + ".ani", aniBytes({{"idle", 0, 1, 1.0f, {}}})});
    entries.push_back({common, "gfx_3d\\" + names.model + ".bfr", bfrBytes(2, 1)});
    entries.push_back({common, "gfx_3d\\effects\\" + names.effect + "\\" + names.effect + ".dsc",
                       effectDescriptorText({"[add]", "spark0.3df", "spark1.3df"})});

    entries.push_back({"common/lang.dat", names.dialogue,
                       dialogueText({{"Guard", {"Halt, who goes there?"}, true, {2, 5}},
                                     {"Guard", {"Speak up, stranger."}, false, {0, 0}},
                                     {"Stranger", {"A friend."}, false, {0, 0}}})});
    return entries;
}

}  // namespace halvren::testing
