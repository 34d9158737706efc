/*
 * Captures what the log functions write and compares it as whole text, first under each level of a
 * table, then for lines joined from several arguments.
 */
#include "base/log.h"

#include <gtest/gtest.h>

namespace halvren {
namespace {

class LogLevelTest : public ::testing::Test {
protected:
    // The level is program-wide, and the test of the prefixes sets none itself: a leaked `none`
    // would silence its warnings.
    void TearDown() override { setLogLevel(LogLevel::warn); }
};

TEST_F(LogLevelTest, LevelsFilterLines) {
    struct Case {
        LogLevel level;
        const char* expected;
    };
    const Case cases[] = {
        {LogLevel::none, ""},
        {LogLevel::warn, "error: e\nwarning: w\n"},
        {LogLevel::info, "error: e\nwarning: w\ninfo: i\n"},
    };
    for (const Case& c : cases) {
        setLogLevel(c.level);
        // Made anew for each level, so the text holds this round's lines alone.
        LogCapture capture;
        logErrorf("e");
        logWarningf("w");
        logInfof("i");
        EXPECT_EQ(capture.text(), c.expected);
    }
}

TEST_F(LogLevelTest, PrefixesAreWrittenWhole) {
    LogCapture capture;
    logAudioWarning("no device");
    logWarningf("sound ", "boom", ": ", errorName(Error::BadAudio));
    EXPECT_EQ(capture.text(), "warning: audio: no device\nwarning: sound boom: BadAudio\n");
}

}  // namespace
}  // namespace halvren
