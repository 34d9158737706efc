#include "classic/arena_ring.h"

#include <cstring>
#include <new>

namespace halvren::classic {

Result<std::string_view> Arena::copy(std::string_view text) {
    try {
        std::unique_ptr<char[]> block(new char[text.size() + 1]);
        if (!text.empty()) std::memcpy(block.get(), text.data(), text.size());
        block[text.size()] = '\0';
        texts_.push_back(std::move(block));
        return std::string_view(texts_.back().get(), text.size());
    } catch (const std::bad_alloc&) {
        // The row cache takes a failed copy as a lost entry and goes on.
        return Error::OutOfMemory;
    }
}

void ArenaRing::park(std::unique_ptr<Arena> arena) {
    slots_[slot_] = std::move(arena);  // frees the arena parked here before
    slot_ = (slot_ + 1) % kSlots;
}

ArenaRing& programArenaRing() {
    static ArenaRing ring;
    return ring;
}

}  // namespace halvren::classic
