/*
 * An immediate-mode box layout that keeps all its arrays in one arena supplied by the caller.
 * Between beginLayout and endLayout the caller declares a tree of elements and texts; endLayout
 * then sizes widths, wraps texts, sizes heights, places boxes, orders the floating roots and emits
 * draw commands. Pointer and box queries answer from the last finished frame, so widgets can ask
 * about themselves while the next one is being declared. Id slots are stamped with a frame number
 * instead of being cleared, and scroll records carry over while their container is declared again.
 * Errors go to the handler and the frame goes on.
 */
#include "launcher/layout.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

#include "base/log.h"

namespace halvren::launcher::layout {

namespace {

// Slack in pixels, so that rounding neither wraps a text that just fits nor keeps the sharing
// loops busy over a remainder too small to see.
constexpr float epsilon = 0.01f;
constexpr float infinity = std::numeric_limits<float>::infinity();

// Spreads each input bit over the whole word. Every step can be undone, so different inputs give
// different results; zero stays zero, which nonZero and the indexed idOf take care of.
std::uint64_t mix(std::uint64_t h) {
    h ^= h >> 30;
    h *= 0xbf58476d1ce4e5b9ull;
    h ^= h >> 27;
    h *= 0x94d049bb133111ebull;
    h ^= h >> 31;
    return h;
}

// The 64-bit FNV-1a hash. The cast keeps the result the same whether char is signed or not.
std::uint64_t hashText(std::string_view name) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (char c : name) {
        h ^= static_cast<unsigned char>(c);
        h *= 0x100000001b3ull;
    }
    return h;
}

// Zero means "no id" throughout, so a hash that lands on it becomes 1.
ElementId nonZero(std::uint64_t h) { return ElementId{h == 0 ? 1 : h}; }

// The id of a parent's n-th child that has none of its own.
ElementId childId(ElementId parent, std::uint32_t ordinal) {
    // The ordinal is the child's place among its siblings, so such an id shifts when an earlier
    // sibling appears or goes. Elements that must keep state between frames need an id of their
    // own.
    return nonZero(mix(parent.value ^ mix(0x51ed2701u + ordinal)));
}

const ElementId rootId = nonZero(mix(0x726f6f74u));

float axisOf(Vec2 v, int a) { return a == 0 ? v.x : v.y; }

// Boxes that do not meet give a zero size, not a negative one: spans 0 to 10 and 20 to 30 give x0
// = 20, x1 = 10 and a width of 0.
Rect intersect(Rect a, Rect b) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// All four edges count as inside, so a point on the border between two touching boxes is in both.
bool contains(Rect r, Vec2 p) { return p.x >= r.x && p.x <= r.x + r.width && p.y >= r.y && p.y <= r.y + r.height; }

// Large but finite: with infinities, x + width would be -inf + inf, which is not a number, and
// would spoil the comparisons in intersect.
const Rect unbounded{-1e30f, -1e30f, 2e30f, 2e30f};

// Offsets of an attach point within a box of that size.
Vec2 attachOffset(AttachPoint point, float width, float height) {
    // Relies on the enum running down each column in turn, three rows to a column. The value 7
    // gives column 2 and row 1, hence (width, height / 2).
    const int column = static_cast<int>(point) / 3, row = static_cast<int>(point) % 3;
    return {width * 0.5f * static_cast<float>(column), height * 0.5f * static_cast<float>(row)};
}

// Rounds up to the strictest basic alignment, so each array starts where its type may. With an
// alignment of 16, 20 becomes 35 / 16 × 16 = 32.
std::size_t alignUp(std::size_t n) {
    constexpr std::size_t a = alignof(std::max_align_t);
    return (n + a - 1) / a * a;
}

// A power of two, so that a mask can wrap the probe, and at least twice the element count, so a
// probe meets a free slot. For 100 elements it doubles from 16 to 256, as 128 is less than 200.
std::uint32_t tableCapacity(std::uint32_t maxElements) {
    std::uint32_t capacity = 16;
    while (capacity < maxElements * 2u) capacity *= 2;
    return capacity;
}

}  // namespace

// One wrapped line, as a byte range within its element's text.
struct Layout::TextLine {
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
    float width = 0;
};

// A node of the frame's tree. Links are indices into the element array, with -1 for none, and a
// child's index is higher than its parent's, which lets sizing and placing run as plain loops.
struct Layout::Element {
    ElementDeclaration decl;
    ElementId id;
    std::int32_t parent = -1;
    std::int32_t firstChild = -1;
    std::int32_t lastChild = -1;
    std::int32_t nextSibling = -1;
    std::uint32_t childCount = 0;
    std::uint32_t depth = 0;
    std::int32_t slot = -1;  // its entry in the frame's id table
    bool isText = false;
    bool floating = false;
    std::string_view text;
    TextConfig textConfig;
    Dimensions measured;    // the whole text on one line
    float minTextWidth = 0;  // its longest word when it wraps
    float lineHeight = 0;
    std::uint32_t firstLine = 0;
    std::uint32_t lineCount = 0;
    // Index 0 is the width and 1 the height, so sizeAxis can serve both axes. minSize is the least
    // that shrinking may leave.
    float size[2] = {0, 0};
    float minSize[2] = {0, 0};
    Rect box;
    Rect clip = unbounded;  // where the element can be seen, from its clipping ancestors
    // The in-flow children's extent plus padding, which sets how far a container can scroll.
    Dimensions content;
};

// An entry of the open-addressed id table. One whose frame differs from the frame being looked up
// counts as empty, which saves wiping the table for each layout.
struct Layout::IdSlot {
    std::uint64_t id = 0;
    std::uint32_t frame = 0;
    std::int32_t element = -1;
    Rect box;
};

// A clipping container's scroll state, kept from frame to frame. Positions are zero or negative
// once clamped: they are offsets to add to the children.
struct Layout::ScrollRecord {
    ElementId id;
    Vec2 position;
    Dimensions visible;
    Dimensions content;
    bool horizontal = false;
    bool vertical = false;
    // Declared in the current frame; recordFrame drops the records without it.
    bool seen = false;
};

