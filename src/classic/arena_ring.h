#pragma once

// The ring of eight arenas that tables rebuilt per rules generation live in.

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace halvren::classic {

// Storage of texts that live together and are freed together.
class Arena {
public:
    // A copy of the text that lives as long as the arena.
    Result<std::string_view> copy(std::string_view text);
    std::size_t textCount() const { return texts_.size(); }

private:
    std::vector<std::unique_ptr<char[]>> texts_;
};

// The program's ring of eight slots for the arenas of past rules generations
// and past entity tables: parking an arena frees the one parked in that slot
// eight parks ago.
class ArenaRing {
public:
    static constexpr std::size_t kSlots = 8;
    void park(std::unique_ptr<Arena> arena);
    std::size_t slot() const { return slot_; }
    // The arena parked in a slot, or null.
    const Arena* parkedAt(std::size_t slot) const { return slots_[slot % kSlots].get(); }

private:
    std::array<std::unique_ptr<Arena>, kSlots> slots_{};
    std::size_t slot_ = 0;
};

ArenaRing& programArenaRing();

}  // namespace halvren::classic
