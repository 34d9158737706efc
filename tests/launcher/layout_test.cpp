/*
 * Tests the layout engine by declaring small element trees and comparing the boxes, draw commands
 * and errors it returns with numbers worked out by hand. A fixture gives the engine its memory, an
 * error collector and a text measure with fixed sizes, so no font or window is needed. Each frame
 * runs from beginLayout through nested open and close calls to endLayout, which returns the
 * commands. Boxes, pointer hits and scroll positions stay readable afterwards, and the next
 * frame's declarations can use them. Later tests cover scrolling, full or too small arenas and the
 * launcher's error logging.
 */
#include "launcher/layout.h"

// g++ 12 warns about designated initializers that leave members at their
// defaults.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "base/log.h"

namespace halvren::launcher::layout {
namespace {

// Every byte is 10 wide and every line 20 high, whatever the font.
Dimensions fakeMeasure(std::string_view text, const TextConfig&, void* calls) {
    if (calls) ++*static_cast<int*>(calls);
    // These sizes let the expected boxes be worked out by hand: "aaa bbb ccc" has 11 bytes and is
    // 110 wide.
    return {10.0f * static_cast<float>(text.size()), 20.0f};
}

class LayoutTest : public ::testing::Test {
public:
    void SetUp() override { start(64); }

    void start(std::uint32_t maxElements, Dimensions size = {400, 300}) {
        // The layout works inside this buffer and does not own it, so the vector must keep its
        // size and place while layout_ is in use.
        arena_.assign(Layout::minMemorySize(maxElements), std::byte{0});
        // collect is static, so the fixture travels along as user data and is cast back there to
        // reach errors_.
        ASSERT_TRUE(layout_.init(arena_, size, {&LayoutTest::collect, this}, maxElements));
        layout_.setMeasureTextFunction(fakeMeasure, &measureCalls_);
    }

    static void collect(const LayoutError& error) {
        static_cast<LayoutTest*>(error.userData)->errors_.push_back(error.kind);
    }

    // One element, its children declared by `children`.
    void el(std::string_view name, ElementDeclaration d, const std::function<void()>& children = {}) {
        // An empty name leaves the id unset, so nameless elements can repeat in one frame without
        // a duplicate id error.
        if (!name.empty()) d.id = idOf(name);
        layout_.openElement(d);
        if (children) children();
        layout_.closeElement();
    }

    std::vector<RenderCommand> frame(const std::function<void()>& build) {
        layout_.beginLayout();
        build();
        const std::span<const RenderCommand> commands = layout_.endLayout();
        // endLayout returns a view into memory it does not hand over, which the next frame can
        // overwrite, so the commands are copied.
        return {commands.begin(), commands.end()};
    }

    Rect box(std::string_view name) const { return layout_.elementData(idOf(name)).box; }

