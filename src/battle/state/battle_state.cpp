/*
 * Implements the battle record's shared operations: the buffered log writer, the occupant grid,
 * lookups among fighters and variables, and the release of its lists. Log pieces pass through
 * escaping or number formatting into putPiece, which fills the buffer and calls the target's
 * operation when a piece does not fit; that operation must write the buffered bytes first and then
 * empty the buffer, or the log's order breaks. The log target is set for the whole process and
 * holds for writers built from it afterwards.
 */
#include "battle/state/battle_state.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstring>
#include <new>
#include <utility>

namespace halvren::battle::state {

namespace {

Result<std::uint64_t> memoryFlushAndWrite(BattleLogWriter& writer, std::string_view piece) {
    auto& sink = *static_cast<std::string*>(writer.context());
    try {
        sink += writer.buffered();
        // The buffer is emptied only after its bytes are in the sink, so a failed append keeps
        // them. Emptying it before the piece is added means that a failure there cannot write them
        // twice.
        writer.emptyBuffer();
        sink += piece;
    } catch (const std::bad_alloc&) {
        return Error::OutOfMemory;
    }
    return piece.size();
}

}  // namespace

const BattleLogOps kMemoryLogOps{&memoryFlushAndWrite};

// The target's ops and context are kept as bare pointers and used up to the destructor's flush, so
// both must outlive the writer.
BattleLogWriter::BattleLogWriter(BattleLogTarget target) : ops_(target.ops), context_(target.context) {
    if (ops_ == nullptr) {
        // The string lives on the heap so that context_ still points to it after the writer is
        // moved.
        own_ = std::make_unique<std::string>();
        ops_ = &kMemoryLogOps;
        context_ = own_.get();
    }
    if (target.capacity > 0) {
        buffer_ = std::make_unique<char[]>(static_cast<std::size_t>(target.capacity));
        capacity_ = target.capacity;
    }
}

// Taking ops_ and used_ away leaves the source inert: its destructor flushes nothing, and further
// writes to it fail.
BattleLogWriter::BattleLogWriter(BattleLogWriter&& other) noexcept
    : ops_(std::exchange(other.ops_, nullptr)), context_(std::exchange(other.context_, nullptr)),
      buffer_(std::move(other.buffer_)), capacity_(std::exchange(other.capacity_, 0)),
      used_(std::exchange(other.used_, 0)), own_(std::move(other.own_)) {}

BattleLogWriter& BattleLogWriter::operator=(BattleLogWriter&& other) noexcept {
    if (this == &other) return *this;
    // Bytes still buffered belong to the old target, so they go out before its ops and context are
    // replaced.
    flush();
    ops_ = std::exchange(other.ops_, nullptr);
    context_ = std::exchange(other.context_, nullptr);
    buffer_ = std::move(other.buffer_);
    capacity_ = std::exchange(other.capacity_, 0);
    used_ = std::exchange(other.used_, 0);
    own_ = std::move(other.own_);
    return *this;
}

BattleLogWriter::~BattleLogWriter() { flush(); }

bool BattleLogWriter::flush() {
    if (ops_ == nullptr || used_ == 0) return true;
    // No piece is offered, so an answer of 0 bytes taken is a success here; only an error counts
    // as failure.
    return ops_->flushAndWrite(*this, {}).ok();
}

std::string BattleLogWriter::text() const {
    if (!own_) return {};
    std::string all = *own_;
    // The buffered tail is added to the copy rather than flushed, which lets this method stay
    // const.
    all += buffered();
    return all;
}

bool BattleLogWriter::putPiece(std::string_view piece) {
    if (ops_ == nullptr) return false;
    if (piece.size() == 1) {
        if (used_ < capacity_) {
            buffer_[used_++] = piece[0];
            return true;
        }
        // The operation is asked until it takes the character; taking none is a failure.
        Result<std::uint64_t> took = ops_->flushAndWrite(*this, piece);
        return took && *took > 0;
    }
    while (!piece.empty()) {
        // With capacity 8 and 6 bytes used, a 5-byte piece does not fit in the remaining 2, so the
        // operation gets it. With capacity 0 nothing ever fits, and each piece goes straight to
        // the operation.
        if (used_ <= capacity_ && piece.size() <= capacity_ - used_) {
            std::memcpy(buffer_.get() + used_, piece.data(), piece.size());
            used_ += piece.size();
            return true;
        }
        Result<std::uint64_t> took = ops_->flushAndWrite(*this, piece);
        if (!took || *took == 0) return false;
        // After a partial write the loop tries the rest against the buffer again; the min keeps an
        // oversized answer from cutting past the piece's end.
        piece.remove_prefix(static_cast<std::size_t>(std::min<std::uint64_t>(*took, piece.size())));
    }
    return true;
}

bool BattleLogWriter::putEscaped(std::string_view part) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::size_t start = 0;
    for (std::size_t i = 0; i < part.size(); ++i) {
        // As a signed char, a byte from 0x80 up would be negative, get escaped as a control byte
        // and index kHex out of range. Unsigned, such bytes pass through, so UTF-8 text stays
        // intact.
        const auto byte = static_cast<unsigned char>(part[i]);
        if (byte >= 0x20 && byte != 0x7F) continue;
        // The plain run before a control byte goes out as one piece: "a\nb" is written as "a",
        // "\x0a" and "b". The newline that ends a line skips this method, since line() hands it to
        // putPiece directly.
        if (i > start && !putPiece(part.substr(start, i - start))) return false;
        const char escaped[4] = {'\\', 'x', kHex[byte >> 4], kHex[byte & 15]};
        if (!putPiece(std::string_view(escaped, 4))) return false;
        start = i + 1;
    }
    return start == part.size() || putPiece(part.substr(start));
}

