/*
 * Writes a plain and a block row warning at two log levels: at warn each gives one line, with the
 * block's kind and name before the row name in the second form, and at none nothing is written.
 */
#include "rules/row_warnings.h"

#include <gtest/gtest.h>

#include "base/log.h"
#include "rules/rows/row_call.h"

namespace halvren::rules {
namespace {

TEST(RowWarnings, Lines) {
    LogLevel saved = logLevel();
    setLogLevel(LogLevel::warn);
    {
        LogCapture capture;
        logRowWarning({"v.hvs", 3, {}, {}, "Value", rowErrorText(RowError::unknownName)});
        logBlockRowWarning({"game.hvs", 12, "fighter", "c_nato", "Resist", rowErrorText(RowError::unknownResistance)});
        EXPECT_EQ(capture.text(),
                  "warning: rules v.hvs:3: Value: unknown name\n"
                  "warning: rules game.hvs:12: fighter c_nato: Resist: unknown resistance word\n");
    }
    setLogLevel(LogLevel::none);
    {
        LogCapture capture;
        logRowWarning({"v.hvs", 3, {}, {}, "Value", "unknown name"});
        logBlockRowWarning({"v.hvs", 3, "a", "b", "Value", "unknown name"});
        EXPECT_EQ(capture.text(), "");
    }
    // The level is global, so later tests get back the one found here.
    setLogLevel(saved);
}

}  // namespace
}  // namespace halvren::rules
