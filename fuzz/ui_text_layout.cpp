// Arbitrary bytes as a CZC1 font and a text (the first two bytes give the
// font's length), laid out by the item screens' text functions into a
// small image: nothing may land outside it and every loop must end. The
// text is also a container's examine text, placed by the action popup's
// layout, and its itm_1 list of item names, split by the loot slot reader.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "base/log.h"
#include "base/text.h"
#include "data/image/bitmap_font.h"
#include "data/image/rgba_image.h"
#include "script/runtime/runtime.h"
#include "ui/screen_hits.h"
#include "ui/text/cached_text.h"
#include "ui/text/wrapped_text.h"
#include "ui/ui_assets.h"
#include "world/interact/point_hits.h"
#include "world/state/world.h"

namespace {

using namespace halvren;
using script::runtime::ScriptObject;

void check(bool holds) {
    if (!holds) __builtin_trap();
}

// The item names the seeds spell: a loose one, one somebody carries, a
// disabled one and a second loose one.
struct Item {
    const char* name;
    const char* owner;
    bool disabled;
};
constexpr Item kItems[] = {{"A", "", false}, {"AA", "vera", false}, {"b", "", true}, {"A A", "", false}};

ScriptObject* makeObject(world::state::World& world, std::string_view name, world::state::ObjectKind kind) {
    script::runtime::ScriptRuntime& runtime = *world.runtime;
    script::runtime::ScriptClass* cls = runtime.newClass();
    cls->className = cls->sourcePath = "item";
    auto made = runtime.createObject(name, cls);
    if (!made) return nullptr;
    world.engineRecords.push_back(std::make_unique<world::state::WorldObject>());
    (*made)->engine = world.engineRecords.back().get();
    (*made)->engine->kind = kind;
    return *made;
}

bool setText(world::state::World& world, ScriptObject& object, std::string_view name, std::string_view value) {
    const script::runtime::VarSlot slot{script::ScriptValue::ofString(world.runtime->arena.copyText(value)),
                                        script::VarKind::string};
    return static_cast<bool>(script::runtime::setObjectVar(object, name, slot));
}

// The pieces of the list as the Part splits them: at commas, blanks and
// tabs trimmed, empty pieces left out.
std::vector<std::string_view> pieces(std::string_view list) {
    std::vector<std::string_view> out;
    while (true) {
        const std::size_t comma = list.find(',');
        std::string_view piece = list.substr(0, comma);
        while (!piece.empty() && (piece.front() == ' ' || piece.front() == '\t')) piece.remove_prefix(1);
        while (!piece.empty() && (piece.back() == ' ' || piece.back() == '\t')) piece.remove_suffix(1);
        if (!piece.empty()) out.push_back(piece);
        if (comma == std::string_view::npos) return out;
        list.remove_prefix(comma + 1);
    }
}

// Whether a piece names an object the slot reader may list: a loose, live
// item, or the box itself, an object of the World like any other (the rule
// asks for no kind), whose owner it never had.
bool listable(std::string_view piece) {
    if (text::equalsNoCase(piece, "box")) return true;
    for (const Item& item : kItems)
        if (text::equalsNoCase(piece, item.name)) return item.owner[0] == '\0' && !item.disabled;
    return false;
}

// The slot reader lists, in text order, exactly the pieces naming a
// listable object, as many as the room it is given holds.
void slotList(world::state::World& world, ScriptObject& box, std::string_view text) {
    std::vector<std::string_view> named;
    for (std::string_view piece : pieces(text))
        if (listable(piece)) named.push_back(piece);
    for (std::size_t room : {std::size_t{2}, world::kGroupItems}) {
        std::array<ScriptObject*, world::kGroupItems> out{};
        const std::size_t count = world::itemsOfSlotVar(world, box, 1, out.data(), room);
        check(count == std::min(room, named.size()));
        for (std::size_t i = 0; i < count; ++i) {
            // Names are matched in any case of their ASCII letters.
            check(out[i] != nullptr && text::equalsNoCase(out[i]->name, named[i]));
        }
    }
    // A slot number outside 1 to 13 lists nothing.
    std::array<ScriptObject*, world::kGroupItems> out{};
    check(world::itemsOfSlotVar(world, box, 0, out.data(), out.size()) == 0);
    check(world::itemsOfSlotVar(world, box, 14, out.data(), out.size()) == 0);
}

// The popup's layout: its block height from the wrapped lines, its place
// kept for the object once made.
void popupLayout(world::state::World& world, ScriptObject& box, const data::BitmapFont& font, std::string_view text) {
    world::state::PopupPlacement placement;
    const std::vector<world::ExamineRow> rows(1 + text.size() % world::kExamineRows);
    const world::PopupLayout first = ui::layoutActionPopup(world, placement, rows, box, 0.0f);
    check(first.lines <= text.size());
    check(text.empty() == (first.lines == 0));
    const std::uint64_t h = first.lines * (std::uint64_t{font.tallest} + 1);
    check(first.m == (h <= 29 ? 52.0f : static_cast<float>(h / 10 * 10 + 32)));
    check(placement.valid && placement.object == &box && placement.x == first.x);
    const world::PopupLayout again = ui::layoutActionPopup(world, placement, rows, box, 500.0f);
    check(again.x == first.x && again.m == first.m && again.lines == first.lines);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 6) return 0;
    setLogLevel(LogLevel::none);
    const std::size_t fontLength = std::min<std::size_t>(size - 6, (std::size_t{data[0]} << 8) | data[1]);
    const auto x = static_cast<std::int8_t>(data[2]), y = static_cast<std::int8_t>(data[3]);
    const std::uint32_t wrap = data[4];
    const std::int32_t bottom = static_cast<std::int8_t>(data[5]) + 40;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 6, size - 6);
    auto font = data::parseBitmapFont(bytes.substr(0, fontLength));
    if (!font) return 0;
    const std::string_view text = bytes.substr(fontLength);
    auto image = data::makeRgbaImage(48, 24);
    if (!image) return 0;
    (void)ui::measureText(*font, text);
    ui::drawShadowedText(*font, *image, x, y, text, {200, 100, 50});
    ui::drawWrappedText(*image, *font, x, y, text, {10, 20, 30}, wrap, bottom);

    const auto held = std::make_unique<world::state::World>();
    world::state::World& world = *held;
    for (const Item& item : kItems) {
        ScriptObject* object = makeObject(world, item.name, world::state::ObjectKind::item);
        if (object == nullptr || !setText(world, *object, "owner", item.owner)) return 0;
        object->engine->disabled = item.disabled ? 1 : 0;
    }
    ScriptObject* box = makeObject(world, "box", world::state::ObjectKind::area);
    if (box == nullptr || !setText(world, *box, "itm_1", text)) return 0;
    slotList(world, *box, text);

    ui::SharedUiAssets shared;
    shared.areaExamine[script::runtime::classicIdValue(*box)] = std::string(text);
    ui::bindPopupText(&*font, &shared);
    popupLayout(world, *box, *font, text);
    ui::bindPopupText(nullptr, nullptr);
    return 0;
}
