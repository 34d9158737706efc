#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace halvren::testing {

struct ProgramRun {
    int exitCode = -1;
    std::string stdoutText;
    std::string stderrText;
    long peakKilobytes = 0;  // the child's largest resident size
};

struct ProgramOptions {
    // Variables set for the child; a value of nullopt removes the variable.
    std::map<std::string, std::optional<std::string>> env;
    std::string workingFolder;  // empty: the test's own
    int timeoutSeconds = 60;
};

// Runs build/halvren with the arguments, in a headless environment
// (offscreen video, dummy audio, no DISPLAY), and waits for it.
ProgramRun runHalvren(const std::vector<std::string>& args, const ProgramOptions& options = {});

// Runs any program the same way.
ProgramRun runProgram(const std::string& program, const std::vector<std::string>& args,
                      const ProgramOptions& options = {});

}  // namespace halvren::testing
