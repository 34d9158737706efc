#pragma once

// Turns running out of memory inside a piece of work into the OutOfMemory error.

#include <new>
#include <type_traits>
#include <utility>

#include "base/result.h"

namespace halvren {

// Out of memory is caught at a few boundaries (the entry function, a run
// mode, a file parse, a script call, a level load) rather than around single
// calls: `work` runs, and a std::bad_alloc thrown anywhere inside it becomes
// the named error OutOfMemory. `work` returns a Result or a Status.
template <class Work>
auto withMemoryBoundary(Work&& work) -> std::invoke_result_t<Work> {
    try {
        return std::forward<Work>(work)();
    } catch (const std::bad_alloc&) {
        return Error::OutOfMemory;
    }
}

}  // namespace halvren
