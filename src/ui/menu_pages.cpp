/*
 * Defines the rows of each menu page and carries out what the player does on them. All state lives
 * in ScreenState: the current page, a cursor and a scroll per page, the slot being named, and
 * pointers to the settings that sliders and toggles change. A pointer hit from menuItemAt and the
 * cursor's row from selectedMenuItem have the same form, and such a row can go to
 * activateMenuItem, which either changes the state itself or returns a command for the caller to
 * run. Labels are measured with glyph widths copied by takeMenuGlyphs, so that has to run before
 * layout or hit tests. Sounds are only left in ui_cue.
 */
#include "ui/menu_pages.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <SDL3/SDL.h>

#include "app/config/tuning.h"
#include "base/text.h"
#include "classic/classic_texts.h"
#include "core/item_queries.h"
#include "rules/rows/extra_store.h"
#include "rules/rows/menu_rows.h"
#include "rules/rows/ui_rows.h"

namespace halvren::ui {

using world::MenuAction;
using world::MenuItem;
using world::MenuItemType;

namespace {

// The number serves both as the value of a page row and as the index into cursors and scrolls.
constexpr std::uint64_t page(MenuScreen screen) { return static_cast<std::uint64_t>(screen); }

// Each row holds a fallback text, a value, a command, a type and a text id. The type decides what
// the value means: the target page, the index of a volume or the number of a slot.
constexpr MenuItem kMainPage[] = {
    {"new game", 0, MenuAction::new_game, MenuItemType::action, 300},
    {"load", page(MenuScreen::load), MenuAction::none, MenuItemType::page, 307},
    {"options", page(MenuScreen::options), MenuAction::none, MenuItemType::page, 302},
    {"exit game", 0, MenuAction::quit, MenuItemType::action, 304},
};
// Has one row more than kIngamePage, so rows after "load" sit at different indices in the two
// tables.
constexpr MenuItem kIngameSavePage[] = {
    {"resume", 0, MenuAction::close_menu, MenuItemType::action, 323},
    {"new game", 0, MenuAction::new_game, MenuItemType::action, 300},
    {"load", page(MenuScreen::load), MenuAction::none, MenuItemType::page, 307},
    {"save", page(MenuScreen::save), MenuAction::none, MenuItemType::page, 301},
    {"options", page(MenuScreen::options), MenuAction::none, MenuItemType::page, 302},
    {"exit game", 0, MenuAction::quit, MenuItemType::action, 304},
};
constexpr MenuItem kIngamePage[] = {
    {"resume", 0, MenuAction::close_menu, MenuItemType::action, 323},
    {"new game", 0, MenuAction::new_game, MenuItemType::action, 300},
    {"load", page(MenuScreen::load), MenuAction::none, MenuItemType::page, 307},
    {"options", page(MenuScreen::options), MenuAction::none, MenuItemType::page, 302},
    {"exit game", 0, MenuAction::quit, MenuItemType::action, 304},
};
constexpr MenuItem kOptionsPage[] = {
    {"graphics options", page(MenuScreen::graphics), MenuAction::none, MenuItemType::page, 310},
    {"sound options", page(MenuScreen::sound), MenuAction::none, MenuItemType::page, 309},
    {"credits", page(MenuScreen::credits), MenuAction::none, MenuItemType::page, 303},
    {"back", 0, MenuAction::none, MenuItemType::back, 306},
};
// The value picks the entry in screen.volumes and does not follow the row order: music is 1, sfx 0
// and voice 2.
constexpr MenuItem kSoundPage[] = {
    {"music volume", 1, MenuAction::none, MenuItemType::volume, 316},
    {"sfx volume", 0, MenuAction::none, MenuItemType::volume, 317},
    {"voice volume", 2, MenuAction::none, MenuItemType::volume, 328},
    {"back", 0, MenuAction::none, MenuItemType::back, 306},
};
constexpr MenuItem kGraphicsPage[] = {
    {"shadows", 0, MenuAction::none, MenuItemType::toggle, 312},
    {"gamma", 0, MenuAction::none, MenuItemType::gamma, 322},
    {"back", 0, MenuAction::none, MenuItemType::back, 306},
};

// Rows 0 to 29 are slots whose value equals their index, and row 30 is "back". The negative text
// id makes menuTextById return its fallback; menuItemLabel composes the visible slot text.
constexpr std::array<MenuItem, 31> buildSlotPage() {
    std::array<MenuItem, 31> items{};
    for (std::uint64_t i = 0; i < 30; ++i) items[i] = {"", i, MenuAction::none, MenuItemType::slot, -2};
    items[30] = {"back", 0, MenuAction::none, MenuItemType::back, 306};
    return items;
}
constexpr std::array<MenuItem, 31> kSlotPage = buildSlotPage();

// A tuned row value: an integer entry, or a float one truncated; else the default.
float tunedRow(rules::TunableInt tunable) {
    const config::TunableValue* value = config::tuningTable().find(config::TunableKey(tunable.name));
    if (value == nullptr) return static_cast<float>(tunable.fallback);
    if (value->kind == config::TunableKind::intValue) return static_cast<float>(value->asInt());
    if (value->kind == config::TunableKind::floatValue) {
        // Truncates towards zero, so 24.9 becomes 24 and -24.9 becomes -24.
        const float t = std::trunc(value->asFloat());
        // Converting a float outside the 64-bit range to an integer is undefined, so such values
        // give 0. The negated test catches NaN and infinity too.
        if (!(std::fabs(t) < 9.2233720368547758e18f)) return 0.0f;
        return static_cast<float>(static_cast<std::int64_t>(t));
    }
    return static_cast<float>(tunable.fallback);
}

const rules::MainMenuRow& mainMenuRow() { return *rules::currentExtraRow<rules::MainMenuRow>(); }

// An empty name in the sounds row means the built-in cue is used.
std::string_view soundOr(std::string_view row, std::string_view builtin) { return row.empty() ? builtin : row; }
std::string_view clickSound() { return soundOr(rules::currentExtraRow<rules::UiSoundsRow>()->click, "click"); }
std::string_view acceptSound() { return soundOr(rules::currentExtraRow<rules::UiSoundsRow>()->keyAccept, "keyaccept"); }

// There is a single cue, so a later call replaces one that has not been played yet.
void pend(ScreenState& screen, std::string_view sound) { screen.ui_cue = std::string(sound); }

bool slotPage(MenuScreen p) { return p == MenuScreen::load || p == MenuScreen::save; }

// The mask keeps the index within 0 to 7, one entry for each of the eight pages.
std::uint64_t& cursorOf(ScreenState& screen) { return screen.cursors[page(screen.menu_screen) & 7u]; }
std::uint64_t cursorOf(const ScreenState& screen) { return screen.cursors[page(screen.menu_screen) & 7u]; }
std::uint64_t& scrollOf(ScreenState& screen) { return screen.scrolls[page(screen.menu_screen) & 7u]; }

// Halves away from zero; a value beyond the int range (or NaN) shows 0.
std::int64_t roundAway(double v) {
    const double r = std::round(v);
    return r > -9.0e18 && r < 9.0e18 ? static_cast<std::int64_t>(r) : 0;
}

// Appends to the buffer; false when it would not fit.
struct LabelWriter {
    LabelBuffer& buffer;
    std::size_t size = 0;
    bool ok = true;
    // After one piece fails to fit, ok stays false and later pieces are refused too, so a label is
    // never left with a gap in the middle.
    void add(std::string_view text) {
        if (!ok || size + text.size() > buffer.size()) {
            ok = false;
            return;
        }
        std::memcpy(buffer.data() + size, text.data(), text.size());
        size += text.size();
    }
    void add(std::int64_t number) { add(text::cat(number)); }
    // The view points into the caller's buffer, without a terminating zero, and is valid only as
    // long as that buffer is.
    std::string_view done(std::string_view fallback) const { return ok ? std::string_view(buffer.data(), size) : fallback; }
};

// The page the back step leads to from the current one; the same page when none.
void stepBack(ScreenState& screen) {
    // The click is queued even on pages where the switch below changes nothing, such as the main
    // page.
    pend(screen, clickSound());
    switch (screen.menu_screen) {
    case MenuScreen::sound:
    case MenuScreen::graphics: screen.menu_screen = MenuScreen::options; break;
    case MenuScreen::load:
    case MenuScreen::save:
    // from_game tells which root page the menu was opened from. previous_screen plays no part
    // here; only leaving the credits uses it.
    case MenuScreen::options: screen.menu_screen = screen.from_game != 0 ? MenuScreen::ingame : MenuScreen::main; break;
    default: break;
    }
}

// Leaves save_name alone; activateMenuItem fills it anew when a slot is next chosen.
void clearSelection(ScreenState& screen) {
    screen.typing = 0;
    screen.selected_slot = 0;
}

}  // namespace

// The spans point at constant tables, so items taken from them stay valid after the page changes.
// saveAllowed matters only for the in-game page.
std::span<const MenuItem> menuPageTable(MenuScreen p, bool saveAllowed) {
    switch (p) {
    case MenuScreen::main: return kMainPage;
    case MenuScreen::ingame: return saveAllowed ? std::span<const MenuItem>(kIngameSavePage) : kIngamePage;
    case MenuScreen::load:
    case MenuScreen::save: return kSlotPage;
    case MenuScreen::options: return kOptionsPage;
    case MenuScreen::sound: return kSoundPage;
    case MenuScreen::graphics: return kGraphicsPage;
    // The credits have no rows. Callers get an empty span and must cope with a count of zero.
    case MenuScreen::credits: break;
    }
    return {};
}

std::span<const MenuItem> menuPageTable(const ScreenState& screen) {
    return menuPageTable(screen.menu_screen, screen.save_allowed != 0);
}

std::int32_t menuPageItems(const ScreenState& screen) { return static_cast<std::int32_t>(menuPageTable(screen).size()); }

float menuHSpace() { return tunedRow(mainMenuRow().hSpace); }

// The y of a row, counted from the first visible one on the slot pages. With a start of 100, a
// spacing of 30 and a window beginning at row 3, row 5 on the load page lies at 100 + 30 + 2 * 30
// = 190.
float menuItemY(const ScreenState& screen, std::uint64_t index) {
    const float start = tunedRow(mainMenuRow().startY);
    const float space = menuHSpace();
    float extra = 0.0f;
    switch (screen.menu_screen) {
    case MenuScreen::load:
    case MenuScreen::save:
    case MenuScreen::options: extra = space; break;
    case MenuScreen::sound:
    case MenuScreen::graphics: extra = 2.0f * space; break;
    default: break;
    }
    const std::uint64_t window = slotPage(screen.menu_screen) ? std::min(screen.scrolls[page(screen.menu_screen)], kSlotWindowLast) : 0;
    // Subtracted as doubles because a row above the window gives a negative result, which would
    // wrap around in unsigned arithmetic.
    const double rows = static_cast<double>(index) - static_cast<double>(window);
    return static_cast<float>(start + extra + rows * space);
}

std::string_view menuTextById(const ScreenState&, std::int32_t id, std::string_view fallback) {
    if (id < 0) return fallback;
    return core::textByIdIn(classic::currentClassicTexts(), static_cast<std::uint32_t>(id), fallback);
}

// Plain rows return their text directly; the others are composed in the buffer, so it must outlive
// the returned view. A label that does not fit falls back to the base text, or to the "empty" text
// for a slot.
std::string_view menuItemLabel(const ScreenState& screen, const MenuItem& item, LabelBuffer& buffer) {
    const std::string_view base = menuTextById(screen, item.text_id, item.text);
    LabelWriter out{buffer};
    switch (item.type) {
    case MenuItemType::action:
    case MenuItemType::page:
    case MenuItemType::back: return base;
    case MenuItemType::volume: {
        const float* volume = item.value < screen.volumes.size() ? screen.volumes[item.value] : nullptr;
        if (volume == nullptr) return base;
        out.add(base);
        out.add("    ");
        // Rounding hides the error of the stored float: 0.29 times 100 comes out just under 29 and
        // still shows as 29.
        out.add(roundAway(static_cast<double>(*volume) * 100.0));
        return out.done(base);
    }
    case MenuItemType::gamma:
        if (screen.gamma == nullptr) return base;
        out.add(base);
        out.add("    ");
        out.add(roundAway(static_cast<double>(*screen.gamma)));
        return out.done(base);
    case MenuItemType::toggle:
        out.add(base);
        out.add(": ");
        // Without a shadows setting the label ends after the colon.
        if (screen.shadows != nullptr)
            out.add(*screen.shadows ? menuTextById(screen, 327, "enabled") : menuTextById(screen, 326, "disabled"));
        return out.done(base);
    case MenuItemType::slot: {
        const std::string_view empty = menuTextById(screen, 311, "empty");
        // The slot being named shows the text typed so far in place of its stored label.
        if (screen.typing != 0 && screen.selected_slot == item.value) {
            out.add(screen.save_name);
        } else if (item.value < screen.slot_labels.size() && !screen.slot_labels[item.value].empty()) {
            out.add(screen.slot_labels[item.value]);
        } else {
            out.add(empty);
            out.add(" ");
            // Slots are stored from 0 but shown from 1, so an unused slot 0 reads "empty 1".
            out.add(static_cast<std::int64_t>(item.value + 1));
        }
        return out.done(empty);
    }
    }
    return base;
}

float menuTextWidth(const ScreenState& screen, std::string_view text) {
    float width = 0.0f;
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        // Capitals are measured with the glyphs of their small letters. Widths are looked up byte
        // by byte, so a multi-byte character counts once for each of its bytes.
        if (byte >= 'A' && byte <= 'Z') byte = static_cast<unsigned char>(byte + ('a' - 'A'));
        const world::state::MenuGlyph& glyph = screen.menu_glyphs[byte];
        // Each present glyph advances 6 less than its width: two glyphs of width 20 measure 28. A
        // missing one advances by the font's space width.
        width += glyph.present ? glyph.width - 6.0f : screen.missing_glyph_advance;
    }
    return width;
}

