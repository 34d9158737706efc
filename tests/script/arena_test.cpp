#include <gtest/gtest.h>

#include <cstring>

#include "base/program_state.h"
#include "script/arena.h"

namespace halvren::script {
namespace {

// A freed arena's blocks serve the next arena, and records there start fresh.
TEST(ArenaTest, NextArenaReusesFreedBlocks) {
    resetProgramState();
    const void* first = nullptr;
    {
        Arena arena;
        char* bytes = static_cast<char*>(arena.allocate(100, 8));
        std::memset(bytes, 0x5a, 100);
        first = bytes;
    }
    Arena next;
    auto* value = next.make<std::uint64_t>();
    EXPECT_TRUE(next.owns(first));
    EXPECT_EQ(*value, 0u);
    EXPECT_EQ(next.bytesUsed(), sizeof(std::uint64_t));
}

// Only the latest record can be given back; the next record takes its place.
TEST(ArenaTest, GivingBackTheLatestRecordLetsTheNextUseIt) {
    Arena arena;
    auto* first = arena.make<std::uint64_t>(1u);
    auto* second = arena.make<std::uint64_t>(2u);
    arena.giveBack(first, sizeof *first);  // not the latest: kept
    EXPECT_EQ(arena.bytesUsed(), 2 * sizeof(std::uint64_t));
    arena.giveBack(second, sizeof *second);
    EXPECT_EQ(arena.bytesUsed(), sizeof(std::uint64_t));
    auto* third = arena.make<std::uint64_t>(3u);
    EXPECT_EQ(third, second);
    EXPECT_EQ(*first, 1u);
}

// Blocks grow, so a large tree takes few blocks, and each record stays
// inside a block of the arena.
TEST(ArenaTest, ManyRecordsStayOwnedAndDistinct) {
    Arena arena;
    std::uint64_t* last = nullptr;
    for (int i = 0; i < 300000; ++i) {
        auto* record = arena.make<std::uint64_t>(static_cast<std::uint64_t>(i));
        ASSERT_NE(record, last);
        last = record;
    }
    EXPECT_TRUE(arena.owns(last));
    EXPECT_EQ(*last, 299999u);
    EXPECT_LE(arena.bytesReserved(), 2 * 300000 * sizeof(std::uint64_t) + 2 * 1024 * 1024);
}

}  // namespace
}  // namespace halvren::script
