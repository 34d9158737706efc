#pragma once

// Writes one text line into a fixed buffer, cutting what does not fit.

#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "base/result.h"

namespace halvren::ui {

// Appends into the buffer, keeping room for the zero byte; a piece that does
// not fit is cut and marks the line as too long.
template <std::size_t N>
class LineWriter {
public:
    explicit LineWriter(std::array<char, N>& buffer) : buffer_(buffer) { buffer_[0] = '\0'; }

    LineWriter& text(std::string_view piece) {
        const std::size_t room = N - 1 - length_;
        const std::size_t n = piece.size() <= room ? piece.size() : room;
        if (n < piece.size()) overflow_ = true;
        std::memcpy(buffer_.data() + length_, piece.data(), n);
        length_ += n;
        buffer_[length_] = '\0';
        return *this;
    }
    template <class Integer>
    LineWriter& number(Integer value) {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        return text(std::string_view(digits, static_cast<std::size_t>(end - digits)));
    }
    // The line cut to what fits.
    std::string_view cut() const { return std::string_view(buffer_.data(), length_); }
    // The whole line, or NoSpaceLeft (the buffer still holds it cut).
    Result<std::string_view> finish() const {
        if (overflow_) return Error::NoSpaceLeft;
        return cut();
    }

private:
    std::array<char, N>& buffer_;
    std::size_t length_ = 0;
    bool overflow_ = false;
};

}  // namespace halvren::ui