// Clamps the scroll just as menuItemY does; the two must agree, or the hit boxes would drift away
// from the drawn rows.
std::uint64_t menuWindowFirst(const ScreenState& screen) {
    return slotPage(screen.menu_screen) ? std::min(screen.scrolls[page(screen.menu_screen)], kSlotWindowLast) : 0;
}

world::MenuHit menuItemAt(const ScreenState& screen, float x, float y) {
    const std::span<const MenuItem> items = menuPageTable(screen);
    std::uint64_t first = 0, end = items.size();
    if (slotPage(screen.menu_screen)) {
        // On slot pages only rows inside the window can be hit. The index returned still counts
        // from the start of the page.
        first = menuWindowFirst(screen);
        end = std::min<std::uint64_t>(items.size(), first + kSlotWindow);
    }
    const float space = menuHSpace();
    for (std::uint64_t i = first; i < end; ++i) {
        LabelBuffer buffer;
        const float w = menuTextWidth(screen, menuItemLabel(screen, items[i], buffer));
        // Centres the label on a width of 640 and widens it by 32 on both sides. A label 201 wide
        // starts at 219, so its hit range is 187 to 452.
        const float middle = std::floor((640.0f - w) / 2.0f);
        const float left = middle - 32.0f, right = middle + w + 32.0f;
        // The box is one row spacing high and ends 8 below the row's y. Neighbours share an edge,
        // and there the earlier row wins because the loop stops at its first hit.
        const float bottom = menuItemY(screen, i) + 8.0f, top = bottom - space;
        if (left <= x && x <= right && top <= y && y <= bottom) return {i, &items[i], true};
    }
    return {};
}

