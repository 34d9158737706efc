/*
 * Picks the rule rows that apply to an object and keeps the answers in four hash maps, one per
 * type of answer. A lookup first makes sure the maps belong to the current rules generation, then
 * hashes the key and probes the map; on a miss it scans the active rules, builds the answer and
 * stores it. The maps, the arena holding the stored names and the generation number share one
 * static cache, which a new generation renews as a whole. When storing fails the built answer is
 * still returned, and the next lookup builds it again.
 */
#include "classic/object_row_cache.h"

#include <array>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <vector>

#include "base/program_state.h"
#include "base/text.h"
#include "classic/arena_ring.h"
#include "classic/entity_table.h"
#include "data/level/row_cache_generation.h"
#include "rules/rows/attack_rows.h"
#include "rules/rules.h"
#include "world/state/name_alias.h"

namespace halvren::classic {

namespace {

// The final wyhash, fed one byte at a time. A full block is mixed in only
// when another byte follows, so the last block always goes to the final
// steps, and the bytes before a short tail are still in the buffer.
class Wyhash {
public:
    // The three lanes start equal and drift apart only once a full block is mixed in; final()
    // relies on this for short input.
    explicit Wyhash(std::uint64_t seed) {
        state_[0] = seed ^ mix(seed ^ kSecret[0], kSecret[1]);
        state_[1] = state_[0];
        state_[2] = state_[0];
    }

    void push(std::uint8_t byte) {
        if (used_ == kBlock) {
            round(buffer_.data());
            used_ = 0;
        }
        buffer_[used_++] = byte;
        ++total_;
    }

    std::uint64_t final() const {
        std::uint64_t a = 0, b = 0;
        std::uint64_t s0 = state_[0];
        if (total_ <= 16) {
            const std::uint8_t* in = buffer_.data();
            const std::size_t n = used_;
            // Four 4-byte reads that may overlap cover 4 to 16 bytes. For n = 16 they start at 0,
            // 8, 12 and 4; for n = 5 quarter is 0, so they start at 0, 0, 1 and 1.
            if (n >= 4) {
                const std::size_t end = n - 4;
                const std::size_t quarter = (n >> 3) << 2;
                a = (read4(in) << 32) | read4(in + quarter);
                b = (read4(in + end) << 32) | read4(in + end - quarter);
            } else if (n > 0) {
                // One to three bytes: the first, middle and last, which for n = 1 are the same
                // byte. With no bytes a and b stay 0.
                a = (std::uint64_t{in[0]} << 16) | (std::uint64_t{in[n >> 1]} << 8) | in[n - 1];
            }
        } else {
            // Up to 48 bytes of tail; a tail under 16 bytes borrows the end of
            // the block before it, which the buffer still holds.
            std::array<std::uint8_t, kBlock> tail{};
            std::size_t length = used_;
            if (used_ < 16) {
                // For 50 bytes in all, used_ is 2 and borrow is 14: bytes 34 to 47 of the buffer
                // come from the block before, as only bytes 0 and 1 have been overwritten. A total
                // above 16 with used_ under 16 means that a block has already been mixed.
                const std::size_t borrow = 16 - used_;
                std::memcpy(tail.data(), buffer_.data() + kBlock - borrow, borrow);
                std::memcpy(tail.data() + borrow, buffer_.data(), used_);
                length = 16;
            } else {
                std::memcpy(tail.data(), buffer_.data(), used_);
            }
            // Up to 48 bytes no block has been mixed, so lanes 1 and 2 are equal, cancel out and
            // leave s0 as it was.
            s0 ^= state_[1] ^ state_[2];
            const std::size_t start = used_ < 16 ? 16 - used_ : 0;
            // Mixes 16-byte steps but leaves the last 16 bytes to a and b. A length of 17 takes
            // one step and 48 takes two; a borrowed tail takes none, since its start is above 0
            // and its length is 16.
            for (std::size_t i = start; i + 16 < length; i += 16)
                s0 = mix(read8(tail.data() + i) ^ kSecret[1], read8(tail.data() + i + 8) ^ s0);
            a = read8(tail.data() + length - 16);
            b = read8(tail.data() + length - 8);
        }
        a ^= kSecret[1];
        b ^= s0;
        mum(a, b);
        return mix(a ^ kSecret[0] ^ total_, b ^ kSecret[1]);
    }

private:
    static constexpr std::size_t kBlock = 48;
    static constexpr std::uint64_t kSecret[4] = {0xa0761d6478bd642full, 0xe7037ed1a0b428dbull,
                                                 0x8ebc6af09c88c6e3ull, 0x589965cc75374cc3ull};

