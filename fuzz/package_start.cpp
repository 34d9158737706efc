// Any bytes as a .hvp package started from a project's mods/ folder: the
// manifest, the script collection and the project load give a named error or
// a loaded project, never a crash or a read the package's size cannot hold.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/start/start_path.h"
#include "base/fs.h"
#include "base/log.h"
#include "rules/project.h"

namespace {

// <scratch>/mods/a.hvp beside the game folder <scratch>/vardun/dat that a
// manifest's "game = vardun" names.
char scratchName[] = "/tmp/halvren-fuzz-XXXXXX";

std::string scratchPath(const char* tail) { return std::string(scratchName) + tail; }

void removeScratch() {
    ::unlink(scratchPath("/mods/a.hvp").c_str());
    for (const char* folder : {"/mods", "/vardun/dat", "/vardun", ""}) ::rmdir(scratchPath(folder).c_str());
}

const std::string& packagePath() {
    static const std::string path = [] {
        if (!::mkdtemp(scratchName)) std::abort();
        for (const char* folder : {"/mods", "/vardun", "/vardun/dat"}) {
            if (::mkdir(scratchPath(folder).c_str(), 0700) != 0) std::abort();
        }
        std::atexit(removeScratch);
        return scratchPath("/mods/a.hvp");
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace halvren;
    setLogLevel(LogLevel::none);
    const std::string& path = packagePath();
    if (!fs::writeFile(path, std::string_view(reinterpret_cast<const char*>(data), size))) return 0;
    (void)app::openStartPath(path, std::nullopt);
    rules::closeLoadedProject();
    return 0;
}