// An element under the pointer. Root 0 is the topmost tree, and depth decides which container is
// innermost.
struct Layout::Hover {
    ElementId id;
    std::uint32_t root = 0;
    std::uint32_t depth = 0;
};

ElementId idOf(std::string_view name) { return nonZero(mix(hashText(name))); }

ElementId idOf(std::string_view name, std::uint32_t index) {
    // The + 1 matters: index 0 would otherwise multiply to zero, mix to zero and give the same id
    // as the name alone.
    return nonZero(mix(hashText(name) ^ mix(0x9e3779b97f4a7c15ull * (std::uint64_t{index} + 1))));
}

void onClayError(const LayoutError& error) { logWarningf("clay: ", error.text); }

// --- set-up ---------------------------------------------------------------

namespace {

// Where each array lies in the arena.
struct Carve {
    std::size_t elements, openStack, roots, lines, commands, table, scrolls, hovered, total;
};

// Serves both minMemorySize and init, so the size asked for and the offsets used cannot drift
// apart.
Carve carve(std::uint32_t maxElements, std::size_t elementSize, std::size_t lineSize, std::size_t slotSize,
                   std::size_t scrollSize, std::size_t hoverSize) {
    const std::uint32_t maxLines = maxElements;
    // A filled, bordered and clipping element gives four commands, more than the two allowed for
    // here, so pushCommand still has to check the limit.
    const std::uint32_t maxCommands = maxElements * 2 + maxLines;
    Carve c{};
    std::size_t at = 0;
    c.elements = at, at += alignUp(elementSize * maxElements);
    c.openStack = at, at += alignUp(sizeof(std::int32_t) * maxElements);
    c.roots = at, at += alignUp(sizeof(std::int32_t) * maxElements);
    c.lines = at, at += alignUp(lineSize * maxLines);
    c.commands = at, at += alignUp(sizeof(RenderCommand) * maxCommands);
    // Two tables: one is filled by the frame being declared while the other answers queries.
    c.table = at, at += alignUp(slotSize * tableCapacity(maxElements) * 2);
    c.scrolls = at, at += alignUp(scrollSize * maxScrollContainers);
    c.hovered = at, at += alignUp(hoverSize * maxHoveredElements);
    c.total = at + alignof(std::max_align_t);  // room to align the arena's start
    return c;
}

}  // namespace

std::size_t Layout::minMemorySize(std::uint32_t maxElements) {
    // At least two elements, as the root takes one. init applies the same minimum.
    return carve(std::max<std::uint32_t>(maxElements, 2), sizeof(Element), sizeof(TextLine), sizeof(IdSlot),
                 sizeof(ScrollRecord), sizeof(Hover))
        .total;
}

// Carves the arena and starts from an empty state. ready_ turns true only at the end, so after a
// failure the frame calls do nothing and queries find nothing. The arena must outlive the layout's
// use, and calling init again forgets the scroll positions.
Status Layout::init(std::span<std::byte> arena, Dimensions size, ErrorHandler handler, std::uint32_t maxElements) {
    handler_ = handler;
    ready_ = false;
    maxElements = std::max<std::uint32_t>(maxElements, 2);
    const Carve c =
        carve(maxElements, sizeof(Element), sizeof(TextLine), sizeof(IdSlot), sizeof(ScrollRecord), sizeof(Hover));
    if (arena.size() < c.total) {
        report(LayoutErrorKind::arenaTooSmall, "the arena is smaller than the layout needs");
        return Error::OutOfMemory;
    }
    void* start = arena.data();
    std::size_t space = arena.size();
    // Asks for the total without its slack. Aligning shifts the start by less than that slack, so
    // the size check above already ensures that this succeeds.
    std::byte* base = static_cast<std::byte*>(std::align(alignof(std::max_align_t), c.total - alignof(std::max_align_t),
                                                         start, space));
    maxElements_ = maxElements;
    maxLines_ = maxElements;
    maxCommands_ = maxElements * 2 + maxLines_;
    tableMask_ = tableCapacity(maxElements) - 1;
    elements_ = new (base + c.elements) Element[maxElements];
    openStack_ = new (base + c.openStack) std::int32_t[maxElements]();
    roots_ = new (base + c.roots) std::int32_t[maxElements]();
    lines_ = new (base + c.lines) TextLine[maxLines_];
    commands_ = new (base + c.commands) RenderCommand[maxCommands_];
    tables_[0] = new (base + c.table) IdSlot[(tableMask_ + 1) * 2];
    // The second table is the other half of one allocation; the wipe in beginLayout relies on the
    // two being adjacent.
    tables_[1] = tables_[0] + tableMask_ + 1;
    scrolls_ = new (base + c.scrolls) ScrollRecord[maxScrollContainers];
    hovered_ = new (base + c.hovered) Hover[maxHoveredElements];
    size_ = size;
    frame_ = 0;
    queryFrame_ = 0;
    queryTable_ = 0;
    elementCount_ = commandCount_ = lineCount_ = rootCount_ = scrollCount_ = hoveredCount_ = 0;
    treeValid_ = inLayout_ = false;
    ready_ = true;
    return {};
}

void Layout::setMeasureTextFunction(MeasureTextFn function, void* userData) {
    measure_ = function;
    measureUserData_ = userData;
}

void Layout::report(LayoutErrorKind kind, std::string_view text) {
    if (handler_.function) handler_.function(LayoutError{kind, text, handler_.userData});
}

// Call it before beginLayout, which copies the size into the root element.
void Layout::setLayoutDimensions(Dimensions size) { size_ = size; }

// --- queries --------------------------------------------------------------

const Layout::IdSlot* Layout::findQuerySlot(ElementId id) const {
    // A queryFrame_ of 0 means no frame has finished yet. Without that check, untouched slots,
    // whose stamp is also 0, would pass as current.
    if (!ready_ || id.value == 0 || queryFrame_ == 0) return nullptr;
    const IdSlot* table = tables_[queryTable_];
    for (std::uint32_t i = static_cast<std::uint32_t>(id.value) & tableMask_;; i = (i + 1) & tableMask_) {
        const IdSlot& slot = table[i];
        // A stale stamp ends the search. Entries are added during a frame but not removed, so the
        // probe chain has no holes, and the half-empty table makes sure the loop stops.
        if (slot.frame != queryFrame_) return nullptr;
        if (slot.id == id.value) return &slot;
    }
}

