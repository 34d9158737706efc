/*
 * Declares the settings page anew each frame and acts on its clicks while doing so. The page is a
 * column of header, tab strip, scrolling pane and footer; the strip runs before the pane, so a
 * click on a tab already picks what the pane shows in the same frame. Rows read their values from
 * the state's settings and write changes straight back there, while leaving the page only clears
 * settingsOpen. Hit tests use the boxes of the last finished frame, so a control can be tested
 * before it is declared. Every element opened must be closed again on each path.
 */
#include <array>
#include <string>

#include "base/text.h"
#include "launcher/draw.h"
#include "launcher/folder_check.h"
#include "launcher/panes.h"
#include "launcher/widgets.h"

namespace halvren::launcher {

using config::LauncherTab;
using layout::AlignY;
using layout::Color;
using layout::Direction;
using layout::ElementDeclaration;
using layout::idOf;

namespace {

void openSettingsElement(LauncherState& state, const ElementDeclaration& d) { state.layout->openElement(d); }
void closeSettingsElement(LauncherState& state) { state.layout->closeElement(); }

// Fills the parent's width, takes its height from the children, and centres them vertically; they
// run left to right by the default direction.
ElementDeclaration growRow() {
    ElementDeclaration d;
    d.layout.sizing = {layout::grow(), layout::fit()};
    d.layout.childAlignment.y = AlignY::center;
    return d;
}

// The growing spacer takes all free width between the title and the link, which pushes the link to
// the right edge. A click only clears settingsOpen: the rest of the page is still declared this
// frame, so opens and closes stay balanced.
void header(LauncherState& state) {
    openSettingsElement(state, growRow());
    launcherText(state, "SETTINGS", {LauncherFont::display, 32, palette::ink, 1});
    spacer(state, layout::grow(), layout::fit());
    const auto back = idOf("back");
    const bool hover = pointerOver(state, back);
    if (hover && state.pointerPressed) state.settingsOpen = false;
    const Color content = hover ? palette::accent : palette::softText;
    ElementDeclaration link;
    link.id = back;
    link.layout.padding = {4, 4, 6, 6};
    link.layout.childGap = 6;
    link.layout.childAlignment.y = AlignY::center;
    openSettingsElement(state, link);
    iconImage(state, static_cast<int>(LauncherIcon::back), 15, content);
    launcherText(state, "BACK TO LAUNCHER", {LauncherFont::text, 13, content});
    closeSettingsElement(state);
    closeSettingsElement(state);
}

void tabs(LauncherState& state) {
    ElementDeclaration row;
    row.layout.sizing = {layout::grow(), layout::fit()};
    row.layout.childGap = 25;
    row.border = {{68, 70, 62, 255}, {0, 0, 0, 1}};
    openSettingsElement(state, row);
    static constexpr std::array<std::string_view, 3> labels = {"DISPLAY", "GAME", "ADVANCED"};
    // The play tab has no label in this strip, so display is marked in its place, just as pane()
    // shows the display rows for it. The stored tab is not changed by this.
    const LauncherTab shown = state.settingsTab == LauncherTab::play ? LauncherTab::display : state.settingsTab;
    for (std::uint32_t i = 0; i < labels.size(); ++i) {
        const auto id = idOf("tab", i);
        // The labels must stay in the order of the LauncherTab values from 1 up: i = 1, "GAME",
        // selects the value 2.
        const auto tab = static_cast<LauncherTab>(i + 1);
        const bool active = tab == shown;
        const bool hover = pointerOver(state, id);
        // The highlight was decided from the tab read before the loop, so it moves one frame after
        // the click, while the pane switches at once.
        if (hover && state.pointerPressed) state.settingsTab = tab;
        ElementDeclaration d;
        d.id = id;
        d.layout.padding = {2, 2, 0, 12};
        // An inactive tab keeps the same line width and only makes the colour fully transparent.
        d.border = {active ? palette::accent : Color{0, 0, 0, 0}, {0, 0, 0, 2}};
        openSettingsElement(state, d);
        launcherText(state, labels[i],
                     {LauncherFont::strong, 14, active ? palette::accent : hover ? palette::ink : palette::dimTab});
        closeSettingsElement(state);
    }
    closeSettingsElement(state);
}

// Gives the position of the first equal value. Without a match the index is left as it was, so
// callers must look at the result, or at hasSelection, before using it.
template <class Value, std::size_t N>
bool chipOf(const std::array<Value, N>& values, Value value, std::uint32_t& index) {
    for (std::uint32_t i = 0; i < N; ++i) {
        if (values[i] == value) {
            index = i;
            return true;
        }
    }
    return false;
}

void displayTab(LauncherState& state) {
    config::Settings& s = state.settings;
    static constexpr std::array<std::string_view, 6> modes = {"Integer",  "Sharp",    "Smooth",
                                                              "Stretch",  "Adaptive", "Stretch-blur"};
    // The enum value doubles as the chip index in both directions, so the labels must keep the
    // order of ScalingMode. The explanation and the marked chip were chosen before the click is
    // stored, so both change in the next frame.
    const auto mode = choiceRow(state, "mode", "Image mode", scalingExplanation(s.scaling), modes,
                                static_cast<std::uint32_t>(s.scaling), true, true, false);
    if (mode.clicked) s.scaling = static_cast<config::ScalingMode>(mode.index);
    toggleRow(state, idOf("hires"), "Sharp models and effects",
              "Render 3D models and effects at window resolution. Off: 640 \xC3\x97 480 like the original.", s.hires,
              false);
    toggleRow(state, idOf("fullscreen"), "Fullscreen", "Start in fullscreen. F11 or Alt+Enter to toggle in the game.",
              s.fullscreen, false);
    static constexpr std::array<std::string_view, 2> upscales = {"Smooth (xBR)", "Original pixels"};
    // toggleRow flips s.hires through its reference, so this row is enabled or greyed in the same
    // frame as that click. Any value other than xbr is shown as the second chip.
    const auto upscale = choiceRow(state, "upscale", "Interface and portraits",
                                   "With sharp models on: smoothed edges or the original pixels, just larger.", upscales,
                                   s.upscale == config::UpscaleMode::xbr ? 0 : 1, true, s.hires, true);
    if (upscale.clicked) s.upscale = upscale.index == 0 ? config::UpscaleMode::xbr : config::UpscaleMode::off;
}

void gameTab(LauncherState& state) {
    config::Settings& s = state.settings;
    static constexpr std::array<std::string_view, 3> fpsChips = {"30", "60", "Match display"};
    // Runs parallel to the chips and must match the list in fpsLimitRow, whose index marks the
    // chip. A click on "Match display" has index 2 and stores 0.
    static constexpr std::array<std::uint32_t, 3> fpsValues = {30, 60, 0};
    const FpsRowText fps = fpsLimitRow(state);
    const auto fpsClick = choiceRow(state, "fps", "Frame rate", fps.explanation, fpsChips, fps.selected,
                                    fps.hasSelection, true, false);
    if (fpsClick.clicked) s.fpsLimit = fpsValues[fpsClick.index];
    static constexpr std::array<std::string_view, 3> bgChips = {"15", "30", "Same as active"};
    // The same pairing as above, here with the list in fpsBackgroundRow: index 2, "Same as
    // active", stores 0.
    static constexpr std::array<std::uint32_t, 3> bgValues = {15, 30, 0};
    const FpsRowText bg = fpsBackgroundRow(state);
    const auto bgClick = choiceRow(state, "fps_bg", "Background frame rate", bg.explanation, bgChips, bg.selected,
                                   bg.hasSelection, true, false);
    if (bgClick.clicked) s.fpsBackground = bgValues[bgClick.index];
    toggleRow(state, idOf("pause_bg"), "Pause in background",
              "Pause the game and sound when the window loses focus or is minimized.", s.pauseBackground, false);
    toggleRow(state, idOf("launcher"), "Show launcher at startup",
              "Off: the game starts at once; hold Shift while starting it to see this window.", s.launcher, true);
}

void advancedTab(LauncherState& state) {
    config::Settings& s = state.settings;
    toggleRow(state, idOf("debug"), "Debug overlays", "Battle status line, health bars and the F1 line.", s.debug, false);
    toggleRow(state, idOf("console"), "Developer console",
              "Open debug commands with ` or F2 in the game (heal, win the battle, give items\xE2\x80\xA6).", s.console,
              false);
    static constexpr std::array<std::string_view, 3> levels = {"None", "Warnings", "Info"};
    // As with the image mode, the LogLevel value is used as the chip index, so the labels must
    // follow its order.
    const auto log = choiceRow(state, "log", "Terminal messages",
                               "How much the game prints to the terminal it was started from.", levels,
                               static_cast<std::uint32_t>(s.log), true, true, false);
    if (log.clicked) s.log = static_cast<LogLevel>(log.index);

    // headingRow leaves its column open, so the row with the path and the button lands below the
    // explanation, inside the same column.
    headingRow(state, "Game folder", "The installed Vardun (with dat and avi).", false);
    ElementDeclaration row = growRow();
    row.layout.childGap = 8;
    openSettingsElement(state, row);
    pathField(state, "game_path", state.gamePathField, s.gamePath.view(), "No folder chosen", 430);
    // The button gives false while a dialog is pending, so a second dialog cannot be started from
    // here.
    if (textButton(state, idOf("browse"), state.folderDialogPending ? "Choosing\xE2\x80\xA6" : "Browse")) {
        openFolderDialog(state);
    }
    // The first close ends the row, the second the column that headingRow opened.
    closeSettingsElement(state);
    closeSettingsElement(state);

    headingRow(state, "Settings file",
               "Play saves the settings here (rewritten with an explanation of every key); Esc and closing the window "
               "leave it unchanged.",
               true);
    // The large maximum lets the field take the whole width of the column, unlike the folder
    // field, which is held to 430 beside its button.
    pathField(state, "cfg_path", state.settingsPathField, state.settingsFilePath, "", 10000);
    closeSettingsElement(state);
}

// Grows into the height left between the tab strip and the footer. Rows that need more are clipped
// and reached by scrolling.
void pane(LauncherState& state) {
    const auto id = idOf("pane");
    ElementDeclaration d;
    d.id = id;
    d.layout.sizing = {layout::grow(), layout::grow()};
    d.layout.padding = {0, 14, 6, 6};
    d.layout.direction = Direction::topToBottom;
    d.clip.vertical = true;
    // The container is registered under the same id that the element carries; the offset it gives
    // shifts the children for this frame.
    d.clip.childOffset = registerScrollContainer(state, id);
    openSettingsElement(state, d);
    // There is no default case: a value outside the enum would leave the pane empty, with its
    // element still closed below.
    switch (state.settingsTab) {
    case LauncherTab::play:
    case LauncherTab::display:
        displayTab(state);
        break;
    case LauncherTab::game:
        gameTab(state);
        break;
    case LauncherTab::advanced:
        advancedTab(state);
        break;
    }
    closeSettingsElement(state);
}

// DONE does the same as the header's link: it only leaves the page, since each change is already
// in the state's settings.
void settingsFooter(LauncherState& state) {
    ElementDeclaration row = growRow();
    row.layout.padding = {0, 0, 12, 0};
    row.border = {{59, 62, 55, 255}, {0, 0, 1, 0}};
    openSettingsElement(state, row);
    launcherText(state, "SETTINGS ARE SAVED WHEN YOU PRESS PLAY", {LauncherFont::text, 11, {153, 151, 142, 255}, 1});
    spacer(state, layout::grow(), layout::fit());
    const auto done = idOf("done");
    const bool hover = pointerOver(state, done);
    if (hover && state.pointerPressed) state.settingsOpen = false;
    ElementDeclaration button;
    button.id = done;
    button.layout.padding = {30, 30, 12, 12};
    button.layout.childAlignment = {layout::AlignX::center, AlignY::center};
    button.cornerRadius = layout::radius(4);
    button.backgroundColor = hover ? palette::accentHover : palette::accent;
    openSettingsElement(state, button);
    launcherText(state, "DONE", {LauncherFont::strong, 14, palette::darkText, 1});
    closeSettingsElement(state);
    closeSettingsElement(state);
}

}  // namespace

std::string_view scalingExplanation(config::ScalingMode mode) {
    static constexpr std::array<std::string_view, 6> texts = {
        "How the original 640 \xC3\x97 480 image fills the screen. Integer: whole-number zoom, crisp pixels, may leave "
        "borders.",
        "How the original 640 \xC3\x97 480 image fills the screen. Sharp: fills the window keeping 4:3, sharp pixels.",
        "How the original 640 \xC3\x97 480 image fills the screen. Smooth: fills the window keeping 4:3, smoothed.",
        "How the original 640 \xC3\x97 480 image fills the screen. Stretch: the whole window, no borders; 4:3 is "
        "distorted on wide screens.",
        "How the original 640 \xC3\x97 480 image fills the screen. Adaptive: wide windows show more of large locations; "
        "battles and rooms are zoomed to fill the width.",
        "How the original 640 \xC3\x97 480 image fills the screen. Stretch-blur: 4:3 in the middle over a blurred, "
        "darkened copy instead of black borders.",
    };
    // The texts follow the order of ScalingMode. A value past the end falls back to the Integer
    // text: 6 is not below the size of 6, so texts[0] is given.
    const auto index = static_cast<std::size_t>(mode);
    return index < texts.size() ? texts[index] : texts[0];
}

// A value set by hand may match no chip. With 45, chipOf finds nothing, selected stays 0 and
// hasSelection stays false, so choiceRow marks no chip and the note says "now 45".
FpsRowText fpsLimitRow(LauncherState& state) {
    static constexpr std::array<std::uint32_t, 3> values = {30, 60, 0};
    FpsRowText row;
    const std::uint32_t value = state.settings.fpsLimit;
    if (chipOf(values, value, row.selected)) {
        row.hasSelection = true;
        row.explanation = "Frames per second in the active window. The world always runs at 30 ticks per second, like "
                          "the original.";
        return row;
    }
    // The text is kept in the state because the row only passes a view on, and that view must last
    // until the frame is drawn.
    state.fpsNote.assign(text::cat("Frames per second in the active window; now ", static_cast<unsigned long long>(value),
                                   ", set in halvren.cfg. The world always runs at 30 ticks per second."));
    row.explanation = state.fpsNote.view();
    return row;
}

// Works like fpsLimitRow but with a note buffer of its own: both rows are laid out in one frame,
// and a shared buffer would overwrite the first row's text before it is drawn.
FpsRowText fpsBackgroundRow(LauncherState& state) {
    static constexpr std::array<std::uint32_t, 3> values = {15, 30, 0};
    FpsRowText row;
    const std::uint32_t value = state.settings.fpsBackground;
    if (chipOf(values, value, row.selected)) {
        row.hasSelection = true;
        row.explanation = "When the window loses focus. A minimized or fully covered window is not drawn at all.";
        return row;
    }
    state.fpsBackgroundNote.assign(text::cat("When the window loses focus; now ", static_cast<unsigned long long>(value),
                                             ", set in halvren.cfg. A minimized or covered window is not drawn."));
    row.explanation = state.fpsBackgroundNote.view();
    return row;
}

// The root spans the window and carries the tag for its background. Its children are declared from
// top to bottom, and tabs() has to come before pane() for a clicked tab to show in the same frame.
void layoutSettingsPane(LauncherState& state) {
    ElementDeclaration root;
    root.id = idOf("settings");
    root.layout.sizing = {layout::grow(), layout::grow()};
    root.layout.padding = {31, 31, 22, 18};
    root.layout.direction = Direction::topToBottom;
    root.customTag = settingsBackgroundTag;
    openSettingsElement(state, root);
    header(state);
    spacer(state, layout::fixed(1), layout::fixed(18));
    tabs(state);
    pane(state);
    settingsFooter(state);
    closeSettingsElement(state);
}

}  // namespace halvren::launcher