    // Replaces a and b by the low and high halves of their 128-bit product.
    static void mum(std::uint64_t& a, std::uint64_t& b) {
        const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
        a = static_cast<std::uint64_t>(product);
        b = static_cast<std::uint64_t>(product >> 64);
    }
    static std::uint64_t mix(std::uint64_t a, std::uint64_t b) {
        mum(a, b);
        return a ^ b;
    }
    // Built byte by byte as little-endian, so the hash does not depend on the host's byte order or
    // on alignment.
    static std::uint64_t read8(const std::uint8_t* p) {
        std::uint64_t v = 0;
        for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
        return v;
    }
    static std::uint64_t read4(const std::uint8_t* p) {
        return std::uint64_t{p[0]} | (std::uint64_t{p[1]} << 8) | (std::uint64_t{p[2]} << 16) |
               (std::uint64_t{p[3]} << 24);
    }
    void round(const std::uint8_t* in) {
        // Each lane takes 16 of the 48 bytes and has a secret of its own.
        for (int i = 0; i < 3; ++i)
            state_[i] = mix(read8(in + 16 * i) ^ kSecret[i + 1], read8(in + 16 * i + 8) ^ state_[i]);
    }

    std::array<std::uint64_t, 3> state_{};
    std::array<std::uint8_t, kBlock> buffer_{};
    std::size_t used_ = 0;
    std::uint64_t total_ = 0;
};

void pushFolded(Wyhash& hasher, std::string_view text) {
    for (char c : text) hasher.push(static_cast<std::uint8_t>(text::lowerAscii(c)));
}

// Open addressing over a power-of-two table; each slot keeps the top 7 bits
// of its hash so that most probes compare no names.
template <class Entry>
class RowCacheMap {
public:
    const Entry* findRowCacheSlot(const ObjectRowKey& key, std::uint64_t hash) const {
        // Before the first insert there are no slots, and size - 1 would wrap to a useless mask.
        if (count_ == 0) return nullptr;
        const std::size_t mask = slots_.size() - 1;
        const std::uint8_t tag = tagOf(hash);
        for (std::size_t i = hash & mask, n = 0; n < slots_.size(); i = (i + 1) & mask, ++n) {
            const Slot& slot = slots_[i];
            // An empty slot ends the probe. This holds because entries are never removed singly,
            // only all at once by clear().
            if (slot.tag == 0) return nullptr;
            if (slot.tag == tag && sameObjectRowKey(slot.entry.key, key)) return &slot.entry;
        }
        return nullptr;
    }

    // Throws std::bad_alloc when the table cannot grow.
    void insert(std::uint64_t hash, const Entry& entry) {
        // Grows before the table passes 7/8 full: 16 slots take 14 entries and the 15th doubles
        // them. An empty slot thus remains, which place() needs to end its loop. The key is not
        // checked for duplicates, so the caller must have looked it up first.
        if ((count_ + 1) * 8 > slots_.size() * 7) grow();
        place(slots_, hash, entry);
        ++count_;
    }

    // Keeps the table's storage for the next generation.
    void clear() {
        // Only the tags are reset. The old entries keep views of names that may be freed later,
        // but nothing reads an entry whose tag is 0.
        for (Slot& slot : slots_) slot.tag = 0;
        count_ = 0;
    }