Layout::ScrollRecord* Layout::findScroll(ElementId id) const {
    for (std::uint32_t i = 0; i < scrollCount_; ++i) {
        if (scrolls_[i].id == id) return &scrolls_[i];
    }
    return nullptr;
}

// Answers from the list built by the last setPointerState, so it holds steady while a frame is
// declared.
bool Layout::pointerOver(ElementId id) const {
    for (std::uint32_t i = 0; i < hoveredCount_; ++i) {
        if (hovered_[i].id == id) return true;
    }
    return false;
}

// Gives the box from the last finished layout. An element declared for the first time is reported
// as not found until its frame has ended.
ElementData Layout::elementData(ElementId id) const {
    const IdSlot* slot = findQuerySlot(id);
    if (!slot) return {};
    return {slot->box, true};
}

ScrollContainerData Layout::scrollContainerData(ElementId id) const {
    const ScrollRecord* record = ready_ && queryFrame_ != 0 ? findScroll(id) : nullptr;
    if (!record) return {};
    return {record->position, record->visible, record->content, record->horizontal, record->vertical, true};
}

// Stores the position unclamped; the next updateScrollContainers or endLayout brings it into
// range. False means the container has no record yet.
bool Layout::setScrollPosition(ElementId id, Vec2 position) {
    ScrollRecord* record = findScroll(id);
    if (!record) return false;
    record->position = position;
    return true;
}

// Gives the generated id too when the element has none of its own. It is zero outside a layout and
// within a part left out for lack of room.
ElementId Layout::openElementId() const {
    if (!inLayout_ || droppedDepth_ > 0 || openDepth_ == 0) return {};
    return elements_[openStack_[openDepth_ - 1]].id;
}

// The reach is the content that does not fit: 500 pixels of content in a 300-pixel view allow
// positions from -200 to 0. An axis that does not scroll is held at 0.
void Layout::clampScroll(ScrollRecord& record) const {
    const float reachX = std::max(0.0f, record.content.width - record.visible.width);
    const float reachY = std::max(0.0f, record.content.height - record.visible.height);
    record.position.x = record.horizontal ? std::clamp(record.position.x, -reachX, 0.0f) : 0.0f;
    record.position.y = record.vertical ? std::clamp(record.position.y, -reachY, 0.0f) : 0.0f;
}

// --- pointer and scrolling --------------------------------------------------

void Layout::setPointerState(Vec2 position, bool) {
    pointer_ = position;
    if (!ready_ || inLayout_) return;
    hoveredCount_ = 0;
    if (!treeValid_) return;
    bool full = false;
    // Topmost first; an opaque floating element under the pointer hides the rest.
    for (std::uint32_t r = rootCount_; r-- > 0 && !full;) {
        const std::int32_t rootIndex = roots_[r];
        std::int32_t node = rootIndex;
        while (node >= 0) {
            const Element& e = elements_[node];
            // Only ids given by the caller are listed. The clip test keeps children scrolled out
            // of view from reacting.
            if (!e.isText && e.decl.id.value != 0 && contains(e.box, position) && contains(e.clip, position)) {
                if (hoveredCount_ == maxHoveredElements) {
                    report(LayoutErrorKind::capacityExceeded, "pointer-over capacity exceeded");
                    full = true;
                    break;
                }
                // Roots are sorted from bottom to top, so the count is turned round: with three
                // roots, the last one is recorded as 0.
                hovered_[hoveredCount_++] = {e.decl.id, rootCount_ - 1 - r, e.depth};
            }
            // Next in the root's own tree: floating descendants are roots of their own.
            std::int32_t next = e.firstChild;
            while (next >= 0 && elements_[next].floating) next = elements_[next].nextSibling;
            if (next < 0) {
                std::int32_t up = node;
                // Climbs until an ancestor has another in-flow sibling. Stopping at the root keeps
                // the walk from straying into the siblings of a floating element.
                while (up != rootIndex) {
                    std::int32_t sibling = elements_[up].nextSibling;
                    while (sibling >= 0 && elements_[sibling].floating) sibling = elements_[sibling].nextSibling;
                    if (sibling >= 0) {
                        next = sibling;
                        break;
                    }
                    up = elements_[up].parent;
                }
            }
            node = next;
        }
        const Element& root = elements_[rootIndex];
        // Tested after the root's own elements are listed, so a floating panel stays hoverable
        // itself while it covers what is below.
        if (root.floating && !root.decl.floating.pointerPassThrough && contains(root.box, position)) break;
    }
}

// Adds the delta to the stored positions and clamps them. Call it after setPointerState, whose
// hover list decides which container scrolls. An inner container at its end still takes the wheel;
// nothing is passed on to an outer one.
void Layout::updateScrollContainers(Vec2 delta, float) {
    if (!ready_) return;
    // Each axis of the wheel goes to the innermost container under the pointer
    // that scrolls along it, in the topmost root that has one.
    for (int a = 0; a < 2; ++a) {
        const float d = axisOf(delta, a);
        if (d == 0) continue;
        ScrollRecord* best = nullptr;
        std::uint32_t bestRoot = 0, bestDepth = 0;
        for (std::uint32_t i = 0; i < hoveredCount_; ++i) {
            ScrollRecord* record = findScroll(hovered_[i].id);
            if (!record || !(a == 0 ? record->horizontal : record->vertical)) continue;
            // The list is grouped by root with the topmost first, so the first entry of another
            // root ends the search.
            if (best && hovered_[i].root != bestRoot) break;
            if (!best || hovered_[i].depth > bestDepth) {
                best = record;
                bestRoot = hovered_[i].root;
                bestDepth = hovered_[i].depth;
            }
        }
        if (best) (a == 0 ? best->position.x : best->position.y) += d;
    }
    // Clamps every record, not just those moved here, so positions given to setScrollPosition are
    // covered as well.
    for (std::uint32_t i = 0; i < scrollCount_; ++i) clampScroll(scrolls_[i]);
}

