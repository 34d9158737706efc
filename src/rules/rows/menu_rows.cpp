/*
 * Turns script records into rows for the main menu, the sliding windows and the battle panel, and
 * writes such rows back as source. Reader and writer functions are paired into field codecs, field
 * tables tie those codecs and the plain readers to struct members by byte offset, and a row kind
 * spec joins a table to its size and its defaults row. The specs at the end add the built-in rows.
 * A reader stops at the first field that fails and reports a RowError code, so no half-filled
 * value gets out.
 */
#include "rules/rows/menu_rows.h"

#include <cstddef>
#include <string>

#include "base/text.h"
#include "rules/rows/row_forms.h"
#include "rules/rows/row_kind.h"
#include "rules/script_source.h"
#include "script/value.h"

namespace halvren::rules {

namespace {

using F = FieldReader;
using U = FieldUse;

// The numbers equal the PanelButton values: readPanelButton casts a found number straight to the
// enum, and writeButton looks the enum value up here. A new button needs the same number in both
// places.
constexpr RowWord kButtonWords[] = {
    {"inventory", 0}, {"give", 1}, {"hand", 2}, {"short_list", 3}, {"push", 4},
    {"defend", 5},    {"turn", 6}, {"end_turn", 7}, {"skills", 8}, {"stats", 9},
};
// The count is written by hand and has to follow the entries of kButtonWords.
constexpr RowWordTable kButtonTable{kButtonWords, 10};

// "+", digits, underscores between digits; false past 255 or for any other text.
bool readPortraitSlot(std::string_view digits, int& slot) {
    // A single leading plus goes before the underscore test, so "+5" gives 5, while "+" alone and
    // "+_5" fail.
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    if (digits.empty() || digits.front() == '_' || digits.back() == '_') return false;
    int value = 0;
    char previous = 0;
    for (char c : digits) {
        if (c == '_') {
            if (previous == '_') return false;
        } else if (c >= '0' && c <= '9') {
            value = value * 10 + (c - '0');
            // Stopping here keeps the value small, so a long run of digits can't overflow the int.
            // Numbers from 64 to 255 still pass, which lets the caller tell a slot that is too
            // high from text that is no slot.
            if (value > 255) return false;
        } else {
            return false;
        }
        previous = c;
    }
    // Set after the whole text has passed, so a failed read leaves the caller's slot as it was.
    slot = value;
    return true;
}

void writeVec2(std::string& out, const RowVec2& v) {
    out += "[";
    writeRowFloat(out, v.x);
    out += ", ";
    writeRowFloat(out, v.y);
    out += "]";
}

Result<TunableInt> readTunable(script::Arena&, const ExprNode& node, RowError& code) {
    return readTunableInt(node, code);
}
void writeTunable(std::string& out, const TunableInt& v) {
    // The short form is for a nameless value of zero or more: {"", 47} becomes 47. A nameless -5
    // takes the record form with an empty name, because readTunableInt accepts a bare number only
    // as an integer literal node.
    if (v.name.empty() && v.fallback >= 0) {
        out += std::to_string(v.fallback);
        return;
    }
    out += "tunable(name = ";
    (void)writeQuotedText(out, v.name);
    out += ", d = " + std::to_string(v.fallback) + ")";
}
Result<WindowPlace> readPlace(script::Arena&, const ExprNode& node, RowError& code) {
    return readWindowPlace(node, code);
}
// Writes all three fields even when they are zero, since readWindowPlace rejects a record that
// lacks one.
void writePlace(std::string& out, const WindowPlace& p) {
    out += "place(at = ";
    writeVec2(out, p.at);
    out += ", from = ";
    writeVec2(out, p.from);
    out += ", size = ";
    writeVec2(out, p.size);
    out += ")";
}
Result<PanelButton> readButton(script::Arena&, const ExprNode& node, RowError& code) {
    return readPanelButton(node, code);
}
void writeButton(std::string& out, const PanelButton& b) {
    const auto n = static_cast<std::int32_t>(b);
    // The word table covers 0 to 9. A portrait isn't in it and is written by its slot, so the
    // value 18 becomes portrait2, which readPanelButton turns back into 18.
    if (const RowWord* w = kButtonTable.findNumber(n)) out += w->word;
    else out += "portrait" + std::to_string(n - 16);
}
Result<PanelRect> readRect(script::Arena&, const ExprNode& node, RowError& code) {
    const script::Span<ExprNode*>* items = rowListItems(node);
    if (!items) return rowFail(code, RowError::expectedList);
    // The count is checked before the loop, which indexes four items without a further test. The
    // order is left, top, right, bottom, as in writeRect.
    if (items->count != 4) return rowFail(code, RowError::listItemCount);
    float v[4];
    for (std::uint32_t i = 0; i < 4; ++i) {
        HV_TRY_ASSIGN(v[i], readRowFloat(*(*items)[i], code));
    }
    return PanelRect{v[0], v[1], v[2], v[3]};
}
void writeRect(std::string& out, const PanelRect& r) {
    out += "[";
    for (float v : {r.left, r.top, r.right, r.bottom}) {
        // The opening bracket was just appended, so finding it at the end marks the first number,
        // which gets no comma.
        if (out.back() != '[') out += ", ";
        writeRowFloat(out, v);
    }
    out += "]";
}
Result<PanelPress> readPress(script::Arena&, const ExprNode& node, RowError& code) {
    HV_TRY_ASSIGN(const script::Span<script::NamedArg>* named, readRecordArgs(node, true, code));
    PanelPress press;
    // Zero is a valid value for both fields, so separate flags record which names were seen. Names
    // match in any case, and an unknown one fails at once.
    bool frame = false, dx = false;
    for (const script::NamedArg& arg : *named) {
        if (text::equalsNoCase(arg.name, "frame")) {
            HV_TRY_ASSIGN(press.frame, readRowCount(*arg.value, code));
            frame = true;
        } else if (text::equalsNoCase(arg.name, "dx")) {
            HV_TRY_ASSIGN(press.dx, readRowFloat(*arg.value, code));
            dx = true;
        } else {
            return rowFail(code, RowError::unknownField);
        }
    }
    if (!frame || !dx) return rowFail(code, RowError::missingField);
    return press;
}
void writePress(std::string& out, const PanelPress& p) {
    out += "press(frame = " + std::to_string(p.frame) + ", dx = ";
    writeRowFloat(out, p.dx);
    out += ")";
}

// Each codec binds one value type to its reader and writer. The two have to change together, or
// written source no longer reads back.
constexpr FieldCodec kTunableCodec = fieldCodec<TunableInt, readTunable, writeTunable>();
constexpr FieldCodec kPlaceCodec = fieldCodec<WindowPlace, readPlace, writePlace>();
constexpr FieldCodec kButtonCodec = fieldCodec<PanelButton, readButton, writeButton>();
constexpr FieldCodec kRectCodec = fieldCodec<PanelRect, readRect, writeRect>();
constexpr FieldCodec kPressCodec = fieldCodec<PanelPress, readPress, writePress>();

constexpr MainMenuRow kMainMenuDefaults{};
// Shortens the entries for the plain text fields, which differ just in name and member. An offset
// carries no type, so the reader given in an entry must suit the member it points at.
#define HV_MENU_TEXT(name, member) {name, F::string, U::required, false, offsetof(MainMenuRow, member)}
const FieldSpec kMainMenuFields[] = {
    HV_MENU_TEXT("model", model), HV_MENU_TEXT("anim", anim),     HV_MENU_TEXT("light", light),
    HV_MENU_TEXT("circle", circle), HV_MENU_TEXT("flare", flare), HV_MENU_TEXT("lens", lens),
    HV_MENU_TEXT("lens2", lens2), HV_MENU_TEXT("arrow", arrow),   HV_MENU_TEXT("cursor", cursor),
    HV_MENU_TEXT("font", font),   HV_MENU_TEXT("glow", glow),
    {"start_y", F::custom, U::required, false, offsetof(MainMenuRow, startY), 0, 4, nullptr, &kTunableCodec},
    {"h_space", F::custom, U::required, false, offsetof(MainMenuRow, hSpace), 0, 4, nullptr, &kTunableCodec},
};
#undef HV_MENU_TEXT
// 13 is the length of the table: eleven texts from the macro and two tunables.
constexpr RowKindSpec kMainMenuSpec{"MainMenu",      sizeof(MainMenuRow), alignof(MainMenuRow), &kMainMenuDefaults,
                                kMainMenuFields, 13};

constexpr WindowsRow kWindowsDefaults{};
const FieldSpec kWindowsFields[] = {
    {"skills", F::custom, U::required, false, offsetof(WindowsRow, skills), 0, 4, nullptr, &kPlaceCodec},
    {"skills_inventory", F::vec2, U::required, false, offsetof(WindowsRow, skillsInventory)},
    {"stats", F::custom, U::required, false, offsetof(WindowsRow, stats), 0, 4, nullptr, &kPlaceCodec},
    {"stats_inventory", F::vec2, U::required, false, offsetof(WindowsRow, statsInventory)},
    {"level_up", F::vec2, U::required, false, offsetof(WindowsRow, levelUp)},
};
constexpr RowKindSpec kWindowsSpec{"Windows", sizeof(WindowsRow), alignof(WindowsRow), &kWindowsDefaults, kWindowsFields, 5};

constexpr PanelPlaceRow kPanelPlaceDefaults{};
// The optional fields also pass the offset of their has flag, which tells an absent value from one
// that is zero. The required fields with a codec pass 0 there.
const FieldSpec kPanelPlaceFields[] = {
    {"hint", F::string, U::defaulted, false, offsetof(PanelPlaceRow, hint)},
    {"pressed", F::custom, U::optional, false, offsetof(PanelPlaceRow, pressed), offsetof(PanelPlaceRow, hasPressed),
     4, nullptr, &kPressCodec},
    {"rect", F::custom, U::required, false, offsetof(PanelPlaceRow, rect), 0, 4, nullptr, &kRectCodec},
    {"shutter", F::vec2, U::optional, false, offsetof(PanelPlaceRow, shutter), offsetof(PanelPlaceRow, hasShutter)},
    {"button", F::custom, U::required, true, offsetof(PanelPlaceRow, button), 0, 4, nullptr, &kButtonCodec},
};
constexpr RowKindSpec kPanelPlaceSpec{"PanelPlace",      sizeof(PanelPlaceRow), alignof(PanelPlaceRow), &kPanelPlaceDefaults,
                                  kPanelPlaceFields, 5};

// Filled by position, and the first eleven members share one type, so reordering them in
// MainMenuRow would compile and silently swap assets. The last two pair a tunable's name with the
// number to use without it.
constexpr MainMenuRow kBuiltinMainMenu{"menu",           "menu",     "vardun-light.3df", "white_circle.3df",
                                       "menuflare.3df",  "lens.3df", "lens2.3df",        "strzalka.3df",
                                       "kursor.3df",     "3d_menu",  "3d_menug",         {"MENU_START_Y", 220},
                                       {"MENU_H_SPACE", 47}};
// Each window lists at, from and size. Taking x as the left edge, the skills window starts at -150
// with width 143, so it ends at -7, outside the frame; the stats window starts at 700, past the
// right edge at 640.
constexpr WindowsRow kBuiltinWindows{
    {{5, 40}, {-150, 40}, {143, 323}}, {16, 75}, {{450, 60}, {700, 50}, {185, 336}}, {450, 10}, {250, 40}};

// Builds one built-in row, with a negative number standing for an absent part. A frame below 0
// leaves hasPressed false and dx unused, and a shutterFirst below 0 does the same for the shutter.
// Frame 0 counts as present.
constexpr PanelPlaceRow panel(PanelButton button, PanelRect rect, std::string_view hint, int frame, float dx,
                              float shutterFirst, float shutterLast) {
    PanelPlaceRow row;
    row.button = button;
    row.rect = rect;
    row.hint = hint;
    if (frame >= 0) {
        row.pressed = {frame, dx};
        row.hasPressed = true;
    }
    if (shutterFirst >= 0) {
        row.shutter = {shutterFirst, shutterLast};
        row.hasShutter = true;
    }
    return row;
}
// Doesn't check its range, so callers keep the slot within 0 to 63; the highest result, 79, fits
// the enum's byte.
constexpr PanelButton portrait(int slot) { return static_cast<PanelButton>(16 + slot); }
using B = PanelButton;
// The portraits are 43 wide and start 50 apart, from 270 to 470. Five of the 64 slots have a
// built-in place, with an empty hint and no press.
constexpr PanelPlaceRow kBuiltinPanel[] = {
    panel(B::inventory, {4, 21, 35, 61}, "hint_inventory", 35, 4, 4, 9),
    panel(B::give, {40, 21, 73, 61}, "give", 36, 4, 4, 9),
    panel(B::hand, {85, 5, 153, 60}, "hint_hand", -1, 0, 10, 21),
    panel(B::short_list, {155, 6, 175, 60}, "hint_short_list", 37, 1, -1, 0),
    panel(B::push, {188, 21, 218, 61}, "push", 38, 4, 4, 9),
    panel(B::defend, {224, 21, 257, 61}, "hint_defend", 39, 4, 4, 9),
    panel(portrait(0), {270, 5, 313, 52}, "", -1, 0, 29, 34),
    panel(portrait(1), {320, 5, 363, 52}, "", -1, 0, 29, 34),
    panel(portrait(2), {370, 5, 413, 52}, "", -1, 0, 29, 34),
    panel(portrait(3), {420, 5, 463, 52}, "", -1, 0, 29, 34),
    panel(portrait(4), {470, 5, 513, 52}, "", -1, 0, 29, 34),
    panel(B::turn, {524, 21, 565, 60}, "hint_turn", -1, 0, 22, 28),
    panel(B::end_turn, {574, 21, 602, 60}, "hint_end_turn", 40, 2, 4, 9),
    panel(B::skills, {609, 20, 633, 41}, "hint_skills", 41, 3, -1, 0),
    panel(B::stats, {608, 44, 633, 60}, "hint_stats", 42, 3, -1, 0),
};

}  // namespace

Result<TunableInt> readTunableInt(const ExprNode& node, RowError& code) {
    // A literal is settled here: an integer becomes a nameless tunable, and any other literal
    // fails as a missing record.
    if (node.kind == script::ExprKind::literal) {
        if (node.ops.literal.kind != script::ValueKind::int_) return rowFail(code, RowError::expectedRecord);
        return TunableInt{{}, node.ops.literal.payload.i};
    }
    HV_TRY_ASSIGN(const script::Span<script::NamedArg>* named, readRecordArgs(node, true, code));
    TunableInt value;
    bool fallback = false;
    for (const script::NamedArg& arg : *named) {
        if (text::equalsNoCase(arg.name, "name")) {
            HV_TRY_ASSIGN(value.name, readRowString(*arg.value, code));
        } else if (text::equalsNoCase(arg.name, "d")) {
            HV_TRY_ASSIGN(value.fallback, readRowInt(*arg.value, code));
            fallback = true;
        } else {
            return rowFail(code, RowError::unknownField);
        }
    }
    // The name may be left out, so a record with just d = 5 equals the bare literal 5.
    if (!fallback) return rowFail(code, RowError::missingField);
    return value;
}

Result<WindowPlace> readWindowPlace(const ExprNode& node, RowError& code) {
    HV_TRY_ASSIGN(const script::Span<script::NamedArg>* named, readRecordArgs(node, true, code));
    WindowPlace place;
    // These flags tell a missing vector from one given as [0, 0].
    bool at = false, from = false, size = false;
    for (const script::NamedArg& arg : *named) {
        if (text::equalsNoCase(arg.name, "at")) {
            HV_TRY_ASSIGN(place.at, readRowVec2(*arg.value, code));
            at = true;
        } else if (text::equalsNoCase(arg.name, "from")) {
            HV_TRY_ASSIGN(place.from, readRowVec2(*arg.value, code));
            from = true;
        } else if (text::equalsNoCase(arg.name, "size")) {
            HV_TRY_ASSIGN(place.size, readRowVec2(*arg.value, code));
            size = true;
        } else {
            return rowFail(code, RowError::unknownField);
        }
    }
    if (!at || !from || !size) return rowFail(code, RowError::missingField);
    return place;
}

Result<PanelButton> readPanelButton(const ExprNode& node, RowError& code) {
    HV_TRY_ASSIGN(std::string_view text, readWordText(node, code));
    constexpr std::string_view prefix = "portrait";
    int slot = 0;
    // Portraits are tried before the word table. "Portrait1_2" gives slot 12 and so the value 28,
    // and "portrait64" fails with the portrait code. "portrait256" is refused by readPortraitSlot,
    // falls through to the table and ends as an unknown name.
    if (text.size() >= prefix.size() && text::equalsNoCase(text.substr(0, prefix.size()), prefix) &&
        readPortraitSlot(text.substr(prefix.size()), slot)) {
        if (slot >= panelPortraitSlots) return rowFail(code, RowError::portraitSlot);
        return portrait(slot);
    }
    const RowWord* word = kButtonTable.find(text);
    if (!word) return rowFail(code, RowError::unknownName);
    return static_cast<PanelButton>(word->number);
}

const RowWordTable& panelButtonWords() { return kButtonTable; }

// The built-in rows are template arguments here, so they have to stay constants with static
// storage and can't be built at run time.
constexpr RowKindSpec mainMenuKind = withBuiltins(kMainMenuSpec, builtinList<kBuiltinMainMenu>),
                      windowsKind = withBuiltins(kWindowsSpec, builtinList<kBuiltinWindows>),
                      panelPlaceKind = withBuiltins(kPanelPlaceSpec, builtinList<kBuiltinPanel>);

}  // namespace halvren::rules
