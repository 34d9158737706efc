#pragma once

// A small immediate-mode layout layer for the launcher window: the tree is
// declared anew every frame, laid out at its end into render commands, and
// the pointer, element and scroll queries answer from the last finished frame.
// Everything lives in one arena that the caller allocates once.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string_view>

#include "base/result.h"

namespace halvren::launcher::layout {

struct Vec2 {
    float x = 0;
    float y = 0;
};

struct Rect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
};

// Red, green, blue and alpha, each 0 to 255.
struct Color {
    float r = 0;
    float g = 0;
    float b = 0;
    float a = 0;
};

// Zero is no element; every id made from a string is not zero.
struct ElementId {
    std::uint64_t value = 0;
    friend bool operator==(ElementId, ElementId) = default;
};

// Stable across frames: the same string (and index) always gives the same id.
ElementId idOf(std::string_view name);
ElementId idOf(std::string_view name, std::uint32_t index);

enum class SizingKind : std::uint8_t { fit, grow, fixed };

struct SizingAxis {
    SizingKind kind = SizingKind::fit;
    float min = 0;
    float max = std::numeric_limits<float>::infinity();
};

inline SizingAxis fit() { return {SizingKind::fit}; }
inline SizingAxis grow(float max = std::numeric_limits<float>::infinity()) { return {SizingKind::grow, 0, max}; }
inline SizingAxis fixed(float size) { return {SizingKind::fixed, size, size}; }

struct Sizing {
    SizingAxis width;
    SizingAxis height;
};

struct Padding {
    float left = 0;
    float right = 0;
    float top = 0;
    float bottom = 0;
};

enum class AlignX : std::uint8_t { left, center, right };
enum class AlignY : std::uint8_t { top, center, bottom };

struct ChildAlignment {
    AlignX x = AlignX::left;
    AlignY y = AlignY::top;
};

enum class Direction : std::uint8_t { leftToRight, topToBottom };

struct LayoutConfig {
    Sizing sizing;
    Padding padding;
    float childGap = 0;
    ChildAlignment childAlignment;
    Direction direction = Direction::leftToRight;
};

struct CornerRadius {
    float topLeft = 0;
    float topRight = 0;
    float bottomLeft = 0;
    float bottomRight = 0;
};
inline CornerRadius radius(float r) { return {r, r, r, r}; }

struct BorderWidth {
    float left = 0;
    float right = 0;
    float top = 0;
    float bottom = 0;
};
inline BorderWidth outside(float w) { return {w, w, w, w}; }

struct BorderConfig {
    Color color;
    BorderWidth width;  // all zero: no border
};

// A point of a box: the element's point is placed on the target's point.
enum class AttachPoint : std::uint8_t {
    leftTop,
    leftCenter,
    leftBottom,
    centerTop,
    centerCenter,
    centerBottom,
    rightTop,
    rightCenter,
    rightBottom,
};

enum class AttachTo : std::uint8_t { none, parent, root };

struct FloatingConfig {
    AttachTo attachTo = AttachTo::none;  // none: not floating
    AttachPoint element = AttachPoint::leftTop;
    AttachPoint parent = AttachPoint::leftTop;
    Vec2 offset;
    std::int16_t zIndex = 0;
    bool pointerPassThrough = false;  // false: hides what lies below it from the pointer
};

// Clipping per axis; an element that clips is a scroll container, and its
// children are placed shifted by the child offset the caller gives.
struct ClipConfig {
    bool horizontal = false;
    bool vertical = false;
    Vec2 childOffset;
};

struct ImageConfig {
    void* texture = nullptr;  // none: no image
};

struct ElementDeclaration {
    ElementId id;  // zero: anonymous, an id is made from the parent's
    LayoutConfig layout;
    Color backgroundColor;
    CornerRadius cornerRadius;
    ImageConfig image;
    FloatingConfig floating;
    ClipConfig clip;
    BorderConfig border;
    int customTag = 0;        // zero: none
    void* userData = nullptr;  // passed through to the render commands
};

enum class TextWrap : std::uint8_t { none, words };

struct TextConfig {
    std::uint16_t fontId = 0;
    float fontSize = 0;
    float letterSpacing = 0;
    float lineHeight = 0;  // zero: the measured height of the font
    Color color;
    TextWrap wrap = TextWrap::none;
};

struct Dimensions {
    float width = 0;
    float height = 0;
};

using MeasureTextFn = Dimensions (*)(std::string_view text, const TextConfig& config, void* userData);

enum class LayoutErrorKind : std::uint8_t {
    arenaTooSmall,
    capacityExceeded,
    duplicateId,
    unbalancedClose,
    unclosedElements,
    noMeasureFunction,
};

struct LayoutError {
    LayoutErrorKind kind;
    std::string_view text;
    void* userData;
};

using ErrorHandlerFn = void (*)(const LayoutError& error);

struct ErrorHandler {
    ErrorHandlerFn function = nullptr;
    void* userData = nullptr;
};

// The launcher's error handler: a warning "clay: " and the text.
void onClayError(const LayoutError& error);

enum class CommandType : std::uint8_t { rectangle, border, text, image, clipStart, clipEnd, custom };

