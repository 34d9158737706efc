#include "console/line_ring.h"

#include <algorithm>

namespace halvren::console {

void LineRing::push_back(std::string line) {
    if (count_ < slots_.size()) {
        slots_[slot(count_)] = std::move(line);
        ++count_;
        return;
    }
    if (slots_.size() < capacity_) {
        // Reserved whole at once, so that growing never moves a line.
        if (slots_.capacity() < capacity_) slots_.reserve(capacity_);
        // Still growing: the storage must be in order before it can grow at its end.
        if (head_ != 0) {
            std::rotate(slots_.begin(), slots_.begin() + static_cast<std::ptrdiff_t>(head_), slots_.end());
            head_ = 0;
        }
        slots_.push_back(std::move(line));
        ++count_;
        return;
    }
    slots_[head_] = std::move(line);
    head_ = (head_ + 1) % slots_.size();
}

void LineRing::pop_front() {
    if (count_ == 0) return;
    std::string().swap(slots_[head_]);
    head_ = (head_ + 1) % slots_.size();
    --count_;
}

void LineRing::clear() {
    slots_.clear();
    head_ = 0;
    count_ = 0;
}

void LineRing::assign(std::size_t n, const std::string& line) {
    clear();
    for (std::size_t i = 0; i < std::min(n, capacity_); ++i) push_back(line);
}

std::vector<std::string> LineRing::lines() const {
    std::vector<std::string> out;
    out.reserve(count_);
    for (std::size_t i = 0; i < count_; ++i) out.push_back((*this)[i]);
    return out;
}

}  // namespace halvren::console
