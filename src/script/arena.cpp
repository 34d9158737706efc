#include "script/arena.h"

#include <mutex>

#include "base/program_state.h"

namespace halvren::script {

namespace {

constexpr std::size_t kPoolLimit = 64 * 1024 * 1024;

struct BlockPool {
    std::mutex mutex;
    std::vector<std::pair<void*, std::size_t>> blocks;
    std::size_t bytes = 0;
};

BlockPool& blockPool() {
    static BlockPool* pool = new BlockPool;  // outlives arenas destroyed at exit
    return *pool;
}

void emptyPool() {
    BlockPool& pool = blockPool();
    std::lock_guard lock(pool.mutex);
    for (auto& [block, size] : pool.blocks) ::operator delete(block);
    pool.blocks.clear();
    pool.bytes = 0;
}

const bool poolReset = registerProgramStateReset(emptyPool);

}  // namespace

void* takePooledArenaBlock(std::size_t size) {
    BlockPool& pool = blockPool();
    std::lock_guard lock(pool.mutex);
    // Exact sizes first keep big blocks for big asks; blocks come in few sizes.
    for (std::size_t i = pool.blocks.size(); i-- > 0;) {
        auto [block, blockSize] = pool.blocks[i];
        if (blockSize != size) continue;
        pool.blocks.erase(pool.blocks.begin() + static_cast<std::ptrdiff_t>(i));
        pool.bytes -= blockSize;
        return block;
    }
    return nullptr;
}

bool poolArenaBlock(void* block, std::size_t size) {
    BlockPool& pool = blockPool();
    std::lock_guard lock(pool.mutex);
    if (pool.bytes + size > kPoolLimit) return false;
    try {
        pool.blocks.emplace_back(block, size);
    } catch (const std::bad_alloc&) {
        // The pool is a cache: the caller frees the block instead.
        return false;
    }
    pool.bytes += size;
    return true;
}

}  // namespace halvren::script
