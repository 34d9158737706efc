#pragma once

namespace halvren::testing {

// Makes the program's folder reads fail: after `goodReads` more entries the
// next read gives no entry with `error` in errno, once, in this thread.
// Works by standing in for the C library's readdir in the test program.
void failFolderReadAfter(int goodReads, int error);

}  // namespace halvren::testing
