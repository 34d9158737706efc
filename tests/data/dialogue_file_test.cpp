/*
 * Checks how dialogue text becomes a list of entries with speaker, text, camera position and voice
 * file name, and how a dialogue is found in an archive's name list. Most tests pass a short script
 * to parseDialogue along with the dialogue's name, because the voice names are built from that
 * name. The last argument switches on the dropping of an entry, which only the skip mark test
 * uses.
 */
#include "data/level/dialogue_file.h"

#include <gtest/gtest.h>

#include "base/text.h"
#include "data/level/speaker_codes.h"
#include "support/level_fixtures.h"

namespace halvren::data {
namespace {

struct Expected {
    const char* who;
    const char* text;
};

void expectEntries(const std::vector<DialogueLine>& lines, std::initializer_list<Expected> expected) {
    // A wrong count returns here, before the loop could index past the parsed lines.
    ASSERT_EQ(lines.size(), expected.size());
    std::size_t i = 0;
    for (const Expected& e : expected) {
        EXPECT_EQ(lines[i].who, e.who) << i;
        EXPECT_EQ(lines[i].text, e.text) << i;
        ++i;
    }
}

TEST(Dialogue, SpeakersSeparatorsAndText) {
    // Text lines of one entry are trimmed and joined with one space. A lone dash opens a new entry
    // for the same speaker, so A has two.
    auto lines = parseDialogue("DIALOG intro\nA:\n  hello\n  world\n-\n  again\nB:\n  bye\n", "intro", false);
    expectEntries(lines, {{"A", "hello world"}, {"A", "again"}, {"B", "bye"}});
}

TEST(Dialogue, LineRules) {
    struct Case {
        const char* name;
        const char* text;
        std::initializer_list<Expected> entries;
    };
    // A speaker line starts in the first column and ends with a colon, and it opens an entry even
    // if no text follows. Text and separators before the first speaker are dropped.
    const Case cases[] = {
        {"text and separator before any speaker", "stray\n-\nA:\n x\n", {{"A", "x"}}},
        {"blank before the colon stays", "Sam :\n hi\n", {{"Sam ", "hi"}}},
        {"indented speaker line is text", "A:\n\tSam:\n", {{"A", "Sam:"}}},
        {"two speakers in a row", "A:\nB:\n b\n", {{"A", ""}, {"B", "b"}}},
        {"comments and DIALOG lines", "A:\n # note\nDIALOG x\n t\n", {{"A", "t"}}},
        {"DIALOG without blank is text", "A:\nDIALOGUE\n", {{"A", "DIALOGUE"}}},
        {"CRLF line ends", "A:\r\n hello\r\n world\r\n", {{"A", "hello world"}}},
        {"no speaker at all", "just text\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectEntries(parseDialogue(c.text, "x", false), c.entries);
    }
}

TEST(Dialogue, CameraLines) {
    struct Case {
        const char* text;
        bool hasCam;
        int x, y;
    };
    // A camera line counts only after a speaker, in the first column, in capitals and with two
    // whole numbers; anything after the second number's comma is ignored. A line that fails leaves
    // hasCam false and both coordinates 0.
    const Case cases[] = {
        {"A:\n#CAM 3, 7\n", true, 3, 7},
        {"A:\n#CAM -3,7,9\n", true, -3, 7},
        {"A:\n#CAM 3\n", false, 0, 0},
        {"A:\n#CAM 3.5, 7\n", false, 0, 0},
        {"#CAM 3, 7\nA:\n", false, 0, 0},
        {"A:\n  #CAM 3, 7\n", false, 0, 0},
        {"A:\n#cam 3, 7\n", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto lines = parseDialogue(c.text, "x", false);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].hasCam, c.hasCam);
        EXPECT_EQ(lines[0].cam[0], c.x);
        EXPECT_EQ(lines[0].cam[1], c.y);
        EXPECT_EQ(lines[0].text, "");  // camera and comment lines are never text
    }
}

TEST(Dialogue, VoiceNames) {
    auto lines = parseDialogue("Nobody:\n a\n-\n b\nElse:\n c\n", "Port-Talk.DLG", false);
    ASSERT_EQ(lines.size(), 3u);
    // The dialogue name is lowered, loses its extension and has its dash turned into an
    // underscore. The number counts entries through the whole dialogue, not per speaker, and xx
    // stands where no known speaker has spoken yet.
    EXPECT_EQ(lines[0].voice, "port_talk_xx_00.wav");
    EXPECT_EQ(lines[1].voice, "port_talk_xx_01.wav");
    EXPECT_EQ(lines[2].voice, "port_talk_xx_02.wav");
}

TEST(Dialogue, SpeakerCodesCarryOver) {
    const SpeakerCode& first = speakerCodes[0];
    const SpeakerCode& second = speakerCodes[1];
    // Stranger is expected to have no code of its own: it gets xx at first, then keeps the code of
    // the last known speaker. The first name is written in lower case to show that the lookup
    // still finds it.
    std::string source = "Stranger:\n a\n" + text::toLowerAscii(first.name) + ":\n b\nStranger:\n c\n" +
                       std::string(second.name) + ":\n d\n";
    auto lines = parseDialogue(source, "talk", false);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].voice, "talk_xx_00.wav");
    EXPECT_EQ(lines[1].voice, text::cat("talk_", first.code, "_01.wav"));
    EXPECT_EQ(lines[2].voice, text::cat("talk_", first.code, "_02.wav"));
    EXPECT_EQ(lines[3].voice, text::cat("talk_", second.code, "_03.wav"));
}