    std::vector<std::byte> arena_;
    Layout layout_;
    std::vector<LayoutErrorKind> errors_;
    int measureCalls_ = 0;
};

ElementDeclaration fixedBox(float w, float h) {
    ElementDeclaration d;
    d.layout.sizing = {fixed(w), fixed(h)};
    return d;
}

ElementDeclaration withLayout(LayoutConfig l) {
    ElementDeclaration d;
    d.layout = l;
    return d;
}

void expectBox(Rect actual, Rect expected, const std::string& what) {
    EXPECT_FLOAT_EQ(actual.x, expected.x) << what;
    EXPECT_FLOAT_EQ(actual.y, expected.y) << what;
    EXPECT_FLOAT_EQ(actual.width, expected.width) << what;
    EXPECT_FLOAT_EQ(actual.height, expected.height) << what;
}

struct SizingCase {
    const char* name;
    std::function<void(LayoutTest&)> build;
    std::vector<std::pair<const char*, Rect>> expected;
};

TEST_F(LayoutTest, SizesAndPositionsFollowTheConfiguration) {
    const TextConfig wrapped{.wrap = TextWrap::words};
    const std::vector<SizingCase> cases = {
        {"fit takes children, gaps and padding",
         [](LayoutTest& t) {
             // Padding is given as left, right, top, bottom. The row is 5 + 30 + 6 + 20 + 7 = 68
             // wide and 3 + 25 + 4 = 32 high, the taller child setting the height; b starts at 5 +
             // 30 + 6 = 41.
             t.el(
                 "row", withLayout({.padding = {5, 7, 3, 4}, .childGap = 6}), [&] {
                     t.el("a", fixedBox(30, 10));
                     t.el("b", fixedBox(20, 25));
                 });
         },
         {{"row", {0, 0, 68, 32}}, {"a", {5, 3, 30, 10}}, {"b", {41, 3, 20, 25}}}},
        {"fit top to bottom stacks with the gap",
         [](LayoutTest& t) {
             auto& c = t;
             // The gap now counts along the height: 3 + 10 + 5 + 25 + 4 = 47, and the width is 1 +
             // 30 + 2 = 33.
             c.el("col", withLayout({.padding = {1, 2, 3, 4}, .childGap = 5, .direction = Direction::topToBottom}),
                  [&] {
                      c.el("a", fixedBox(30, 10));
                      c.el("b", fixedBox(20, 25));
                  });
         },
         {{"col", {0, 0, 33, 47}}, {"a", {1, 3, 30, 10}}, {"b", {1, 18, 20, 25}}}},
        {"grow siblings share the free space",
         [](LayoutTest& t) {
             auto& c = t;
             // Two gaps and the fixed box leave 400 - 20 - 100 = 280, so each grow child gets 140.
             c.el("row", withLayout({.sizing = {grow(), fixed(10)}, .childGap = 10}), [&] {
                 c.el("g1", withLayout({.sizing = {grow(), grow()}}));
                 c.el("f", fixedBox(100, 10));
                 c.el("g2", withLayout({.sizing = {grow(), grow()}}));
             });
         },
         {{"row", {0, 0, 400, 10}}, {"g1", {0, 0, 140, 10}}, {"f", {150, 0, 100, 10}}, {"g2", {260, 0, 140, 10}}}},
        {"a capped grow stops at its maximum, the rest goes to the others",
         [](LayoutTest& t) {
             auto& c = t;
             c.el("row", withLayout({.sizing = {grow(), fixed(10)}}), [&] {
                 // The single argument of grow is a maximum. An equal share would be 200, so the
                 // capped child stops at 50 and the other takes 350.
                 c.el("capped", withLayout({.sizing = {grow(50), grow()}}));
                 c.el("free", withLayout({.sizing = {grow(), grow()}}));
             });
         },
         {{"capped", {0, 0, 50, 10}}, {"free", {50, 0, 350, 10}}}},
        {"the smaller grow sibling catches up before both grow",
         [](LayoutTest& t) {
             auto& c = t;
             c.el("row", withLayout({.sizing = {grow(), fit()}}), [&] {
                 // The wide child starts at its content's 100 and the empty one at 0. Of the 300
                 // free, 100 first brings the empty one level, then both gain 100 and end at 200.
                 c.el("wide", withLayout({.sizing = {grow(), fit()}}), [&] { c.el("content", fixedBox(100, 10)); });
                 c.el("empty", withLayout({.sizing = {grow(), grow()}}));
             });
         },
         {{"wide", {0, 0, 200, 10}}, {"empty", {200, 0, 200, 10}}}},
        {"grow across the axis fills the parent's content box",
         [](LayoutTest& t) {
             auto& c = t;
             c.el("col", withLayout({.sizing = {fixed(200), fixed(100)}, .padding = {10, 20, 0, 0},
                                     .direction = Direction::topToBottom}),
                  [&] { c.el("bar", withLayout({.sizing = {grow(), fixed(5)}})); });
         },
         {{"bar", {10, 0, 170, 5}}}},
        {"fixed children keep their size in a smaller parent",
         [](LayoutTest& t) {
             auto& c = t;
             // A fixed size is not compressed: the big child sticks out of its parent by 30 and
             // 20.
             c.el("small", fixedBox(50, 50), [&] { c.el("big", fixedBox(80, 70)); });
         },
         {{"small", {0, 0, 50, 50}}, {"big", {0, 0, 80, 70}}}},
        {"centred on both axes",
         [](LayoutTest& t) {
             auto& c = t;
             ElementDeclaration d = fixedBox(100, 100);
             // Half the space left over lies before the child: (100 - 20) / 2 = 40 and (100 - 10)
             // / 2 = 45.
             d.layout.childAlignment = {AlignX::center, AlignY::center};
             c.el("box", d, [&] { c.el("child", fixedBox(20, 10)); });
         },
         {{"child", {40, 45, 20, 10}}}},
        {"right and bottom, top to bottom, two children",
         [](LayoutTest& t) {
             auto& c = t;
             ElementDeclaration d = fixedBox(100, 100);
             // Along the column the children move as one block of 10 + 10 + 30 = 50, so a starts
             // at 50 and b at 70. Across it each child is aligned alone, at 100 - 20 = 80 and 100
             // - 40 = 60.
             d.layout.childAlignment = {AlignX::right, AlignY::bottom};
             d.layout.direction = Direction::topToBottom;
             d.layout.childGap = 10;
             c.el("box", d, [&] {
                 c.el("a", fixedBox(20, 10));
                 c.el("b", fixedBox(40, 30));
             });
         },
         {{"a", {80, 50, 20, 10}}, {"b", {60, 70, 40, 30}}}},
        {"wrapped text is as high as its lines at the final width",
         [wrapped](LayoutTest& t) {
             auto& c = t;
             // Width is settled before height: "aaa bbb" takes 70 of the 75, "ccc" goes to a
             // second line, and two lines of 20 make 40.
             c.el("col", withLayout({.sizing = {fixed(75), fit()}, .direction = Direction::topToBottom}),
                  [&] { t.layout_.text("aaa bbb ccc", wrapped); });
         },
         {{"col", {0, 0, 75, 40}}}},
        {"a text in a row gives way to its words and wraps",
         [wrapped](LayoutTest& t) {
             auto& c = t;
             // The fixed icon keeps its 20, so the text shrinks from 110 to the 80 left. It can do
             // so because its longest word needs just 30, and it wraps into two lines.
             c.el("row", withLayout({.sizing = {fixed(100), fit()}}), [&] {
                 c.el("icon", fixedBox(20, 20));
                 t.layout_.text("aaa bbb ccc", wrapped);
             });
         },
         {{"row", {0, 0, 100, 40}}}},
        {"text that does not wrap keeps its width and one line",
         [](LayoutTest& t) {
             auto& c = t;
             c.el("col", withLayout({.sizing = {fixed(75), fit()}}), [&] { t.layout_.text("aaa bbb ccc", {}); });
         },
         {{"col", {0, 0, 75, 20}}}},
        {"a grow box at most 560 holds a long wrapped text",
         [wrapped](LayoutTest& t) {
             auto& c = t;
             c.el("col", withLayout({.sizing = {grow(), fit()}, .direction = Direction::topToBottom}), [&] {
                 // The text is 39 bytes, so 390 wide. Within the maximum of 260, five words take
                 // 240 and a sixth would make 290, so it breaks into two lines.
                 c.el("box", withLayout({.sizing = {grow(260), fit()}}), [&] {
                     t.layout_.text("aaaa bbbb cccc dddd eeee ffff gggg hhhh", wrapped);
                 });
             });
         },
         {{"col", {0, 0, 400, 40}}, {"box", {0, 0, 260, 40}}}},
        {"floating elements take no space",
         [](LayoutTest& t) {
             auto& c = t;
             // The row is 30 + 10 + 30 = 70 wide: the floating box adds neither its 50 nor a
             // second gap.
             c.el("row", withLayout({.childGap = 10}), [&] {
                 c.el("a", fixedBox(30, 10));
                 ElementDeclaration f = fixedBox(50, 50);
                 f.floating.attachTo = AttachTo::parent;
                 c.el("float", f);
                 c.el("b", fixedBox(30, 10));
             });
         },
         {{"row", {0, 0, 70, 10}}, {"b", {40, 0, 30, 10}}, {"float", {0, 0, 50, 50}}}},
        {"floating attach points, to the parent and to the root",
         [](LayoutTest& t) {
             auto& c = t;
             c.el("outer", withLayout({.padding = {100, 0, 50, 0}}), [&] {
                 c.el("parent", fixedBox(100, 40), [&] {
                     ElementDeclaration below = fixedBox(20, 10);
                     // The element's attach point is laid on the parent's point and then moved by
                     // the offset. The parent's right bottom corner is at (200, 90), so offset {3,
                     // 4} puts the box at (203, 94).
                     below.floating = {.attachTo = AttachTo::parent, .element = AttachPoint::leftTop,
                                       .parent = AttachPoint::rightBottom, .offset = {3, 4}};
                     c.el("below", below);
                     ElementDeclaration centred = fixedBox(20, 10);
                     centred.floating = {.attachTo = AttachTo::parent, .element = AttachPoint::centerCenter,
                                         .parent = AttachPoint::centerCenter};
                     c.el("centred", centred);
                     ElementDeclaration note = fixedBox(60, 30);
                     // Attached to the root, the note ignores its parent's place: its right bottom
                     // corner lies at (400 - 24, 300 - 55), and taking off 60 by 30 gives (316,
                     // 215).
                     note.floating = {.attachTo = AttachTo::root, .element = AttachPoint::rightBottom,
                                      .parent = AttachPoint::rightBottom, .offset = {-24, -55}};
                     c.el("note", note);
                 });
             });
         },
         {{"parent", {100, 50, 100, 40}},
          {"below", {203, 94, 20, 10}},
          {"centred", {140, 65, 20, 10}},
          {"note", {316, 215, 60, 30}}}},
        {"a clip container's children move by the child offset and keep their size",
         [](LayoutTest& t) {
             auto& c = t;
             ElementDeclaration pane = fixedBox(100, 50);
             pane.layout.direction = Direction::topToBottom;
             // Rows at 0, 30 and 60 each move up by 20 while the pane stays put, even where that
             // puts them outside it.
             pane.clip = {.vertical = true, .childOffset = {0, -20}};
             c.el("pane", pane, [&] {
                 c.el("r0", fixedBox(100, 30));
                 c.el("r1", fixedBox(100, 30));
                 c.el("r2", fixedBox(100, 30));
             });
         },
         {{"r0", {0, -20, 100, 30}}, {"r1", {0, 10, 100, 30}}, {"r2", {0, 40, 100, 30}}}},
        {"a growing clip container takes the room left, not its content's height",
         [](LayoutTest& t) {
             auto& c = t;
             c.el("root", withLayout({.sizing = {grow(), grow()}, .direction = Direction::topToBottom}), [&] {
                 ElementDeclaration pane = withLayout({.sizing = {grow(), grow()}, .direction = Direction::topToBottom});
                 // The ten boxes need 500, yet the pane gets 300 - 40 = 260. If its content set
                 // its least height, the footer would be pushed out of the root.
                 pane.clip.vertical = true;
                 c.el("pane", pane, [&] {
                     for (int i = 0; i < 10; ++i) c.el("", fixedBox(100, 50));
                 });
                 c.el("footer", withLayout({.sizing = {grow(), fixed(40)}}));
             });
         },
         {{"pane", {0, 0, 400, 260}}, {"footer", {0, 260, 400, 40}}}},
    };
    for (const SizingCase& c : cases) {
        frame([&] { c.build(*this); });
        for (const auto& [name, expected] : c.expected) expectBox(box(name), expected, std::string(c.name) + ": " + name);
    }
    EXPECT_TRUE(errors_.empty());
}

TEST_F(LayoutTest, WrappedTextGivesOneCommandPerLine) {
    const auto commands = frame([&] {
        el("col", withLayout({.sizing = {fixed(75), fit()}, .direction = Direction::topToBottom}), [&] {
            // With the double space the full text is 120 wide and the column 75. The line breaks
            // at that space, and neither space is part of a line's text or width.
            layout_.text("aaa bbb  ccc", {.lineHeight = 30, .color = {1, 2, 3, 255}, .wrap = TextWrap::words});
        });
    });
    std::vector<RenderCommand> texts;
    for (const RenderCommand& c : commands) {
        if (c.type == CommandType::text) texts.push_back(c);
    }
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, "aaa bbb");
    EXPECT_EQ(texts[1].text, "ccc");
    // A 20-high line centred in each 30-high line.
    expectBox(texts[0].box, {0, 5, 70, 20}, "first line");
    expectBox(texts[1].box, {0, 35, 30, 20}, "second line");
    EXPECT_FLOAT_EQ(texts[1].color.a, 255);
    expectBox(box("col"), {0, 0, 75, 60}, "column");
}

TEST_F(LayoutTest, CommandsComeInDrawOrderWithFloatingOnesByZIndex) {
    int tag = 0;
    const auto commands = frame([&] {
        ElementDeclaration panel = fixedBox(100, 100);
        panel.backgroundColor = {10, 20, 30, 255};
        panel.cornerRadius = radius(4);
        panel.border = {{1, 1, 1, 255}, outside(1)};
        panel.clip.vertical = true;
        el("panel", panel, [&] {
            ElementDeclaration icon = fixedBox(16, 16);
            icon.image.texture = &tag;
            icon.backgroundColor = {200, 100, 50, 255};
            el("icon", icon);
            // Declared inside the panel but attached to the root, so it is drawn after the panel's
            // clip has ended and is not cut by it. It comes before middle in the tree and after it
            // in the commands, as 10 is above 5.
            ElementDeclaration top = fixedBox(10, 10);
            top.floating = {.attachTo = AttachTo::root, .zIndex = 10};
            top.backgroundColor = {1, 0, 0, 255};
            el("top", top);
            ElementDeclaration middle = fixedBox(10, 10);
            middle.floating = {.attachTo = AttachTo::root, .zIndex = 5};
            middle.backgroundColor = {2, 0, 0, 255};
            el("middle", middle);
            ElementDeclaration art = withLayout({.sizing = {grow(), grow()}});
            art.customTag = 2;
            el("art", art);
        });
    });
    std::vector<std::pair<CommandType, ElementId>> order;
    for (const RenderCommand& c : commands) order.emplace_back(c.type, c.id);
    // The border comes after the panel's own children, so they cannot cover it, and still inside
    // the clip.
    const std::vector<std::pair<CommandType, ElementId>> expected = {
        {CommandType::rectangle, idOf("panel")}, {CommandType::clipStart, idOf("panel")},
        {CommandType::image, idOf("icon")},      {CommandType::custom, idOf("art")},
        {CommandType::border, idOf("panel")},    {CommandType::clipEnd, idOf("panel")},
        {CommandType::rectangle, idOf("middle")}, {CommandType::rectangle, idOf("top")},
    };
    EXPECT_EQ(order, expected);
    // The image carries its tint instead of a rectangle of its own.
    EXPECT_FLOAT_EQ(commands[2].color.r, 200);
    EXPECT_EQ(commands[2].texture, &tag);
    EXPECT_EQ(commands[3].customTag, 2);
    EXPECT_FLOAT_EQ(commands[4].borderWidth.left, 1);
    EXPECT_TRUE(commands[1].clipVertical);
    EXPECT_FALSE(commands[1].clipHorizontal);
    EXPECT_EQ(commands[7].zIndex, 10);
}

TEST_F(LayoutTest, PointerOverAnswersFromTheLastFrame) {
    // The tree is in a lambda because the queries must run between beginLayout and the first
    // declaration.
    const auto build = [&] {
        el("row", withLayout({.childGap = 10}), [&] {
            el("a", fixedBox(50, 50));
            el("b", fixedBox(50, 50));
        });
    };
    layout_.setPointerState({20, 20}, false);
    layout_.beginLayout();
    EXPECT_FALSE(layout_.pointerOver(idOf("a"))) << "nothing is under the pointer in the first frame";
    build();
    (void)layout_.endLayout();

    layout_.setPointerState({20, 20}, false);
    layout_.beginLayout();
    EXPECT_TRUE(layout_.pointerOver(idOf("a")));
    EXPECT_TRUE(layout_.pointerOver(idOf("row")));
    EXPECT_FALSE(layout_.pointerOver(idOf("b")));
    // Boxes of the last finished frame stay readable while the next one is being declared.
    expectBox(layout_.elementData(idOf("b")).box, {60, 0, 50, 50}, "b during the next frame");
    EXPECT_FALSE(layout_.elementData(idOf("nothing")).found);
    build();
    (void)layout_.endLayout();

    // setPointerState alone refreshes the answers; no new frame is needed. The row spans 0 to 110,
    // with the gap from 50 to 60.
    layout_.setPointerState({55, 20}, false);  // in the gap
    EXPECT_FALSE(layout_.pointerOver(idOf("a")));
    EXPECT_FALSE(layout_.pointerOver(idOf("b")));
    EXPECT_TRUE(layout_.pointerOver(idOf("row")));
}

TEST_F(LayoutTest, FloatingElementsHideWhatLiesBelowUnlessTheyLetThePointerPass) {
    for (const bool passThrough : {false, true}) {
        const auto build = [&] {
            el("base", fixedBox(100, 100), [&] {
                ElementDeclaration cover = fixedBox(50, 50);
                cover.floating = {.attachTo = AttachTo::parent, .zIndex = 1, .pointerPassThrough = passThrough};
                el("cover", cover, [&] { el("inner", fixedBox(10, 10)); });
            });
        };
        frame(build);
        // The point (5, 5) lies in all three boxes. The floating cover and its child are hit both
        // times, and base just when the cover lets the pointer pass.
        layout_.setPointerState({5, 5}, false);
        EXPECT_TRUE(layout_.pointerOver(idOf("cover")));
        EXPECT_TRUE(layout_.pointerOver(idOf("inner")));
        EXPECT_EQ(layout_.pointerOver(idOf("base")), passThrough) << passThrough;
        layout_.setPointerState({80, 80}, false);  // outside the cover
        EXPECT_TRUE(layout_.pointerOver(idOf("base")));
        EXPECT_FALSE(layout_.pointerOver(idOf("cover")));
    }
}

TEST_F(LayoutTest, ClippedChildrenAreOnlyUnderThePointerInsideTheClip) {
    frame([&] {
        ElementDeclaration pane = fixedBox(100, 50);
        pane.layout.direction = Direction::topToBottom;
        pane.clip.vertical = true;
        el("pane", pane, [&] {
            el("r0", fixedBox(100, 40));
            el("r1", fixedBox(100, 40));
        });
    });
    // r1 is laid out from y 40 to 80 but the pane ends at 50, so 45 hits it and 70 does not.
    layout_.setPointerState({10, 45}, false);
    EXPECT_TRUE(layout_.pointerOver(idOf("r1")));
    layout_.setPointerState({10, 70}, false);  // r1's hidden part
    EXPECT_FALSE(layout_.pointerOver(idOf("r1")));
    EXPECT_FALSE(layout_.pointerOver(idOf("pane")));
}

class ScrollTest : public LayoutTest {
protected:
    // A 100 × 50 vertical pane of three 30-high rows (content 90), with a
    // horizontal strip inside it.
    void build() {
        frame([&] {
            ElementDeclaration pane = fixedBox(100, 50);
            pane.layout.direction = Direction::topToBottom;
            // The layout stores the scroll position, but the offset has to be handed back in the
            // declaration to move the children, so a wheel step shows in the boxes from the next
            // build on.
            pane.clip = {.vertical = true, .childOffset = layout_.scrollOffset(idOf("pane"))};
            el("pane", pane, [&] {
                ElementDeclaration strip = fixedBox(100, 30);
                strip.clip = {.horizontal = true, .childOffset = layout_.scrollOffset(idOf("strip"))};
                el("strip", strip, [&] { el("wide", fixedBox(300, 30)); });
                el("r1", fixedBox(100, 30));
                el("r2", fixedBox(100, 30));
            });
        });
    }
    void wheel(Vec2 at, Vec2 delta) {
        // The pointer goes first, because the scroll step goes to the containers under it. The
        // last argument below is the frame's time in seconds.
        layout_.setPointerState(at, false);
        layout_.updateScrollContainers(delta, 1.0f / 60);
    }
};

TEST_F(ScrollTest, TheWheelMovesTheContainerUnderThePointerWithinItsContent) {
    build();
    const ScrollContainerData data = layout_.scrollContainerData(idOf("pane"));
    ASSERT_TRUE(data.found);
    EXPECT_TRUE(data.vertical);
    EXPECT_FALSE(data.horizontal);
    EXPECT_FLOAT_EQ(data.visible.height, 50);
    EXPECT_FLOAT_EQ(data.content.height, 90);

    wheel({10, 40}, {0, -15});
    EXPECT_FLOAT_EQ(layout_.scrollOffset(idOf("pane")).y, -15);
    build();
    expectBox(box("r1"), {0, 15, 100, 30}, "r1 moved up by 15");

    // Content of 90 in a pane of 50 allows offsets from -40 to 0, and larger steps stop at those
    // ends.
    wheel({10, 40}, {0, -1000});
    EXPECT_FLOAT_EQ(layout_.scrollOffset(idOf("pane")).y, -40);
    wheel({10, 40}, {0, 1000});
    EXPECT_FLOAT_EQ(layout_.scrollOffset(idOf("pane")).y, 0);
    wheel({300, 200}, {0, -30});  // outside every container
    EXPECT_FLOAT_EQ(layout_.scrollOffset(idOf("pane")).y, 0);
}

TEST_F(ScrollTest, EachWheelAxisGoesToTheInnermostContainerThatScrollsAlongIt) {
    build();
    // The strip scrolls sideways only, so the vertical part passes on to the pane around it
    // instead of being lost.
    wheel({10, 10}, {-50, -20});  // over the strip, inside the pane
    EXPECT_FLOAT_EQ(layout_.scrollOffset(idOf("strip")).x, -50);
    EXPECT_FLOAT_EQ(layout_.scrollOffset(idOf("strip")).y, 0);
    EXPECT_FLOAT_EQ(layout_.scrollOffset(idOf("pane")).y, -20);
    // 300 in 100 leaves a range of 200, so -550 ends at -200. No frame is built in between, so the
    // hit test still uses the boxes of the first build.
    wheel({10, 10}, {-500, 0});
    EXPECT_FLOAT_EQ(layout_.scrollOffset(idOf("strip")).x, -200);
}

TEST_F(ScrollTest, PositionsAreClampedWhenTheContentShrinksAndSetPositionsHold) {
    build();
    ASSERT_TRUE(layout_.setScrollPosition(idOf("pane"), {0, -40}));
    EXPECT_FALSE(layout_.setScrollPosition(idOf("nothing"), {0, -40}));
    build();
    EXPECT_FLOAT_EQ(layout_.scrollOffset(idOf("pane")).y, -40);
    // Only one row now: content 30 in 50, nothing to scroll.
    frame([&] {
        ElementDeclaration pane = fixedBox(100, 50);
        pane.clip = {.vertical = true, .childOffset = layout_.scrollOffset(idOf("pane"))};
        el("pane", pane, [&] { el("r1", fixedBox(100, 30)); });
    });
    // That frame still read -40 for its declaration; the layout then limits the stored position to
    // the new range, which is just 0.
    EXPECT_FLOAT_EQ(layout_.scrollOffset(idOf("pane")).y, 0);
    // A container left out of a frame is forgotten.
    frame([&] {});
    EXPECT_FALSE(layout_.scrollContainerData(idOf("pane")).found);
}

TEST(LayoutIds, IdsAreStableAndDistinct) {
    EXPECT_EQ(idOf("play"), idOf("play"));
    EXPECT_NE(idOf("play"), idOf("Play"));
    // An index is part of the id: index 0 differs from no index, and index 1 from the digit 1 at
    // the end of a name.
    EXPECT_NE(idOf("game", 0), idOf("game"));
    EXPECT_NE(idOf("game", 1), idOf("game1"));
    EXPECT_EQ(idOf("game", 3), idOf("game", 3));
    std::set<std::uint64_t> seen;
    for (int n = 0; n < 500; ++n) {
        const std::string name = "tab" + std::to_string(n);
        seen.insert(idOf(name).value);
        for (std::uint32_t i = 0; i < 20; ++i) seen.insert(idOf(name, i).value);
    }
    EXPECT_EQ(seen.size(), 500u * 21u);
    // Zero stays free, so it cannot be mistaken for the id of one of these names.
    EXPECT_EQ(seen.count(0), 0u);
}

TEST_F(LayoutTest, ErrorsAreReportedAndTheFrameStillEnds) {
    const auto commands = frame([&] {
        ElementDeclaration red = fixedBox(10, 10);
        red.backgroundColor = {255, 0, 0, 255};
        el("same", red);
        el("same", red);
        layout_.closeElement();  // nothing open
        // el sets the id on its own copy, so red has none here and adds no second duplicate error.
        layout_.openElement(red);  // never closed
    });
    EXPECT_EQ(errors_, (std::vector<LayoutErrorKind>{LayoutErrorKind::duplicateId, LayoutErrorKind::unbalancedClose,
                                                     LayoutErrorKind::unclosedElements}));
    // Both elements named same and the unclosed one are still drawn, each with its rectangle.
    EXPECT_EQ(commands.size(), 3u);
    EXPECT_TRUE(layout_.elementData(idOf("same")).found);

    errors_.clear();
    frame([&] { el("same", fixedBox(10, 10)); });
    EXPECT_TRUE(errors_.empty()) << "the next frame starts clean";
}

TEST_F(LayoutTest, ElementsPastTheCapacityAreLeftOutAndNothingIsWrittenPastTheArena) {
    const std::uint32_t capacity = 16;
    const std::size_t size = Layout::minMemorySize(capacity);
    // The 256 bytes past the arena carry a known pattern, and the span given to init ends before
    // them, so a write past the end shows at the bottom of the test.
    std::vector<std::byte> memory(size + 256, std::byte{0xA5});
    Layout small;
    ASSERT_TRUE(small.init(std::span(memory.data(), size), {400, 300}, {&LayoutTest::collect, this}, capacity));
    small.setMeasureTextFunction(fakeMeasure, nullptr);
    // Repeated so that a frame which ran full is shown to leave the layout usable for the next.
    for (int round = 0; round < 3; ++round) {
        small.beginLayout();
        ElementDeclaration d;
        d.layout.direction = Direction::topToBottom;
        d.id = idOf("outer");
        small.openElement(d);
        // Forty rows, each with a text, far exceed the room for 16 elements. Row 3 is declared
        // early enough to fit, row 30 is not.
        for (std::uint32_t i = 0; i < 40; ++i) {
            ElementDeclaration row = fixedBox(10, 10);
            row.id = idOf("row", i);
            row.backgroundColor = {1, 1, 1, 255};
            row.clip.vertical = true;
            small.openElement(row);
            small.text("some words to wrap", {.wrap = TextWrap::words});
            // Closed even when the row was left out. Capacity errors are the one kind expected, so
            // the layout has to match such a close to its dropped element and not report it as
            // unbalanced.
            small.closeElement();
        }
        small.closeElement();
        const auto commands = small.endLayout();
        EXPECT_FALSE(commands.empty());
        EXPECT_TRUE(small.elementData(idOf("row", 3)).found);
        EXPECT_FALSE(small.elementData(idOf("row", 30)).found);
    }
    EXPECT_FALSE(errors_.empty());
    for (LayoutErrorKind kind : errors_) EXPECT_EQ(kind, LayoutErrorKind::capacityExceeded);
    for (std::size_t i = size; i < memory.size(); ++i) ASSERT_EQ(memory[i], std::byte{0xA5}) << i;
}

TEST_F(LayoutTest, ATooSmallArenaIsRefused) {
    Layout small;
    // One byte short. init reports this twice, through its return value and through the handler.
    std::vector<std::byte> memory(Layout::minMemorySize(16) - 1);
    const Status made = small.init(memory, {400, 300}, {&LayoutTest::collect, this}, 16);
    ASSERT_FALSE(made);
    EXPECT_EQ(made.error(), Error::OutOfMemory);
    EXPECT_EQ(errors_, std::vector<LayoutErrorKind>{LayoutErrorKind::arenaTooSmall});
    small.beginLayout();  // does nothing
    // A caller that went on after the failed init gets an empty frame.
    EXPECT_TRUE(small.endLayout().empty());
}

TEST(LayoutErrors, TheLauncherHandlerLogsWithTheClayPrefix) {
    // The log level outlasts this test, so it is set here and put back to warn at the end for the
    // tests that follow.
    setLogLevel(LogLevel::warn);
    LogCapture capture;
    onClayError({LayoutErrorKind::duplicateId, "an element id was declared twice", nullptr});
    EXPECT_TRUE(capture.contains("warning: clay: an element id was declared twice")) << capture.text();
    setLogLevel(LogLevel::none);
    LogCapture silent;
    onClayError({LayoutErrorKind::duplicateId, "x", nullptr});
    EXPECT_EQ(silent.text(), "");
    setLogLevel(LogLevel::warn);
}

}  // namespace
}  // namespace halvren::launcher::layout
