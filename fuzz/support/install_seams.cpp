// Every fuzz target starts with the engine's seams installed, as the program does.
#include <cstddef>
#include <cstdint>

#include "app/start/seams.h"

// A target's one-time set-up, run here so that the time it takes is not
// counted against the first input's time limit.
extern "C" __attribute__((weak)) void halvrenFuzzSetUp();

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    halvren::app::installSeams();
    if (halvrenFuzzSetUp != nullptr) halvrenFuzzSetUp();
    return 0;
}
