// The process's start code: builds the argument list, runs the engine's
// entry function and turns its error into the exit status.
#include <string>
#include <vector>

#include "app/start/startup.h"
#include "base/log.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv, argv + argc);
    halvren::Status status = halvren::app::runMain(args);
    if (!status) {
        halvren::logErrorf(halvren::errorName(status.error()));
        return 1;
    }
    return 0;
}
