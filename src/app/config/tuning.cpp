/*
 * Reads named int, float and color values from adjust.kdt in the game folder and keeps them in one
 * program-wide hash table. readTuningFile unscrambles the blocks, parses the text into a list
 * where each name stands once, and stores that list through setTunable. tunableInt, tunableFloat
 * and tunableColor look a key up and return the caller's fallback when it is absent or of an
 * unsuitable kind. Loading a readable file replaces the whole table, and a program state reset
 * empties it.
 */
#include "app/config/tuning.h"

#include "base/program_state.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <limits>

#include "base/fs.h"
#include "base/line_reader.h"
#include "base/memory_boundary.h"
#include "base/text.h"

namespace halvren::config {

// The key constants Vardun's files were written with.
const TuningFileFormat tuningFileFormat{0x3B, 0x11, 1u << 20};

namespace {

std::uint32_t readU32(std::string_view bytes, std::size_t at) {
    auto b = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])); };
    return b(0) | (b(1) << 8) | (b(2) << 16) | (b(3) << 24);
}

// 0..255 in plain decimal digits; anything else reads as 0.
std::uint8_t colorPiece(std::string_view piece) {
    piece = text::trim(piece, " ");
    if (piece.empty() || piece.size() > 3) return 0;
    unsigned value = 0;
    for (char c : piece) {
        if (c < '0' || c > '9') return 0;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    // 256 to 999 become 0, not 255. Three digits at most also keep `value` from overflowing.
    return value > 255 ? 0 : static_cast<std::uint8_t>(value);
}

TunableColor parseColor(std::string_view value) {
    std::uint8_t pieces[3] = {0, 0, 0};
    std::size_t pos = 0;
    // `pos` may equal the size, as after "1,", where the piece is empty and reads as 0. Missing
    // pieces stay 0: "255,128" is 255, 128, 0.
    for (int i = 0; i < 3 && pos <= value.size(); ++i) {
        std::size_t comma = value.find(',', pos);
        std::size_t end = comma == std::string_view::npos ? value.size() : comma;
        pieces[i] = colorPiece(value.substr(pos, end - pos));
        if (comma == std::string_view::npos) break;
        pos = comma + 1;
    }
    return {pieces[0], pieces[1], pieces[2]};
}

std::optional<TuningEntry> parseTuningLine(std::string_view line) {
    constexpr std::string_view separators = "\t =";
    line = text::trim(line, "\t\r ;");
    if (line.empty()) return std::nullopt;
    std::size_t typeEnd = line.find_first_of(separators);
    if (typeEnd == std::string_view::npos) return std::nullopt;
    std::string_view type = line.substr(0, typeEnd);
    std::size_t nameStart = line.find_first_not_of(separators, typeEnd);
    if (nameStart == std::string_view::npos) return std::nullopt;
    std::size_t nameEnd = line.find_first_of(separators, nameStart);
    if (nameEnd == std::string_view::npos) nameEnd = line.size();
    std::string_view name = line.substr(nameStart, nameEnd - nameStart);
    // For "int speed = 40;" the type is "int", the name "speed" and the value "40". With nothing
    // after the name the value is empty, and an rgba line then gives 0, 0, 0.
    std::string_view value = text::trim(line.substr(nameEnd), separators);

    TuningEntry entry;
    entry.name = std::string(name);
    if (type == "int") {
        auto parsed = text::parseI32(value);
        if (!parsed) return std::nullopt;
        entry.value = TunableValue::ofInt(*parsed);
    } else if (type == "float") {
        // Read wide first: a value beyond the float range is no float.
        auto parsed = text::parseF64(value);
        if (!parsed || !std::isfinite(*parsed) || std::fabs(*parsed) > std::numeric_limits<float>::max()) {
            return std::nullopt;
        }
        entry.value = TunableValue::ofFloat(static_cast<float>(*parsed));
    } else if (type == "rgba") {
        entry.value = TunableValue::ofColor(parseColor(value));
    } else {
        return std::nullopt;
    }
    return entry;
}

}  // namespace

