#include "support/sample_project.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "support/game_folder.h"
#include "support/image_fixtures.h"
#include "support/level_fixtures.h"
#include "support/sample_game.h"
#include "support/sample_level.h"

namespace halvren::testing {

namespace {

constexpr std::uint32_t kWidth = 640, kHeight = 480;

struct Rgb {
    int r, g, b;
};

std::uint16_t shade(Rgb c, float light) {
    auto channel = [&](int v) { return static_cast<std::uint8_t>(std::clamp(static_cast<int>(v * light), 0, 255)); };
    return rgb565(channel(c.r), channel(c.g), channel(c.b));
}

// A picture drawn pixel by pixel, cut into the four tiles of a bkg1 file.
template <typename Paint>
std::string paintBackground(Paint paint) {
    std::vector<BackgroundTileFixture> tiles;
    for (std::uint32_t q = 0; q < 4; ++q) {
        BackgroundTileFixture tile{(q % 2) * 320, (q / 2) * 240, 320, 240, {}};
        tile.pixels.reserve(320 * 240);
        for (std::uint32_t y = tile.y; y < tile.y + tile.height; ++y)
            for (std::uint32_t x = tile.x; x < tile.x + tile.width; ++x) tile.pixels.push_back(paint(int(x), int(y)));
        tiles.push_back(std::move(tile));
    }
    return writeBackground(kWidth, kHeight, tiles);
}

// Which side of the line from a to b the point lies on (positive: left).
float side(float ax, float ay, float bx, float by, float x, float y) { return (bx - ax) * (y - ay) - (by - ay) * (x - ax); }

// The room's box as the camera sees it: the back wall between these corners,
// the floor widening to the picture's lower edge, side walls and ceiling.
constexpr float kBackLeft = 100, kBackRight = 540, kBackTop = 40, kBackBottom = 250;

enum class Face { ceiling, left, right, back, floor };

Face faceAt(float x, float y) {
    if (x >= kBackLeft && x < kBackRight && y >= kBackTop && y < kBackBottom) return Face::back;
    if (y >= kBackBottom && side(kBackLeft, kBackBottom, 0, kHeight, x, y) <= 0 &&
        side(kBackRight, kBackBottom, kWidth, kHeight, x, y) >= 0)
        return Face::floor;
    if (y < kBackTop && side(0, 0, kBackLeft, kBackTop, x, y) <= 0 && side(kWidth, 0, kBackRight, kBackTop, x, y) >= 0)
        return Face::ceiling;
    return x < kWidth / 2 ? Face::left : Face::right;
}

// Floor coordinates of a floor pixel: across (0 at the left wall, 1 at the
// right) and depth (0 at the back wall, growing towards the viewer).
std::pair<float, float> floorUv(float x, float y) {
    const float t = (y - kBackBottom) / (kHeight - kBackBottom);
    const float left = kBackLeft * (1 - t), right = kBackRight + (kWidth - kBackRight) * t;
    const float depth = 1.0f / (1.0f - 0.75f * t) - 1.0f;
    return {(x - left) / (right - left), depth};
}

bool inRect(int x, int y, int x0, int y0, int x1, int y1) { return x >= x0 && x < x1 && y >= y0 && y < y1; }

// Bricks of 32 × 14 with a row offset and a dark joint.
std::uint16_t brick(int x, int y, Rgb stone, float light) {
    const int row = y / 14;
    const int offset = (row % 2) * 16;
    const bool joint = y % 14 == 0 || (x + offset) % 32 == 0;
    const float grain = 0.92f + 0.08f * float(((x + offset) / 32 * 7 + row * 3) % 5) / 4.0f;
    return shade(joint ? Rgb{60, 52, 46} : stone, light * grain);
}

// The hall: a brick room lit from the left, a board of notices on the back
// wall, a wooden door on its right, a window in the left wall, plank floor.
std::uint16_t hallPixel(int x, int y) {
    const float fx = float(x) + 0.5f, fy = float(y) + 0.5f;
    const Face face = faceAt(fx, fy);
    switch (face) {
        case Face::ceiling: return shade({70, 60, 52}, 0.7f + 0.3f * fy / kBackTop);
        case Face::left: {
            // A window: sky behind a cross of wood.
            const float t = fx / kBackLeft;
            const float top = 120 - 50 * t, bottom = 230 - 20 * t;
            if (fx > 22 && fx < 78 && fy > top && fy < bottom) {
                const float midY = (top + bottom) / 2;
                if (std::fabs(fx - 50) < 3 || std::fabs(fy - midY) < 3) return shade({92, 64, 40}, 0.9f);
                return shade({150, 190, 235}, 0.9f + 0.1f * (fy - top) / (bottom - top));
            }
            return brick(x, y, {150, 96, 72}, 0.95f);
        }
        case Face::right: return brick(x, y, {150, 96, 72}, 0.6f);
        case Face::back: {
            // The door with its frame and knob.
            if (inRect(x, y, 394, 118, 476, kBackBottom)) {
                if (!inRect(x, y, 402, 126, 468, kBackBottom)) return shade({70, 46, 30}, 1.0f);
                if (inRect(x, y, 452, 186, 460, 194)) return shade({230, 200, 90}, 1.0f);
                const bool seam = (x - 402) % 22 == 0;
                return shade(seam ? Rgb{90, 58, 34} : Rgb{134, 88, 52}, 1.0f);
            }
            // The notice board: parchment on a dark frame, lines of writing.
            if (inRect(x, y, 176, 104, 270, 176)) {
                if (!inRect(x, y, 182, 110, 264, 170)) return shade({82, 56, 36}, 1.0f);
                if ((y - 118) % 10 < 2 && y > 116 && y < 164 && x > 190 && x < 256 - ((y / 10) % 3) * 12)
                    return shade({70, 60, 50}, 1.0f);
                return shade({228, 214, 176}, 1.0f);
            }
            const float light = 0.85f + 0.15f * (1.0f - fx / kWidth);
            return brick(x, y, {168, 108, 80}, light);
        }
        case Face::floor: {
            const auto [u, depth] = floorUv(fx, fy);
            const bool seam = std::fmod(u * 12.0f, 1.0f) < 0.05f || std::fmod(depth * 6.0f + float(int(u * 12)) * 0.37f, 1.0f) < 0.02f;
            const float light = 0.75f + 0.25f * std::min(1.0f, depth);
            return shade(seam ? Rgb{74, 50, 30} : Rgb{158, 112, 66}, light);
        }
    }
    return 0;
}

// The cellar: stone walls, a flagstone floor the battle's grid lies on,
// a barrel by the wall.
std::uint16_t cellarPixel(int x, int y) {
    const float fx = float(x) + 0.5f, fy = float(y) + 0.5f;
    const Face face = faceAt(fx, fy);
    switch (face) {
        case Face::ceiling: return shade({48, 46, 50}, 0.8f);
        case Face::left: return brick(x, y, {104, 100, 104}, 0.75f);
        case Face::right: return brick(x, y, {104, 100, 104}, 0.55f);
        case Face::back: {
            if (inRect(x, y, 130, 180, 172, kBackBottom)) {
                const bool hoop = (y - 180) % 22 < 3;
                return shade(hoop ? Rgb{60, 60, 64} : Rgb{120, 80, 46}, 0.9f);
            }
            // A torch's glow on the wall.
            const float dx = fx - 320, dy = fy - 110;
            const float glow = 0.7f + 0.5f * std::max(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy) / 160.0f);
            if (inRect(x, y, 316, 100, 324, 130)) return shade({90, 60, 30}, 1.0f);
            if (inRect(x, y, 312, 86, 328, 100)) return shade({250, 180, 60}, 1.0f);
            return brick(x, y, {120, 116, 118}, glow);
        }
        case Face::floor: {
            const auto [u, depth] = floorUv(fx, fy);
            const bool joint = std::fmod(u * 8.0f, 1.0f) < 0.04f || std::fmod(depth * 4.0f, 1.0f) < 0.04f;
            const float grain = 0.9f + 0.1f * float((int(u * 8) * 5 + int(depth * 4) * 3) % 4) / 3.0f;
            return shade(joint ? Rgb{50, 48, 46} : Rgb{128, 124, 116}, grain * (0.7f + 0.3f * std::min(1.0f, depth)));
        }
    }
    return 0;
}

// Walkable cells of 8 × 8 background pixels: the floor, a cell's margin
// from the walls.
std::string floorWalkMap() {
    const std::uint32_t w = kWidth / 8, h = kHeight / 8;
    std::vector<WalkCellSpec> cells;
    for (std::uint32_t cy = 0; cy < h; ++cy)
        for (std::uint32_t cx = 0; cx < w; ++cx) {
            bool walkable = true;
            for (float dy : {0.0f, 8.0f})
                for (float dx : {0.0f, 8.0f}) {
                    const float px = float(cx * 8) + dx, py = float(cy * 8) + dy;
                    if (py < kBackBottom + 8 || py >= kHeight - 4 || faceAt(px, py) != Face::floor) walkable = false;
                }
            cells.push_back({static_cast<std::uint8_t>(walkable ? 1 : 0), 0});
        }
    return walkMapBytes(w, h, cells);
}

std::string roomLights(float warmth) {
    data::LevelLighting lights;
    lights.lights = {{{320, 200, 160}, {1, 0.85f * warmth, 0.6f * warmth}, 420}};
    lights.ambient = {0.35f, 0.33f, 0.32f};
    lights.directionalColor = {0.8f, 0.78f, 0.72f};
    lights.shadowLight = {-1, -1, 2};
    lights.shadowIntensity = 0.5f;
    return lightsText(lights);
}

// --- box figures ------------------------------------------------------------------

struct Box {
    float x0, y0, z0, x1, y1, z1;
};

// Eight corners and twelve triangles a box, all on bone 0.
MeshSpec boxMesh(const std::string& name, const std::vector<Box>& boxes, const std::string& texture) {
    MeshSpec mesh;
    mesh.name = name;
    mesh.textureName = texture;
    for (const Box& b : boxes) {
        const auto base = static_cast<std::uint32_t>(mesh.vertices.size());
        for (int k = 0; k < 8; ++k) {
            const float x = (k & 1) ? b.x1 : b.x0, y = (k & 2) ? b.y1 : b.y0, z = (k & 4) ? b.z1 : b.z0;
            mesh.vertices.push_back({x, y, z, float(k & 1), float((k >> 1) & 1)});
        }
        const std::uint32_t faces[12][3] = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                                            {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
        for (const auto& f : faces) mesh.triangles.push_back({base + f[0], base + f[1], base + f[2]});
    }
    for (std::uint32_t i = 0; i < mesh.vertices.size(); ++i) {
        mesh.weightRanges.push_back({i, i + 1});
        mesh.weights.push_back({0, 100});
    }
    return mesh;
}

// A figure of boxes standing on y = 0: legs, body, arms and head, `scale`
// of a hero's size.
ModelSpec boxFigure(const std::string& name, float scale) {
    auto s = [&](Box b) { return Box{b.x0 * scale, b.y0 * scale, b.z0 * scale, b.x1 * scale, b.y1 * scale, b.z1 * scale}; };
    ModelSpec model;
    model.name = name;
    model.bones = {{0, 0, 0}};
    model.meshes = {boxMesh("body",
                            {s({-7, 0, -4, -1, 22, 4}), s({1, 0, -4, 7, 22, 4}), s({-8, 22, -6, 8, 44, 6}),
                             s({-13, 24, -4, -8, 42, 4}), s({8, 24, -4, 13, 42, 4}), s({-5, 45, -5, 5, 56, 5})},
                            name + ".3df")};
    return model;
}

// Idle, walk, attack, hit and death: 30 frames.
std::string figureClips() {
    return aniBytes({{"idle", 0, 1, 1.0f, {}},
                     {"walk", 2, 9, 1.0f, {}},
                     {"attack", 10, 17, 1.0f, {{"hit", 0.5f}}},
                     {"hit", 18, 21, 1.0f, {}},
                     {"death", 22, 29, 1.0f, {}}});
}

// A flat 8 × 8 argb8888 texture with its mip chain.
std::string flatTexture(Rgb c) {
    std::string texels;
    for (std::uint32_t size = 8; size >= 1; size /= 2) {
        std::vector<std::uint8_t> rgba;
        for (std::uint32_t i = 0; i < size * size; ++i)
            rgba.insert(rgba.end(), {std::uint8_t(c.r), std::uint8_t(c.g), std::uint8_t(c.b), 255});
        texels += argb8888Texels(rgba);
    }
    return write3df("argb8888", 1, 8, 1, 1, "", texels);
}

// A 40 × 44 portrait: a face of the hero's hair and skin on a plain ground.
std::string portraitSprite(Rgb hair, Rgb ground) {
    constexpr std::uint16_t w = 40, h = 44;
    std::vector<std::uint16_t> px;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float dx = float(x) - 19.5f, dy = float(y) - 22.0f;
            const bool head = dx * dx / 144.0f + dy * dy / 225.0f <= 1.0f;
            const bool hairPart = head && (dy < -6 || std::fabs(dx) > 9);
            const bool eye = (std::fabs(dx + 5) < 2 || std::fabs(dx - 5) < 2) && std::fabs(dy + 1) < 2;
            const bool mouth = std::fabs(dx) < 4 && std::fabs(dy - 8) < 1;
            Rgb c = ground;
            if (y >= 38) c = {70, 70, 110};
            if (head) c = hairPart ? hair : (eye || mouth ? Rgb{40, 30, 30} : Rgb{232, 190, 160});
            if (x == 0 || y == 0 || x == w - 1 || y == h - 1) c = {30, 26, 22};
            px.push_back(shade(c, 1.0f));
        }
    return writeSprite({rawFrame(w, h, 0xFFFFFFFFu, px)});
}

// --- the scripts --------------------------------------------------------------------

std::string mainScript() {
    return std::string(
               "// The sample project: a hall, a line, a board, a door into the cellar,\n"
               "// where Mira and Bran fight three rats.\n"
               "game sample_quest {\n"
               "    start = hall;\n"
               "    party = [mira, bran];\n"
               "    exp_levels = [0, 100, 300, 600];\n"
               "    music = Music(level_up = \"up\", battle_enter = \"enter\", battle = \"fight\", boss = \"boss\");\n"
               "    anims = Anims(fight_look = \"look\", fight_look_two_handed = \"look2\", hide_back = \"hide\");\n"
               "    holds = Holds(one_hand = \"hand\", two_hands = \"hands\", back = \"back\");\n"
               "}\n") +
           projectUiRows() +
           "Action(name = \"Read\", classic_id = 11);\n"
           "Pattern(name = \"reach\", rays = \"1,0,s,0,100 -1,0,s,0,100 0,1,s,0,100 0,-1,s,0,100\", effects = \"0,0\","
           " classic_id = 1014, wide = false);\n"
           "\n"
           "// The leader is the hero selected when the hall starts.\n"
           "Campaign(level = \"hall\", leader = \"mira\");\n"
           "hero mira { hp = 40; max_hp = 40; walk_range = 4; accuracy = 100; portrait = \"mira\"; mesh = \"mira\"; }\n"
           "hero bran { hp = 36; max_hp = 36; walk_range = 4; accuracy = 100; portrait = \"bran\"; mesh = \"bran\"; }\n";
}

// The heroes' weapons in hand, in the hall where the party starts and in the
// cellar when the battle is started alone. Arriving from the hall, the party
// brings its own, and the cellar's copies of the same name are those.
std::string heroWeapons() {
    return "    weapon sword { owner = \"mira\"; place = 11; attack_zone = reach; max_damage = 14; }\n"
           "    weapon sling { owner = \"bran\"; place = 11; attack_zone = reach; max_damage = 10; }\n";
}

std::string hallScript() {
    return "// The hall: the party's first words, a board to read and the cellar door.\n"
           "component Arrival for level {\n"
           "    fn OnEnter() { scene::Start(\"arrival\"); }\n"
           "}\n"
           "\n"
           "component Board for area {\n"
           "    fn Read(who) { print(who + \" reads the board\"); }\n"
           "}\n"
           "\n"
           "component CellarDoor for area {\n"
           "    fn OnExit() { level::Load(\"cellar\"); }\n"
           "}\n"
           "\n"
           "level hall {\n"
           "    attach Arrival();\n"
           "    area board { areaname = \"board\"; examine = \"Notices: rats in the cellar, a reward for each.\"; action = Read;"
           " attach Board(); }\n"
           "    area door { areaname = \"door\"; islevelswitch = 1; attach CellarDoor(); }\n" +
           heroWeapons() +
           "}\n"
           "\n"
           "scene arrival {\n"
           "    dialog::Open(\"arrival_talk\");\n"
           "    dialog::Say(0);\n"
           "}\n"
           "\n"
           "dialog arrival_talk {\n"
           "    Line(who = \"mira\", text = \"Listen: scratching under the floor. The cellar door is over there.\");\n"
           "}\n";
}

std::string cellarScript() {
    return "// The cellar: the heroes with their weapons, stones for the sling and a\n"
           "// salve; three rats, each planned by its AI profile.\n"
           "// The cellar's own outcome, so that the battle log ends with it.\n"
           "component RatHunt for level {\n"
           "    fn Outcome() {\n"
           "        if (!fighter::IsAlive(\"mira\") || !fighter::IsAlive(\"bran\")) { return \"lost\"; }\n"
           "        if (!fighter::IsAlive(\"rat_one\") && !fighter::IsAlive(\"rat_two\") && !fighter::IsAlive(\"rat_three\")) {\n"
           "            return \"won\";\n"
           "        }\n"
           "        return nil;\n"
           "    }\n"
           "}\n"
           "\n"
           "battle cellar {\n"
           "    attach RatHunt();\n"
           "    placement = [Place(who = mira, tile = [1, 2]), Place(who = bran, tile = [1, 3])];\n" +
           heroWeapons() +
           "    item stones { kind = 10; count = 12; classic_id = 40; owner = \"bran\"; }\n"
           "    item salve { kind = 20; hp = 25; count = 2; owner = \"mira\"; }\n"
           "    fighter rat_one { hp = 6; max_hp = 6; walk_range = 3; mesh = \"rat\"; tile = [4, 2]; }\n"
           "    fighter rat_two { hp = 6; max_hp = 6; walk_range = 3; mesh = \"rat\"; tile = [6, 1]; }\n"
           "    fighter rat_three { hp = 6; max_hp = 6; walk_range = 3; mesh = \"rat\"; tile = [6, 4]; }\n"
           "    weapon bite_one { owner = \"rat_one\"; place = 11; attack_zone = reach; max_damage = 4; }\n"
           "    weapon bite_two { owner = \"rat_two\"; place = 11; attack_zone = reach; max_damage = 4; }\n"
           "    weapon bite_three { owner = \"rat_three\"; place = 11; attack_zone = reach; max_damage = 4; }\n"
           "}\n"
           "\n"
           "AiProfile(fighter = \"rat_one\", scoring = \"torvik\");\n"
           "AiProfile(fighter = \"rat_two\", scoring = \"torvik\");\n"
           "AiProfile(fighter = \"rat_three\", scoring = \"torvik\");\n";
}

// The UI's sprite sets, glyph sheets, fonts and text atlas of the sample
// game, as the project's own assets at their logical paths.
void addUiAssets(std::vector<SampleProjectFile>& files) {
    for (SampleArchiveEntry& entry : sampleGameEntries()) {
        std::string name = entry.entryName;
        std::replace(name.begin(), name.end(), '\\', '/');
        std::string logical;
        if (entry.archivePath == "common/sprite.dat") logical = "sprites/" + name;
        else if (entry.archivePath == "common/other.dat" && name.ends_with(".fnt")) logical = "fonts/" + name;
        else if (entry.archivePath == "common/other.dat" && name.starts_with("gfx_3d/textures/3d_msg"))
            logical = "textures/" + name.substr(std::string("gfx_3d/textures/").size());
        if (!logical.empty()) files.push_back({"src/assets/" + logical, std::move(entry.bytes)});
    }
}

void addLevel(std::vector<SampleProjectFile>& files, const std::string& level, std::string background,
              std::string areas, std::string grid, float warmth) {
    const std::string folder = "src/assets/levels/" + level + "/";
    files.push_back({folder + "background.bkg", std::move(background)});
    files.push_back({folder + "background.cfg", backgroundConfigText({{"gscale", 150}, {"g0", 57000}, {"g1", 28000}})});
    // The farthest depth everywhere: the painted room hides no model in it.
    files.push_back({folder + "background.zbf", uniformDepthBufferBytes(kWidth, kHeight, 0xFFFF)});
    files.push_back({folder + "walk.wm", floorWalkMap()});
    files.push_back({folder + "lights.lts", roomLights(warmth)});
    if (!areas.empty()) files.push_back({folder + "areas.ar", std::move(areas)});
    if (!grid.empty()) files.push_back({folder + "grid.cm", std::move(grid)});
}

}  // namespace

