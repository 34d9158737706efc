#pragma once

// Every seam of the engine in one place: the hooks that lower floors declare
// and higher floors fill, and the bodies of the natives, entered by each
// floor that owns some. The program, the tools, the tests and the benchmarks
// call installSeams first thing.

#include <string>
#include <vector>

namespace halvren::app {

// Installs every seam; a second call does nothing. With HALVREN_CHECK_SEAMS
// set in the environment it then prints "seams: all set" or "seams: unset:
// <names>" on standard error.
void installSeams();

// The seams left unset, and the faults of the native bodies
// (core::nativeBodyFaults); empty once installSeams has run.
std::vector<std::string> unsetSeams();

}  // namespace halvren::app
