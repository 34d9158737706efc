#pragma once

// Takes a list of names into an arena.

#include <cstdint>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"

namespace halvren::data {

// The texts of a growable list as an owned list: the array and every text
// copied into the allocator (anything with allocate(size, align)). The
// growable list is emptied. Error OutOfMemory.
template <class Allocator>
Result<std::pair<std::string_view*, std::uint32_t>> takeNameList(std::vector<std::string_view>& names,
                                                                 Allocator& allocator) {
    try {
        const auto count = static_cast<std::uint32_t>(names.size());
        std::string_view* items = nullptr;
        if (count > 0) {
            items = static_cast<std::string_view*>(allocator.allocate(sizeof(std::string_view) * count, alignof(std::string_view)));
            for (std::uint32_t i = 0; i < count; ++i) {
                char* bytes = names[i].empty() ? nullptr : static_cast<char*>(allocator.allocate(names[i].size(), 1));
                for (std::size_t k = 0; k < names[i].size(); ++k) bytes[k] = names[i][k];
                new (items + i) std::string_view(bytes, names[i].size());
            }
        }
        names.clear();
        return std::pair<std::string_view*, std::uint32_t>{items, count};
    } catch (const std::bad_alloc&) {
        // Kept until the script call is a boundary: its runtime caller needs
        // the error as a value.
        return Error::OutOfMemory;
    }
}

}  // namespace halvren::data
