#include "data/archive/name_index.h"

#include "base/text.h"

namespace halvren::data {

std::uint64_t hashNoCase(std::string_view name) {
    std::uint64_t hash = 14695981039346656037ull;
    for (char c : name) {
        hash ^= static_cast<unsigned char>(text::lowerAscii(c));
        hash *= 1099511628211ull;
    }
    return hash;
}

void NoCaseIndex::build(const std::vector<std::string_view>& names) {
    names_ = names;
    std::size_t capacity = 16;
    while (capacity < names.size() * 2) capacity *= 2;
    slots_.assign(capacity, empty);
    mask_ = capacity - 1;
    for (std::uint32_t i = 0; i < names.size(); ++i) {
        std::uint64_t slot = hashNoCase(names[i]) & mask_;
        for (;;) {
            std::uint32_t held = slots_[slot];
            if (held == empty) {
                slots_[slot] = i;
                break;
            }
            if (text::equalsNoCase(names_[held], names[i])) break;  // the first one stays
            slot = (slot + 1) & mask_;
        }
    }
}

std::optional<std::uint32_t> NoCaseIndex::find(std::string_view name) const {
    if (slots_.empty()) return std::nullopt;
    std::uint64_t slot = hashNoCase(name) & mask_;
    for (;;) {
        std::uint32_t held = slots_[slot];
        if (held == empty) return std::nullopt;
        if (text::equalsNoCase(names_[held], name)) return held;
        slot = (slot + 1) & mask_;
    }
}

void NoCaseIndex::clear() {
    names_.clear();
    slots_.clear();
    mask_ = 0;
}

}  // namespace halvren::data
