// The battle log writer: pieces into a fixed buffer, the operation asked
// for what does not fit, a failed write dropping the rest of its line only.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>

#include "battle/texts/battle_log.h"
#include "battle/state/battle_state.h"
#include "support/failing_allocation.h"

namespace halvren::battle {
namespace {

using state::BattleLogWriter;

// A sink that takes at most `room` bytes a call, and fails its call number `failOn`
// (1 the first) with an error or by taking nothing. A failing call leaves the buffer.
struct TestSink {
    enum class Failure { none, error, takesNothing };
    std::string out;
    std::uint64_t room = UINT64_MAX;
    int failOn = 0;
    Failure failure = Failure::none;
    int calls = 0;

    static Result<std::uint64_t> flushAndWrite(BattleLogWriter& writer, std::string_view piece) {
        TestSink& sink = *static_cast<TestSink*>(writer.context());
        if (++sink.calls == sink.failOn && sink.failure == Failure::error) return Error::InputOutput;
        if (sink.calls == sink.failOn && sink.failure == Failure::takesNothing) return std::uint64_t{0};
        sink.out += writer.buffered();
        writer.emptyBuffer();
        const std::size_t taken = std::min<std::uint64_t>(piece.size(), sink.room);
        sink.out += piece.substr(0, taken);
        return std::uint64_t{taken};
    }
};
constexpr state::BattleLogOps kTestOps{&TestSink::flushAndWrite};

// Three lines of the battle's kinds: an event, a trace, a detail.
void writeThreeLines(BattleLogWriter& log) {
    log.line("turn ", 7);
    traceChainChange(&log, {"HitChance", "Sword", 55, -5});
    log.line("  wolf: + ", 40u, " exp");
}

constexpr const char* kWhole = "turn 7\n  HitChance Sword: 55 -> -5\n  wolf: + 40 exp\n";

TEST(BattleLog, PiecesReachTheSinkWholeOrTheirLineIsCut) {
    using Failure = TestSink::Failure;
    struct Case {
        const char* what;
        std::uint64_t capacity;
        std::uint64_t room;
        int failOn;
        Failure failure;
        const char* out;
    };
    const Case cases[] = {
        {"buffered, written out at the flush", 4096, UINT64_MAX, 0, Failure::none, kWhole},
        {"a small buffer written out as it fills", 8, UINT64_MAX, 0, Failure::none, kWhole},
        {"a sink taking 3 bytes a call gets the rest again", 4, 3, 0, Failure::none, kWhole},
        {"unbuffered: every piece and character asked of the sink", 0, UINT64_MAX, 0, Failure::none, kWhole},
        {"unbuffered, failing on the trace's first piece", 0, UINT64_MAX, 4, Failure::error,
         "turn 7\n  wolf: + 40 exp\n"},
        {"unbuffered, failing in the middle of the trace", 0, UINT64_MAX, 8, Failure::error,
         "turn 7\n  HitChance Sword  wolf: + 40 exp\n"},
        // What the buffer held of the cut line still goes out, before the next line.
        {"buffered, failing in the middle of the trace", 8, UINT64_MAX, 3, Failure::error,
         "turn 7\n  HitChance Sword:   wolf: + 40 exp\n"},
        {"taking nothing is a failed write", 8, UINT64_MAX, 3, Failure::takesNothing,
         "turn 7\n  HitChance Sword:   wolf: + 40 exp\n"},
        {"unbuffered, the line break refused", 0, UINT64_MAX, 3, Failure::takesNothing,
         "turn 7  HitChance Sword: 55 -> -5\n  wolf: + 40 exp\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestSink sink;
        sink.room = c.room;
        sink.failOn = c.failOn;
        sink.failure = c.failure;
        {
            BattleLogWriter log({&kTestOps, &sink, c.capacity});
            writeThreeLines(log);
            EXPECT_LE(log.used(), c.capacity);
        }  // the writer writes out what it still holds
        EXPECT_EQ(sink.out, c.out);
    }
}

TEST(BattleLog, NumbersAndControlBytes) {
    for (std::uint64_t capacity : {std::uint64_t{0}, std::uint64_t{5}, std::uint64_t{4096}}) {
        SCOPED_TRACE(capacity);
        std::string out;
        {
            BattleLogWriter log({&state::kMemoryLogOps, &out, capacity});
            log.line("  ", std::string("wo\nlf\x7f"), ": ", INT32_MIN, " ", UINT64_MAX, " ", std::int16_t{-0});
            log.line("\r", "a", '\t');
        }
        EXPECT_EQ(out, "  wo\\x0alf\\x7f: -2147483648 18446744073709551615 0\n\\x0da\\x09\n");
    }
}

// A writer over its own memory sink reads back everything, buffered bytes too.
TEST(BattleLog, OwnMemorySinkAndNoWriter) {
    BattleLogWriter log;
    writeThreeLines(log);
    EXPECT_EQ(log.text(), kWhole);
    EXPECT_GT(log.used(), 0u);
    EXPECT_TRUE(log.flush());
    EXPECT_EQ(log.used(), 0u);
    EXPECT_EQ(log.text(), kWhole);

    BattleLogWriter moved = std::move(log);
    moved.line("turn ", 8);
    EXPECT_EQ(moved.text(), std::string(kWhole) + "turn 8\n");

    traceChainChange(nullptr, {"Armor", "wolf", 1, 2});  // no writer: nothing, no fault
}

// A sink over a fixed array: what the writer itself allocates per line shows.
struct FixedSink {
    char bytes[256];
    std::size_t size = 0;

    static Result<std::uint64_t> flushAndWrite(BattleLogWriter& writer, std::string_view piece) {
        FixedSink& sink = *static_cast<FixedSink*>(writer.context());
        for (const std::string_view part : {writer.buffered(), piece})
            for (const char c : part) sink.bytes[sink.size++ % sizeof sink.bytes] = c;
        writer.emptyBuffer();
        return std::uint64_t{piece.size()};
    }
};
constexpr state::BattleLogOps kFixedOps{&FixedSink::flushAndWrite};

// Lines of every piece kind, over a small buffer that is written out many
// times: any heap allocation in them would throw.
TEST(BattleLog, WritingLinesAllocatesNothing) {
    FixedSink sink;
    BattleLogWriter log({&kFixedOps, &sink, 16});
    const std::string name = "a fighter named at some length\x01";
    const bool failed = testing::runFailingAfter(0, [&] {
        for (int i = 0; i < 200; ++i) {
            writeThreeLines(log);
            log.line("  ", name, ": ", INT64_MIN, " ", UINT64_MAX, " ", '\n', std::int16_t{-5});
        }
        EXPECT_TRUE(log.flush());
    });
    EXPECT_FALSE(failed);
    EXPECT_GT(sink.size, 200u * 100u);
}

}  // namespace
}  // namespace halvren::battle
