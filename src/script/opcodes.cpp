/*
 * Maps classic operators to their script names and back through one table indexed by the enum
 * value, and tells how many arguments each takes.
 */
#include "script/opcodes.h"

namespace halvren::script {

namespace {
// Must keep the order of ClassicOp: `neg` is 12 and finds the 13th name.
constexpr std::string_view kNames[] = {"add", "sub", "mul", "div", "eq",  "ne",  "lt",    "le",
                                       "gt",  "ge",  "and", "or",  "neg", "not", "truthy"};
}

std::optional<ClassicOp> opcodeByName(std::string_view name) {
    // The shortest names have two letters and the longest, "truthy", six; a longer name added to
    // the table needs a wider range here.
    if (name.size() < 2 || name.size() > 6) return std::nullopt;
    for (std::size_t i = 0; i < std::size(kNames); ++i)
        if (kNames[i] == name) return static_cast<ClassicOp>(i);
    return std::nullopt;
}

std::string_view classicOpName(ClassicOp op) {
    auto i = static_cast<std::size_t>(op);
    return i < std::size(kNames) ? kNames[i] : std::string_view("?");
}

int classicOpArity(ClassicOp op) {
    return (op == ClassicOp::neg || op == ClassicOp::not_ || op == ClassicOp::truthy) ? 1 : 2;
}

}  // namespace halvren::script
