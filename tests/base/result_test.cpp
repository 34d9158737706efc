#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>

#include "base/result.h"

namespace halvren {
namespace {

struct Pair {
    int a;
    char b;
};

// Values that copy as bytes and values that own memory keep the value or
// the error through copies, moves and valueOr alike.
TEST(Result, HoldsTheValueOrTheErrorThroughCopies) {
    Result<Pair> pair = Pair{-7, 'x'};
    Result<Pair> copy = pair;
    ASSERT_TRUE(copy.ok());
    EXPECT_EQ(copy->a, -7);
    EXPECT_EQ(copy->b, 'x');
    copy = Error::OutOfMemory;
    EXPECT_FALSE(copy);
    EXPECT_EQ(copy.error(), Error::OutOfMemory);
    EXPECT_EQ(copy.valueOr(Pair{1, 'y'}).a, 1);
    EXPECT_EQ(pair.valueOr(Pair{1, 'y'}).a, -7);

    Result<std::string> text = std::string(100, 'k');
    Result<std::string> textCopy = text;
    EXPECT_EQ(*textCopy, std::string(100, 'k'));
    EXPECT_EQ(*text, std::string(100, 'k'));
    Result<std::string> failed = Error::ScriptFault;
    textCopy = failed;
    EXPECT_EQ(textCopy.error(), Error::ScriptFault);
    EXPECT_EQ(failed.valueOr("none"), "none");

    Result<std::unique_ptr<int>> owned = std::make_unique<int>(5);
    std::unique_ptr<int> taken = *std::move(owned);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(*taken, 5);

    // A value that copies as bytes keeps the Result copyable as bytes.
    static_assert(std::is_trivially_copyable_v<Result<Pair>>);
}

Result<int> half(int n) {
    if (n % 2 != 0) return Error::BadData;
    return n / 2;
}

Result<int> quarter(int n) {
    HV_TRY_ASSIGN(int h, half(n));
    return half(h);
}

TEST(Result, TryAssignPassesTheFirstError) {
    EXPECT_EQ(*quarter(12), 3);
    EXPECT_EQ(quarter(6).error(), Error::BadData);
    EXPECT_EQ(quarter(5).error(), Error::BadData);
}

}  // namespace
}  // namespace halvren
