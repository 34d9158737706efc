/*
 * Breaks a dialogue text into pages of up to two rows and shares the line's duration among them.
 * layoutDialogText fills the pages with offsets into the text, using glyph widths to find each
 * row's end. timeDialogPages must run after it, since it reads those offsets and the page count.
 */
#include "world/interact/dialog_box.h"

#include "base/log.h"

namespace halvren::world {

namespace {

constexpr std::int64_t kRowWidth = 396;

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::int64_t widthOf(const std::array<std::int32_t, 256>& widths, std::string_view text, std::size_t from, std::size_t to) {
    std::int64_t sum = 0;
    for (std::size_t i = from; i < to; ++i) {
        // The cast keeps bytes above 127 from becoming negative indexes.
        const std::int32_t w = widths[static_cast<unsigned char>(text[i])];
        // Each glyph advances by one less than its width, and widths of zero or below add nothing.
        // With glyphs 10 wide, 43 make 387 and fit, while 44 make 396 and do not.
        if (w > 0) sum += w - 1;
    }
    return sum;
}

// The end of the row that starts at `from`: cut before the last blank until
// it fits; a row with no blank to cut at stays as it is.
std::size_t rowEnd(const std::array<std::int32_t, 256>& widths, std::string_view text, std::size_t from) {
    std::size_t end = text.size();
    // Each pass moves the end back to an earlier blank, so the loop finishes. The blank itself
    // stays outside the row.
    while (widthOf(widths, text, from, end) >= kRowWidth) {
        std::size_t blank = end - 1;
        bool found = false;
        while (blank > from) {
            --blank;
            if (isBlank(text[blank])) {
                found = true;
                break;
            }
        }
        if (!found) break;
        end = blank;
    }
    return end;
}

}  // namespace

void layoutDialogText(state::DialogBox& box, const std::array<std::int32_t, 256>* widths, std::string_view text) {
    box.current_page = 0;
    // The pages must be zeroed, as rows is counted up from 0 and a page with one row keeps zero
    // offsets for its second.
    box.pages = {};
    const auto length = static_cast<std::uint32_t>(text.size());
    // Without widths nothing can be measured, so the whole text becomes one row on one page, even
    // when it is empty.
    if (widths == nullptr) {
        box.pages[0] = {0, length, 0, 0, length, 1};
        box.page_count = 1;
        return;
    }
    box.page_count = 0;
    if (text.empty()) return;
    std::size_t p = 0;
    // Text left over after kDialogPages pages gets no page.
    while (p < text.size() && box.page_count < state::kDialogPages) {
        state::DialogPage& page = box.pages[box.page_count++];
        for (int row = 0; row < 2; ++row) {
            const std::size_t start = p;
            const std::size_t end = rowEnd(*widths, text, start);
            if (row == 0) {
                page.first_start = static_cast<std::uint32_t>(start);
                page.first_end = static_cast<std::uint32_t>(end);
            } else {
                page.second_start = static_cast<std::uint32_t>(start);
                page.second_end = static_cast<std::uint32_t>(end);
            }
            p = end;
            while (p < text.size() && isBlank(text[p])) ++p;
            ++page.rows;
            if (p >= text.size()) {
                page.end = length;
                return;
            }
        }
        // The blanks after the second row are already skipped, so a page's end equals the next
        // page's first_start.
        page.end = static_cast<std::uint32_t>(p);
    }
}

void timeDialogPages(state::DialogBox& box, std::size_t textLength, double seconds) {
    box.total_time = seconds;
    box.elapsed_time = 0;
    box.page_times = {};
    if (seconds <= 0 || box.page_count == 0) return;
    if (box.page_count == 1) {
        box.page_times[0] = static_cast<float>(seconds + 0.5);
        return;
    }
    double used = 0;
    const std::uint32_t last = box.page_count - 1;
    for (std::uint32_t i = 0; i < last; ++i) {
        const state::DialogPage& page = box.pages[i];
        // Time follows the share of characters: 60 of 100 characters over 10 seconds give 6
        // seconds.
        const double share =
            textLength > 0 ? double(page.end - page.first_start) / double(textLength) * seconds : 0.0;
        box.page_times[i] = static_cast<float>(share);
        used += share;
    }
    // The last page takes the remainder plus half a second, here 10 - 6 + 0.5 = 4.5, so the pages
    // together last half a second longer than the line.
    box.page_times[last] = static_cast<float>(seconds - used + 0.5);
}

void logScriptletWarning(std::string_view name, Error error) { logWarningf("scriptlet ", name, ": ", errorName(error)); }

void logDialogWarning(std::string_view name, Error error) { logWarningf("dialog ", name, ": ", errorName(error)); }

}  // namespace halvren::world
