/*
 * Gives tests a private folder and temporary environment values, both undone by destructors;
 * write, read and exists all resolve their names through file().
 */
#include "support/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace halvren::testing {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "halvren-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern holds the real folder name afterwards.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::file(std::string_view relative) const { return path_ + "/" + std::string(relative); }

void TempDir::write(std::string_view relative, std::string_view bytes) const {
    std::filesystem::path target = file(relative);
    std::filesystem::create_directories(target.parent_path());
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string TempDir::read(std::string_view relative) const {
    std::ifstream in(file(relative), std::ios::binary);
    std::stringstream buffer;
    // A missing file and an empty one both come back as empty text; exists() tells them apart.
    buffer << in.rdbuf();
    return buffer.str();
}

bool TempDir::exists(std::string_view relative) const { return std::filesystem::exists(file(relative)); }

ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) {
        hadValue_ = true;
        // Copied before setenv, which may invalidate the pointer getenv returned.
        oldValue_ = old;
    }
    if (value) setenv(name, value, 1);
    else unsetenv(name);
}

ScopedEnv::~ScopedEnv() {
    // hadValue_ separates a variable that was set to empty text from one that was not set.
    if (hadValue_) setenv(name_.c_str(), oldValue_.c_str(), 1);
    else unsetenv(name_.c_str());
}

}  // namespace halvren::testing
