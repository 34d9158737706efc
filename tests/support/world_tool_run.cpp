#include "support/world_tool_run.h"

#include "base/fs.h"

namespace halvren::testing {

std::string worldToolPath() {
    std::string path = HALVREN_BINARY;
    return path.substr(0, path.find_last_of('/') + 1) + "world_tool";
}

std::optional<std::string> worldToolGolden(const std::string& name) {
    auto text = fs::readFile(std::string(HALVREN_SOURCE_DIR) + "/tests/projects/world/golden/" + name);
    if (!text) return std::nullopt;
    return *text;
}

}  // namespace halvren::testing