bool BattleLogWriter::putNumber(std::int64_t value) {
    // The longest 64-bit value takes 20 characters, sign included, so to_chars cannot run out of
    // room.
    char digits[24];
    const auto written = std::to_chars(digits, digits + sizeof digits, value);
    return putPiece(std::string_view(digits, static_cast<std::size_t>(written.ptr - digits)));
}

bool BattleLogWriter::putNumber(std::uint64_t value) {
    char digits[24];
    const auto written = std::to_chars(digits, digits + sizeof digits, value);
    return putPiece(std::string_view(digits, static_cast<std::size_t>(written.ptr - digits)));
}

// The pointer leads into `vars`, so adding or removing a variable can invalidate it.
BattleVar* BattleState::findVar(std::string_view name) {
    for (BattleVar& var : vars)
        if (var.name == name) return &var;
    return nullptr;
}

std::string_view phaseWord(BattlePhase phase) {
    static constexpr std::string_view kWords[] = {"appear", "player", "enemy", "counter", "won", "lost"};
    const auto i = static_cast<std::size_t>(phase);
    return i < std::size(kWords) ? kWords[i] : std::string_view("?");
}

std::string_view sideWord(std::uint8_t side) {
    static constexpr std::string_view kWords[] = {"hero", "enemy", "neutral", "civilian"};
    return side < std::size(kWords) ? kWords[side] : std::string_view("?");
}

namespace {

template <class T>
void freeList(std::vector<T>& list) {
    // clear() would keep the capacity; swapping with an empty temporary hands the storage over to
    // be freed.
    std::vector<T>().swap(list);
}

}  // namespace

// Coordinates are signed 64-bit so that a square may start off the grid. On a 4 x 4 grid, x = -1,
// y = 0 and n = 2 set only column 0 of rows 0 and 1, which are cells 0 and 4.
void fillGridCells(BattleGrid& grid, std::int64_t x, std::int64_t y, std::uint32_t n, std::uint16_t value) {
    for (std::int64_t row = y; row < y + std::int64_t(n); ++row) {
        if (row < 0 || row >= std::int64_t(grid.height)) continue;
        for (std::int64_t column = x; column < x + std::int64_t(n); ++column) {
            if (column < 0 || column >= std::int64_t(grid.width)) continue;
            const std::size_t at = std::size_t(row) * grid.width + std::size_t(column);
            if (at < grid.cells.size()) grid.cells[at] = value;
        }
    }
}