// --- declaring ------------------------------------------------------------

void Layout::beginLayout() {
    if (!ready_) return;
    ++frame_;
    if (frame_ == 0) {
        // After four billion frames the stamps start again from clean tables.
        for (std::uint32_t i = 0; i < (tableMask_ + 1) * 2; ++i) tables_[0][i] = IdSlot{};
        // Stamp 0 is kept for slots that were never filled, so counting resumes at 1, and queries
        // find nothing until a layout has finished again.
        frame_ = 1;
        queryFrame_ = 0;
    }
    inLayout_ = true;
    // The old tree is about to be overwritten, so hover tests must not walk it until endLayout has
    // run.
    treeValid_ = false;
    capacityReported_ = false;
    measureReported_ = false;
    elementCount_ = lineCount_ = commandCount_ = rootCount_ = 0;
    openDepth_ = droppedDepth_ = 0;
    for (std::uint32_t i = 0; i < scrollCount_; ++i) scrolls_[i].seen = false;

    ElementDeclaration root;
    root.id = rootId;
    root.layout.sizing = {fixed(size_.width), fixed(size_.height)};
    // The root gets index 0, where place expects it. It is not entered in the id table, so
    // elementData does not find it.
    const std::int32_t index = addElement(root, false);
    roots_[rootCount_++] = index;
    openStack_[openDepth_++] = index;
}

// Appends an element as the last child of the open one. It does not check the capacity, so callers
// must do that first.
std::int32_t Layout::addElement(const ElementDeclaration& declaration, bool isText) {
    const auto index = static_cast<std::int32_t>(elementCount_++);
    Element& e = elements_[index];
    // The array is reused from frame to frame, so old links and sizes have to be wiped.
    e = Element{};
    e.decl = declaration;
    e.isText = isText;
    if (openDepth_ > 0) {
        const std::int32_t parentIndex = openStack_[openDepth_ - 1];
        Element& parent = elements_[parentIndex];
        e.parent = parentIndex;
        e.depth = parent.depth + 1;
        // Uses the child count before it is raised, so the first child without an id has ordinal
        // 0.
        e.id = declaration.id.value != 0 ? declaration.id : childId(parent.id, parent.childCount);
        if (parent.lastChild >= 0) {
            elements_[parent.lastChild].nextSibling = index;
        } else {
            parent.firstChild = index;
        }
        parent.lastChild = index;
        ++parent.childCount;
    } else {
        e.id = declaration.id;
    }
    return index;
}

void Layout::openElement(const ElementDeclaration& declaration) {
    if (!ready_ || !inLayout_) return;
    // Once one element is left out, everything inside it is too. The depth counts these openings
    // so that their closes do not close a real element.
    if (droppedDepth_ > 0 || elementCount_ == maxElements_) {
        ++droppedDepth_;
        if (!capacityReported_) report(LayoutErrorKind::capacityExceeded, "element capacity exceeded: the rest is left out");
        capacityReported_ = true;
        return;
    }
    const std::int32_t index = addElement(declaration, false);
    Element& e = elements_[index];
    openStack_[openDepth_++] = index;

    if (declaration.floating.attachTo != AttachTo::none) {
        // A floating element stays in its parent's child list, which place needs for attaching it,
        // and is also a root with its own drawing order.
        e.floating = true;
        roots_[rootCount_++] = index;
    }
    if (declaration.id.value != 0) {
        // The table that is not being queried. Queries made while declaring keep reading the other
        // one.
        IdSlot* table = tables_[1 - queryTable_];
        for (std::uint32_t i = static_cast<std::uint32_t>(declaration.id.value) & tableMask_;; i = (i + 1) & tableMask_) {
            IdSlot& slot = table[i];
            if (slot.frame != frame_) {
                slot = IdSlot{declaration.id.value, frame_, index, {}};
                e.slot = static_cast<std::int32_t>(i);
                break;
            }
            if (slot.id == declaration.id.value) {
                // The first declaration keeps the slot. The second is still laid out and drawn,
                // but its slot stays -1, so elementData answers with the first one's box.
                report(LayoutErrorKind::duplicateId, "an element id was declared twice in one layout");
                break;
            }
        }
    }
    if (declaration.clip.horizontal || declaration.clip.vertical) {
        // Looked up by the element's final id, so a container without an id of its own also keeps
        // its position as long as its place among its siblings stays the same.
        ScrollRecord* record = findScroll(e.id);
        if (!record) {
            if (scrollCount_ < maxScrollContainers) {
                record = &scrolls_[scrollCount_++];
                *record = ScrollRecord{};
                record->id = e.id;
                // A new container starts where the caller places its children.
                record->position = declaration.clip.childOffset;
            } else {
                report(LayoutErrorKind::capacityExceeded, "scroll container capacity exceeded");
            }
        }
        if (record) {
            record->seen = true;
            record->horizontal = declaration.clip.horizontal;
            record->vertical = declaration.clip.vertical;
        }
    }
}

// Dropped elements are closed first, since they are the innermost ones.
void Layout::closeElement() {
    if (!ready_ || !inLayout_) return;
    if (droppedDepth_ > 0) {
        --droppedDepth_;
        return;
    }
    // The root at depth 1 belongs to beginLayout, so a surplus close must not remove it.
    if (openDepth_ <= 1) {
        report(LayoutErrorKind::unbalancedClose, "an element was closed that was never opened");
        return;
    }
    --openDepth_;
}