    std::size_t size() const { return count_; }

private:
    struct Slot {
        // Kept so that grow() can place the entry again without hashing its names.
        std::uint64_t hash = 0;
        Entry entry{};
        std::uint8_t tag = 0;  // 0 empty, else 0x80 | the top 7 bits of the hash
    };

    // The index comes from the low bits and the tag from the top ones, so neighbours in a probe
    // run usually differ in tag. The 0x80 keeps a hash with seven zero top bits from looking like
    // an empty slot.
    static std::uint8_t tagOf(std::uint64_t hash) { return static_cast<std::uint8_t>(0x80 | (hash >> 57)); }

    static void place(std::vector<Slot>& slots, std::uint64_t hash, const Entry& entry) {
        const std::size_t mask = slots.size() - 1;
        std::size_t i = hash & mask;
        while (slots[i].tag != 0) i = (i + 1) & mask;
        slots[i].hash = hash;
        slots[i].entry = entry;
        slots[i].tag = tagOf(hash);
    }

    void grow() {
        // The only allocation, made before slots_ is touched: if it throws, the map still holds
        // all its entries.
        std::vector<Slot> bigger(slots_.empty() ? 16 : slots_.size() * 2);
        for (const Slot& slot : slots_) {
            if (slot.tag != 0) place(bigger, slot.hash, slot.entry);
        }
        slots_.swap(bigger);
    }

