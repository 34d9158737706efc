// Any bytes as a .dat archive and as a .hvp package: a named error or an open
// archive whose every entry reads, never a crash or an out-of-bounds read.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/fs.h"
#include "data/archive/dat_archive.h"
#include "data/archive/package_archive.h"

namespace {

// A scratch folder of the process, removed at exit.
char scratchName[] = "/tmp/halvren-fuzz-XXXXXX";

void removeScratch() {
    std::string file = std::string(scratchName) + "/a.bin";
    ::unlink(file.c_str());
    ::rmdir(scratchName);
}

const std::string& scratchFolder() {
    static const std::string folder = [] {
        if (!::mkdtemp(scratchName)) std::abort();
        std::atexit(removeScratch);
        return std::string(scratchName);
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace halvren;
    const std::string& folder = scratchFolder();
    if (!fs::writeFile(folder + "/a.bin", std::string_view(reinterpret_cast<const char*>(data), size))) return 0;
    if (auto dat = data::openDatArchive(folder, "a.bin")) {
        for (const data::DatEntry& entry : dat->entries) {
            (void)data::readArchiveEntry(*dat, entry);
            (void)dat->findEntry(entry.name);
        }
    }
    if (auto package = data::openPackageArchive(folder, "a.bin")) {
        for (const data::PackageArchiveEntry& entry : package->entries) {
            (void)data::readPackageEntry(*package, entry);
            (void)package->findEntry(entry.name);
        }
    }
    return 0;
}
