// The run's steps before writing, taken without ending the program, and the
// bulletin text as a terminal is sent it.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>

#include "generator/bulletin.h"
#include "generator/preview.h"
#include "generator/run.h"

namespace {

// Each process gets its own file name from its pid, and TearDown removes it.
struct TagDir : ::testing::Test {
    std::string path = "preview_tags_" + std::to_string(::getpid()) + ".txt";
    void write(const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
    RunRec run_for(const std::string& tag_path) {
        RunRec run;
        // The path is stored with trailing blanks and a CRLF, as a settings file would hold it;
        // the failure test shows the path is trimmed before opening.
        std::snprintf(run.settings.tag_line_path, sizeof run.settings.tag_line_path, "%s  \r\n",
                      tag_path.c_str());
        std::strcpy(run.settings.clear_screen, "yes\r\n");
        return run;
    }
    void TearDown() override { ::unlink(path.c_str()); }
};

TEST_F(TagDir, AnEmptyFileAfterAFullOneDrawsAnEmptyLine) {
    // A run starts with nothing fetched; a second draw in the same program
    // must not show the first one's line.
    const std::time_t at = 0;
    write("only line\r\n");
    RunRec first = run_for(path);
    GenFailure failure;
    ASSERT_TRUE(gen_prepare(&first, &at, &failure));
    EXPECT_STREQ(first.tag_line, "only line");
    write("");
    RunRec second = run_for(path);
    ASSERT_TRUE(gen_prepare(&second, &at, &failure));
    EXPECT_STREQ(second.tag_line, "");
    EXPECT_EQ(second.frame_style, 0);  // second 0 draws 0: style 0
}

TEST_F(TagDir, MissingFileIsReportedNotEnded) {
    const std::time_t at = 46;
    RunRec run = run_for(path + ".none");
    GenFailure failure;
    EXPECT_FALSE(gen_prepare(&run, &at, &failure));
    // The failure comes back through the struct rather than ending the run: a message, the trimmed
    // path and the system's reason text.
    EXPECT_STREQ(failure.message, GEN_TAGS_OPEN_ERROR);
    EXPECT_EQ(failure.where, path + ".none");
    EXPECT_EQ(failure.reason, "No such file or directory");
}

TEST_F(TagDir, ComposingLeavesTheSettingsAsTheyWere) {
    const std::time_t at = 46;
    write("Hi\r\n");
    RunRec run = run_for(path);
    GenFailure failure;
    ASSERT_TRUE(gen_prepare(&run, &at, &failure));
    // A byte-for-byte copy, so the check after composing also catches trimming or rewriting the
    // settings in place.
    Settings before = run.settings;
    std::string ansi = gen_bulletin_bytes(run, true);
    // rfind from position 0 is a starts-with check.
    EXPECT_EQ(ansi.rfind("\x1b[2J\x1b[0m", 0), 0u) << "a 'yes' clears the screen";
    EXPECT_EQ(std::memcmp(&before, &run.settings, sizeof before), 0);
}

// With true each code page 437 byte becomes the UTF-8 of its glyph; with false line-drawing bytes
// become - + | =. Escape, CR, LF and tab pass through both ways.
TEST(TerminalText, CodePageToUtf8OrAsciiControlsKept) {
    const struct {
        std::string bytes, utf8, ascii;
    } cases[] = {
        {"\x1b[0;1;36m A\r\n", "\x1b[0;1;36m A\r\n", "\x1b[0;1;36m A\r\n"},
        {"\xC4\xDA\xB3", "\u2500\u250C\u2502", "-+|"},
        {"\xC9\xCD\xBA", "\u2554\u2550\u2551", "+=|"},
        {"\x01\x07", "\u263A\u2022", ""},  // glyphs: some printable stand-in
        {"a\tb", "a\tb", "a\tb"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(gen_terminal_text(c.bytes, true), c.utf8);
        std::string ascii = gen_terminal_text(c.bytes, false);
        // Cases with an empty ascii get only the printable check below.
        if (!c.ascii.empty()) {
            EXPECT_EQ(ascii, c.ascii);
        }
        // Any byte of the ASCII form must be printable or one of the four passed-through controls.
        for (char ch : ascii) {
            bool control = ch == '\x1b' || ch == '\r' || ch == '\n' || ch == '\t';
            EXPECT_TRUE(control || (ch >= 0x20 && ch < 0x7F)) << "byte " << int(static_cast<unsigned char>(ch));
        }
    }
}

}  // namespace