    std::vector<Slot> slots_;
    std::size_t count_ = 0;
};

// Marks maps that belong to no generation, so that the next lookup starts one.
constexpr std::uint64_t kNeverBuilt = std::numeric_limits<std::uint64_t>::max();

struct Cache {
    RowCacheMap<WeaponRowSet> weapons;
    RowCacheMap<ItemRowSet> items;
    RowCacheMap<FighterRowSet> fighters;
    RowCacheMap<HeroRowSet> heroes;
    std::uint64_t generation = kNeverBuilt;
    // Owns the characters that the class and object names of the stored keys point to.
    std::unique_ptr<Arena> arena;
    int failingStores = 0;
};

// A local static is built at first use, so the cache does not depend on the order in which static
// objects are initialised.
Cache& cache() {
    static Cache state;
    return state;
}

// Leaves the arena where it is; the next start of a generation parks it.
const bool cacheReset = registerProgramStateReset([] {
    Cache& c = cache();
    c.weapons.clear();
    c.items.clear();
    c.fighters.clear();
    c.heroes.clear();
    c.generation = kNeverBuilt;
    c.failingStores = 0;
});

void warmUp() {
    for (const Entity& entity : currentEntityTable().entities) {
        // The entity's name goes in as the class name and the object name stays empty, so a key
        // that has an object name is not warmed up and is built when first asked for.
        const ObjectRowKey key{entity.name, {}, entity.classicId};
        switch (entity.kind) {
        case 0: (void)pickHeroRows(key); break;
        case 1: (void)pickResistRows(key); break;
        case 2: (void)pickWeaponFxRows(key); break;
        case 4: break;
        default: (void)pickMedicineRow(key); break;
        }
    }
}

}  // namespace

void startObjectRowGeneration() {
    Cache& c = cache();
    programArenaRing().park(std::move(c.arena));  // frees the arena parked eight parks ago
    // The new arena comes before the warm-up, which already copies names into it.
    c.arena.reset(new (std::nothrow) Arena);       // none: answers go uncached
    c.weapons.clear();
    c.items.clear();
    c.fighters.clear();
    c.heroes.clear();
    // Must be set before warmUp(): its lookups compare this number, and an old one would make them
    // ask for a new generation again from within this one.
    c.generation = rules::rulesGeneration();
    warmUp();
}

namespace {

void ensureCurrent() {
    // Goes through the generation hook rather than calling startObjectRowGeneration directly, so a
    // lookup made after a rules change renews the maps before it reads them.
    if (cache().generation != rules::rulesGeneration()) data::nextRowCacheGeneration();
}

// Takes the name-or-id field as a member pointer, so that one scan serves every row type. Null
// when no row scores above 0.
template <class Row>
const Row* applyingRow(rules::NameOrId Row::*field, const ObjectRowKey& key) {
    const Row* best = nullptr;
    int bestScore = 0;
    for (const Row& row : rules::activeRules().view<Row>()) {
        const rules::NameOrId& who = row.*field;
        const int score = objectRowScore(who.name, who.id, key);
        // Strictly greater, so the earliest of equally good rows wins: scores 1, 2, 2 pick the
        // second row.
        if (score > bestScore) {
            best = &row;
            bestScore = score;
            if (score == 3) break;  // nothing scores higher
        }
    }
    return best;
}

// Stores the entry with its key's names copied into the current arena and
// returns the stored copy; the built entry itself when that fails.
template <class Entry>
Entry store(RowCacheMap<Entry>& map, std::uint64_t hash, Entry entry) {
    Cache& c = cache();
    if (c.failingStores > 0) {
        --c.failingStores;
        return entry;
    }
    if (!c.arena) return entry;
    // The copy is changed and `entry` stays whole, so a failure after the first name still returns
    // an answer with the caller's own names and none from the arena.
    Entry stored = entry;
    if (!entry.key.className.empty()) {
        auto copied = c.arena->copy(entry.key.className);
        if (!copied) return entry;
        stored.key.className = *copied;
    }
    if (!entry.key.objectName.empty()) {
        auto copied = c.arena->copy(entry.key.objectName);
        if (!copied) return entry;
        stored.key.objectName = *copied;
    }
    try {
        map.insert(hash, stored);
    } catch (const std::bad_alloc&) {
        return entry;  // built again by the next lookup
    }
    return stored;
}

template <class Entry, class Build>
Entry lookup(RowCacheMap<Entry>& map, const ObjectRowKey& key, Build build) {
    // Comes before the probe because it may clear the maps. `map` stays valid, being a member of
    // the static cache.
    ensureCurrent();
    const std::uint64_t hash = hashObjectRowKey(key);
    // Returned by value, since a later insert may grow the table and move its slots.
    if (const Entry* hit = map.findRowCacheSlot(key, hash)) return *hit;
    Entry entry = build();
    // These views still belong to the caller; store() replaces them by arena copies before the
    // entry enters the map.
    entry.key = key;
    entry.entityName = entityNameOfClassicId(key.classicId);
    return store(map, hash, entry);
}

}  // namespace

// Must agree with hashObjectRowKey on what counts as equal: keys that are equal here but hash
// differently would miss each other in the map.
bool sameObjectRowKey(const ObjectRowKey& a, const ObjectRowKey& b) {
    return a.classicId == b.classicId && text::equalsNoCase(a.className, b.className) &&
           text::equalsNoCase(a.objectName, b.objectName);
}

std::uint64_t hashObjectRowKey(const ObjectRowKey& key) {
    Wyhash hasher(key.classicId);
    pushFolded(hasher, key.className);
    // Separates the names, so that "ab" with "c" and "a" with "bc" feed different bytes to the
    // hash.
    hasher.push('/');
    pushFolded(hasher, key.objectName);
    return hasher.final();
}

int objectRowScore(std::string_view rowName, std::int32_t rowId, const ObjectRowKey& key) {
    // The id counts only for a row without a name. A named row that does not match scores 0 even
    // when its id equals the key's.
    if (rowName.empty()) return static_cast<std::uint32_t>(rowId) == key.classicId ? 1 : 0;
    if (text::equalsNoCase(rowName, key.objectName)) return 3;
    // An object without a class name never reaches the alias lookup.
    if (!key.className.empty() && world::state::sameNameOrAlias(rowName, key.className)) return 2;
    return 0;
}

const rules::WeaponFlagsRow* pickWeaponFlagsRow(const ObjectRowKey& key) {
    return applyingRow(&rules::WeaponFlagsRow::weapon, key);
}

// Returned by value, as the fallback row is a local: no heal values of a rule, only the key's id.
rules::HealBonusRow pickHealBonusRow(const ObjectRowKey& key) {
    if (const rules::HealBonusRow* row = applyingRow(&rules::HealBonusRow::healer, key)) return *row;
    rules::HealBonusRow empty;
    empty.healer.id = static_cast<std::int32_t>(key.classicId);
    return empty;
}

// Needs no best row, so it stops at the first one that applies at all.
bool hasMonsterAttackRow(const ObjectRowKey& key) {
    for (const rules::MonsterAttackRow& row : rules::activeRules().view<rules::MonsterAttackRow>()) {
        if (objectRowScore(row.fighter.name, row.fighter.id, key) > 0) return true;
    }
    return false;
}

WeaponRowSet pickWeaponFxRows(const ObjectRowKey& key) {
    return lookup(cache().weapons, key, [&] {
        WeaponRowSet set;
        // The object's own id is the default; a row whose `as` is 0 leaves it in place.
        set.effectsClassicId = key.classicId;
        if (const auto* fx = applyingRow(&rules::FxAsRow::weapon, key); fx && fx->as != 0)
            set.effectsClassicId = static_cast<std::uint32_t>(fx->as);
        // A sound row that applies only by classic id gives no sound.
        if (const auto* sound = applyingRow(&rules::WeaponSoundRow::weapon, key); sound && !sound->weapon.name.empty())
            set.sound = sound->sound;
        if (const auto* icon = applyingRow(&rules::SkillIconRow::weapon, key)) set.icon = icon->icon;
        if (const rules::WeaponFlagsRow* flags = pickWeaponFlagsRow(key)) {
            set.noCounter = flags->noCounter;
            set.shock = flags->shock;
            set.sparks = flags->sparks;
            set.silentFrames = flags->silentFrames;
        }
        return set;
    });
}

ItemRowSet pickMedicineRow(const ObjectRowKey& key) {
    return lookup(cache().items, key, [&] {
        ItemRowSet set;
        if (const auto* row = applyingRow(&rules::MedicineRow::item, key)) {
            set.medicine = *row;
        } else {
            set.medicine.item.id = static_cast<std::int32_t>(key.classicId);
        }
        return set;
    });
}

FighterRowSet pickResistRows(const ObjectRowKey& key) {
    return lookup(cache().fighters, key, [&] {
        FighterRowSet set;
        // Points at the row itself and not a copy, so it is valid only as long as the rules it was
        // found in.
        set.resist = applyingRow(&rules::ResistRow::fighter, key);
        if (const auto* icon = applyingRow(&rules::KillIconRow::fighter, key)) set.killIcon = icon->icon;
        set.monsterAttack = hasMonsterAttackRow(key);
        return set;
    });
}

HeroRowSet pickHeroRows(const ObjectRowKey& key) {
    return lookup(cache().heroes, key, [&] {
        HeroRowSet set;
        set.idleChatter = applyingRow(&rules::IdleChatterRow::hero, key);
        set.hiddenWeapons = applyingRow(&rules::HiddenWeaponsRow::hero, key);
        const rules::HealBonusRow bonus = pickHealBonusRow(key);
        set.healPct = bonus.pct;
        set.healHit = bonus.hit;
        set.healDamage = bonus.damage;
        set.healWalk = bonus.walk;
        set.monsterAttack = hasMonsterAttackRow(key);
        // Only whether a row applies is kept, not what it holds.
        set.wdelay = applyingRow(&rules::WdelayHeroRow::hero, key) != nullptr;
        return set;
    });
}

std::size_t cachedObjectRowCount() {
    // Does not renew the maps first, so after a rules change it still counts the answers of the
    // generation built last.
    const Cache& c = cache();
    return c.weapons.size() + c.items.size() + c.fighters.size() + c.heroes.size();
}

// Only misses use up the count, and those of a warm-up count too if the next lookup starts a new
// generation.
void failNextObjectRowStores(int count) { cache().failingStores = count; }

}  // namespace halvren::classic