void clearGridSquare(BattleGrid& grid, std::int64_t x, std::int64_t y, std::uint32_t n) {
    // The cells are freed whoever occupies them, so the caller must pass the square of the fighter
    // that leaves.
    fillGridCells(grid, x, y, n, kFreeTile);
}

// A tile off the grid reads the same as a free one, so kFreeTile alone does not prove that a tile
// exists.
std::uint16_t occupantAt(const BattleGrid& grid, std::int64_t x, std::int64_t y) {
    if (x < 0 || y < 0 || x >= std::int64_t(grid.width) || y >= std::int64_t(grid.height)) return kFreeTile;
    const std::size_t at = std::size_t(y) * grid.width + std::size_t(x);
    return at < grid.cells.size() ? grid.cells[at] : kFreeTile;
}

std::uint64_t nextBattleSerial() {
    static std::atomic<std::uint64_t> made{0};
    // The first serial is 1, and the atomic increment keeps numbers distinct across threads.
    return ++made;
}

void freeAiBuffers(AiBuffers& buffers) {
    freeList(buffers.threat_map);
    freeList(buffers.distances);
    freeList(buffers.done);
    freeList(buffers.queue);
    freeList(buffers.scratch);
    freeList(buffers.reach);
    freeList(buffers.options);
    freeList(buffers.marks);
    freeList(buffers.mark_counts);
    // The recorded size must go with the buffers, or a grid of the same size would seem to have
    // them ready.
    buffers.tiles = 0;
}

void releaseBattleLists(BattleState& battle) {
    freeList(battle.delayed_blasts);
    freeList(battle.grid.flags);
    freeList(battle.grid.cells);
    // With the dimensions at zero, occupantAt and fillGridCells treat each tile as off the grid.
    battle.grid.width = 0;
    battle.grid.height = 0;
    freeList(battle.reachMap);
    freeList(battle.fireTurns);
    freeList(battle.gasTurns);
    freeList(battle.pending_balls);
    freeList(battle.placed_devices);
    freeList(battle.plannerTable);
    freeList(battle.decoys);
    freeList(battle.current_plan_path);
    battle.current_plan = AiPlan{};
    freeList(battle.runnerReach);
    freeList(battle.fighters);
    freeList(battle.text_effects);
    freeList(battle.runner_aim_tiles);
    freeList(battle.aim_candidates);
    freeList(battle.vars);
    freeList(battle.blockedTiles);
    freeList(battle.appearList);
    freeAiBuffers(battle.ai_buffers);
    // The list's memory came from the World's allocator, so only the pointer is dropped here.
    battle.tile_lists = nullptr;
}

namespace {
BattleLogTarget logTarget;
bool logOpen = false;
}  // namespace

void setBattleLogSink(BattleLogTarget target, bool open) {
    logTarget = target;
    logOpen = open;
}
bool battleLogOpen() { return logOpen; }
BattleLogTarget battleLogSink() { return logTarget; }

bool fightersAdjacent(const FighterSlot* slots, std::size_t count, const script::runtime::ScriptObject* a,
                      const script::runtime::ScriptObject* b) {
    const FighterSlot* first = nullptr;
    const FighterSlot* second = nullptr;
    for (std::size_t i = 0; i < count; ++i) {
        if (first == nullptr && slots[i].object == a) first = &slots[i];
        if (second == nullptr && slots[i].object == b) second = &slots[i];
    }
    // Null is refused even if a slot matched it, since slots without an object hold null too. The
    // same fighter passed twice is adjacent to itself, at distance 0.
    if (first == nullptr || second == nullptr || a == nullptr || b == nullptr) return false;
    const std::int64_t dx = std::int64_t{first->tileX} - second->tileX;
    const std::int64_t dy = std::int64_t{first->tileY} - second->tileY;
    // Whole tiles: within 1 means at most one step along one axis.
    if (dx < -1 || dx > 1 || dy < -1 || dy > 1) return false;
    // A side neighbour gives 1 and passes; a diagonal one gives 1 + 1 = 2 and fails. The range
    // check above keeps these squares from overflowing.
    return dx * dx + dy * dy <= 1;
}

}  // namespace halvren::battle::state