void moveMenuCursor(ScreenState& screen, std::int32_t step) {
    if (screen.menu_screen == MenuScreen::credits) return;
    const std::int32_t count = menuPageItems(screen);
    // Also guards the remainder below against a division by zero.
    if (count == 0) return;
    std::uint64_t& cursor = cursorOf(screen);
    // In 32-bit signed arithmetic, as the page counts are small.
    const std::int64_t sum = static_cast<std::int64_t>(static_cast<std::int32_t>(cursor)) + step;
    // The remainder keeps the sign of the sum, so a negative result is lifted by one page length:
    // from row 0 of 4, a step of -1 gives -1 and then 3.
    std::int32_t moved = static_cast<std::int32_t>(sum % count);
    if (moved < 0) moved += count;
    cursor = static_cast<std::uint64_t>(moved);
    if (slotPage(screen.menu_screen)) {
        std::uint64_t& scroll = scrollOf(screen);
        // Scrolls just far enough to keep the cursor visible. If the window held 5 rows, moving to
        // row 7 from a scroll of 0 would set the scroll to 3.
        if (cursor < scroll) scroll = cursor;
        else if (cursor >= scroll + kSlotWindow) scroll = cursor - (kSlotWindow - 1);
    }
    screen.menu_clicked = true;
}

// An empty command means the row was dealt with here or had nothing to do; otherwise the caller
// has to carry out the returned action.
world::MenuCommand activateMenuItem(ScreenState& screen, const MenuItem& item) {
    switch (item.type) {
    case MenuItemType::action:
        pend(screen, clickSound());
        return {item.value, item.action};
    case MenuItemType::page: {
        const auto target = static_cast<MenuScreen>(item.value & 7u);
        if (target == MenuScreen::credits) {
            screen.menu_open = 1;
            // The credits are never recorded as their own previous page, since menuEscapeStep
            // would then have no way out of them.
            screen.previous_screen = screen.menu_screen == MenuScreen::credits ? MenuScreen::main : screen.menu_screen;
            // The menu's own clock is the time base when it is set; SDL's milliseconds since start
            // stand in when it is zero.
            screen.credits_start = screen.menu_clock != 0 ? screen.menu_clock : SDL_GetTicks();
            screen.credits_offset = 0;
            screen.menu_screen = MenuScreen::credits;
            pend(screen, clickSound());
            return {};
        }
        pend(screen, clickSound());
        screen.previous_screen = screen.menu_screen;
        screen.menu_screen = target;
        // Ends any naming in progress, so a slot selected on the old page does not stay selected
        // on the new one.
        clearSelection(screen);
        // Load and save both open on the newest save, placed at the top of the window unless the
        // last window position stops it earlier.
        if (slotPage(target) && screen.newest_found) {
            screen.cursors[page(target)] = screen.newest_slot;
            screen.scrolls[page(target)] = std::min<std::uint64_t>(screen.newest_slot, kSlotWindowLast);
        }
        return {};
    }
    case MenuItemType::back:
        // Ignored while a name is being typed; menuEscapeStep is the call that cancels typing or
        // leaves the credits.
        if (screen.typing != 0 || screen.menu_screen == MenuScreen::credits) return {};
        stepBack(screen);
        return {};
    case MenuItemType::volume:
    // Activation leaves sliders alone; their values change in adjustMenuSlider.
    case MenuItemType::gamma: return {};
    case MenuItemType::toggle:
        if (screen.shadows != nullptr) {
            *screen.shadows = !*screen.shadows;
            screen.options_changed = 1;
            pend(screen, clickSound());
        }
        return {};
    case MenuItemType::slot: {
        const std::uint64_t slot = item.value;
        // A slot counts as used when its label is not empty.
        const bool named = slot < screen.slot_labels.size() && !screen.slot_labels[slot].empty();
        if (screen.menu_screen == MenuScreen::load) {
            // The cue sounds for an unused slot too, but only a used one yields a load command.
            pend(screen, acceptSound());
            return named ? world::MenuCommand{slot, MenuAction::load} : world::MenuCommand{};
        }
        if (screen.menu_screen != MenuScreen::save) return {};
        // Saving takes two activations of the same slot: the first starts naming it, the second
        // returns the save command. Choosing another slot in between moves the naming there and
        // replaces the typed text.
        if (screen.typing != 0 && screen.selected_slot == slot) return {slot, MenuAction::save};
        screen.selected_slot = slot;
        screen.typing = 1;
        pend(screen, clickSound());
        // A used slot starts from its present label, cut to the byte limit for names; an unused
        // one starts blank.
        screen.save_name = named ? screen.slot_labels[slot].substr(0, world::state::kSlotNameBytes) : std::string();
        return {};
    }
    }
    return {};
}

