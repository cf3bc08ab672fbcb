/*
 * Tests the toolkit's window output routines against a simulated headless PC screen: cursor
 * placement, positioned and aligned writes, stream output with wrapping and scrolling, control
 * characters, ESC commands embedded in strings, clearing, formatted output and single-key choice
 * prompts. Each test opens a window, calls the routines, then reads back screen cells, attributes
 * and the window and hardware cursors. The global tk structure (tk_error, the active window,
 * fill_char, video.use_bios) and the simulated PC (key queue, bell count, video mode) are the
 * shared state the calls act on and the checks inspect.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "platform/keycodes.h"
#include "platform/pc.h"
#include "tests/support/screen.h"
#include "tests/toolkit/headless_fixture.h"
#include "toolkit/borders.h"
#include "toolkit/keys.h"
#include "toolkit/output.h"
#include "toolkit/video.h"
#include "toolkit/windows.h"

namespace {

// The characters of one screen row between two columns, inclusive.
std::string row_text(int row, int from, int to) { return cell_text(row, from, to - from + 1); }

// Window-relative cursor position; the defaulted == and the stream operator let EXPECT_EQ compare
// two positions and print them as (row,col) on failure.
struct Cursor {
    int16_t row, col;
    bool operator==(const Cursor&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Cursor& c) {
    return os << "(" << c.row << "," << c.col << ")";
}

// Starts from zero so the result is defined even when win_get_cursor reports an error instead of
// filling its outputs.
Cursor cursor() {
    Cursor c{};
    win_get_cursor(&c.row, &c.col);
    return c;
}

// A string in a heap block of exactly its size, so that reading past its
// NUL is caught by the address sanitizer.
std::unique_ptr<char[]> exact(const char* s, size_t n) {
    // Callers pass strlen + 1, so the copy includes the terminating NUL and the block ends right
    // after it.
    auto p = std::make_unique<char[]>(n);
    std::memcpy(p.get(), s, n);
    return p;
}

// With the single frame, interior row r is screen row 6 + r and column c is screen column 11 + c;
// most expected screen positions below follow from this offset.
class Output : public HeadlessToolkit {
protected:
    // Screen rows 5-15, columns 10-40, framed: interior rows 0-8, columns 0-28.
    void open_box() { ASSERT_NE(win_open(5, 10, 15, 40, BOX_SINGLE, 0x1F, 0x17), 0); }
};

// With no active window, calls that return void report only through tk_error, so it is reset
// between them; calls returning a status give the code directly. Cell (0,0) still holding 0x0720
// shows nothing was written.
TEST_F(Output, NothingWorksWithoutAWindow) {
    int16_t r = 0, c = 0;
    win_goto(0, 0);
    EXPECT_EQ(tk.tk_error, TKERR_NO_ACTIVE_WINDOW);
    tk.tk_error = 0;
    win_puts("x");
    EXPECT_EQ(tk.tk_error, TKERR_NO_ACTIVE_WINDOW);
    tk.tk_error = 0;
    win_get_cursor(&r, &c);
    EXPECT_EQ(tk.tk_error, TKERR_NO_ACTIVE_WINDOW);
    EXPECT_EQ(win_printf("%d", 5), TKERR_NO_ACTIVE_WINDOW);
    EXPECT_EQ(win_putc_repeat('x', 3), TKERR_NO_ACTIVE_WINDOW);
    EXPECT_EQ(win_put_char_at(0, 0, 7, 'x'), TKERR_NO_ACTIVE_WINDOW);
    tk.tk_error = 0;
    win_scroll(1, 1);
    EXPECT_EQ(tk.tk_error, TKERR_NO_ACTIVE_WINDOW);
    pc_type_key(KEY_ENTER);
    EXPECT_EQ(win_get_choice("YN", 'Y'), 0);
    EXPECT_EQ(tk.tk_error, TKERR_NO_ACTIVE_WINDOW);
    EXPECT_EQ(pc_cell(0, 0), 0x0720);
}

TEST_F(Output, GotoStaysInsideTheInterior) {
    open_box();
    // The interior has 9 rows and 29 columns, so row 9 and column 29 are the first refused values.
    const struct { int16_t row, col; bool ok; } cases[] = {
        {0, 0, true}, {8, 28, true}, {9, 0, false}, {0, 29, false},
        {-1, 0, false}, {0, -1, false}, {4, 17, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.row << "," << c.col);
        // Each case starts from (2,2), so a refused goto shows up as the cursor staying there.
        win_goto(2, 2);
        EXPECT_EQ(win_goto(c.row, c.col), c.ok ? TKERR_OK : TKERR_BAD_COORDS);
        EXPECT_EQ(win_pos_invalid(c.row, c.col), c.ok ? 0 : 1);
        Cursor want = c.ok ? Cursor{c.row, c.col} : Cursor{2, 2};
        EXPECT_EQ(cursor(), want);
    }
    // The hardware cursor follows in screen coordinates: interior (8,28) plus the offset (6,11) is
    // (14,39).
    win_goto(8, 28);
    int row, col;
    pc_cursor(&row, &col, nullptr, nullptr);
    EXPECT_EQ(row, 14);
    EXPECT_EQ(col, 39);
    EXPECT_STREQ(tk_error_message(), "No error");
}

TEST_F(Output, PositionedWritesLeaveTheCursorAlone) {
    // The same checks run once writing video memory directly and once through the BIOS.
    for (int bios = 0; bios < 2; ++bios) {
        SCOPED_TRACE(bios);
        tk.video.use_bios = static_cast<uint8_t>(bios);
        open_box();
        win_goto(3, 4);
        EXPECT_EQ(win_put_char_at(1, 2, 0x4E, 'Q'), TKERR_OK);
        EXPECT_EQ(pc_cell(7, 13), 0x4E51);
        win_print_at(2, 0, 0x2A, "hello");
        win_print_centered(0, 0x2A, "mid");
        win_print_right(4, 28, 0x2A, "end");
        EXPECT_EQ(row_text(8, 11, 15), "hello");
        EXPECT_EQ(row_text(6, 24, 26), "mid");  // 29 / 2 - 3 / 2 = 13
        EXPECT_EQ(row_text(10, 37, 39), "end");
        EXPECT_EQ(cursor(), (Cursor{3, 4}));
        // Writes that take an explicit attribute do not change the window's text attribute.
        EXPECT_EQ(tk.active->text_attr, 0x17);
        EXPECT_EQ(win_put_char_at(9, 0, 7, 'x'), TKERR_BAD_COORDS);
        // Closed so that the next pass opens a fresh window.
        win_close();
    }
}

TEST_F(Output, OverlongTextsAreCutOrRefused) {
    open_box();
    std::string wide(30, 'w');  // the interior is 29 wide
    // A centred text wider than the interior is refused outright, leaving the row blank, whereas
    // win_print_at below writes the 29 characters that fit and still reports TKERR_TOO_LONG.
    win_print_centered(1, 0x2A, wide.c_str());
    EXPECT_EQ(tk.tk_error, TKERR_TOO_LONG);
    EXPECT_EQ(row_text(7, 11, 39), std::string(29, ' '));
    win_print_at(1, 0, 0x2A, wide.c_str());
    EXPECT_EQ(tk.tk_error, TKERR_TOO_LONG);
    EXPECT_EQ(row_text(7, 11, 39), std::string(29, 'w'));
    EXPECT_EQ(cell_char(7, 40), 0xB3);  // the frame is left alone
    win_print_at(2, 25, 0x2A, "abcd");
    EXPECT_EQ(tk.tk_error, TKERR_OK);
    // Starting at column 26, only "wxy" fits in columns 26 to 28, overwriting "bcd" and leaving
    // the 'a' written at 25.
    win_print_at(2, 26, 0x2A, "wxyz");
    EXPECT_EQ(tk.tk_error, TKERR_TOO_LONG);
    EXPECT_EQ(row_text(8, 36, 39), "awxy");
    // A start column already outside the interior is a coordinate error rather than an over-long
    // text.
    win_print_at(2, 29, 0x2A, "a");
    EXPECT_EQ(tk.tk_error, TKERR_BAD_COORDS);
    win_print_centered(9, 0x2A, "a");
    EXPECT_EQ(tk.tk_error, TKERR_BAD_COORDS);
    win_print_right(0, 29, 0x2A, "a");
    EXPECT_EQ(tk.tk_error, TKERR_BAD_COORDS);
}

TEST_F(Output, CentredAndRightAlignedEdges) {
    win_open(0, 0, 24, 79, BOX_DOUBLE, 0x1F, 0x17);  // 78 wide
    std::string t(28, 't');
    win_print_centered(0, 0x17, t.c_str());
    // The interior is 78 wide, so (78 - 28) / 2 = 25 is the start column, screen column 26 behind
    // the double frame.
    EXPECT_EQ(row_text(1, 26, 53), t);  // column 25 of the interior
    EXPECT_EQ(cell_char(1, 25), ' ');
    win_close();

    win_open(0, 0, 24, 79, BOX_NONE, 0x1F, 0x17);
    win_print_right(3, 78, 0x1E, "abc");
    EXPECT_EQ(tk.tk_error, TKERR_OK);
    EXPECT_EQ(row_text(3, 76, 78), "abc");
    // Ending at column 1, a three-character text would start at -1, so nothing is written; ending
    // at column 2 it starts at 0.
    win_print_right(4, 1, 0x1E, "abc");
    EXPECT_EQ(tk.tk_error, TKERR_TOO_LONG);
    EXPECT_EQ(row_text(4, 0, 2), "   ");
    win_print_right(4, 2, 0x1E, "abc");
    EXPECT_EQ(tk.tk_error, TKERR_OK);
    EXPECT_EQ(row_text(4, 0, 2), "abc");
}

TEST_F(Output, StreamWritesInTextAttributeAndWraps) {
    open_box();
    win_set_attr(0x4E);
    // Starting at column 26, "abc" fills columns 26 to 28 and "de" wraps to the start of the next
    // row, leaving the cursor at (1,2) and the hardware cursor at screen (7,13).
    win_goto(0, 26);
    win_puts("abcde");
    EXPECT_EQ(row_text(6, 37, 39), "abc");
    EXPECT_EQ(row_text(7, 11, 12), "de");
    EXPECT_EQ(cell_attr(7, 11), 0x4E);
    EXPECT_EQ(cursor(), (Cursor{1, 2}));
    EXPECT_EQ(tk.tk_error, TKERR_OK);
    int row, col;
    pc_cursor(&row, &col, nullptr, nullptr);
    EXPECT_EQ(row, 7);
    EXPECT_EQ(col, 13);
}

TEST_F(Output, ControlCharacters) {
    open_box();
    // Line feed and carriage return.
    win_puts("a\nb");
    EXPECT_EQ(cell_char(6, 11), 'a');
    EXPECT_EQ(cell_char(7, 11), 'b');
    // The line feed also returned to column 0, so the cursor is at (1,1); the carriage return goes
    // back to column 0 without erasing, and 'Q' overwrites 'b'.
    win_puts("xyz\rQ");
    EXPECT_EQ(row_text(7, 11, 15), "Qxyz ");
    EXPECT_EQ(cursor(), (Cursor{1, 1}));

    // Tabs.
    const struct { int16_t from; Cursor to; } tabs[] = {
        {0, {2, 8}}, {7, {2, 8}}, {8, {2, 16}}, {24, {3, 0}},  // 32 is past column 28
    };
    // Stops are every eight columns and a tab always moves forward, so 8 goes to 16; a stop past
    // column 28 wraps to the start of the next row.
    for (const auto& t : tabs) {
        win_goto(2, t.from);
        win_putc('\t');
        EXPECT_EQ(cursor(), t.to) << t.from;
    }

    // Backspace moves without erasing.
    win_goto(0, 0);
    win_putc('\b');
    EXPECT_EQ(cursor(), (Cursor{0, 0}));
    win_goto(3, 0);
    win_putc('\b');
    EXPECT_EQ(cursor(), (Cursor{2, 28}));
    win_goto(1, 1);
    win_putc('\b');
    EXPECT_EQ(cursor(), (Cursor{1, 0}));
    EXPECT_EQ(cell_char(7, 11), 'Q');

    // The bell sounds and does not move.
    int bells = pc_bell_count();
    win_goto(4, 4);
    win_puts("\a");
    EXPECT_EQ(pc_bell_count(), bells + 1);
    EXPECT_EQ(cursor(), (Cursor{4, 4}));

    // Other control bytes and ESC through win_putc are written as they are.
    win_putc(0x0B);
    win_putc(27);
    win_putc(0xFE);
    EXPECT_EQ(row_text(10, 15, 17), "\x0B\x1B\xFE");
}

TEST_F(Output, WideTabLandsOnTheNextRow) {
    win_open(0, 0, 10, 79, BOX_SINGLE, 0x1F, 0x17);  // 78 columns
    // The next stop after 72 is 80, beyond the last column 77, so the tab wraps.
    win_goto(0, 72);
    win_putc('\t');
    EXPECT_EQ(cursor(), (Cursor{1, 0}));
}

TEST_F(Output, WritingTheLastCellScrollsAtOnce) {
    open_box();
    win_goto(7, 0);
    win_puts("upper");
    win_goto(8, 28);
    // Writing interior (8,28) scrolls the interior up at once, so 'x' ends on screen row 13,
    // "upper" on row 12, and the new bottom row is blank in the window attribute.
    win_putc('x');
    EXPECT_EQ(cursor(), (Cursor{8, 0}));
    EXPECT_EQ(cell_char(13, 39), 'x');               // moved up one row
    EXPECT_EQ(row_text(12, 11, 15), "upper");
    EXPECT_EQ(row_text(14, 11, 39), std::string(29, ' '));
    EXPECT_EQ(cell_attr(14, 20), 0x17);
    EXPECT_EQ(cell_char(15, 20), 0xC4);              // the frame is not scrolled
}

TEST_F(Output, ScrollingTheInterior) {
    open_box();
    for (int16_t r = 0; r <= 8; ++r) win_put_char_at(r, 0, 0x17, '0' + r);
    win_set_attr(0x4F);
    // A second argument of 1 scrolls up: rows 2 to 8 move to 0 to 6 and the two freed rows are
    // blanked in the window attribute, not the text attribute.
    win_scroll(2, 1);
    EXPECT_EQ(cell_char(6, 11), '2');
    EXPECT_EQ(cell_char(12, 11), '8');
    EXPECT_EQ(pc_cell(13, 11), 0x1720);  // window attribute, not text attribute
    // A second argument of 0 scrolls down: '2' moves from row 0 to row 3.
    win_scroll(3, 0);
    EXPECT_EQ(cell_char(6, 11), ' ');
    EXPECT_EQ(cell_char(9, 11), '2');
    win_scroll(50, 1);  // more than it holds: blank
    for (int r = 6; r <= 14; ++r) EXPECT_EQ(pc_cell(r, 11), 0x1720);
    win_put_char_at(4, 4, 0x17, 'k');
    // A count of zero also blanks the whole interior, erasing the 'k' at (4,4).
    win_scroll(0, 0);
    EXPECT_EQ(cell_char(10, 15), ' ');
}

TEST_F(Output, ClearingOperations) {
    open_box();
    for (int16_t r = 0; r <= 8; ++r) win_print_at(r, 0, 0x17, "ABCDEFGHIJKLMNOPQRSTUVWXYZ012");
    // Clearing uses tk.fill_char in the current text attribute.
    tk.fill_char = '.';
    win_set_attr(0x2E);
    win_goto(2, 5);
    // Clears from the cursor to the end of its row and every row below, keeping the cursor and the
    // rows above.
    win_clear_eow();
    EXPECT_EQ(cursor(), (Cursor{2, 5}));
    EXPECT_EQ(row_text(8, 11, 15), "ABCDE");
    EXPECT_EQ(row_text(8, 16, 39), std::string(24, '.'));
    EXPECT_EQ(cell_attr(8, 16), 0x2E);
    EXPECT_EQ(row_text(7, 11, 39), "ABCDEFGHIJKLMNOPQRSTUVWXYZ012");
    EXPECT_EQ(row_text(14, 11, 39), std::string(29, '.'));
    EXPECT_EQ(cell_char(15, 20), 0xC4);

    win_goto(0, 27);
    // Columns 27 and 28 are cleared; column 26 keeps its '0'.
    win_clear_eol();
    EXPECT_EQ(row_text(6, 37, 39), "0..");
    EXPECT_EQ(cursor(), (Cursor{0, 27}));

    // Fills the whole interior in the given attribute and homes the cursor, yet leaves the text
    // attribute at 0x2E.
    win_clear(0x30);
    EXPECT_EQ(cursor(), (Cursor{0, 0}));
    EXPECT_EQ(pc_cell(6, 11), 0x302E);
    EXPECT_EQ(pc_cell(14, 39), 0x302E);
    EXPECT_EQ(tk.active->text_attr, 0x2E);
}

TEST_F(Output, AttributeCommands) {
    open_box();
    const struct {
        const char* seq;
        uint8_t before, after;
    } cases[] = {
        {"\x1b+", 0x1F, 0x20},
        {"\x1b+", 0xFF, 0x00},
        {"\x1b-", 0x20, 0x1F},
        {"\x1b" "A\x4E", 0x17, 0x4E},
        {"\x1b" "B\x03", 0x9F, 0xBF},
        {"\x1b" "F\x02", 0x9F, 0x9A},
        {"\x1b" "F\x04\x1b" "B\x01", 0xFF, 0x9C},
        {"\x1b" "F\x04\x1b" "B\x01", 0x00, 0x14},
        {"\x1bI", 0x17, 0x1F},
        {"\x1bI", 0x1F, 0x17},
        {"\x1bL", 0x17, 0x97},
        {"\x1bX", 0x1E, 0x69},
    };
    for (const auto& c : cases) {
        win_set_attr(c.before);
        win_puts(c.seq);
        EXPECT_EQ(tk.active->text_attr, c.after) << testing::PrintToString(c.seq);
    }
    EXPECT_EQ(cursor(), (Cursor{0, 0}));  // nothing was written
}

TEST_F(Output, CursorAndRepeatCommands) {
    open_box();
    // ESC R sets the row and keeps the column, so 'c' lands at interior (3,2); ESC C then sets
    // column 10.
    win_puts("ab\x1bR\x03" "c");
    EXPECT_EQ(cell_char(9, 13), 'c');
    win_puts("\x1b" "C\x0A" "d");
    EXPECT_EQ(cell_char(9, 21), 'd');
    // A move outside the interior is ignored and the output goes on.
    win_puts("\x1bR\x30" "e\x1b" "C\x7F" "f\x1bR\xFF" "g");
    EXPECT_EQ(row_text(9, 22, 24), "efg");
    EXPECT_EQ(tk.tk_error, TKERR_OK);

    win_goto(0, 26);
    // ESC D repeats the next byte the given count of times, wrapping like normal output: from
    // column 26 the five x's fill 26 to 28 and then 0 and 1.
    win_puts("\x1b" "Dx\x05" "y");
    EXPECT_EQ(row_text(6, 37, 39), "xxx");
    EXPECT_EQ(row_text(7, 11, 13), "xxy");
    win_puts("\x1b" "Dz\x80" "!");  // a negative count writes nothing
    EXPECT_EQ(cell_char(7, 14), '!');
}

TEST_F(Output, ClearCommands) {
    open_box();
    for (int16_t r = 0; r <= 8; ++r) win_print_at(r, 0, 0x17, "ABCDEFGHIJKLMNOPQRSTUVWXYZ012");
    win_goto(1, 3);
    // ESC E L clears to the end of the current row only; ESC E S clears to the end of the window;
    // both leave the cursor in place.
    win_puts("\x1b" "EL");
    EXPECT_EQ(row_text(7, 11, 39), "ABC" + std::string(26, ' '));
    EXPECT_EQ(cell_char(8, 11), 'A');
    win_goto(6, 2);
    win_puts("\x1b" "ES" "!");
    EXPECT_EQ(row_text(12, 11, 14), "AB! ");
    EXPECT_EQ(cell_char(13, 11), ' ');
    win_puts("\x1b" "EQ" "?");  // unknown: consumed, nothing done
    EXPECT_EQ(cell_char(12, 14), '?');
    win_set_attr(0x4E);
    // ESC E W clears the whole interior in the window attribute and homes the cursor, so '#' lands
    // at (0,0) in the text attribute.
    win_puts("\x1b" "EW" "#");
    EXPECT_EQ(pc_cell(6, 11), 0x4E23);
    EXPECT_EQ(pc_cell(6, 12), 0x1720);  // cleared in the window attribute
    EXPECT_EQ(cell_char(7, 11), ' ');
}

TEST_F(Output, UnknownCommandLetterIsWrittenAsText) {
    open_box();
    // After ESC, an unknown letter is written as plain text in the current attribute, while a
    // second ESC starts a new command: ESC A 0x4E applies, so 'q' gets 0x4E.
    win_puts("\x1bz\x1b\x1b" "A\x4E" "q");
    EXPECT_EQ(row_text(6, 11, 12), "zq");
    EXPECT_EQ(cell_attr(6, 11), 0x17);
    EXPECT_EQ(cell_attr(6, 12), 0x4E);
}

TEST_F(Output, StringEndingInsideACommandDropsIt) {
    open_box();
    const char* cases[] = {
        "ab\x1b", "ab\x1b" "A", "ab\x1b" "B", "ab\x1b" "F", "ab\x1b" "R", "ab\x1b" "C",
        "ab\x1b" "D", "ab\x1b" "Dx", "ab\x1b" "E",
    };
    for (const char* c : cases) {
        SCOPED_TRACE(testing::PrintToString(c));
        win_clear(0x17);
        win_set_attr(0x17);
        // Each case sits in a block of exactly its size, so a command parser reading past the NUL
        // would be caught.
        auto s = exact(c, std::strlen(c) + 1);
        win_puts(s.get());
        EXPECT_EQ(row_text(6, 11, 13), "ab ");
        EXPECT_EQ(cursor(), (Cursor{0, 2}));
        EXPECT_EQ(tk.active->text_attr, 0x17);
        EXPECT_EQ(tk.tk_error, TKERR_OK);
    }
}

TEST_F(Output, QuitPromptLeavesTheCursorOnTheDefault) {
    win_open(10, 20, 14, 60, BOX_DOUBLE, 0x4F, 0x4F);
    // The text fills interior columns 0 to 28; ESC A takes 'n' (0x6E) as the attribute, 'Y' goes
    // to column 29, and the backspace leaves the cursor on it as the prompt's default.
    win_puts("\n Quit QUILCFG, are you sure? \x1b" "AnY\b");
    EXPECT_EQ(row_text(12, 21, 50), " Quit QUILCFG, are you sure? Y");
    EXPECT_EQ(cell_attr(12, 50), 0x6E);
    EXPECT_EQ(cell_attr(12, 49), 0x4F);
    EXPECT_EQ(cursor(), (Cursor{1, 29}));
    pc_type_key(KEY_ENTER);
    // Enter takes the default, which is echoed at the cursor in the text attribute, over the same
    // cell.
    EXPECT_EQ(win_get_choice("YN", 'Y'), 'Y');
    EXPECT_EQ(pc_cell(12, 50), 0x6E59);
}

TEST_F(Output, PrintfFormatsAndCutsAt255) {
    win_open(0, 0, 24, 79, BOX_NONE, 0x07, 0x07);
    // Standard printf formatting applies; the status is returned directly.
    EXPECT_EQ(win_printf("%s=%03d", "n", 7), TKERR_OK);
    EXPECT_EQ(row_text(0, 0, 4), "n=007");
    win_goto(1, 0);
    std::string big(300, 'k');
    win_printf("%s", big.c_str());
    // 255 characters: rows 1 to 3 full, 15 on row 4.
    EXPECT_EQ(cursor(), (Cursor{4, 15}));
    EXPECT_EQ(row_text(4, 0, 15), std::string(15, 'k') + " ");
}

TEST_F(Output, RepeatAndPutcKeepTheHardwareCursor) {
    open_box();
    // The count's characters advance the cursor like stream output; a count of zero writes nothing
    // and still succeeds.
    EXPECT_EQ(win_putc_repeat('-', 4), TKERR_OK);
    EXPECT_EQ(row_text(6, 11, 15), "---- ");
    EXPECT_EQ(cursor(), (Cursor{0, 4}));
    EXPECT_EQ(win_putc_repeat('-', 0), TKERR_OK);
    EXPECT_EQ(cursor(), (Cursor{0, 4}));
}

TEST_F(Output, StreamOutputThroughTheBios) {
    // Stream output through the BIOS still writes in the text attribute and moves the hardware
    // cursor with the window cursor.
    tk.video.use_bios = 1;
    open_box();
    win_set_attr(0x2E);
    win_puts("hi\nyo");
    EXPECT_EQ(pc_cell(6, 11), 0x2E68);
    EXPECT_EQ(pc_cell(7, 12), 0x2E6F);
    int row, col;
    pc_cursor(&row, &col, nullptr, nullptr);
    EXPECT_EQ(row, 7);
    EXPECT_EQ(col, 13);
}

TEST_F(Output, MonochromeTextAttributeIsMapped) {
    // Switching to mode 7 and calling video_init again makes both win_set_attr and ESC A map their
    // colour attributes to monochrome ones.
    pc_set_video_mode(7);
    video_init();
    open_box();
    win_set_attr(0x1E);
    EXPECT_EQ(tk.active->text_attr, 0x0F);
    win_puts("\x1b" "A\x2F");
    EXPECT_EQ(tk.active->text_attr, 0x70);
}

TEST_F(Output, ChoiceTakesOnlyListedKeys) {
    open_box();
    // Enter is skipped while there is no default, and 'a' is not in the list; the lower-case 'n'
    // matches and is echoed as 'N'.
    pc_type_key(KEY_ENTER);       // Enter without default: ignored
    pc_type_key(key_char('a'));   // not a choice
    pc_type_key(key_char('n'));
    EXPECT_EQ(win_get_choice("YN", 0), 'N');
    EXPECT_EQ(tk.tk_error, TKERR_OK);
    EXPECT_EQ(cell_char(6, 11), 'N');
    EXPECT_EQ(pc_keys_waiting(), 0);

    pc_type_key(KEY_ENTER);
    // A lower-case default or list still yields the upper-case letter, echoed each time, giving
    // "NYY".
    EXPECT_EQ(win_get_choice("YN", 'y'), 'Y');
    pc_type_key(key_char('y'));
    EXPECT_EQ(win_get_choice("yn", 0), 'Y');
    EXPECT_EQ(row_text(6, 11, 13), "NYY");

    pc_type_key(KEY_ESC);
    // Esc returns 0, sets TKERR_ESCAPE and echoes nothing.
    EXPECT_EQ(win_get_choice("YN", 'Y'), 0);
    EXPECT_EQ(tk.tk_error, TKERR_ESCAPE);
    EXPECT_STREQ(tk_error_message(), "Escape key was pressed");
    EXPECT_EQ(cell_char(6, 14), ' ');
}

void no_op() {}

TEST_F(Output, ChoiceIgnoresTheZeroOfAHandledKeyInAMenu) {
    open_box();
    // Pointer mode and the in-menu wait flag make key_get return 0 once the F1 handler has run;
    // win_get_choice skips that 0 and goes on to 'n'.
    tk.mouse_mode = MOUSE_POINTER;
    tk.key_wait_in_menu = 1;
    key_hotkey_set(KEY_F1, no_op, 0);
    pc_type_key(KEY_F1);          // key_get gives 0 after the handler
    pc_type_key(key_char('n'));
    EXPECT_EQ(win_get_choice("YN", 0), 'N');
    tk.key_wait_in_menu = 0;
}

}  // namespace