// Adds a text as a leaf: it is not pushed on the open stack and needs no close. Only a view is
// kept, so the characters must live until the commands of this frame have been drawn.
void Layout::text(std::string_view text, const TextConfig& config) {
    if (!ready_ || !inLayout_) return;
    if (droppedDepth_ > 0 || elementCount_ == maxElements_) {
        if (!capacityReported_) report(LayoutErrorKind::capacityExceeded, "element capacity exceeded: the rest is left out");
        capacityReported_ = true;
        return;
    }
    const std::int32_t index = addElement(ElementDeclaration{}, true);
    Element& e = elements_[index];
    e.text = text;
    e.textConfig = config;
    if (!measure_) {
        if (!measureReported_) report(LayoutErrorKind::noMeasureFunction, "text declared without a text-measure function");
        measureReported_ = true;
        return;
    }
    // Measured once as a single line, which gives the preferred width. The height found here also
    // serves as the line height when none is set.
    e.measured = measure_(text, config, measureUserData_);
    e.minTextWidth = e.measured.width;
    if (config.wrap == TextWrap::words) {
        float longest = 0;
        std::size_t start = 0;
        while (start < text.size()) {
            std::size_t end = text.find(' ', start);
            if (end == std::string_view::npos) end = text.size();
            if (end > start) longest = std::max(longest, measure_(text.substr(start, end - start), config, measureUserData_).width);
            start = end + 1;
        }
        // A wrapping text can shrink to its longest word, but no further, as words are not split.
        // Without wrapping the minimum remains the full width.
        e.minTextWidth = longest;
    }
    e.lineHeight = config.lineHeight > 0 ? config.lineHeight : e.measured.height;
}

// --- the layout -------------------------------------------------------------

namespace {

float& paddingStart(Padding& p, int a) { return a == 0 ? p.left : p.top; }
float& paddingEnd(Padding& p, int a) { return a == 0 ? p.right : p.bottom; }

}  // namespace

// Sizes one axis in two passes: needs go up the tree, then room is shared out down it. Widths must
// be done before wrapTexts and heights after, since a text's height depends on its line count.
void Layout::sizeAxis(bool horizontal) {
    const int a = horizontal ? 0 : 1;
    // Children before parents: what each element needs of its own content.
    for (std::uint32_t i = elementCount_; i-- > 0;) {
        Element& e = elements_[i];
        if (e.isText) {
            if (horizontal) {
                e.size[0] = e.measured.width;
                e.minSize[0] = e.minTextWidth;
            } else {
                e.size[1] = e.minSize[1] = e.lineHeight * static_cast<float>(e.lineCount);
            }
            continue;
        }
        const SizingAxis& s = horizontal ? e.decl.layout.sizing.width : e.decl.layout.sizing.height;
        if (s.kind == SizingKind::fixed) {
            // A fixed axis keeps its size in min. The minimum equals the size, so a lack of room
            // does not shrink it.
            e.size[a] = e.minSize[a] = s.min;
            continue;
        }
        // True when children are stacked along this axis and their sizes add up; otherwise the
        // largest child counts.
        const bool main = (e.decl.layout.direction == Direction::leftToRight) == horizontal;
        float content = 0, contentMin = 0;
        std::uint32_t count = 0;
        for (std::int32_t c = e.firstChild; c >= 0; c = elements_[c].nextSibling) {
            const Element& child = elements_[c];
            if (child.floating) continue;
            if (main) {
                content += child.size[a];
                contentMin += child.minSize[a];
            } else {
                content = std::max(content, child.size[a]);
                contentMin = std::max(contentMin, child.minSize[a]);
            }
            ++count;
        }
        // Gaps lie between children: three of 20 pixels with a gap of 4 need 60 + 2 × 4 = 68.
        if (main && count > 1) {
            content += e.decl.layout.childGap * static_cast<float>(count - 1);
            contentMin += e.decl.layout.childGap * static_cast<float>(count - 1);
        }
        const float pad = paddingStart(e.decl.layout.padding, a) + paddingEnd(e.decl.layout.padding, a);
        const bool clips = horizontal ? e.decl.clip.horizontal : e.decl.clip.vertical;
        // The inner max guards std::clamp, which is undefined when its upper bound is below the
        // lower one. A minimum above the maximum therefore wins.
        e.size[a] = std::clamp(pad + content, s.min, std::max(s.min, s.max));
        // A clip container keeps its content on its scroll axis, so it may shrink below it.
        e.minSize[a] = clips ? std::clamp(pad, s.min, std::max(s.min, s.max))
                             : std::clamp(pad + contentMin, s.min, std::max(s.min, s.max));
    }

    // Parents before children: share each element's room among its children.
    for (std::uint32_t i = 0; i < elementCount_; ++i) {
        Element& e = elements_[i];
        if (e.isText || e.firstChild < 0) continue;
        const bool main = (e.decl.layout.direction == Direction::leftToRight) == horizontal;
        const bool clips = horizontal ? e.decl.clip.horizontal : e.decl.clip.vertical;
        const float room = std::max(0.0f, e.size[a] - paddingStart(e.decl.layout.padding, a) -
                                              paddingEnd(e.decl.layout.padding, a));
        float used = 0;
        std::uint32_t count = 0;
        for (std::int32_t c = e.firstChild; c >= 0; c = elements_[c].nextSibling) {
            Element& child = elements_[c];
            const SizingAxis& s = horizontal ? child.decl.layout.sizing.width : child.decl.layout.sizing.height;
            // Floating children take no part in sharing. A growing one fills the box it is
            // attached to, within its own limits, and the others keep the size of their content.
            if (child.floating) {
                if (s.kind == SizingKind::grow) {
                    const float target = child.decl.floating.attachTo == AttachTo::root
                                             ? (horizontal ? size_.width : size_.height)
                                             : e.size[a];
                    child.size[a] = std::clamp(target, s.min, std::max(s.min, s.max));
                }
                continue;
            }
            // Across the stacking direction each child has the whole room to itself. Growers fill
            // it, and others shrink to it only if they are too large, down to their minima.
            if (!main) {
                if (!child.isText && s.kind == SizingKind::grow) {
                    child.size[a] = std::max(std::min(room, s.max), s.min);
                } else if (!clips && child.size[a] > room) {
                    child.size[a] = std::max(child.minSize[a], room);
                }
                continue;
            }
            used += child.size[a];
            ++count;
        }
        if (!main || count == 0) continue;
        used += e.decl.layout.childGap * static_cast<float>(count - 1);
        // Positive when there is room to hand out, negative when the children overflow. Only one
        // of the two loops below has work to do.
        float free = room - used;

        // Grow children share the free space, the smallest first, up to their maxima.
        for (int guard = 0; free > epsilon && guard < 4 * static_cast<int>(count) + 4; ++guard) {
            float smallest = infinity, second = infinity;
            int atSmallest = 0;
            for (std::int32_t c = e.firstChild; c >= 0; c = elements_[c].nextSibling) {
                const Element& child = elements_[c];
                const SizingAxis& s = horizontal ? child.decl.layout.sizing.width : child.decl.layout.sizing.height;
                if (child.floating || child.isText || s.kind != SizingKind::grow || child.size[a] >= s.max) continue;
                if (child.size[a] < smallest) {
                    second = smallest;
                    smallest = child.size[a];
                    atSmallest = 1;
                } else if (child.size[a] == smallest) {
                    ++atSmallest;
                } else {
                    second = std::min(second, child.size[a]);
                }
            }
            if (atSmallest == 0) break;
            const float share = free / static_cast<float>(atSmallest);
            const float target = second - smallest <= share ? second : smallest + share;
            for (std::int32_t c = e.firstChild; c >= 0; c = elements_[c].nextSibling) {
                Element& child = elements_[c];
                const SizingAxis& s = horizontal ? child.decl.layout.sizing.width : child.decl.layout.sizing.height;
                // The exact float comparison is meant: smallest was copied from one of these
                // sizes, so its group matches bit for bit.
                if (child.floating || child.isText || s.kind != SizingKind::grow || child.size[a] != smallest) continue;
                const float next = std::min(target, s.max);
                free -= next - child.size[a];
                child.size[a] = next;
            }
        }
        // A clipping container lets its content overflow along this axis, which is what gives it
        // something to scroll.
        if (clips) continue;
        // Too little room: the largest children give way first, down to their minima.
        for (int guard = 0; free < -epsilon && guard < 4 * static_cast<int>(count) + 4; ++guard) {
            float largest = -infinity, second = -infinity;
            int atLargest = 0;
            for (std::int32_t c = e.firstChild; c >= 0; c = elements_[c].nextSibling) {
                const Element& child = elements_[c];
                // A child at its minimum drops out, which covers fixed sizes too. If all are
                // there, the overflow stays.
                if (child.floating || child.size[a] <= child.minSize[a]) continue;
                if (child.size[a] > largest) {
                    second = largest;
                    largest = child.size[a];
                    atLargest = 1;
                } else if (child.size[a] == largest) {
                    ++atLargest;
                } else {
                    second = std::max(second, child.size[a]);
                }
            }
            if (atLargest == 0) break;
            const float share = -free / static_cast<float>(atLargest);
            const float target = largest - second <= share ? second : largest - share;
            for (std::int32_t c = e.firstChild; c >= 0; c = elements_[c].nextSibling) {
                Element& child = elements_[c];
                if (child.floating || child.size[a] != largest || child.size[a] <= child.minSize[a]) continue;
                const float next = std::max(target, child.minSize[a]);
                free += child.size[a] - next;
                child.size[a] = next;
            }
        }
    }
}

