#pragma once

// Where tests find the program, the source tree and the sample game. The paths
// live in one generated source, not on every compile line, so objects built in
// one folder are the compiler cache's hits in another.
namespace halvren::test {
const char* binaryPath();
const char* sourceDir();
const char* sampleGameDir();
}  // namespace halvren::test

#define HALVREN_BINARY (::halvren::test::binaryPath())
#define HALVREN_SOURCE_DIR (::halvren::test::sourceDir())
#define HALVREN_SAMPLE_GAME (::halvren::test::sampleGameDir())
