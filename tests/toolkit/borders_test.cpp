/*
 * Checks frame drawing on the headless screen: win_draw_border paints one box_chars set, win_title
 * places a title on the active window's top frame row, and win_border_text writes text onto a
 * frame row. Each assertion reads cells back through the screen helpers, after win_open has made a
 * window active where one is needed.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/pc.h"
#include "tests/support/screen.h"
#include "tests/toolkit/headless_fixture.h"
#include "toolkit/borders.h"
#include "toolkit/video.h"
#include "toolkit/windows.h"

namespace {

class Borders : public HeadlessToolkit {};

// The characters of one screen row between two columns, inclusive.
std::string row_text(int row, int from, int to) { return cell_text(row, from, to - from + 1); }

// The screen is first filled with '.' in attribute 0x07 so that any stray write shows. pc_cell
// packs the attribute above the character, which is why an untouched cell reads 0x072E. The frame
// spans rows 2-6 and columns 3-12, so rows 3-5, columns 4-11 are interior, and the cells just
// above and below the frame must stay filled.
TEST_F(Borders, EveryBoxTypeDrawsItsSetAroundAnUntouchedInterior) {
    for (int16_t box = 0; box < 8; ++box) {
        SCOPED_TRACE(box);
        video_fill(0, 0, 24, 79, '.', 0x07);
        win_draw_border(2, 3, 6, 12, box, 0x1E);
        const uint8_t* set = box_chars[box];
        EXPECT_EQ(cell_char(2, 3), set[BORDER_TOP_LEFT]);
        EXPECT_EQ(cell_char(2, 12), set[BORDER_TOP_RIGHT]);
        EXPECT_EQ(cell_char(6, 3), set[BORDER_BOTTOM_LEFT]);
        EXPECT_EQ(cell_char(6, 12), set[BORDER_BOTTOM_RIGHT]);
        for (int c = 4; c <= 11; ++c) {
            EXPECT_EQ(cell_char(2, c), set[BORDER_TOP]);
            EXPECT_EQ(cell_char(6, c), set[BORDER_BOTTOM]);
        }
        for (int r = 3; r <= 5; ++r) {
            EXPECT_EQ(cell_char(r, 3), set[BORDER_LEFT]);
            EXPECT_EQ(cell_char(r, 12), set[BORDER_RIGHT]);
            for (int c = 4; c <= 11; ++c) EXPECT_EQ(pc_cell(r, c), 0x072E);
        }
        EXPECT_EQ(cell_attr(2, 3), 0x1E);
        EXPECT_EQ(pc_cell(1, 3), 0x072E);
        EXPECT_EQ(pc_cell(7, 12), 0x072E);
    }
}

// Each set is compared as 13 raw bytes. The no-border set is 13 spaces, so drawing it blanks the
// frame cells.
TEST_F(Borders, BoxCharactersOfTheLineStyles) {
    const struct { int box; const char* chars; } sets[] = {
        {BOX_SINGLE, "\xDA\xC4\xBF\xB3\xB3\xC0\xC4\xD9\xC5\xC3\xB4\xC2\xC1"},
        {BOX_DOUBLE, "\xC9\xCD\xBB\xBA\xBA\xC8\xCD\xBC\xCE\xCC\xB9\xCB\xCA"},
        {BOX_HALF_BLOCKS, "\xDC\xDC\xDC\xDD\xDE\xDF\xDF\xDF\xDD\xDD\xDD\xDD\xDD"},
        {BOX_NONE, "             "},
        {BOX_SOLID, "\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB"},
    };
    for (const auto& s : sets)
        EXPECT_EQ(std::memcmp(box_chars[s.box], s.chars, 13), 0) << s.box;
}

// One byte fills the whole top row, corners included, and another fills the whole bottom row; the
// left and right sides use different bytes.
TEST_F(Borders, HalfBlockFrame) {
    win_draw_border(0, 0, 3, 5, BOX_HALF_BLOCKS, 0x07);
    EXPECT_EQ(row_text(0, 0, 5), std::string(6, '\xDC'));
    EXPECT_EQ(row_text(3, 0, 5), std::string(6, '\xDF'));
    EXPECT_EQ(cell_char(1, 0), 0xDD);
    EXPECT_EQ(cell_char(2, 5), 0xDE);
}

// Where a title starts, for each placement, across the room it has.
TEST_F(Borders, TitlePlacementKeepsCornersFree) {
    // Each case gives the room between the corners, the title length and the expected start.
    // Centre starts at avail/2 - len/2 (10 and 3 give 5 - 1 = 4), or at 0 when under two cells are
    // spare. Left starts at 1, or at 0 when under three are spare. Right starts at spare - 1, or
    // at spare itself when under three are spare (12 and 10 give 2).
    const struct {
        int avail, len;
        int16_t placement;
        int offset;  // start column minus first
    } cases[] = {
        {10, 3, TITLE_CENTRE, 4},  // odd length, even room: 5 - 1
        {10, 4, TITLE_CENTRE, 3},
        {10, 8, TITLE_CENTRE, 1},
        {10, 9, TITLE_CENTRE, 0},  // fewer than two spare columns
        {69, 14, TITLE_CENTRE, 27},
        {10, 7, TITLE_LEFT, 1},
        {10, 8, TITLE_LEFT, 0},    // avail - 3 = len - 1
        {13, 10, TITLE_RIGHT, 2},  // spare 3 keeps one frame cell
        {12, 10, TITLE_RIGHT, 2},  // spare 2 ends next to the corner
        {10, 10, TITLE_RIGHT, 0},
        {10, 3, 7, 6},             // any other placement is right
        {10, 3, -1, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.avail << " " << c.len << " " << c.placement);
        int16_t left = 4;
        // Corners at columns 4 and avail + 5 leave exactly avail title cells, starting at column
        // 5.
        int16_t right = static_cast<int16_t>(left + c.avail + 1);
        ASSERT_NE(win_open(3, left, 8, right, BOX_SINGLE, 0x1F, 0x17), 0);
        std::string title(static_cast<size_t>(c.len), 'T');
        win_title(title.c_str(), c.placement, 0x4E);
        EXPECT_EQ(tk.tk_error, TKERR_OK);
        int first = left + 1;
        // The expected row is avail edge bytes with the title written over them at the offset, so
        // the cells on both sides of the title must keep the edge.
        std::string expected(static_cast<size_t>(c.avail), '\xC4');
        expected.replace(static_cast<size_t>(c.offset), title.size(), title);
        EXPECT_EQ(row_text(3, first, right - 1), expected);
        EXPECT_EQ(cell_char(3, left), 0xDA);
        EXPECT_EQ(cell_char(3, right), 0xBF);
        EXPECT_EQ(cell_attr(3, first + c.offset), 0x4E);
        win_close();
    }
}

// Interior columns 6-74 give 69 cells, and 69/2 - 14/2 = 34 - 7 = 27. The title therefore spans
// columns 33-46, with the edge on both sides.
TEST_F(Borders, DialogTitleWorkedExample) {
    win_open(4, 5, 20, 75, BOX_DOUBLE, 0x1F, 0x17);
    win_title("Sysop Name Box", TITLE_CENTRE, 0x1E);
    EXPECT_EQ(row_text(4, 33, 46), "Sysop Name Box");
    EXPECT_EQ(cell_char(4, 32), 0xCD);
    EXPECT_EQ(cell_char(4, 47), 0xCD);
}

// Columns 5-14 give 10 cells. Under every placement the title is cut to its first 10 characters
// and starts right after the corner, while the full title stays recorded.
TEST_F(Borders, LongTitleIsCutAndStartsAfterTheCorner) {
    const char* title = "ABCDEFGHIJKLMNOP";  // 16 characters, avail 10
    for (int16_t placement : {TITLE_LEFT, TITLE_CENTRE, TITLE_RIGHT}) {
        win_open(3, 4, 8, 15, BOX_SINGLE, 0x1F, 0x17);
        win_title(title, placement, 0x1F);
        EXPECT_EQ(row_text(3, 4, 15), "\xDA" "ABCDEFGHIJ" "\xBF") << placement;
        EXPECT_EQ(tk.active->title, title);
        win_close();
    }
}

// In 25 cells "Short" has 20 spare, so it starts at 19, and the first title's cells are back to
// edge. A null title clears the record without setting an error.
TEST_F(Borders, SecondTitleWipesTheFirstAndEmptyTitleRemovesIt) {
    win_open(3, 4, 8, 30, BOX_SINGLE, 0x1F, 0x17);
    win_title("A long first title", TITLE_LEFT, 0x1E);
    win_title("Short", TITLE_RIGHT, 0x1E);
    EXPECT_EQ(row_text(3, 5, 29), std::string(19, '\xC4') + "Short" + "\xC4");
    EXPECT_EQ(tk.active->title_pos, TITLE_RIGHT);
    win_title(nullptr, TITLE_LEFT, 0x1E);
    EXPECT_EQ(row_text(3, 5, 29), std::string(25, '\xC4'));
    EXPECT_EQ(tk.active->title, nullptr);
    EXPECT_EQ(tk.tk_error, TKERR_OK);
}

// The title is stored, but the top row stays blank in the window attribute 0x17.
TEST_F(Borders, BorderlessTitleIsKeptButNotDrawn) {
    win_open(3, 4, 8, 30, BOX_NONE, 0x1F, 0x17);
    const char* title = "Hidden";
    win_title(title, TITLE_CENTRE, 0x1E);
    EXPECT_EQ(tk.tk_error, TKERR_OK);
    EXPECT_EQ(tk.active->title, title);
    EXPECT_EQ(row_text(3, 4, 30), std::string(27, ' '));
    EXPECT_EQ(cell_attr(3, 10), 0x17);
}

TEST_F(Borders, TitleNeedsAWindow) {
    win_title("x", TITLE_LEFT, 7);
    EXPECT_EQ(tk.tk_error, TKERR_NO_ACTIVE_WINDOW);
}

// Here the second argument picks the top (0) or bottom (1) frame row, and the third counts from
// the window's left column, so 10 + 6 puts "Press" on columns 16-20. Offset 7 would pass the
// corner, so that call fails and draws nothing.
TEST_F(Borders, BorderTextReachesTheCornerButNoFurther) {
    win_border_text("x", 0, 0, 7);
    EXPECT_EQ(tk.tk_error, TKERR_NO_ACTIVE_WINDOW);
    win_open(3, 10, 8, 20, BOX_SINGLE, 0x1F, 0x17);
    win_border_text("Press", 1, 6, 0x1E);  // columns 16..20, the last the corner
    EXPECT_EQ(tk.tk_error, TKERR_OK);
    EXPECT_EQ(row_text(8, 16, 20), "Press");
    EXPECT_EQ(cell_attr(8, 16), 0x1E);
    win_border_text("Press", 0, 7, 0x1E);
    EXPECT_EQ(tk.tk_error, TKERR_TOO_LONG);
    EXPECT_STREQ(tk_error_message(), "String is too long");
    EXPECT_EQ(row_text(3, 17, 20), "\xC4\xC4\xC4\xBF");
    win_border_text("ab", 0, 2, 0x1E);
    EXPECT_EQ(row_text(3, 12, 13), "ab");
    // Nothing is remembered: a new title's frame redraw wipes it.
    win_title("T", TITLE_LEFT, 0x1E);
    // Column 12 now holds the left-placed 'T' (offset 1 of the room 11-19) and column 13 holds the
    // edge again, so "ab" is gone.
    win_title("T", TITLE_LEFT, 0x1E);
    EXPECT_EQ(row_text(3, 12, 13), "T\xC4");

    win_open(10, 10, 12, 20, BOX_NONE, 0x1F, 0x17);
    win_border_text("x", 0, 0, 7);
    EXPECT_EQ(tk.tk_error, TKERR_NO_BORDER);
    EXPECT_STREQ(tk_error_message(), "Window has no border");
}

}  // namespace
