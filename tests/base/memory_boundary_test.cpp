/*
 * Runs callables through withMemoryBoundary and checks that a failed allocation comes out as an
 * error value, while returned values and errors arrive unchanged.
 */
#include "base/memory_boundary.h"

#include <gtest/gtest.h>

#include <string>

namespace halvren {
namespace {

TEST(MemoryBoundary, BadAllocInsideBecomesOutOfMemory) {
    int depth = 0;
    auto deep = [&]() -> Result<int> {
        ++depth;
        throw std::bad_alloc();
    };
    Result<int> value = withMemoryBoundary(deep);
    ASSERT_FALSE(value.ok());
    EXPECT_EQ(value.error(), Error::OutOfMemory);
    // The callable ran once; the boundary does not try it again.
    EXPECT_EQ(depth, 1);

    // std::bad_array_new_length derives from std::bad_alloc, so it must end as the same error.
    Status status = withMemoryBoundary([]() -> Status { throw std::bad_array_new_length(); });
    EXPECT_EQ(status.error(), Error::OutOfMemory);
}

TEST(MemoryBoundary, ResultsAndErrorsPassThrough) {
    EXPECT_EQ(*withMemoryBoundary([]() -> Result<std::string> { return std::string("kept"); }), "kept");
    EXPECT_EQ(withMemoryBoundary([]() -> Status { return Error::BadData; }).error(), Error::BadData);
    EXPECT_TRUE(withMemoryBoundary([]() -> Status { return {}; }).ok());
}

}  // namespace
}  // namespace halvren