TEST(Dialogue, SpeakerTableForm) {
    for (const SpeakerCode& row : speakerCodes) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(row.name.empty());
        ASSERT_EQ(row.code.size(), 2u);
        EXPECT_TRUE(row.code[0] >= 'a' && row.code[0] <= 'z' && row.code[1] >= 'a' && row.code[1] <= 'z');
        // A row with the fallback code could not be told apart from an unknown speaker in a voice
        // name.
        EXPECT_NE(row.code, noSpeakerCode);
    }
}

TEST(Dialogue, VoiceNumbersAndLongNames) {
    std::string text = "X:\n";
    for (int i = 0; i < 124; ++i) text += " line\n-\n";
    auto lines = parseDialogue(text, "d", false);
    // Each of the 124 dashes opens another entry, so the last one is empty and makes 125.
    ASSERT_EQ(lines.size(), 125u);
    EXPECT_EQ(lines[7].voice, "d_xx_07.wav");
    // Numbers are padded to two digits but not cut, so entry 123 keeps all three.
    EXPECT_EQ(lines[123].voice, "d_xx_123.wav");

    std::string longName(64, 'a');
    EXPECT_EQ(parseDialogue("X:\n t\n", longName + ".dlg", false)[0].voice, longName + "_xx_00.wav");
    // The limit is 64 characters without the extension; at 65 the voice is left empty rather than
    // shortened.
    EXPECT_EQ(parseDialogue("X:\n t\n", longName + "b", false)[0].voice, "");
}

std::string tenEntries() {
    std::string text = "X:\n";
    // The dash goes before every line but the first, so no empty eleventh entry follows.
    for (int i = 0; i < 10; ++i) text += (i ? "-\n line" : " line") + std::to_string(i) + "\n";
    return text;
}

TEST(Dialogue, SkipMarkEdition) {
    // The mark is matched without regard to case, but it needs the .dlg extension and depends on
    // the number passed with it.
    EXPECT_TRUE(dialogueHasSkipMark("PORT_MEET_BT.dlg", 3));
    EXPECT_FALSE(dialogueHasSkipMark("port_meet_bt", 3));
    EXPECT_FALSE(dialogueHasSkipMark("port_meet_bt.dlg", 1));

    auto lines = parseDialogue(tenEntries(), "port_meet_bt.dlg", true);
    // The entry after the eighth is dropped: line8 is missing.
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[7].text, "line7");
    EXPECT_EQ(lines[8].text, "line9");
    EXPECT_EQ(lines[7].voice, "port_meet_bt_xx_07.wav");
    // Voice numbers are given as if nothing were dropped: line9 moves to index 8 but keeps 09, so
    // the later recordings still match their text.
    EXPECT_EQ(lines[8].voice, "port_meet_bt_xx_09.wav");

    auto normal = parseDialogue(tenEntries(), "port_meet_bt.dlg", false);
    ASSERT_EQ(normal.size(), 10u);
    EXPECT_EQ(normal[8].text, "line8");
    EXPECT_EQ(normal[8].voice, "port_meet_bt_xx_08.wav");
}

TEST(Dialogue, FindingTheEntry) {
    std::vector<std::string_view> names = {"other.dlg", "INTRO.DLG", "intro.dlgx"};
    // The search ignores case and returns an index into names; intro.dlgx does not count as a
    // match.
    EXPECT_EQ(*findDialogEntry(names, "intro"), 1u);
    EXPECT_EQ(*findDialogEntry(names, "Intro.dlg"), 1u);
    names.push_back("intro");
    EXPECT_EQ(*findDialogEntry(names, "intro"), 3u);  // the bare name is tried first
    EXPECT_EQ(findDialogEntry(names, "missing").error(), Error::NotFound);
    // A name too long for ".dlg" is searched bare again.
    EXPECT_EQ(findDialogEntry(names, std::string(110, 'a')).error(), Error::NotFound);
    // With the four characters of .dlg, 108 makes 112, the longest name that fits, and 109 makes
    // 113.
    EXPECT_EQ(dialogFileName(std::string(109, 'a')).error(), Error::NoSpaceLeft);
    EXPECT_TRUE(dialogFileName(std::string(108, 'a')).ok());
}

TEST(Dialogue, FixtureWriterRoundTrip) {
    std::vector<testing::DialogueEntrySpec> spec = {
        {"Stranger", {"Hello there,", "traveller."}, true, {4, -2}},
        {"Stranger", {"Again."}, false, {0, 0}},
        {"Guard", {"Halt."}, false, {0, 0}},
    };
    auto lines = parseDialogue(testing::dialogueText(spec), "meet.dlg", false);
    // Two entries in a row by one speaker must stay apart, and the two text lines of the first
    // come back as one.
    expectEntries(lines, {{"Stranger", "Hello there, traveller."}, {"Stranger", "Again."}, {"Guard", "Halt."}});
    EXPECT_TRUE(lines[0].hasCam);
    EXPECT_EQ(lines[0].cam[1], -2);
    EXPECT_EQ(lines[2].voice, "meet_xx_02.wav");
}

}  // namespace
}  // namespace halvren::data
