// The preview's ANSI interpreter on the headless PC: sequences in, screen
// cells and attributes out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/ansi.h"
#include "platform/pc.h"
#include "tests/toolkit/headless_fixture.h"
#include "toolkit/borders.h"
#include "toolkit/windows.h"

namespace {

// One expected screen position: the character byte that must be there and, unless attr is
// negative, the attribute byte it must carry.
struct Cell {
    int row, col;
    uint8_t ch;
    int attr;  // -1: any
};

// A named input fed in a single call, with the cells it must leave behind; cells it does not list
// are not checked.
struct AnsiCase {
    const char* name;
    std::string bytes;
    std::vector<Cell> cells;
};

// Exactly one full 80-column row, so the next byte falls past the right margin.
const std::string k80(80, 'w');

// Attributes are PC bytes with the background in the high nibble and the foreground in the low
// one, so bold red on blue gives 0x1C. In the margin cases, the 81st byte lands at row 1, column
// 0. A CR LF after 80 bytes finds the cursor already on row 1, so it leaves that row blank and 'v'
// lands on row 2.
const AnsiCase kCases[] = {
    {"plain text in light grey", "A", {{0, 0, 'A', 0x07}, {0, 1, ' ', 0x07}}},
    {"bulletin title colour", "\x1b[0;1;33mQ", {{0, 0, 'Q', 0x0E}}},
    {"foreground and background", "\x1b[1;31;44mR", {{0, 0, 'R', 0x1C}}},
    {"reverse and blink", "\x1b[5;7mX", {{0, 0, 'X', 0xF0}}},
    {"reset after bold", "\x1b[1mA\x1b[0mB\x1b[mC", {{0, 0, 'A', 0x0F}, {0, 1, 'B', 0x07}, {0, 2, 'C', 0x07}}},
    {"normal intensity and default colours", "\x1b[1;32;41mA\x1b[22;39;49mB", {{0, 0, 'A', 0x4A}, {0, 1, 'B', 0x07}}},
    {"empty first parameter", "\x1b[;36mC", {{0, 0, 'C', 0x03}}},
    {"CR LF", "ab\r\nc", {{0, 0, 'a', -1}, {0, 1, 'b', -1}, {1, 0, 'c', -1}}},
    {"LF alone keeps the column", "ab\ncd", {{1, 2, 'c', -1}, {1, 0, ' ', -1}}},
    {"clear screen homes the cursor", "xy\r\nzz\x1b[2Jq", {{0, 0, 'q', -1}, {0, 1, ' ', -1}, {1, 0, ' ', -1}}},
    {"wrap at column 80", k80 + "v", {{0, 79, 'w', -1}, {1, 0, 'v', -1}}},
    {"80 columns then CR LF leave a blank line", k80 + "\r\nv", {{1, 0, ' ', -1}, {2, 0, 'v', -1}}},
    {"code page 437 bytes as they are", "\xDB\xC4\x01", {{0, 0, 0xDB, -1}, {0, 1, 0xC4, -1}, {0, 2, 0x01, -1}}},
    {"tab to the next eighth column", "a\tb", {{0, 8, 'b', -1}, {0, 1, ' ', -1}}},
    {"backspace", "ab\bc", {{0, 1, 'c', -1}}},
    {"unknown sequences are skipped", "\x1b[5;5Hk\x1b(Bl\x1b]0;title\x07m\x1bPdata\x1b\\n\x1b=o\x1b[?25lp",
     {{0, 0, 'k', 0x07}, {0, 1, 'l', -1}, {0, 2, 'm', -1}, {0, 3, 'n', -1}, {0, 4, 'o', -1}, {0, 5, 'p', -1}}},
    {"a broken sequence is dropped", "\x1b[1\r\nq", {{1, 0, 'q', 0x07}}},
    {"huge parameters, and those past sixteen ignored", "\x1b[99999999999;1;33mY\x1b[2;2;2;2;2;2;2;2;2;2;2;2;2;2;2;2;2;2;2;2;32mZ",
     {{0, 0, 'Y', 0x0E}, {0, 1, 'Z', 0x0E}}},
};

class AnsiScreenTest : public HeadlessToolkit {};

TEST_F(AnsiScreenTest, SequencesToCells) {
    for (const AnsiCase& c : kCases) {
        // Each case draws into its own full-screen window, opened here and closed after its
        // checks, and the ASSERT stops the loop if none opens.
        ASSERT_NE(win_open(0, 0, 24, 79, BOX_NONE, 0x07, 0x07), 0);
        AnsiScreen s;
        // The interpreter is sized to the same 25 rows and 80 columns as the window.
        ansi_start(&s, 25, 80);
        ansi_feed(&s, c.bytes.data(), c.bytes.size());
        for (const Cell& cell : c.cells) {
            // The character is in the low byte and the attribute in the high byte, which the two
            // checks split apart.
            uint16_t v = pc_cell(cell.row, cell.col);
            EXPECT_EQ(v & 0xFF, cell.ch) << c.name << " at " << cell.row << "," << cell.col;
            if (cell.attr >= 0) {
                EXPECT_EQ(v >> 8, cell.attr) << c.name << " at " << cell.row << "," << cell.col;
            }
        }
        win_close();
    }
}

TEST_F(AnsiScreenTest, BottomLineScrollsAndSequencesSpanCalls) {
    ASSERT_NE(win_open(0, 0, 24, 79, BOX_NONE, 0x07, 0x07), 0);
    AnsiScreen s;
    ansi_start(&s, 25, 80);
    std::string text = "top\r\nsecond";
    // "top" is on row 0 and "second" on row 1. Twenty-four CR LFs take the cursor one row past row
    // 24, so the screen scrolls once and "second" moves up to row 0.
    for (int i = 0; i < 24; ++i) text += "\r\n";
    ansi_feed(&s, text.data(), text.size());
    // ESC [ 1;32 m is split over three feeds, so G comes out as 0x0A only if the partial sequence
    // is kept between calls.
    ansi_feed(&s, "\x1b[", 2);
    ansi_feed(&s, "1;32", 4);
    ansi_feed(&s, "mG", 2);
    EXPECT_EQ(pc_cell(0, 0) & 0xFF, 's') << "the first line scrolled off";
    EXPECT_EQ(pc_cell(24, 0), 0x0A00 | 'G');
}

}  // namespace
