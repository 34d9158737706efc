/*
 * Makes huge test files cheaply, and measures memory by reading the process's high-water mark
 * before and after a callback.
 */
#include "support/sparse_file.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

namespace halvren::testing {

namespace {

std::uint64_t peakResidentBytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<std::uint64_t>(usage.ru_maxrss) * 1024;  // Linux counts KiB
}

}  // namespace

void writeSparseFile(const std::string& path, std::string_view head, std::uint64_t size) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) throw std::runtime_error("cannot create " + path);
    // A short write counts as a failure and skips the ftruncate, which sets the exact length: a
    // size below head.size() would cut the head.
    bool ok = ::write(fd, head.data(), head.size()) == static_cast<ssize_t>(head.size()) &&
              ::ftruncate(fd, static_cast<off_t>(size)) == 0;
    ::close(fd);
    // Thrown only after the close, so that the descriptor does not leak.
    if (!ok) throw std::runtime_error("cannot write " + path);
}

std::uint64_t peakMemoryGrowth(const std::function<void()>& run) {
    const std::uint64_t before = peakResidentBytes();
    run();
    const std::uint64_t after = peakResidentBytes();
    // The mark never falls: after an earlier peak of 100 MiB, a run that reaches 80 MiB gives 0.
    return after > before ? after - before : 0;
}

}  // namespace halvren::testing
