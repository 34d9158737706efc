#include "support/game_folder.h"

#include "support/byte_writer.h"
#include "support/dat_writer.h"

namespace halvren::testing {

void writeVardunFolder(const std::string& folder, const std::string& level) {
    writeDatArchive(folder + "/dat/common/other.dat", {{"gfx_3d\\textures\\wall.3df", "3df"}});
    writeDatArchive(folder + "/dat/" + level + "/sprite.dat", {{"background\\" + level + ".jpg", "jpeg"}});
}

void writeProjectFolder(const std::string& folder, const std::string& manifest) {
    writeFixtureFile(folder + "/halvren.mod", manifest);
    writeFixtureFile(folder + "/src/main.hvs", "// main\n");
}

}  // namespace halvren::testing
