/*
 * Declares the launcher's home pane anew for each frame and acts on its clicks while doing so. The
 * root is a column holding the title block, with the play button, package chips and folder status
 * inside it, and the footer; the icon buttons and the about note float over it. Widgets take the
 * pointer state from LauncherState, and a click writes straight back to it: the settings copy, the
 * open pane, or the flags that end the loop. Elements nest by matched open and close calls, so an
 * early return between the two would unbalance the layout.
 */
#include <string>

#include "base/text.h"
#include "launcher/draw.h"
#include "launcher/folder_check.h"
#include "launcher/panes.h"
#include "launcher/widgets.h"

namespace halvren::launcher {

using layout::AlignY;
using layout::Color;
using layout::Direction;
using layout::ElementDeclaration;
using layout::idOf;

namespace {

constexpr std::uint64_t aboutNoteMilliseconds = 2600;

void open(LauncherState& state, const ElementDeclaration& d) { state.layout->openElement(d); }
void close(LauncherState& state) { state.layout->closeElement(); }

ElementDeclaration column(float gap) {
    ElementDeclaration d;
    d.layout.childGap = gap;
    d.layout.direction = Direction::topToBottom;
    return d;
}

// The row floats at its parent's right top corner, so it takes no room in the column. It must be
// declared while the root is the open element, or it would attach to some other box.
void iconButtons(LauncherState& state) {
    ElementDeclaration row;
    row.layout.childGap = 9;
    row.floating.attachTo = layout::AttachTo::parent;
    row.floating.element = layout::AttachPoint::rightTop;
    row.floating.parent = layout::AttachPoint::rightTop;
    row.floating.offset = {-24, 20};
    open(state, row);
    if (iconButton(state, idOf("open_settings"), static_cast<int>(LauncherIcon::gear))) {
        state.settingsOpen = true;
        state.settingsTab = config::LauncherTab::display;
    }
    if (iconButton(state, idOf("about"), static_cast<int>(LauncherIcon::info))) {
        state.aboutNote = text::cat("Halvren ", buildRevision(), " \xC2\xB7 open-source engine for Vardun");
        // A new click simply moves the deadline: pressed at 10000 ms, the note lasts until 12600.
        state.aboutNoteUntil = launcherNow(state) + aboutNoteMilliseconds;
    }
    close(state);
}

// Hover counts only when play is allowed, so a press on the disabled button neither lights it nor
// ends the loop.
void playButton(LauncherState& state) {
    const auto id = idOf("play");
    const bool allowed = playAllowed(state);
    const bool hover = allowed && pointerOver(state, id);
    Color background{44, 42, 36, 255}, border{62, 60, 52, 255}, content = palette::disabled;
    if (allowed) {
        background = hover ? palette::accentHover : palette::accent;
        border = palette::playBorder;
        content = palette::darkText;
    }
    if (hover && state.pointerPressed) {
        state.finished = true;
        // launcherOutcome reports play only for a finished loop without a quit request, so the two
        // flags are set together.
        state.quitRequested = false;
    }
    ElementDeclaration d;
    d.id = id;
    d.layout.sizing = {layout::fixed(196), layout::fixed(54)};
    d.layout.childGap = 10;
    d.layout.childAlignment = {layout::AlignX::center, AlignY::center};
    d.cornerRadius = layout::radius(5);
    d.backgroundColor = background;
    d.border = {border, layout::outside(1)};
    open(state, d);
    iconImage(state, static_cast<int>(LauncherIcon::play), 16, content);
    launcherText(state, "PLAY", {LauncherFont::strong, 19, content, 1});
    close(state);
}

void gameChoice(LauncherState& state) {
    ElementDeclaration choice = column(8);
    choice.layout.sizing.width = layout::grow();
    open(state, choice);
    launcherText(state, "GAME", {LauncherFont::strong, 10, {188, 185, 176, 255}, 1});
    // Many packages or a long title are cut at the window's edge rather
    // than widening the pane and pushing the icon buttons out of it.
    ElementDeclaration chips;
    chips.layout.sizing.width = layout::grow();
    chips.layout.childGap = 4;
    // Clipping lets the row become narrower than its chips; without it their minimum widths would
    // push the parents wider.
    chips.clip.horizontal = true;
    open(state, chips);
    const data::PackageListEntry* chosen = chosenPackage(state);
    // No chosen package means the original game, which is stored as an empty package name.
    if (packageChip(state, 0, "Original", chosen == nullptr, true)) state.settings.package.clear();
    for (std::size_t i = 0; i < state.packages.size(); ++i) {
        const data::PackageListEntry& entry = state.packages[i];
        // Index 0 belongs to the Original chip, so package i uses i + 1. The selected one is found
        // by address: chosenPackage has to return a pointer into state.packages, as a pointer to a
        // copy would match no entry.
        if (packageChip(state, static_cast<std::uint32_t>(i + 1), entry.title, &entry == chosen, entry.playable)) {
            setPathField(state.settings.package, entry.name);
        }
    }
    close(state);
    close(state);
}

// One playAllowed answer picks the tint, ring and icon together, while the folder button depends
// on the folder state alone.
void statusRow(LauncherState& state) {
    const bool allowed = playAllowed(state);
    const Color tint = allowed ? Color{181, 220, 160, 255} : Color{227, 123, 104, 255};
    ElementDeclaration row;
    row.layout.childGap = 10;
    row.layout.childAlignment.y = AlignY::center;
    open(state, row);
    ElementDeclaration ring;
    ring.layout.sizing = {layout::fixed(24), layout::fixed(24)};
    ring.layout.childAlignment = {layout::AlignX::center, AlignY::center};
    ring.cornerRadius = layout::radius(12);
    ring.border = {allowed ? Color{142, 199, 113, 255} : Color{227, 123, 104, 255}, layout::outside(1)};
    open(state, ring);
    iconImage(state, static_cast<int>(allowed ? LauncherIcon::check : LauncherIcon::warning), 13, tint);
    close(state);
    const StatusLines lines = folderStatus(state);
    ElementDeclaration texts = column(4);
    texts.layout.sizing.width = layout::grow(430);
    open(state, texts);
    launcherText(state, lines.heading, {LauncherFont::text, 12, tint});
    launcherText(state, lines.detail, {LauncherFont::text, 10, {170, 166, 155, 255}, 0, 15, true});
    close(state);
    if (state.gameFolderState != GameFolderState::found) {
        const bool pending = state.folderDialogPending;
        if (textButton(state, idOf("choose_folder"), pending ? "Choosing\xE2\x80\xA6" : "Choose folder")) {
            openFolderDialog(state);
        }
    }
    close(state);
}

void titleBlock(LauncherState& state) {
    ElementDeclaration block = column(0);
    block.layout.sizing = {layout::grow(), layout::fit()};
    block.layout.padding = {56, 0, 0, 0};
    open(state, block);
    launcherText(state, "INDEPENDENT PROJECT \xC2\xB7 VARDUN", {LauncherFont::strong, 10, {227, 155, 76, 255}, 3});
    spacer(state, layout::fixed(1), layout::fixed(17));
    // The inner column has no gap, so the two title words are spaced by their line heights alone.
    open(state, column(0));
    launcherText(state, "HALVREN", {LauncherFont::title, 96, palette::ink, 1, 70});
    launcherText(state, "VARDUN", {LauncherFont::title, 96, palette::accent, 1, 70});
    close(state);
    spacer(state, layout::fixed(1), layout::fixed(16));
    launcherText(state, "OPEN-SOURCE ENGINE FOR THE ORIGINAL GAME", {LauncherFont::text, 10, {198, 194, 184, 255}, 2});
    spacer(state, layout::fixed(1), layout::fixed(42));
    ElementDeclaration playRow;
    playRow.layout.sizing.width = layout::grow();
    playRow.layout.childGap = 18;
    playRow.layout.childAlignment.y = AlignY::bottom;
    open(state, playRow);
    playButton(state);
    gameChoice(state);
    close(state);
    spacer(state, layout::fixed(1), layout::fixed(24));
    statusRow(state);
    close(state);
}

void footer(LauncherState& state) {
    // Static, so the text is built once and its characters outlive the frame: layout elements and
    // draw commands hold just views of them.
    static const std::string buildLine = text::cat("BUILD ", buildRevision());
    ElementDeclaration row;
    row.layout.sizing = {layout::grow(), layout::fit()};
    row.layout.padding = {26, 26, 0, 18};
    open(state, row);
    const TextStyle style{LauncherFont::strong, 9, {153, 151, 142, 255}, 1};
    launcherText(state, "INDEPENDENT \xC2\xB7 OPEN SOURCE \xC2\xB7 COMMUNITY DRIVEN", style);
    // The growing spacer takes the row's free width and so pushes the build line to the right end.
    spacer(state, layout::grow(), layout::fit());
    launcherText(state, buildLine, style);
    close(state);
}

// A zero deadline means no note, and the deadline itself is already too late. Nothing clears the
// text; it just stops being declared.
void aboutNote(LauncherState& state) {
    if (state.aboutNoteUntil == 0 || launcherNow(state) >= state.aboutNoteUntil) return;
    ElementDeclaration note;
    note.layout.padding = {15, 15, 10, 10};
    note.floating.attachTo = layout::AttachTo::parent;
    note.floating.element = layout::AttachPoint::rightBottom;
    note.floating.parent = layout::AttachPoint::rightBottom;
    note.floating.offset = {-24, -55};
    // Puts the note above floating elements of a lower z-index, whatever the order of declaration.
    note.floating.zIndex = 10;
    // Without this the note would hide the elements under it from the pointer while it shows.
    note.floating.pointerPassThrough = true;
    note.backgroundColor = {37, 41, 33, 255};
    note.cornerRadius = layout::radius(4);
    note.border = {{124, 103, 61, 255}, layout::outside(1)};
    open(state, note);
    launcherText(state, state.aboutNote, {LauncherFont::text, 11, palette::ink});
    close(state);
}

}  // namespace

void layoutHomePane(LauncherState& state) {
    ElementDeclaration root = column(0);
    root.id = idOf("home");
    root.layout.sizing = {layout::grow(), layout::grow()};
    root.customTag = homeBackgroundTag;
    open(state, root);
    iconButtons(state);
    spacer(state, layout::fixed(1), layout::fixed(56));
    // This spacer and its twin below the title block share the free height equally, which centres
    // the block between the top strip and the footer. With 200 pixels free, each gets 100.
    spacer(state, layout::grow(), layout::grow());
    titleBlock(state);
    spacer(state, layout::grow(), layout::grow());
    footer(state);
    // Declared inside the root, so that the note's right bottom corner is measured from the
    // pane's.
    aboutNote(state);
    close(state);
}

}  // namespace halvren::launcher
