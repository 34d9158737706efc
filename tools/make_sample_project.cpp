// Writes the sample project that the main job plays. The project is written
// whole into FOLDER.tmp and moved into place only when every file is written,
// so a failure never leaves a half-written project where the old one was.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "support/sample_project.h"

namespace {

namespace fsys = std::filesystem;

bool writeFile(const fsys::path& path, const std::string& bytes, std::string& why) {
    std::error_code error;
    fsys::create_directories(path.parent_path(), error);
    if (error) {
        why = error.message();
        return false;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        why = "write failed";
        return false;
    }
    return true;
}

int fail(const fsys::path& staging, const std::string& what, const std::string& why) {
    std::fprintf(stderr, "make_sample_project: %s: %s\n", what.c_str(), why.c_str());
    std::error_code ignored;
    fsys::remove_all(staging, ignored);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_sample_project FOLDER\n");
        return 2;
    }
    const fsys::path folder = argv[1];
    const fsys::path staging = folder.string() + ".tmp";
    std::error_code error;
    fsys::remove_all(staging, error);
    if (error) return fail(staging, staging.string(), error.message());
    for (const halvren::testing::SampleProjectFile& file : halvren::testing::sampleProjectFiles()) {
        std::string why;
        if (!writeFile(staging / file.path, file.bytes, why)) return fail(staging, (folder / file.path).string(), why);
    }
    fsys::remove_all(folder, error);
    if (error) return fail(staging, folder.string(), error.message());
    fsys::rename(staging, folder, error);
    if (error) return fail(staging, folder.string(), error.message());
    return 0;
}
