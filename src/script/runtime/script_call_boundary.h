#pragma once

// Guards for the runtime's counters and the script-call boundary.
//
// Out of memory inside a script call surfaces as std::bad_alloc and unwinds
// through the interpreter: every counter a call raises is held by a guard, so
// the unwinding leaves the runtime as it was. The outermost call the engine
// makes turns it into OutOfMemory, once.

#include <new>
#include <type_traits>
#include <utility>

#include "script/runtime/call_state.h"
#include "script/runtime/runtime_types.h"

namespace halvren::script::runtime {

// Raises the call depth for one call; lowers it on every way out.
class CallDepthGuard {
public:
    explicit CallDepthGuard(CallState& calls) : calls_(calls) { ++calls_.callDepth; }
    ~CallDepthGuard() { --calls_.callDepth; }
    CallDepthGuard(const CallDepthGuard&) = delete;
    CallDepthGuard& operator=(const CallDepthGuard&) = delete;

private:
    CallState& calls_;
};

// Sets a runtime field for one call; puts the old value back on every way out.
template <class T>
class ScopedValue {
public:
    ScopedValue(T& place, T value) : place_(place), old_(place) { place_ = std::move(value); }
    ~ScopedValue() { place_ = old_; }
    ScopedValue(const ScopedValue&) = delete;
    ScopedValue& operator=(const ScopedValue&) = delete;

private:
    T& place_;
    T old_;
};

// A top-level call that ran out of memory leaves no temporaries behind, as
// one that returns does.
inline void dropTopLevelTemporaries(CallState& calls) {
    // Most handlers make no temporaries: an empty arena has nothing to give back.
    if (calls.scratch.bytesUsed() != 0) calls.scratch.reset();
    calls.retiredTexts.clear();
    calls.retiredTextBytes = 0;
}

// The script-call boundary, at each entry the engine calls (a function, a
// method by name, a trait method, an event). Only the outermost one catches:
// a nested entry (a native calling back into the runtime) lets bad_alloc pass
// up to it. `work` returns a Result or a Status.
template <class Work>
auto atScriptCallBoundary(CallState& calls, Work&& work) -> std::invoke_result_t<Work> {
    if (calls.insideScriptCall) return std::forward<Work>(work)();
    try {
        ScopedValue<bool> inside(calls.insideScriptCall, true);
        return std::forward<Work>(work)();
    } catch (const std::bad_alloc&) {
        if (calls.callDepth == 0) dropTopLevelTemporaries(calls);
        return Error::OutOfMemory;
    }
}

}  // namespace halvren::script::runtime