// Splits each text into lines for its final width and counts them for the height pass. Lines go
// into one shared array, each text holding a contiguous run of them.
void Layout::wrapTexts() {
    bool reported = false;
    for (std::uint32_t i = 0; i < elementCount_; ++i) {
        Element& e = elements_[i];
        if (!e.isText) continue;
        e.firstLine = lineCount_;
        e.lineCount = 0;
        // Returns false when the line array is full; the text then keeps the lines it has and
        // loses the rest.
        const auto addLine = [&](std::size_t offset, std::size_t length, float width) {
            if (lineCount_ == maxLines_) {
                if (!reported) report(LayoutErrorKind::capacityExceeded, "text line capacity exceeded");
                reported = true;
                return false;
            }
            lines_[lineCount_++] = {static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(length), width};
            ++e.lineCount;
            return true;
        };
        const std::string_view text = e.text;
        // The common case: a text that fits, or may not wrap, is one line and needs no further
        // measuring. An empty text gets its line as well, and so keeps its height.
        if (e.textConfig.wrap != TextWrap::words || !measure_ || e.measured.width <= e.size[0] + epsilon) {
            addLine(0, text.size(), e.measured.width);
            continue;
        }
        // Greedy at words: a line takes words while they fit, and at least one.
        std::size_t start = 0;
        while (start < text.size() && text[start] == ' ') ++start;
        // Nothing but spaces has no word to break at, so the text stays whole on one line.
        if (start == text.size()) {
            addLine(0, text.size(), e.measured.width);
            continue;
        }
        while (start < text.size()) {
            std::size_t end = start;
            float width = 0;
            for (std::size_t cursor = start; cursor < text.size();) {
                std::size_t wordEnd = text.find(' ', cursor);
                if (wordEnd == std::string_view::npos) wordEnd = text.size();
                // Measures the run from the line's start rather than adding up words, so that the
                // spaces and letter spacing in between are counted.
                const float w = measure_(text.substr(start, wordEnd - start), e.textConfig, measureUserData_).width;
                // Only a second or later word can be refused. A first word wider than the box is
                // taken anyway, or the loop would not advance.
                if (end > start && w > e.size[0] + epsilon) break;
                end = wordEnd;
                width = w;
                cursor = wordEnd;
                while (cursor < text.size() && text[cursor] == ' ') ++cursor;
            }
            if (!addLine(start, end - start, width)) break;
            // The spaces at a break belong to neither line. If "open source engine" breaks before
            // its last word, the lines are offset 0 with length 11 and offset 12 with length 6.
            start = end;
            while (start < text.size() && text[start] == ' ') ++start;
        }
    }
}