void adjustMenuSlider(ScreenState& screen) {
    // A pressed on-screen arrow takes precedence over a held key.
    const std::int8_t direction = screen.arrow_direction != 0 ? screen.arrow_direction : screen.key_hold;
    if (direction == 0) return;
    const world::MenuHit hit = selectedMenuItem(screen);
    if (!hit.found) return;
    const MenuItem& item = *hit.item;
    float* value = nullptr;
    double v = 0.0, step = 1.0, most = 100.0;
    if (item.type == MenuItemType::volume) {
        value = item.value < screen.volumes.size() ? screen.volumes[item.value] : nullptr;
        if (value == nullptr) return;
        // Volumes are stepped in whole percent, so repeated steps do not pile up float error: 0.35
        // becomes 35, then 36, and is stored as 0.36.
        v = static_cast<double>(roundAway(static_cast<double>(*value) * 100.0));
    } else if (item.type == MenuItemType::gamma) {
        value = screen.gamma;
        if (value == nullptr) return;
        // Gamma is used as stored, without scaling, in steps of 5 between 0 and 400.
        v = *value;
        step = 5.0;
        most = 400.0;
    } else if (item.type == MenuItemType::toggle) {
        if (screen.key_hold != 0) {
            (void)activateMenuItem(screen, item);
            // Clearing the held key makes one press flip the toggle once; otherwise the next call
            // would flip it back. An on-screen arrow direction alone does nothing here.
            screen.key_hold = 0;
        }
        return;
    } else {
        return;
    }
    v += step * direction;
    // NaN is sent to the maximum, as it would pass both range checks unnoticed. A gamma of 398
    // raised by 5 ends at 400.
    if (std::isnan(v) || v > most) v = most;
    if (v < 0.0) v = 0.0;
    *value = item.type == MenuItemType::volume ? static_cast<float>(v / 100.0) : static_cast<float>(v);
    // Set even when the value was already at its limit and did not move.
    screen.options_changed = 1;
}

