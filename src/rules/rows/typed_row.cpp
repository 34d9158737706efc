/*
 * Holds one shared arena, built on the first call and kept until the program exits.
 */
#include "rules/rows/typed_row.h"

namespace halvren::rules {

script::Arena& unusedRowArena() {
    static script::Arena arena;
    return arena;
}

}  // namespace halvren::rules