// Turns sizes into boxes. Each parent places its direct children, and parents come first in the
// array, so a parent's box and clip are final by the time they are used.
void Layout::place() {
    Element& root = elements_[0];
    root.box = {0, 0, root.size[0], root.size[1]};
    for (std::uint32_t i = 0; i < elementCount_; ++i) {
        Element& e = elements_[i];
        if (e.isText || e.firstChild < 0) continue;
        LayoutConfig& l = e.decl.layout;
        const bool ltr = l.direction == Direction::leftToRight;
        // Narrows the inherited clip only on the axes this element clips; the unbounded values
        // leave the other axis as it was.
        const Rect contentClip = intersect(
            e.clip, {e.decl.clip.horizontal ? e.box.x : unbounded.x, e.decl.clip.vertical ? e.box.y : unbounded.y,
                     e.decl.clip.horizontal ? e.box.width : unbounded.width,
                     e.decl.clip.vertical ? e.box.height : unbounded.height});
        const bool clips = e.decl.clip.horizontal || e.decl.clip.vertical;
        // Children move by the offset the caller declared, not by the stored scroll position. The
        // caller has to read that position and pass it in for scrolling to show.
        const Vec2 shift = clips ? e.decl.clip.childOffset : Vec2{};
        const float roomX = std::max(0.0f, e.size[0] - l.padding.left - l.padding.right);
        const float roomY = std::max(0.0f, e.size[1] - l.padding.top - l.padding.bottom);

        float mainTotal = 0, crossMax = 0;
        std::uint32_t count = 0;
        for (std::int32_t c = e.firstChild; c >= 0; c = elements_[c].nextSibling) {
            const Element& child = elements_[c];
            if (child.floating) continue;
            mainTotal += child.size[ltr ? 0 : 1];
            crossMax = std::max(crossMax, child.size[ltr ? 1 : 0]);
            ++count;
        }
        if (count > 1) mainTotal += l.childGap * static_cast<float>(count - 1);
        // The scroll shift is left out, so the content size does not change as the container
        // scrolls.
        e.content = ltr ? Dimensions{mainTotal + l.padding.left + l.padding.right, crossMax + l.padding.top + l.padding.bottom}
                        : Dimensions{crossMax + l.padding.left + l.padding.right, mainTotal + l.padding.top + l.padding.bottom};

        const float mainRoom = ltr ? roomX : roomY;
        // Not below zero, so children that overflow start at the leading edge even when they are
        // meant to be centred.
        const float extra = std::max(0.0f, mainRoom - mainTotal);
        // The alignment's value counts halves of the spare room: with 40 pixels to spare, 1 moves
        // the children by 20 and 2 by 40.
        const int mainAlign = ltr ? static_cast<int>(l.childAlignment.x) : static_cast<int>(l.childAlignment.y);
        float cursor = (ltr ? e.box.x + l.padding.left + shift.x : e.box.y + l.padding.top + shift.y) +
                       extra * 0.5f * static_cast<float>(mainAlign);
        for (std::int32_t c = e.firstChild; c >= 0; c = elements_[c].nextSibling) {
            Element& child = elements_[c];
            child.box.width = child.size[0];
            child.box.height = child.size[1];
            if (child.floating) {
                const FloatingConfig& f = child.decl.floating;
                const Rect target = f.attachTo == AttachTo::root ? Rect{0, 0, size_.width, size_.height} : e.box;
                const Vec2 at = attachOffset(f.parent, target.width, target.height);
                const Vec2 own = attachOffset(f.element, child.size[0], child.size[1]);
                // Makes the element's attach point meet the target's, then adds the offset. With
                // both points at the right edge, a 900-wide target, a 100-wide element and an
                // offset of -24 give x = 900 - 100 - 24 = 776.
                child.box.x = target.x + at.x - own.x + f.offset.x;
                child.box.y = target.y + at.y - own.y + f.offset.y;
                // A floating element is not cut by its ancestors' clips, so a popup may reach
                // beyond the scroll area it was declared in.
                child.clip = unbounded;
                continue;
            }
            child.clip = contentClip;
            if (ltr) {
                child.box.x = cursor;
                const float crossExtra = std::max(0.0f, roomY - child.size[1]);
                child.box.y = e.box.y + l.padding.top + shift.y +
                              crossExtra * 0.5f * static_cast<float>(static_cast<int>(l.childAlignment.y));
                cursor += child.size[0] + l.childGap;
            } else {
                child.box.y = cursor;
                const float crossExtra = std::max(0.0f, roomX - child.size[0]);
                child.box.x = e.box.x + l.padding.left + shift.x +
                              crossExtra * 0.5f * static_cast<float>(static_cast<int>(l.childAlignment.x));
                cursor += child.size[1] + l.childGap;
            }
        }
    }
}

// An insertion sort, which suits a list that is short and mostly in order. Both drawing and the
// next hover test go by the result.
void Layout::sortRoots() {
    // Stable by z-index; the main root is first among equals.
    for (std::uint32_t i = 1; i < rootCount_; ++i) {
        const std::int32_t index = roots_[i];
        const std::int16_t z = elements_[index].decl.floating.zIndex;
        std::uint32_t j = i;
        // Strictly greater, so roots of equal z-index keep the order in which they were declared.
        while (j > 0 && elements_[roots_[j - 1]].decl.floating.zIndex > z) {
            roots_[j] = roots_[j - 1];
            --j;
        }
        roots_[j] = index;
    }
}

// A full array drops the command. The report flag is shared with the element limit, so a frame
// reports just one of the two.
bool Layout::pushCommand(const RenderCommand& command) {
    if (commandCount_ == maxCommands_) {
        if (!capacityReported_) report(LayoutErrorKind::capacityExceeded, "render command capacity exceeded");
        capacityReported_ = true;
        return false;
    }
    commands_[commandCount_++] = command;
    return true;
}