// Undoes one layer per call: typing first, then the credits, then the page itself. Cancelling a
// name therefore keeps the player on the save page.
void menuEscapeStep(ScreenState& screen) {
    if (screen.typing != 0) {
        clearSelection(screen);
        pend(screen, clickSound());
        return;
    }
    if (screen.menu_screen == MenuScreen::credits) {
        // Returns to the page the credits were opened from, without a click.
        screen.menu_screen = screen.previous_screen;
        return;
    }
    stepBack(screen);
}

void menuBackStep(ScreenState& screen) {
    if (screen.typing != 0 || screen.menu_screen == MenuScreen::credits) return;
    stepBack(screen);
}

world::MenuHit selectedMenuItem(const ScreenState& screen) {
    const std::span<const MenuItem> items = menuPageTable(screen);
    const std::uint64_t cursor = cursorOf(screen);
    // A remembered cursor can outlast its row: row 5 of the in-game page exists only while saving
    // is allowed.
    if (cursor >= items.size()) return {};
    return {cursor, &items[cursor], true};
}

bool selectedItemIsSlider(const ScreenState& screen) {
    const world::MenuHit hit = selectedMenuItem(screen);
    return hit.found && (hit.item->type == MenuItemType::volume || hit.item->type == MenuItemType::gamma);
}