std::vector<SampleProjectFile> sampleProjectFiles() {
    std::vector<SampleProjectFile> files;
    files.push_back({"halvren.mod", "format = hvs\n"});
    files.push_back({"src/main.hvs", mainScript()});
    files.push_back({"src/locations/hall.hvs", hallScript()});
    files.push_back({"src/battles/cellar.hvs", cellarScript()});

    // The board on the wall, the door with the floor before it, and the
    // entrance where the party stands at the start, in background points.
    const std::string areas = areasText({{"board", {{176, 104, 0}, {270, 104, 0}, {270, 176, 0}, {176, 176, 0}}, true, {223, 280}},
                                         {"door", {{394, 118, 0}, {476, 118, 0}, {476, 262, 0}, {394, 262, 0}}, true, {435, 272}},
                                         {"entrance", {{250, 400, 0}, {390, 400, 0}, {390, 450, 0}, {250, 450, 0}}, true, {320, 425}}});
    addLevel(files, kSampleProjectLocation, paintBackground(hallPixel), areas, "", 1.0f);

    // Turned so that the camera sees it square: tile (0, 0) starts at the
    // background point (128, 262), tiles 48 × 35 points on the floor.
    GridSpec grid;
    grid.centerX = 306.8f;
    grid.centerY = 275.4f;
    grid.rotation = -0.5235988f;
    grid.xSize = 48;
    grid.ySize = 50;
    grid.rows = {"........", "........", "........", "........", "........"};
    addLevel(files, kSampleProjectBattle, paintBackground(cellarPixel), "", gridText(grid), 0.8f);

    const std::array<std::pair<const char*, Rgb>, 3> figures = {
        {{"mira", {60, 110, 200}}, {"bran", {190, 70, 50}}, {"rat", {110, 100, 90}}}};
    for (const auto& [name, colour] : figures) {
        const std::string n = name;
        files.push_back({"src/assets/models/" + n + ".msh", mshBytes(boxFigure(n, n == "rat" ? 0.35f : 0.65f))});
        files.push_back({"src/assets/models/" + n + ".ani", figureClips()});
        files.push_back({"src/assets/models/" + n + ".bfr", bfrBytes(30, 1)});
        files.push_back({"src/assets/textures/" + n + ".3df", flatTexture(colour)});
    }
    files.push_back({"src/assets/sprites/icons/mira.spr", portraitSprite({60, 40, 30}, {90, 130, 200})});
    files.push_back({"src/assets/sprites/icons/bran.spr", portraitSprite({200, 150, 60}, {200, 110, 90})});
    addUiAssets(files);
    files.push_back({"demo.input", sampleProjectDemoInput() + "\n"});
    return files;
}

// The view scrolls 50 points down to follow the party, so a background point
// (x, y) is clicked at (x, y - 50); tile (c, r) of the cellar is clicked at
// (152 + 48 c, 245 + 35 r). The battle, turn by turn: Mira walks to 2,1 and
// strikes rat_one on 3,1 (attack mode armed by the right click); the kill
// gives her a level, and its sheet slides in and holds every other click
// until its Accept (340,400) sends it out; the rats' turn; Mira strikes
// rat_two, which came to 3,1, then the right click ends attack mode, Bran is
// selected on 0,3, walks to 4,3, and with the pointer over rat_three on 4,2
// the shot is taken before he strikes it; his kill gives him a level, and
// his sheet is accepted too.
std::string sampleProjectDemoInput() {
    return "W; w 1; c 223,115; w 150; c 435,170; w 550; "
           "c 248,281; w 160; r 320,200; c 296,281; w 120; c 340,400; w 40; p e; w 600; "
           "c 296,281; w 120; r 320,200; c 152,351; w 30; c 344,351; w 220; "
           "m 344,316; w 2; s shot.png; w 1; r 320,200; c 344,316; w 120; c 340,400; w 180; q";
}

}  // namespace halvren::testing