// Linear probing: a slot holds an entry's index plus one, with 0 for free. On a miss `slot` is
// left at the free place where the name belongs. The slot count must be a power of two for the
// mask to work, and one slot has to be free or the search for an absent name never ends.
std::optional<std::size_t> TuningTable::probe(std::string_view name, std::uint32_t hash, std::size_t& slot) const {
    const std::size_t mask = slots_.size() - 1;
    for (slot = hash & mask;; slot = (slot + 1) & mask) {
        std::uint32_t at = slots_[slot];
        if (at == 0) return std::nullopt;
        const Entry& e = entries_[at - 1];
        if (e.hash == hash && e.nameSize == name.size() &&
            std::memcmp(names_.data() + e.nameStart, name.data(), name.size()) == 0)
            return at - 1;
    }
}

// Builds the new slots from the stored hashes; entries keep their indices. No names are compared,
// since put stores each name once. slots_ is replaced last, so a failed allocation leaves the
// table usable.
void TuningTable::rehash(std::size_t slotCount) {
    std::vector<std::uint32_t> slots(slotCount, 0);
    const std::size_t mask = slotCount - 1;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        std::size_t slot = entries_[i].hash & mask;
        while (slots[slot] != 0) slot = (slot + 1) & mask;
        slots[slot] = static_cast<std::uint32_t>(i + 1);
    }
    slots_ = std::move(slots);
}

Status TuningTable::put(std::string_view name, const TunableValue& value) {
    const std::uint32_t hash = tunableNameHash(name);
    if (name.size() > 0xFFFFFFFFu - names_.size() || entries_.size() >= 0x7FFFFFFFu) return Error::OutOfMemory;
    // Room first, so that running out of memory leaves the table as it was;
    // the caller's boundary names it.
    if (entries_.size() == entries_.capacity()) entries_.reserve(entries_.empty() ? 64 : entries_.size() * 2);
    // Keeps the slots at most half full: with 64 entries in 128 slots the next one gives 130 > 128
    // and doubles them. It must precede probe, as a rehash would make the found slot stale.
    if ((entries_.size() + 1) * 2 > slots_.size()) rehash(slots_.empty() ? 128 : slots_.size() * 2);
    std::size_t slot = 0;
    if (auto found = probe(name, hash, slot)) {
        entries_[*found].value = value;
        return {};
    }
    const auto start = static_cast<std::uint32_t>(names_.size());
    // The last step that can run out of memory, as entries_ has room reserved; nothing refers to
    // the new bytes until the entry and its slot are set.
    names_.append(name);
    entries_.push_back({start, static_cast<std::uint32_t>(name.size()), hash, value});
    slots_[slot] = static_cast<std::uint32_t>(entries_.size());
    return {};
}

std::optional<std::size_t> TuningTable::lookup(TunableKey key) const {
    // A table never filled has no slots, and probe's mask would then wrap.
    if (entries_.empty()) return std::nullopt;
    std::size_t slot = 0;
    return probe(key.name, key.hash, slot);
}

// The pointer leads into entries_, so it must not be kept across a later put or clear.
const TunableValue* TuningTable::find(TunableKey key) const {
    auto at = lookup(key);
    return at ? &entries_[*at].value : nullptr;
}

void TuningTable::clear() {
    entries_.clear();
    names_.clear();
    // The slots keep their number but must be zeroed, or they would point at entries that are
    // gone.
    std::fill(slots_.begin(), slots_.end(), 0u);
}

TuningTable& tuningTable() {
    static TuningTable table;
    return table;
}

namespace {
// The constant exists only for its initializer, which registers the reset at program start.
const bool tuningReset = registerProgramStateReset([] { tuningTable().clear(); });
}  // namespace