// Places the arrows around the value of the selected slider. With a label 200 wide and a prefix of
// 140 the label starts at 220, the left arrow at 337 and the right arrow's hit box at 427.
SliderArrows menuSliderRect(const ScreenState& screen) {
    if (!selectedItemIsSlider(screen)) return {};
    const world::MenuHit hit = selectedMenuItem(screen);
    LabelBuffer labelBuffer;
    const float w = menuTextWidth(screen, menuItemLabel(screen, *hit.item, labelBuffer));
    LabelBuffer prefixBuffer;
    LabelWriter prefix{prefixBuffer};
    prefix.add(menuTextById(screen, hit.item->text_id, hit.item->text));
    // One space fewer than menuItemLabel puts before the value, so the prefix ends just ahead of
    // the number. Change the two together.
    prefix.add("   ");
    const float p = prefix.ok ? menuTextWidth(screen, prefix.done({})) : 0.0f;
    const float x0 = std::floor((640.0f - w) / 2.0f);
    const float y = menuItemY(screen, hit.index);
    SliderArrows arrows;
    arrows.leftX = x0 + p - 23.0f;
    arrows.leftY = y - 32.0f;
    arrows.leftW = arrows.leftH = 32.0f;
    arrows.rightX = x0 + w + 7.0f;
    arrows.rightY = y - 32.0f;
    arrows.rightW = arrows.rightH = 32.0f;
    arrows.leftDrawX = x0 + p - 23.0f;
    // The right arrow is drawn 7 further right than its hit box begins; the left one uses the same
    // x for both.
    arrows.rightDrawX = x0 + w + 14.0f;
    arrows.valid = true;
    return arrows;
}