struct RenderCommand {
    CommandType type = CommandType::rectangle;
    Rect box;
    ElementId id;
    std::int16_t zIndex = 0;
    Color color;  // rectangle and custom: the background; image: the tint; text and border: their colour
    CornerRadius cornerRadius;
    BorderWidth borderWidth;
    std::string_view text;
    TextConfig textConfig;
    void* texture = nullptr;
    void* userData = nullptr;
    int customTag = 0;
    bool clipHorizontal = false;
    bool clipVertical = false;
};

struct ElementData {
    Rect box;
    bool found = false;
};

struct ScrollContainerData {
    Vec2 scrollPosition;     // zero or negative: the children are moved up and left by it
    Dimensions visible;      // the container's own box
    Dimensions content;      // its children, gaps and padding
    bool horizontal = false;
    bool vertical = false;
    bool found = false;
};

class Layout {
public:
    static constexpr std::uint32_t defaultMaxElements = 8192;

    // Bytes of arena a layout of that many elements needs.
    static std::size_t minMemorySize(std::uint32_t maxElements = defaultMaxElements);

    // Sets the layout up inside `arena`; OutOfMemory (also reported to the
    // handler) when the arena is smaller than minMemorySize. Nothing is
    // allocated afterwards and nothing is written outside the arena.
    Status init(std::span<std::byte> arena, Dimensions size, ErrorHandler handler,
                std::uint32_t maxElements = defaultMaxElements);
    void setMeasureTextFunction(MeasureTextFn function, void* userData);

    // Per frame, before beginLayout.
    void setLayoutDimensions(Dimensions size);
    // Finds what lies under the pointer in the last finished frame.
    void setPointerState(Vec2 position, bool down);
    // Moves the innermost scroll container under the pointer by the wheel
    // delta and keeps every position within its content. There is no drag
    // scrolling, so no momentum: the time step moves nothing by itself.
    void updateScrollContainers(Vec2 delta, float timeStep);

    void beginLayout();
    void openElement(const ElementDeclaration& declaration);
    void closeElement();
    // The text must stay alive until the render commands are drawn.
    void text(std::string_view text, const TextConfig& config);
    // Lays out and gives the render commands, valid until the next beginLayout.
    std::span<const RenderCommand> endLayout();

    // Answered from the last finished frame.
    bool pointerOver(ElementId id) const;
    ElementData elementData(ElementId id) const;
    ScrollContainerData scrollContainerData(ElementId id) const;
    Vec2 scrollOffset(ElementId id) const { return scrollContainerData(id).scrollPosition; }
    // Sets a known container's scroll position; false when it is not known.
    bool setScrollPosition(ElementId id, Vec2 position);

    // The element being declared (zero outside a layout pass).
    ElementId openElementId() const;

    struct Element;
    struct IdSlot;
    struct ScrollRecord;
    struct TextLine;
    struct Hover;

private:
    void report(LayoutErrorKind kind, std::string_view text);
    std::int32_t addElement(const ElementDeclaration& declaration, bool isText);
    void sizeAxis(bool horizontal);
    void wrapTexts();
    void place();
    void sortRoots();
    void emitCommands();
    bool pushCommand(const RenderCommand& command);
    void recordFrame();
    const IdSlot* findQuerySlot(ElementId id) const;
    ScrollRecord* findScroll(ElementId id) const;
    void clampScroll(ScrollRecord& record) const;

    bool ready_ = false;
    bool inLayout_ = false;
    std::uint32_t maxElements_ = 0;
    std::uint32_t tableMask_ = 0;
    std::uint32_t frame_ = 0;  // stamp of the frame being built
    Dimensions size_;
    Vec2 pointer_;
    ErrorHandler handler_;
    MeasureTextFn measure_ = nullptr;
    void* measureUserData_ = nullptr;

    Element* elements_ = nullptr;
    std::uint32_t elementCount_ = 0;
    std::int32_t* openStack_ = nullptr;
    std::uint32_t openDepth_ = 0;
    std::uint32_t droppedDepth_ = 0;  // elements opened past the capacity, not kept
    std::int32_t* roots_ = nullptr;   // the main root and the floating elements, in draw order
    std::uint32_t rootCount_ = 0;
    TextLine* lines_ = nullptr;
    std::uint32_t lineCount_ = 0;
    std::uint32_t maxLines_ = 0;
    RenderCommand* commands_ = nullptr;
    std::uint32_t commandCount_ = 0;
    std::uint32_t maxCommands_ = 0;
    IdSlot* tables_[2] = {nullptr, nullptr};
    int queryTable_ = 0;  // the table of the last finished frame
    std::uint32_t queryFrame_ = 0;
    ScrollRecord* scrolls_ = nullptr;
    std::uint32_t scrollCount_ = 0;
    Hover* hovered_ = nullptr;
    std::uint32_t hoveredCount_ = 0;
    bool treeValid_ = false;  // elements_ still holds the last finished frame
    bool capacityReported_ = false;
    bool measureReported_ = false;
};

// Capacities beside the element count.
inline constexpr std::uint32_t maxScrollContainers = 128;
inline constexpr std::uint32_t maxHoveredElements = 256;

}  // namespace halvren::launcher::layout
