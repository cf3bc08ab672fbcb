// The virtual PC's video BIOS, BIOS data area, ports, DOS date, time and
// character output.
#include <gtest/gtest.h>

#include "platform/pc.h"

namespace {

// Every test starts from pc_reset in SetUp, so a video mode, clock, key or multitasker set by one
// test never carries into the next.
class PcBios : public ::testing::Test {
protected:
    void SetUp() override { pc_reset(); }
};

// Passes AX, BX, CX and DX to pc_int10 through pc_call and returns the registers it leaves;
// registers not given are 0.
PcRegs int10(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
    return pc_call(pc_int10, ax, bx, cx, dx);
}

// BX is always 0 here, so the arguments after AX go to CX and DX.
PcRegs int21(uint16_t ax, uint16_t cx = 0, uint16_t dx = 0) { return pc_call(pc_int21, ax, 0, cx, dx); }

TEST_F(PcBios, FreshMachine) {
    // A cell word holds the attribute in its high byte and the character in its low byte: 0x0720
    // is a space on attribute 07.
    EXPECT_EQ(pc_cell(0, 0), 0x0720);
    EXPECT_EQ(pc_cell(24, 79), 0x0720);
    int row = -1, col = -1, start = -1, end = -1;
    pc_cursor(&row, &col, &start, &end);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(col, 0);
    EXPECT_EQ(start, 6);
    EXPECT_EQ(end, 7);
    // Function 0Fh returns the video mode in AL (3) and the column count in AH (80).
    EXPECT_EQ(pc_lo(int10(0x0F00).ax), 3);
    EXPECT_EQ(pc_hi(int10(0x0F00).ax), 80);
    EXPECT_EQ(pc_bios_data_word(0x4A), 80);
    // The byte at 0x84 holds the last row number: 24 for the 25 rows that pc_cell(24, 79) reaches.
    EXPECT_EQ(pc_bios_data_byte(0x84), 24);
    EXPECT_EQ(pc_bios_data_word(0x63), 0x3D4);
    // Bits 4 and 5 of the equipment word read 2 here and 3 after mode 7 in MonochromeModeAnswers.
    EXPECT_EQ((pc_int11() >> 4) & 3, 2);
    // Function 1Ah answers by echoing 0x1A in AL, and BL then gives the active display code.
    PcRegs dcc = int10(0x1A00);
    EXPECT_EQ(pc_lo(dcc.ax), 0x1A);
    EXPECT_EQ(pc_lo(dcc.bx), 8);
    EXPECT_FALSE(pc_mouse_installed());
}

// Every piece of state is changed first, so each check after pc_reset shows that reset restores
// it.
TEST_F(PcBios, ResetPutsBackAFreshMachine) {
    pc_set_video_mode(7);
    pc_set_rows_byte(49);
    int10(0x0200, 0, 0, 0x0A14);
    int10(0x0100, 0, 0x2000, 0);
    // 0x1E41 differs from the blank cell, so any cell that reset leaves alone fails the loop
    // below.
    for (int i = 0; i < PC_SCREEN_CELLS; ++i) pc_screen()[i] = 0x1E41;
    pc_type_key(0x1E61);
    pc_mouse_install();
    pc_set_clock(1993, 1, 1, 0, 0, 0, 0);
    pc_set_ticks(12345);
    pc_set_multitasker(0x2000);

    pc_reset();
    for (int i = 0; i < PC_SCREEN_CELLS; ++i) ASSERT_EQ(pc_screen()[i], 0x0720) << i;
    int row = -1, col = -1, start = -1, end = -1;
    pc_cursor(&row, &col, &start, &end);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(col, 0);
    EXPECT_EQ(start, 6);
    EXPECT_EQ(end, 7);
    EXPECT_EQ(pc_keys_waiting(), 0);
    EXPECT_FALSE(pc_mouse_installed());
    EXPECT_EQ(pc_lo(int10(0x0F00).ax), 3);
    EXPECT_EQ(pc_lo(int10(0x1A00).bx), 8);
    EXPECT_EQ(pc_bios_data_byte(0x84), 24);
    EXPECT_EQ(pc_bios_data_word(0x63), 0x3D4);
    EXPECT_EQ(pc_ticks(), 0u);
    EXPECT_GE(int21(0x2A00).cx, 2020);  // the live date again
    EXPECT_EQ(pc_lo(int21(0x2B01, 0x4445, 0x5351).ax), 0xFF);
}

TEST_F(PcBios, MonochromeModeAnswers) {
    pc_set_video_mode(7);
    EXPECT_EQ(pc_lo(int10(0x0F00).ax), 7);
    // A monochrome display adapter: no display combination, no EGA.
    EXPECT_NE(pc_lo(int10(0x1A00).ax), 0x1A);
    // Function 12h with BL 10h hands BX back unchanged when no EGA answers.
    EXPECT_EQ(int10(0x1200, 0x0010).bx, 0x0010);
    uint8_t first = pc_inb(0x3BA) & 0x80;
    for (int i = 0; i < 100; ++i) ASSERT_EQ(pc_inb(0x3BA) & 0x80, first);
    EXPECT_EQ(pc_bios_data_word(0x63), 0x3B4);
    EXPECT_EQ((pc_int11() >> 4) & 3, 3);
}

// DX 0x0A14 puts the cursor at row 10 (DH) and column 20 (DL).
TEST_F(PcBios, CursorPositionAndShape) {
    int10(0x0200, 0, 0, 0x0A14);
    int10(0x0100, 0, 0x2000, 0);
    PcRegs r = int10(0x0300);
    EXPECT_EQ(r.dx, 0x0A14);
    // CH 0x20 has bit 5 set, and function 03h returns it as written rather than masked.
    EXPECT_EQ(r.cx, 0x2000);  // raw start line kept, hidden bit included
}

TEST_F(PcBios, WriteCellsFromTheCursorWithoutMovingIt) {
    int10(0x0200, 0, 0, 0x0203);
    // AL holds the character 'A', BL the attribute 0x1E and CX the count, so columns 3 to 5 of row
    // 2 are written.
    int10(0x0941, 0x001E, 3);
    EXPECT_EQ(pc_cell(2, 2), 0x0720);
    EXPECT_EQ(pc_cell(2, 3), 0x1E41);
    EXPECT_EQ(pc_cell(2, 5), 0x1E41);
    EXPECT_EQ(pc_cell(2, 6), 0x0720);
    EXPECT_EQ(int10(0x0300).dx, 0x0203);
    EXPECT_EQ(int10(0x0800).ax, 0x1E41);
    // A count past the row's end runs on into the next row.
    int10(0x0200, 0, 0, 0x034E);
    // Starting at row 3, column 78, a count of 4 fills (3,78), (3,79), (4,0) and (4,1).
    int10(0x0942, 0x0007, 4);
    EXPECT_EQ(pc_cell(3, 79), 0x0742);
    EXPECT_EQ(pc_cell(4, 1), 0x0742);
    EXPECT_EQ(pc_cell(4, 2), 0x0720);
}

// Fills row r, columns 0..9, with the letter 'A' + r.
void letter_rows() {
    for (int r = 0; r < 6; ++r) {
        // Shifting by 8 puts the row in DH and leaves the column in DL at 0.
        int10(0x0200, 0, 0, static_cast<uint16_t>(r << 8));
        int10(static_cast<uint16_t>(0x0900 | ('A' + r)), 0x07, 10);
    }
}

TEST_F(PcBios, ScrollUpAndDown) {
    letter_rows();
    // The first rows scrolled in are row 3 ('D') and row 4 ('E'); rows 3 and 4 of the window then
    // take the fill attribute 0x1F from BH.
    int10(0x0602, 0x1F00, 0x0101, 0x0404);  // up 2 in rows 1-4, cols 1-4
    EXPECT_EQ(pc_lo(pc_cell(1, 1)), 'D');
    EXPECT_EQ(pc_lo(pc_cell(2, 4)), 'E');
    EXPECT_EQ(pc_cell(3, 1), 0x1F20);
    EXPECT_EQ(pc_cell(4, 4), 0x1F20);
    EXPECT_EQ(pc_lo(pc_cell(1, 0)), 'B');  // outside the rectangle
    EXPECT_EQ(pc_lo(pc_cell(1, 5)), 'B');
    EXPECT_EQ(pc_lo(pc_cell(5, 1)), 'F');

    letter_rows();
    // The window is rows 0 to 5 and columns 0 to 9, so row 0 is blanked with 0x70 and row 5 takes
    // row 4's 'E'.
    int10(0x0701, 0x7000, 0x0000, 0x0509);  // down 1
    EXPECT_EQ(pc_cell(0, 0), 0x7020);
    EXPECT_EQ(pc_lo(pc_cell(1, 0)), 'A');
    EXPECT_EQ(pc_lo(pc_cell(5, 9)), 'E');
}

TEST_F(PcBios, ScrollByZeroOrMoreThanTheHeightBlanksAll) {
    for (int lines : {0, 9}) {
        letter_rows();
        // The window holds only 3 rows, so a count of 0 and a count of 9 both blank it, while row
        // 3 outside it keeps 'D'.
        int10(static_cast<uint16_t>(0x0600 | lines), 0x4E00, 0x0000, 0x0203);
        for (int r = 0; r <= 2; ++r)
            for (int c = 0; c <= 3; ++c) EXPECT_EQ(pc_cell(r, c), 0x4E20) << lines;
        EXPECT_EQ(pc_lo(pc_cell(3, 0)), 'D');
    }
}

TEST_F(PcBios, NoEgaNoMultitasker) {
    PcRegs r = int10(0x1200, 0x0010);
    EXPECT_EQ(r.bx, 0x0010);
    // The sixth argument seeds ES; function FEh hands it back until a multitasker segment is set,
    // and after that returns that segment.
    auto shadow_seg = [] { return pc_call(pc_int10, 0xFE00, 0, 0, 0, 0xB800).es; };
    EXPECT_EQ(shadow_seg(), 0xB800);
    EXPECT_EQ(pc_lo(int21(0x2B01, 0x4445, 0x5351).ax), 0xFF);
    pc_set_multitasker(0x1000);
    EXPECT_NE(pc_lo(int21(0x2B01, 0x4445, 0x5351).ax), 0xFF);
    // With a multitasker present, function 2Bh with a year in CX returns AL 0xFF.
    EXPECT_EQ(pc_lo(int21(0x2B00, 1993, 0x0101).ax), 0xFF);  // a real date: refused
    EXPECT_EQ(shadow_seg(), 0x1000);
    pc_set_ega(1);
    EXPECT_EQ(pc_hi(int10(0x1200, 0x0010).bx), 1);
    pc_set_display_code(-1);
    // With display code -1, AX comes back as 0x1A00, so AL no longer echoes 0x1A.
    EXPECT_EQ(int10(0x1A00).ax, 0x1A00);
}

TEST_F(PcBios, ColourStatusPortShowsBothRetraces) {
    bool horizontal = false, vertical = false, display = false;
    // Sixteen reads are enough to see bit 0 set, bit 3 set and both bits clear at least once each.
    for (int i = 0; i < 16; ++i) {
        uint8_t v = pc_inb(0x3DA);
        if (v & 0x01) horizontal = true;
        if (v & 0x08) vertical = true;
        if (!(v & 0x09)) display = true;
    }
    EXPECT_TRUE(horizontal);
    EXPECT_TRUE(vertical);
    EXPECT_TRUE(display);
}

TEST_F(PcBios, MonochromeStatusPortToggleOnlyWithHercules) {
    uint8_t first = pc_inb(0x3BA) & 0x80;
    for (int i = 0; i < 100; ++i) ASSERT_EQ(pc_inb(0x3BA) & 0x80, first);
    // The value given fills bits 4 to 6 of the status byte, and bit 7 then changes within four
    // reads.
    pc_set_hercules(0x50);
    bool changed = false;
    for (int i = 0; i < 4; ++i) {
        uint8_t v = pc_inb(0x3BA);
        EXPECT_EQ(v & 0x70, 0x50);
        if ((v & 0x80) != first) changed = true;
    }
    EXPECT_TRUE(changed);
}

TEST_F(PcBios, CrtcWordWritesSetTheCursorLines) {
    // A word write sends the register index in the low byte and its value in the high byte: 6 goes
    // to register 0Ah and 0 to register 0Bh.
    pc_outw(0x3D4, 0x060A);
    pc_outw(0x3D4, 0x000B);
    int start = -1, end = -1;
    // pc_cursor skips any output pointer that is null.
    pc_cursor(nullptr, nullptr, &start, &end);
    EXPECT_EQ(start, 6);
    EXPECT_EQ(end, 0);
    pc_outb(0x3D4, 0x0A);
    EXPECT_EQ(pc_inb(0x3D5), 6);
}

TEST_F(PcBios, TicksInTheDataArea) {
    pc_set_ticks(0x00123456);
    // The 32-bit count is split into two words: the low word at 0x6C and the high word at 0x6E.
    EXPECT_EQ(pc_bios_data_word(0x6C), 0x3456);
    EXPECT_EQ(pc_bios_data_word(0x6E), 0x0012);
    pc_tick_wait();
    EXPECT_EQ(pc_ticks(), 0x00123457u);
    // Midnight: the count starts again from 0.
    pc_set_ticks(0x1800AF);
    pc_tick_wait();
    EXPECT_EQ(pc_ticks(), 0u);
}

TEST_F(PcBios, TicksStandStillWithInterruptsOff) {
    pc_set_ticks(100);
    pc_cli();
    EXPECT_FALSE(pc_interrupts_enabled());
    pc_tick_wait();
    EXPECT_EQ(pc_bios_data_word(0x6C), 100);
    pc_sti();
    // The tick held back while interrupts were off lands on pc_sti, so the count reads 101.
    EXPECT_EQ(pc_ticks(), 101u);
}

TEST_F(PcBios, DateAndTimeStandStillWhenSet) {
    pc_set_clock(1993, 12, 31, 23, 59, 58, 99);
    for (int pass = 0; pass < 2; ++pass) {
        PcRegs d = int21(0x2A00);
        EXPECT_EQ(d.cx, 1993);
        // DH holds the month (12) and DL the day (31). For time, CH/CL hold the hour and minute
        // (0x17, 0x3B) and DH/DL the seconds and hundredths (0x3A, 0x63).
        EXPECT_EQ(d.dx, 0x0C1F);
        EXPECT_EQ(pc_lo(d.ax), 5);  // a Friday
        PcRegs t = int21(0x2C00);
        EXPECT_EQ(t.cx, 0x173B);
        EXPECT_EQ(t.dx, 0x3A63);
        pc_tick_wait();
    }
    pc_set_clock(2024, 2, 29, 0, 0, 0, 0);
    // The 2024 leap day is also checked, so the weekday count handles February 29.
    EXPECT_EQ(pc_lo(int21(0x2A00).ax), 4);  // a Thursday
}

TEST_F(PcBios, LiveDateIsPlausible) {
    PcRegs d = int21(0x2A00);
    EXPECT_GE(d.cx, 2020);
    EXPECT_GE(pc_hi(d.dx), 1);
    EXPECT_LE(pc_hi(d.dx), 12);
    PcRegs t = int21(0x2C00);
    EXPECT_LE(pc_hi(t.cx), 23);
    EXPECT_LE(pc_lo(t.dx), 99);
}

TEST_F(PcBios, DosVersionAndVectors) {
    // Function 30h returns the major version in AL: 5 by default, or whatever pc_set_dos_version
    // sets.
    EXPECT_EQ(pc_lo(int21(0x3000).ax), 5);
    pc_set_dos_version(2);
    EXPECT_EQ(pc_lo(int21(0x3000).ax), 2);
}

TEST_F(PcBios, CharacterOutputRingsTheBellAndWritesOthers) {
    // Character 7 only increments the bell count; it never writes a cell or moves the cursor.
    int21(0x0200, 0, 7);
    EXPECT_EQ(pc_bell_count(), 1);
    EXPECT_EQ(pc_cell(0, 0), 0x0720);
    int21(0x0200, 0, 'H');
    int21(0x0200, 0, 'i');
    EXPECT_EQ(pc_cell(0, 0), 0x0748);
    EXPECT_EQ(pc_cell(0, 1), 0x0769);
    int row = -1, col = -1;
    pc_cursor(&row, &col, nullptr, nullptr);
    EXPECT_EQ(col, 2);
    // CR sends the cursor back to column 0, and LF moves it down to row 1.
    int21(0x0200, 0, '\r');
    int21(0x0200, 0, '\n');
    pc_cursor(&row, &col, nullptr, nullptr);
    EXPECT_EQ(row, 1);
    EXPECT_EQ(col, 0);
}

TEST_F(PcBios, CharacterOutputWithTheCursorOffTheScreenWritesNowhere) {
    // Row 204, column 64 is cell 0x4000: just past screen memory.
    for (uint16_t at : {uint16_t{0xCC40}, uint16_t{0xFFFF}, uint16_t{0x1950}}) {
        pc_reset();
        int10(0x0200, 0, 0, at);
        int21(0x0200, 0, 'Z');
        for (int i = 0; i < PC_SCREEN_CELLS; ++i) ASSERT_EQ(pc_screen()[i], 0x0720) << i;
        EXPECT_EQ(pc_lo(int10(0x0F00).ax), 3);
        EXPECT_EQ(pc_bios_data_byte(0x84), 24);
        int row = -1;
        pc_cursor(&row, nullptr, nullptr, nullptr);
        EXPECT_EQ(row, 24);  // back on the last row, as after a scroll
    }
}

TEST_F(PcBios, SpeakerGateCountsTones) {
    uint8_t before = pc_inb(0x61);
    // 0xB6 selects channel 2, after which the divisor is written to port 0x42 low byte first.
    pc_outb(0x43, 0xB6);
    pc_outb(0x42, 0x34);
    pc_outb(0x42, 0x12);
    EXPECT_EQ(pc_tone_divisor(), 0x1234);
    // Setting bits 0 and 1 starts a tone; writing them again while they are already on does not
    // count a second tone, so the total stays 1.
    pc_outb(0x61, static_cast<uint8_t>(before | 3));
    pc_outb(0x61, static_cast<uint8_t>(before | 3));  // already on
    pc_outb(0x61, before);
    EXPECT_EQ(pc_tone_count(), 1);
}

}  // namespace
