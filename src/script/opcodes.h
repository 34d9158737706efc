#pragma once

// The classic opcodes and their names.

#include <cstdint>
#include <optional>
#include <string_view>

namespace halvren::script {

// The operators of classic class scripts, by their table position.
enum class ClassicOp : std::uint8_t {
    add = 0, sub = 1, mul = 2, div = 3, eq = 4, ne = 5, lt = 6, le = 7, gt = 8, ge = 9,
    and_ = 10, or_ = 11, neg = 12, not_ = 13, truthy = 14,
};

// The operator of a lower-case name matched exactly, or none.
std::optional<ClassicOp> opcodeByName(std::string_view name);
std::string_view classicOpName(ClassicOp op);
// neg, not and truthy take one argument, the others two.
int classicOpArity(ClassicOp op);

}  // namespace halvren::script
