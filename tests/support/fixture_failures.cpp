// In a test program a fixture writer's failure is a failure of the running
// test, not the end of the whole program.
#include <gtest/gtest.h>

#include "support/byte_writer.h"

namespace halvren::testing {
namespace {

void addTestFailure(const std::string& message) { ADD_FAILURE() << "fixture: " << message; }

const bool installed = [] {
    setFixtureFailureReporter(addTestFailure);
    return true;
}();

}  // namespace
}  // namespace halvren::testing
