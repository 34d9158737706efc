#pragma once

// Work shared out in numbered pieces over a worker pool and the calling thread.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <type_traits>

#include "platform/worker_pool.h"

namespace halvren::platform {

// Memory set or copied in pieces of 256 KiB, a helper for each 2 MiB beyond
// the first piece: below that a helper's wake-up, and on a machine whose
// cores are all busy its wait for one, cost more than the copy it shares.
inline constexpr std::uint64_t kMemoryPieceBytes = 256 * 1024;
inline constexpr std::uint64_t kMemoryPiecesPerHelper = 8;

// Runs body(i) for every i below `pieces`, the pieces taken by an atomic
// counter on the pool's workers and on the calling thread, and returns once
// all have run. Each piece runs once, on some thread: the body must write only
// what its piece owns. One worker helps for each `perHelper` pieces beyond
// the first; no pool, or one piece, runs them all here.
template <class Body>
void runPieces(WorkerPool* pool, std::uint64_t pieces, Body&& body, std::uint64_t perHelper = 1) {
    struct Shared {
        std::remove_reference_t<Body>* body;
        std::uint64_t pieces;
        std::atomic<std::uint64_t> next{0};
    } shared{&body, pieces};
    const PoolTask take = [](void* context) {
        auto& s = *static_cast<Shared*>(context);
        for (std::uint64_t i = s.next.fetch_add(1); i < s.pieces; i = s.next.fetch_add(1)) (*s.body)(i);
    };
    const std::uint32_t helpers = helpersFor(pool, pieces, perHelper);
    WorkGroup group;
    if (helpers != 0) pool->enqueueCopies(group, take, &shared, helpers);
    take(&shared);
    if (helpers != 0) pool->wait(group);
}

}  // namespace halvren::platform
