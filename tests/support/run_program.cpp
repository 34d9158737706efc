/*
 * Runs a child program for a test and gathers its output, exit code and peak memory. runHalvren
 * only adds a headless environment and hands over to runProgram, which forks, sets up the child's
 * streams, folder and variables, and execs. The parent collects both pipes through drain until
 * they end or the time runs out, then reaps the child.
 */
#include "support/run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include "support/test_paths.h"

namespace halvren::testing {

namespace {

// Makes one read of at most 4096 bytes; the poll loop comes back for the rest. End of file or a
// real error clears `open`, while EINTR and EAGAIN leave it set so that the read is tried again.
void drain(int fd, std::string& out, bool& open) {
    char buffer[4096];
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) out.append(buffer, static_cast<std::size_t>(n));
    else if (n == 0 || (errno != EINTR && errno != EAGAIN)) open = false;
}

}  // namespace

ProgramRun runProgram(const std::string& program, const std::vector<std::string>& args,
                      const ProgramOptions& options) {
    int outPipe[2];
    int errPipe[2];
    if (::pipe(outPipe) != 0 || ::pipe(errPipe) != 0) return {};
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(outPipe[1], 1);
        ::dup2(errPipe[1], 2);
        ::close(outPipe[0]);
        ::close(errPipe[0]);
        int devNull = ::open("/dev/null", O_RDONLY);
        if (devNull >= 0) ::dup2(devNull, 0);
        // The folder changes before execv, so a relative program path is looked up from the new
        // folder. _exit ends the forked copy without running the test's own exit handlers.
        if (!options.workingFolder.empty() && ::chdir(options.workingFolder.c_str()) != 0) _exit(126);
        for (const auto& [name, value] : options.env) {
            if (value) ::setenv(name.c_str(), value->c_str(), 1);
            else ::unsetenv(name.c_str());
        }
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        _exit(127);
    }
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    ProgramRun run;
    bool outOpen = true;
    bool errOpen = true;
    // The guard is against hangs only: a sanitizer build runs many times
    // slower, so it stretches the guard with HALVREN_TEST_TIME_SCALE.
    int scale = 1;
    // Text that is no number reads as 0 and is clamped to 1.
    if (const char* text = std::getenv("HALVREN_TEST_TIME_SCALE")) scale = std::clamp(std::atoi(text), 1, 100);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.timeoutSeconds * scale);
    while (outOpen || errOpen) {
        pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
        // The 100 ms limit lets the deadline be checked even while the child prints nothing.
        int ready = ::poll(fds, 2, 100);
        if (ready > 0) {
            if (outOpen && (fds[0].revents & (POLLIN | POLLHUP))) drain(outPipe[0], run.stdoutText, outOpen);
            if (errOpen && (fds[1].revents & (POLLIN | POLLHUP))) drain(errPipe[0], run.stderrText, errOpen);
        }
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            break;
        }
    }
    ::close(outPipe[0]);
    ::close(errPipe[0]);
    int status = 0;
    struct rusage usage {};
    ::wait4(pid, &status, 0, &usage);
    run.peakKilobytes = static_cast<long>(usage.ru_maxrss);
    // A child ended by a signal, such as the SIGKILL at the deadline, gives -1; a failed execv
    // gives 127.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

ProgramRun runHalvren(const std::vector<std::string>& args, const ProgramOptions& options) {
    ProgramOptions headless = options;
    // emplace keeps an entry that is already there, so the caller's own value for these variables
    // wins.
    headless.env.emplace("SDL_VIDEODRIVER", "offscreen");
    headless.env.emplace("SDL_AUDIODRIVER", "dummy");
    headless.env.emplace("DISPLAY", std::nullopt);
    return runProgram(HALVREN_BINARY, args, headless);
}

}  // namespace halvren::testing
