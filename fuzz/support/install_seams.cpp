// Every fuzz target starts with the engine's seams installed, as the program does.
#include <cstddef>
#include <cstdint>

#include "app/seams.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    halvren::app::installSeams();
    return 0;
}
