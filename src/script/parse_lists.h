#pragma once

// Lists the parser fills before it knows their length (statements, items,
// arguments, fields). Each kind of record has one stack per thread, kept
// from parse to parse: a list is the top of its stack from its mark on and
// is copied into the arena whole, so that a list costs no allocation of its
// own. Lists nest as the grammar does: an inner list is done and gone before
// the list under it takes its next record.

#include <cstddef>
#include <vector>

#include "script/arena.h"

namespace halvren::script {

template <class T>
std::vector<T>& parseListStack() {
    thread_local std::vector<T> stack;
    return stack;
}

template <class T>
class StackedList {
public:
    StackedList() : stack_(parseListStack<T>()), mark_(stack_.size()) {}
    ~StackedList() { stack_.erase(stack_.begin() + static_cast<std::ptrdiff_t>(mark_), stack_.end()); }
    StackedList(const StackedList&) = delete;
    StackedList& operator=(const StackedList&) = delete;

    void push_back(const T& item) { stack_.push_back(item); }
    std::size_t size() const { return stack_.size() - mark_; }
    bool empty() const { return stack_.size() == mark_; }
    T& back() { return stack_.back(); }
    T& operator[](std::size_t i) { return stack_[mark_ + i]; }
    T* begin() { return stack_.data() + mark_; }
    T* end() { return stack_.data() + stack_.size(); }
    Span<T> copyTo(Arena& arena) const { return arena.copySpan(stack_.data() + mark_, size()); }
    // The stack itself, for a callee that only appends (statements).
    std::vector<T>& stack() { return stack_; }

private:
    std::vector<T>& stack_;
    std::size_t mark_;
};

}  // namespace halvren::script