std::int8_t sliderArrowAt(const SliderArrows& arrows, float x, float y) {
    if (!arrows.valid) return 0;
    const auto inside = [&](float left, float top, float w, float h) {
        // The left and top edges belong to the box, the right and bottom ones do not.
        return left <= x && x < left + w && top <= y && y < top + h;
    };
    if (inside(arrows.leftX, arrows.leftY, arrows.leftW, arrows.leftH)) return -1;
    if (inside(arrows.rightX, arrows.rightY, arrows.rightW, arrows.rightH)) return 1;
    return 0;
}

bool slotNameByteAllowed(const ScreenState& screen, unsigned char byte) {
    if (byte == ' ' || (byte >= '0' && byte <= '9') || (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z'))
        return true;
    // The save file is line-based: no control byte ever, whatever the font has.
    if (byte < 0x21 || byte == 0x7F) return false;
    // Other bytes, those above 0x7F included, are accepted only when the font has a glyph of some
    // width, so a name cannot hold characters that would not show.
    const world::state::MenuGlyph& glyph = screen.menu_glyphs[byte];
    return glyph.present && glyph.width > 0.0f;
}

// Copies the widths so that measuring needs no access to the font. Run it again whenever the menu
// font changes.
void takeMenuGlyphs(ScreenState& screen, const data::TextureFont& font) {
    for (std::size_t i = 0; i < screen.menu_glyphs.size(); ++i)
        screen.menu_glyphs[i] = {font.glyphs[i].width, font.glyphs[i].present};
    screen.missing_glyph_advance = font.spaceWidth;
}

std::string_view menuScreenName(MenuScreen p) {
    // The order must match the numeric values of MenuScreen, as the page number is the index.
    // menuScreenNamed searches the same list, so both directions stay in step.
    static constexpr std::string_view kNames[] = {"main",    "ingame",  "load",  "save",
                                                  "credits", "options", "sound", "graphics"};
    return kNames[page(p) & 7u];
}

// An unknown name leaves p unchanged.
bool menuScreenNamed(std::string_view name, MenuScreen& p) {
    for (std::uint64_t i = 0; i < world::state::kMenuScreens; ++i) {
        if (menuScreenName(static_cast<MenuScreen>(i)) == name) {
            p = static_cast<MenuScreen>(i);
            return true;
        }
    }
    return false;
}

// Some words differ from the enumerators: close_menu gives "resume", and save and load give
// "save_slot" and "load_slot".
std::string_view menuActionWord(MenuAction action) {
    switch (action) {
    case MenuAction::none: return "none";
    case MenuAction::new_game: return "new_game";
    case MenuAction::close_menu: return "resume";
    case MenuAction::main_menu: return "main_menu";
    case MenuAction::quit: return "quit";
    case MenuAction::save: return "save_slot";
    case MenuAction::load: return "load_slot";
    case MenuAction::retry: return "retry";
    }
    return "none";
}

}  // namespace halvren::ui
