#pragma once

// A fixed-capacity path field that refuses a text too long for it.

#include <cstddef>
#include <string>
#include <string_view>

namespace halvren {

// A path held in a fixed 1,024-byte field: a longer text is never stored.
class PathField {
public:
    static constexpr std::size_t capacity = 1024;

    std::string_view view() const { return text_; }
    const std::string& str() const { return text_; }
    bool empty() const { return text_.empty(); }
    void clear() { text_.clear(); }

    // Stores a text of at most 1,024 bytes; a longer one leaves the field as
    // it was and logs "path longer than 1024 bytes ignored: <first 64>...".
    // Returns whether the text was stored.
    bool set(std::string_view text);

private:
    std::string text_;
};

// The free-standing form that callers use by name.
inline bool setPathField(PathField& field, std::string_view text) { return field.set(text); }

}  // namespace halvren
