/*
 * Writes minimal installed-game and project folders and supplies the script rows a project needs.
 * The script texts are plain strings meant to be joined: the UI rows stand apart from the game
 * block, so a test can pair them with a block of its own.
 */
#include "support/game_folder.h"

#include "support/byte_writer.h"
#include "support/dat_writer.h"

namespace halvren::testing {

void writeVardunFolder(const std::string& folder, const std::string& level) {
    // The entries' contents are short plain text, so only their names are of use to a test.
    writeDatArchive(folder + "/dat/common/other.dat", {{"gfx_3d\\textures\\wall.3df", "3df"}});
    writeDatArchive(folder + "/dat/" + level + "/sprite.dat", {{"background\\" + level + ".jpg", "jpeg"}});
}

std::string projectUiRows() {
    return "Windows(skills = place(at = [5.0, 40.0], from = [-150.0, 40.0], size = [143.0, 323.0]), skills_inventory = [16.0, 75.0], stats = place(at = [450.0, 60.0], from = [700.0, 50.0], size = [185.0, 336.0]), stats_inventory = [450.0, 10.0], level_up = [250.0, 40.0]);\n"
           "MainMenu(model = \"menu\", anim = \"menu\", light = \"vardun-light.3df\", circle = \"white_circle.3df\", flare = \"menuflare.3df\", lens = \"lens.3df\", lens2 = \"lens2.3df\", arrow = \"strzalka.3df\", cursor = \"kursor.3df\", font = \"3d_menu\", glow = \"3d_menug\", start_y = tunable(name = \"MENU_START_Y\", d = 220), h_space = tunable(name = \"MENU_H_SPACE\", d = 47));\n"
           "UiSounds();\n";
}

const char* requiredProjectRows() {
    // Static, because the function returns a pointer into this string; a local one would leave the
    // caller with a dangling pointer.
    static const std::string rows = std::string(
        "game quest {\n"
        "    start = level::town;\n"
        "    music = Music(level_up = \"up\", battle_enter = \"enter\");\n"
        "    anims = Anims(fight_look = \"look\", fight_look_two_handed = \"look2\", hide_back = \"hide\");\n"
        "    holds = Holds(one_hand = \"hand\", two_hands = \"hands\", back = \"back\");\n"
        "}\n") + projectUiRows();
    return rows.c_str();
}

// Both arguments are pasted in as script text, unquoted and unchecked, so `start` has to be a full
// expression such as level::town. The result holds the game block alone; the UI rows have to be
// added by the caller.
std::string battleGameBlock(const std::string& start, const std::string& party) {
    return "game quest {\n"
           "    start = " + start + ";\n"
           "    party = [" + party + "];\n"
           "    music = Music(level_up = \"up\", battle_enter = \"enter\", battle = \"fight\", boss = \"boss\");\n"
           "    anims = Anims(fight_look = \"look\", fight_look_two_handed = \"look2\", hide_back = \"hide\");\n"
           "    holds = Holds(one_hand = \"hand\", two_hands = \"hands\", back = \"back\");\n"
           "}\n";
}

void writeProjectFolder(const std::string& folder, const std::string& manifest) {
    writeFixtureFile(folder + "/halvren.mod", manifest);
    writeFixtureFile(folder + "/src/main.hvs", std::string("// main\n") + requiredProjectRows());
}

}  // namespace halvren::testing
