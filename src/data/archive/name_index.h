#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace halvren::data {

// An ASCII case-insensitive hash index over a list of names. A name that
// occurs more than once maps to its first position, so lookups agree with a
// scan in directory order.
class NoCaseIndex {
public:
    // `names` must outlive the index; `nameAt(i)` is asked for each position.
    void build(const std::vector<std::string_view>& names);
    std::optional<std::uint32_t> find(std::string_view name) const;
    void clear();

private:
    static constexpr std::uint32_t empty = 0xFFFFFFFFu;
    std::vector<std::string_view> names_;
    std::vector<std::uint32_t> slots_;
    std::uint64_t mask_ = 0;
};

std::uint64_t hashNoCase(std::string_view name);

}  // namespace halvren::data
