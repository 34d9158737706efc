#include "support/sample_archives.h"
#include "support/sample_game.h"

namespace halvren::testing {

void writeSampleGame(const std::string& folder) { writeSampleArchives(folder + "/dat", sampleGameEntries()); }

}  // namespace halvren::testing
