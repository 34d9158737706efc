/*
 * Restarts caller-owned panel and popup records in place, taking slide and timing values from the
 * current windows row, and turns heal numbers into text or 32-bit values.
 */
#include "world/state/effects/popup_texts.h"

#include <limits>

#include "rules/rows/menu_rows.h"
#include "world/state/effects/windows_row.h"

namespace halvren::world::state {

void startPanelText(PanelText& record, float x, float y, std::string_view text) {
    // Tested before `active` is set below; the other way round the timer would never be loaded.
    if (record.active == 0) record.timer = windowsRow().skills.from.x;
    record.shown = 1;
    record.active = 1;
    record.x = x;
    record.y = y;
    record.text.assign(text);
    record.spare = 0;
}

void startPopupText(PopupText& record, float x, float y, std::string_view text, bool timed, std::int32_t count) {
    record.shown = 1;
    record.active = 1;
    record.timed = timed ? 1 : 0;
    record.text.assign(text);
    record.x = x;
    record.speed = -7.0f;
    record.count_timer = 0;
    record.words.fill(0);
    record.count_flags = {0, 0};
    if (timed) {
        const rules::WindowPlace& stats = windowsRow().stats;
        record.a = stats.from.x;
        record.b = stats.from.y;
    } else {
        record.a = x;
        record.b = y;
    }
    // A count of 0 or less leaves the count fields as cleared above, so nothing from the record's
    // earlier use remains.
    if (count > 0) {
        record.count_flags = {1, 1};
        record.words[0] = count;
        record.count_timer = 150;
    }
}

std::string formatHealText(std::int32_t heal, std::int32_t bonus) {
    std::string out = std::to_string(heal);
    // 40 with 5 gives "40+5"; a zero or negative bonus leaves "40".
    if (bonus >= 1) out += "+" + std::to_string(bonus);
    return out;
}

std::int32_t saturateInt32(std::int64_t value) {
    // Compared in 64 bits before narrowing: 3000000000 becomes 2147483647 instead of wrapping
    // negative.
    if (value > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (value < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

}  // namespace halvren::world::state