Status setTunable(std::string_view name, const TunableValue& value) { return tuningTable().put(name, value); }
std::optional<std::size_t> lookupTunable(TunableKey key) { return tuningTable().lookup(key); }
void clearTunables() { tuningTable().clear(); }

std::int32_t tunableInt(TunableKey key, std::int32_t fallback) {
    const TunableValue* v = tuningTable().find(key);
    if (!v) return fallback;
    if (v->kind == TunableKind::intValue) return v->asInt();
    if (v->kind == TunableKind::floatValue) {
        // Cuts toward zero: 2.9 gives 2 and -2.9 gives -2.
        float t = std::trunc(v->asFloat());
        // A float beyond the int range (or NaN) has no int reading.
        if (!(t >= -2147483648.0f && t < 2147483648.0f)) return fallback;
        return static_cast<std::int32_t>(t);
    }
    return fallback;
}

float tunableFloat(TunableKey key, float fallback) {
    const TunableValue* v = tuningTable().find(key);
    if (!v) return fallback;
    if (v->kind == TunableKind::intValue) return static_cast<float>(v->asInt());
    if (v->kind == TunableKind::floatValue) return v->asFloat();
    return fallback;
}

TunableColor tunableColor(TunableKey key, TunableColor fallback) {
    const TunableValue* v = tuningTable().find(key);
    return v && v->kind == TunableKind::color ? v->asColor() : fallback;
}

// The input is a run of blocks, each a 4-byte length and that many bytes. The key starts from the
// low byte of the length and steps once per byte, modulo 256: for length 2 it is 0x76, then 0x87.
// A zero length or fewer than 4 remaining bytes ends the run.
std::optional<std::string> descrambleTuningFile(std::string_view bytes) {
    std::string out;
    std::size_t pos = 0;
    while (bytes.size() - pos >= 4) {
        std::uint32_t length = readU32(bytes, pos);
        pos += 4;
        if (length == 0) break;
        // Compared with what is left, so no sum can overflow. One bad length discards the blocks
        // before it too.
        if (length > bytes.size() - pos) return std::nullopt;
        auto key = static_cast<std::uint8_t>((length & 0xFFu) * tuningFileFormat.keyMultiplier);
        for (std::uint32_t i = 0; i < length; ++i) {
            out.push_back(static_cast<char>(static_cast<std::uint8_t>(bytes[pos + i]) ^ key));
            key = static_cast<std::uint8_t>(key + tuningFileFormat.keyStep);
        }
        pos += length;
    }
    return out;
}

std::vector<TuningEntry> parseTuningText(std::string_view text) {
    std::vector<TuningEntry> entries;
    std::unordered_map<std::string, std::size_t> positions;
    text::LineReader reader(text);
    while (auto line = reader.nextRawLine()) {
        if (auto entry = parseTuningLine(*line)) {
            // The map remembers where each name first stood; a repeat changes the value there, so
            // "int a 1" then "float a 2" leaves one float entry.
            auto [at, fresh] = positions.emplace(entry->name, entries.size());
            if (fresh) entries.push_back(std::move(*entry));
            else entries[at->second].value = entry->value;
        }
    }
    return entries;
}

void readTuningFile(const std::string& gameFolder) {
    auto bytes = fs::readFile(fs::join(gameFolder, "adjust.kdt"), tuningFileFormat.sizeLimit);
    if (!bytes) return;
    // Only after a successful read: a missing file leaves the present values. A broken container
    // is found later, when the table is already empty.
    clearTunables();
    // A file parse is a memory boundary: out of memory leaves the values set
    // so far, as a broken container does.
    (void)withMemoryBoundary([&]() -> Status {
        auto text = descrambleTuningFile(*bytes);
        if (!text) return {};
        const std::vector<TuningEntry> entries = parseTuningText(*text);
        for (const TuningEntry& entry : entries) HV_TRY(setTunable(entry.name, entry.value));
        return {};
    });
}

}  // namespace halvren::config
