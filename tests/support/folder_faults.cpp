#include "support/folder_faults.h"

#include <dirent.h>
#include <dlfcn.h>

#include <cerrno>

namespace halvren::testing {
namespace {

thread_local int readsLeft = -1;
thread_local int failWith = 0;

}  // namespace

void failFolderReadAfter(int goodReads, int error) {
    readsLeft = goodReads;
    failWith = error;
}

}  // namespace halvren::testing

// Stands in for the C library's readdir in the test program and passes every
// call on, except the one failure armed above.
extern "C" struct dirent* readdir(DIR* dir) {
    using Readdir = struct dirent* (*)(DIR*);
    static const Readdir real = reinterpret_cast<Readdir>(dlsym(RTLD_NEXT, "readdir"));
    if (halvren::testing::readsLeft == 0) {
        halvren::testing::readsLeft = -1;
        errno = halvren::testing::failWith;
        return nullptr;
    }
    if (halvren::testing::readsLeft > 0) --halvren::testing::readsLeft;
    return real(dir);
}
