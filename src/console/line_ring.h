#pragma once

// A ring of text lines: dropping the oldest line never moves the others.

#include <cstddef>
#include <string>
#include <vector>

namespace halvren::console {

class LineRing {
public:
    explicit LineRing(std::size_t capacity) : capacity_(capacity == 0 ? 1 : capacity) {}

    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    std::size_t capacity() const { return capacity_; }

    // Line i, 0 the oldest.
    const std::string& operator[](std::size_t i) const { return slots_[slot(i)]; }
    std::string& operator[](std::size_t i) { return slots_[slot(i)]; }
    const std::string& front() const { return (*this)[0]; }
    const std::string& back() const { return (*this)[count_ - 1]; }

    // Appends a line; a full ring drops its oldest line to make room.
    void push_back(std::string line);
    void pop_front();
    // Frees every line.
    void clear();
    // n copies of a line (the last `capacity` of them).
    void assign(std::size_t n, const std::string& line);

    // The lines oldest first, as a plain list.
    std::vector<std::string> lines() const;

private:
    std::size_t slot(std::size_t i) const { return (head_ + i) % slots_.size(); }

    std::vector<std::string> slots_;  // grows up to capacity_, then wraps
    std::size_t capacity_;
    std::size_t head_ = 0;
    std::size_t count_ = 0;
};

}  // namespace halvren::console