// Walks each root's tree without recursion, emitting an element's fill before its children and its
// border after them. Roots go from bottom to top, so drawing the commands in order gives the right
// overlap.
void Layout::emitCommands() {
    for (std::uint32_t r = 0; r < rootCount_; ++r) {
        const std::int32_t rootIndex = roots_[r];
        // Every command of a tree carries its root's z-index; one set on an inner element has no
        // effect.
        const std::int16_t z = elements_[rootIndex].decl.floating.zIndex;
        const auto opening = [&](const Element& e) {
            RenderCommand c;
            c.box = e.box;
            c.id = e.id;
            c.zIndex = z;
            c.userData = e.decl.userData;
            if (e.isText) {
                c.type = CommandType::text;
                c.textConfig = e.textConfig;
                c.color = e.textConfig.color;
                for (std::uint32_t l = 0; l < e.lineCount; ++l) {
                    const TextLine& line = lines_[e.firstLine + l];
                    c.text = e.text.substr(line.offset, line.length);
                    // Centres the measured height within the line height. With lines of 20 and a
                    // text height of 14, the first line starts 3 pixels down and the second 23.
                    c.box = {e.box.x, e.box.y + e.lineHeight * static_cast<float>(l) + (e.lineHeight - e.measured.height) / 2,
                             line.width, e.measured.height};
                    pushCommand(c);
                }
                return;
            }
            c.color = e.decl.backgroundColor;
            c.cornerRadius = e.decl.cornerRadius;
            // Only one of the three is drawn: a custom tag wins over an image, and an image over a
            // plain fill. A fully transparent background gives no command.
            if (e.decl.customTag != 0) {
                c.type = CommandType::custom;
                c.customTag = e.decl.customTag;
                pushCommand(c);
            } else if (e.decl.image.texture) {
                c.type = CommandType::image;
                c.texture = e.decl.image.texture;
                pushCommand(c);
            } else if (e.decl.backgroundColor.a > 0) {
                c.type = CommandType::rectangle;
                pushCommand(c);
            }
            // Comes after the element's own fill, so the clip applies to the children and the
            // border.
            if (e.decl.clip.horizontal || e.decl.clip.vertical) {
                c.type = CommandType::clipStart;
                c.clipHorizontal = e.decl.clip.horizontal;
                c.clipVertical = e.decl.clip.vertical;
                pushCommand(c);
            }
        };
        const auto closing = [&](const Element& e) {
            if (e.isText) return;
            RenderCommand c;
            c.box = e.box;
            c.id = e.id;
            c.zIndex = z;
            c.userData = e.decl.userData;
            const BorderWidth& w = e.decl.border.width;
            // Emitted after the children, so they cannot paint over the border, and before the
            // matching clipEnd.
            if (w.left > 0 || w.right > 0 || w.top > 0 || w.bottom > 0) {
                c.type = CommandType::border;
                c.color = e.decl.border.color;
                c.cornerRadius = e.decl.cornerRadius;
                c.borderWidth = w;
                pushCommand(c);
            }
            if (e.decl.clip.horizontal || e.decl.clip.vertical) {
                c.type = CommandType::clipEnd;
                c.clipHorizontal = e.decl.clip.horizontal;
                c.clipVertical = e.decl.clip.vertical;
                pushCommand(c);
            }
        };
        // Skips floating siblings, which are drawn as roots of their own and would otherwise
        // appear twice.
        const auto firstInTree = [&](std::int32_t c) {
            while (c >= 0 && elements_[c].floating) c = elements_[c].nextSibling;
            return c;
        };
        std::int32_t node = rootIndex;
        opening(elements_[node]);
        for (;;) {
            const std::int32_t child = firstInTree(elements_[node].firstChild);
            if (child >= 0) {
                node = child;
                opening(elements_[node]);
                continue;
            }
            // With no child left to enter, closes elements upwards until one has a sibling to go
            // on with.
            for (;;) {
                closing(elements_[node]);
                if (node == rootIndex) break;
                const std::int32_t sibling = firstInTree(elements_[node].nextSibling);
                if (sibling >= 0) {
                    node = sibling;
                    opening(elements_[node]);
                    break;
                }
                node = elements_[node].parent;
            }
            // The node is the root again only once the climb has closed it, so the tree is done.
            if (node == rootIndex) break;
        }
    }
}

// Publishes the finished frame for queries and brings the scroll records up to date.
void Layout::recordFrame() {
    IdSlot* table = tables_[1 - queryTable_];
    for (std::uint32_t i = 0; i < elementCount_; ++i) {
        const Element& e = elements_[i];
        if (e.slot >= 0) table[e.slot].box = e.box;
    }
    // The swap makes this frame's table the one that queries read, and the next beginLayout fills
    // the older one.
    queryTable_ = 1 - queryTable_;
    queryFrame_ = frame_;

    std::uint32_t kept = 0;
    for (std::uint32_t i = 0; i < scrollCount_; ++i) {
        // Keeps the declared containers, closing the gaps in order. One that is missing for a
        // single frame loses its position and starts anew when it returns.
        if (scrolls_[i].seen) scrolls_[kept++] = scrolls_[i];
    }
    scrollCount_ = kept;
    // Runs after the compaction, which moves records, so each is looked up again by its id.
    for (std::uint32_t i = 0; i < elementCount_; ++i) {
        const Element& e = elements_[i];
        if (e.isText || !(e.decl.clip.horizontal || e.decl.clip.vertical)) continue;
        if (ScrollRecord* record = findScroll(e.id)) {
            record->visible = {e.box.width, e.box.height};
            record->content = e.content;
            // Content may have shrunk or the box grown since the last frame, which can leave the
            // old position out of range.
            clampScroll(*record);
        }
    }
}

// Runs the steps in the order their data needs: wrapping uses final widths, heights use line
// counts, and commands use boxes and sorted roots. The returned span points into the arena and
// holds until the next beginLayout starts to overwrite it.
std::span<const RenderCommand> Layout::endLayout() {
    if (!ready_ || !inLayout_) return {};
    // Reported but not fatal: links were made as each element was opened, so the tree is complete
    // and can still be laid out.
    if (droppedDepth_ > 0 || openDepth_ > 1) {
        report(LayoutErrorKind::unclosedElements, "the layout ended with elements still open");
    }
    droppedDepth_ = 0;
    openDepth_ = 0;
    sizeAxis(true);
    wrapTexts();
    sizeAxis(false);
    place();
    sortRoots();
    emitCommands();
    recordFrame();
    inLayout_ = false;
    // From here until the next beginLayout, setPointerState may walk the tree.
    treeValid_ = true;
    return {commands_, commandCount_};
}

}  // namespace halvren::launcher::layout
