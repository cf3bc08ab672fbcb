// Screen and video access on the headless PC: initialisation and adapter
// detection, attribute mapping, the three access paths, cursor, mouse, timer
// and speaker.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>

#include "platform/pc.h"
#include "toolkit/state.h"
#include "toolkit/video.h"

namespace {

// Fixture that resets both the emulated PC and the toolkit state before every case, so adapter,
// mode, cursor and flags set by one case never leak into the next; it does not call video_init, so
// cases that need it call it themselves.
class Video : public ::testing::Test {
protected:
    void SetUp() override {
        pc_reset();
        tk_reset();
    }
};

// ---------------------------------------------------------------------------
// Initialisation and detection.

TEST_F(Video, InitOnTheColourScreen) {
    // All three flags are set beforehand so the expectations below show video_init clearing each
    // of them on a VGA colour screen, rather than merely leaving defaults; the screen itself is
    // expected at segment 0xB800 with 25 rows of 80 cells in mode 3.
    tk.video.use_bios = 1;
    tk.video.snow_check = 1;
    tk.video.map_mono = 1;
    EXPECT_EQ(video_init(), ADAPTER_VGA_COLOR);
    EXPECT_EQ(tk.video.adapter, ADAPTER_VGA_COLOR);
    EXPECT_EQ(tk.video.video_seg, 0xB800);
    EXPECT_EQ(tk.video.rows, 25);
    EXPECT_EQ(tk.video.cols, 80);
    EXPECT_EQ(tk.video.map_mono, 0);
    EXPECT_EQ(tk.video.use_bios, 0);
    EXPECT_EQ(tk.video.snow_check, 0);
    EXPECT_EQ(video_get_mode(), 3);
}

TEST_F(Video, InitOnTheMonochromeScreen) {
    // Switching the emulated mode to 7 before video_init makes it report an MDA at segment 0xB000
    // and turn monochrome mapping on.
    pc_set_video_mode(7);
    EXPECT_EQ(video_init(), ADAPTER_MDA);
    EXPECT_EQ(tk.video.video_seg, 0xB000);
    EXPECT_EQ(tk.video.map_mono, 1);
    EXPECT_EQ(video_get_mode(), 7);
    // An explicit 6,7 shape is set first, so the 11,12 read afterwards can only come from
    // video_cursor_normal choosing the monochrome scan lines.
    video_set_cursor_shape(6, 7);
    video_cursor_normal();
    int start, end;
    pc_cursor(nullptr, nullptr, &start, &end);
    EXPECT_EQ(start, 11);
    EXPECT_EQ(end, 12);
    // Back to colour: the VGA answers again.
    pc_set_video_mode(3);
    // Called again after the mode change, video_init must detect afresh and switch mapping off, so
    // nothing from the first call sticks.
    EXPECT_EQ(video_init(), ADAPTER_VGA_COLOR);
    EXPECT_EQ(tk.video.map_mono, 0);
}

// Each case pairs a BIOS row byte with the rows expected: 24, 42, 49 and 59 give one more (25, 43,
// 50, 60), while every other byte tried, including 0, 23, 25, 43 and 255, falls back to 25.
TEST_F(Video, RowsFromTheBiosRowByte) {
    struct Case {
        int byte, rows;
    } cases[] = {{24, 25}, {42, 43}, {49, 50}, {59, 60}, {0, 25}, {23, 25},
                 {25, 25}, {43, 25}, {255, 25}};
    for (const Case& c : cases) {
        // Both resets run per case because the fixture's SetUp runs only once for the whole loop.
        pc_reset();
        tk_reset();
        pc_set_rows_byte(static_cast<uint8_t>(c.byte));
        video_init();
        EXPECT_EQ(tk.video.rows, c.rows) << "row byte " << c.byte;
    }
}

// With the multitasker query off, video_init is expected to keep the plain 0xB800 segment and
// leave the flag off.
TEST_F(Video, InitWithoutMultitaskerQueryKeepsTheSegment) {
    tk.video.query_multitasker = 0;
    video_init();
    EXPECT_EQ(tk.video.video_seg, 0xB800);
    EXPECT_EQ(tk.video.query_multitasker, 0);
}

TEST_F(Video, MultitaskerShadowBufferReplacesTheSegment) {
    // The emulated multitasker answers with 0x2345, which video_init must adopt as its screen
    // segment.
    pc_set_multitasker(0x2345);
    video_init();
    EXPECT_EQ(tk.video.video_seg, 0x2345);
    // Only the toolkit is reset here, so the multitasker is still present; the 0xB800 result then
    // shows that the cleared query flag alone stops the lookup.
    tk_reset();
    tk.video.query_multitasker = 0;
    video_init();
    EXPECT_EQ(tk.video.video_seg, 0xB800);
}

// Maps each display combination code to the adapter expected: 0 means no adapter, and the codes 3,
// 6, 9, 13 and 0xFF, which have no entry of their own, all come out as CGA.
TEST_F(Video, AdapterFromTheDisplayCombinationCode) {
    struct Case {
        int code;
        int16_t adapter;
    } cases[] = {{0, ADAPTER_NONE},       {1, ADAPTER_MDA},        {2, ADAPTER_CGA},
                 {3, ADAPTER_CGA},        {4, ADAPTER_EGA_COLOR},  {5, ADAPTER_EGA_MONO},
                 {6, ADAPTER_CGA},        {7, ADAPTER_VGA_MONO},   {8, ADAPTER_VGA_COLOR},
                 {9, ADAPTER_CGA},        {10, ADAPTER_MCGA_COLOR}, {11, ADAPTER_MCGA_MONO},
                 {12, ADAPTER_MCGA_COLOR}, {13, ADAPTER_CGA},      {0xFF, ADAPTER_CGA}};
    for (const Case& c : cases) {
        pc_reset();
        pc_set_display_code(c.code);
        EXPECT_EQ(video_detect_adapter(), c.adapter) << "display code " << c.code;
    }
}

// With no display combination code (-1), detection falls back to the EGA probe and then to the
// equipment word: in these cases ega 1 gives EGA mono and ega 0 gives EGA colour, while with ega
// -1 equipment bits 5..4 of 01, 10 and 11 give CGA, CGA and MDA, and 00 gives none.
TEST_F(Video, AdapterWithoutDisplayCombination) {
    struct Case {
        int ega;
        uint16_t equipment;
        int16_t adapter;
    } cases[] = {
        {1, 0x0020, ADAPTER_EGA_MONO},  {0, 0x0030, ADAPTER_EGA_COLOR},
        {-1, 0x0010, ADAPTER_CGA},      {-1, 0x0020, ADAPTER_CGA},
        {-1, 0x0030, ADAPTER_MDA},      {-1, 0x0000, ADAPTER_NONE},
        {-1, 0xFFCF, ADAPTER_NONE},  // only bits 4 and 5 count
    };
    for (const Case& c : cases) {
        pc_reset();
        pc_set_display_code(-1);
        pc_set_ega(c.ega);
        pc_set_equipment(c.equipment);
        EXPECT_EQ(video_detect_adapter(), c.adapter)
            << "ega " << c.ega << " equipment " << c.equipment;
    }
}

// Each Hercules identity must be found both when the MDA comes from the equipment word and when it
// comes from display code 1: 0x00 gives plain Hercules, 0x10 the Plus, and 0x50 or 0x70 the
// InColor.
TEST_F(Video, HerculesFoundOnlyBehindAnMda) {
    struct Case {
        int id;
        int16_t adapter;
    } cases[] = {{0x00, ADAPTER_HERC}, {0x10, ADAPTER_HERC_PLUS}, {0x50, ADAPTER_HERC_INCOLOR},
                 {0x70, ADAPTER_HERC_INCOLOR}};
    for (const Case& c : cases) {
        pc_reset();
        pc_set_display_code(-1);
        pc_set_equipment(0x0030);
        pc_set_hercules(c.id);
        EXPECT_EQ(video_detect_adapter(), c.adapter) << c.id;
        pc_set_display_code(1);  // MDA by display code: the same check
        EXPECT_EQ(video_detect_adapter(), c.adapter) << c.id;
    }
    // After a reset the machine reports a VGA colour adapter, and a Hercules card set behind it
    // must not change that answer.
    pc_reset();
    pc_set_hercules(0x10);  // a colour card never looks for one
    EXPECT_EQ(video_detect_adapter(), ADAPTER_VGA_COLOR);
    pc_set_display_code(-1);
    pc_set_equipment(0x0030);
    pc_set_hercules(-1);  // status bit steady: a plain MDA
    EXPECT_EQ(video_detect_adapter(), ADAPTER_MDA);
}

// ---------------------------------------------------------------------------
// Attributes.

TEST_F(Video, MonochromeMapping) {
    // Every mapped output here is 0x07, 0x0F or 0x70, with 0x80 kept when the input blinks: 0x9E
    // gives 0x8F and 0xE1 gives 0xF0.
    struct Case {
        int16_t in, out;
    } cases[] = {{0x1E, 0x0F}, {0x70, 0x70}, {0x2F, 0x70}, {0x4F, 0x0F}, {0x08, 0x07},
                 {0x9E, 0x8F}, {0x3A, 0x70}, {0xE1, 0xF0}, {0x07, 0x07}, {0x0F, 0x0F},
                 {0x18, 0x07}, {0x00, 0x07}};
    tk.video.map_mono = 1;
    for (const Case& c : cases) EXPECT_EQ(video_map_attr(c.in), c.out) << std::hex << c.in;
    // Every byte value is mapped twice; a mapped attribute must come back unchanged, so attributes
    // already mapped can be mapped again without drift.
    for (int a = 0; a < 256; ++a) {
        auto once = video_map_attr(static_cast<int16_t>(a));
        EXPECT_EQ(video_map_attr(once), once) << "not idempotent at " << a;
    }
    // With mapping off the same inputs pass through as given.
    tk.video.map_mono = 0;
    for (const Case& c : cases) EXPECT_EQ(video_map_attr(c.in), c.in);
}

TEST_F(Video, ReverseSwapsColoursKeepingBlinkAndIntensity) {
    // The three foreground bits trade places with the three background bits while bits 7 and 3
    // stay put: 0x1E (background 1, bright foreground 6) becomes 0x69 (background 6, bright
    // foreground 1), and 0xF0 becomes 0x87, keeping only its blink.
    struct Case {
        int16_t in, out;
    } cases[] = {{0x1E, 0x69}, {0x71, 0x17}, {0x19, 0x19}, {0x07, 0x70}, {0x8C, 0xC8},
                 {0xF0, 0x87}};
    for (const Case& c : cases) EXPECT_EQ(video_reverse_attr(c.in), c.out) << std::hex << c.in;
}

// ---------------------------------------------------------------------------
// The three access paths.

enum class Path { Direct, Retrace, Bios };

// Gives the lowercase name used both for instance names and in failure messages.
const char* path_name(Path p) {
    return p == Path::Direct ? "direct" : p == Path::Retrace ? "retrace" : "bios";
}
// Googletest finds this overload by argument-dependent lookup and uses it to print a Path
// parameter in failure output instead of its raw bytes.
void PrintTo(Path p, std::ostream* os) { *os << path_name(p); }

// Runs each case once per access path: direct leaves both flags clear, retrace sets snow_check and
// BIOS sets use_bios.
class VideoPaths : public ::testing::TestWithParam<Path> {
protected:
    void SetUp() override {
        pc_reset();
        tk_reset();
        video_init();
        // The flags are set after video_init because, as the colour-screen case shows, video_init
        // clears both.
        tk.video.snow_check = GetParam() == Path::Retrace;
        tk.video.use_bios = GetParam() == Path::Bios;
    }
    // Whatever a case did, every path must leave interrupts enabled when it finishes.
    void TearDown() override {
        EXPECT_TRUE(pc_interrupts_enabled()) << "interrupts left off";
    }
};

// Reads only the cursor position; the null pointers skip the shape.
void cursor_at(int* row, int* col) { pc_cursor(row, col, nullptr, nullptr); }

TEST_P(VideoPaths, CellsStringsAndFills) {
    // The cursor is parked at 20,30 first so the check at the end can tell which primitives moved
    // it.
    video_set_cursor_pos(20, 30);
    // Cells read back with the attribute in the high byte and the character in the low byte: 0x1E
    // and 'X' (0x58) give 0x1E58, while untouched cells stay 0x0720.
    video_put_cell(1, 2, 0x1E, 'X');
    video_put_string(3, 4, 0x4F, "Hello");
    // video_fill takes the character before the attribute, unlike put_cell and put_string, so 0xB0
    // is the character and 0x2A the attribute, giving 0x2AB0.
    video_fill(5, 10, 7, 12, 0xB0, 0x2A);
    EXPECT_EQ(pc_cell(1, 2), 0x1E58);
    EXPECT_EQ(pc_cell(1, 3), 0x0720);
    EXPECT_EQ(pc_cell(3, 4), 0x4F48);
    // "Hello" spans columns 4 to 8, so column 8 holds 'o' and column 9 is untouched.
    EXPECT_EQ(pc_cell(3, 8), 0x4F6F);
    EXPECT_EQ(pc_cell(3, 9), 0x0720);
    for (int r = 5; r <= 7; ++r)
        for (int c = 10; c <= 12; ++c) EXPECT_EQ(pc_cell(r, c), 0x2AB0);
    // The cells just outside each edge of the fill stay blank, so the fill stops exactly at its
    // corners.
    EXPECT_EQ(pc_cell(5, 9), 0x0720);
    EXPECT_EQ(pc_cell(5, 13), 0x0720);
    EXPECT_EQ(pc_cell(8, 10), 0x0720);
    EXPECT_EQ(pc_cell(4, 10), 0x0720);

    int row, col;
    cursor_at(&row, &col);
    if (GetParam() == Path::Bios) {
        // Cells and strings put the cursor back; a fill leaves it on its
        // bottom-left corner.
        EXPECT_EQ(row, 7);
        EXPECT_EQ(col, 10);
    } else {
        EXPECT_EQ(row, 20);
        EXPECT_EQ(col, 30);
    }
}

TEST_P(VideoPaths, OutputIsMappedForMonochrome) {
    // With mapping on, all three primitives must map their attribute on every path: 0x1E becomes
    // 0x0F, 0x2F becomes 0x70 and the blinking 0x9E becomes 0x8F.
    tk.video.map_mono = 1;
    video_put_cell(0, 0, 0x1E, 'a');
    video_put_string(1, 0, 0x2F, "b");
    video_fill(2, 0, 2, 1, 'c', 0x9E);
    EXPECT_EQ(pc_cell(0, 0), 0x0F61);
    EXPECT_EQ(pc_cell(1, 0), 0x7062);
    EXPECT_EQ(pc_cell(2, 1), 0x8F63);
}

TEST_P(VideoPaths, SaveAndRestoreRectangleWithOutputBetween) {
    // Every cell gets its own character and attribute, with the attribute masked to 0x00..0x7F.
    for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 80; ++c)
            video_put_cell(static_cast<int16_t>(r), static_cast<int16_t>(c),
                           static_cast<int16_t>((r * 7 + c) & 0x7F),
                           static_cast<int16_t>('A' + (r + c) % 26));
    uint16_t before[25][80];
    for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 80; ++c) before[r][c] = pc_cell(r, c);

    // The rectangle spans rows 4 to 9 and columns 10 to 40, 31 cells a row, stored row by row:
    // index 0 is (4,10) and index 31 is already (5,10).
    ScreenRect* rect = video_save_rect(4, 10, 9, 40);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->top, 4);
    EXPECT_EQ(rect->left, 10);
    EXPECT_EQ(rect->bottom, 9);
    EXPECT_EQ(rect->right, 40);
    EXPECT_EQ(screen_rect_cells(rect)[0], before[4][10]);
    EXPECT_EQ(screen_rect_cells(rect)[31], before[5][10]);
    // On the BIOS path saving leaves the cursor on the bottom-right corner 9,40, the last cell it
    // moved.
    if (GetParam() == Path::Bios) {
        int row, col;
        cursor_at(&row, &col);
        EXPECT_EQ(row, 9);
        EXPECT_EQ(col, 40);
    }

    // The whole screen is overwritten, and text lands inside the saved area too, so the restore
    // must put back every saved cell, not only those that changed.
    video_fill(0, 0, 24, 79, ' ', 0x1F);
    video_put_string(6, 12, 0x4E, "in between");
    video_restore_rect(rect);

    for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 80; ++c) {
            // Inside the rectangle the original pattern must return; everywhere else the blank
            // 0x1F20 fill must remain, so the restore writes nothing outside its bounds.
            bool inside = r >= 4 && r <= 9 && c >= 10 && c <= 40;
            ASSERT_EQ(pc_cell(r, c), inside ? before[r][c] : 0x1F20)
                << path_name(GetParam()) << " at " << r << "," << c;
        }
}

TEST_P(VideoPaths, SaveAndRestoreWholeScreen) {
    // Each row gets its own attribute, r+1, and the bottom-right cell is set apart so that the
    // last index of the saved buffer can be checked.
    for (int r = 0; r < 25; ++r)
        video_put_string(static_cast<int16_t>(r), 0, static_cast<int16_t>(r + 1),
                         "The quick brown fox");
    video_put_cell(24, 79, 0x70, '#');
    uint16_t before[25][80];
    for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 80; ++c) before[r][c] = pc_cell(r, c);

    uint16_t* saved = video_save_screen();
    ASSERT_NE(saved, nullptr);
    // The whole-screen buffer is row-major with 80 cells a row, so 24*80+79 = 1999 is the last
    // cell: 0x70 with '#' (0x23).
    EXPECT_EQ(saved[24 * 80 + 79], 0x7023);
    video_fill(0, 0, 24, 79, 'x', 0x07);
    video_restore_screen(saved);
    for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 80; ++c) ASSERT_EQ(pc_cell(r, c), before[r][c]) << r << "," << c;
}

TEST_P(VideoPaths, RestoreOnTheBiosPathMapsAgain) {
    // The cell goes straight into the emulated screen memory and is saved unmapped; mapping is
    // turned on only afterwards.
    pc_screen()[0] = 0x1E41;  // colour cell placed before mapping was on
    ScreenRect* rect = video_save_rect(0, 0, 0, 0);
    ASSERT_NE(rect, nullptr);
    tk.video.map_mono = 1;
    video_restore_rect(rect);
    // Only the BIOS path maps again on restore, turning 0x1E41 into 0x0F41; the direct and retrace
    // paths put back the saved word as it was.
    EXPECT_EQ(pc_cell(0, 0), GetParam() == Path::Bios ? 0x0F41 : 0x1E41);
}

// Instantiates the suite once per path and names each instance by path_name, so failures read as
// direct, retrace or bios.
INSTANTIATE_TEST_SUITE_P(AllPaths, VideoPaths,
                         ::testing::Values(Path::Direct, Path::Retrace, Path::Bios),
                         [](const ::testing::TestParamInfo<Path>& param) {
                             return std::string(path_name(param.param));
                         });

// Where each primitive leaves the hardware cursor on the BIOS path: cells and
// strings put it back, a fill leaves it on the bottom-left corner, saving and
// restoring leave it on the last cell moved.
TEST_F(Video, BiosPathCursorEffects) {
    // The fixture does not initialise video, so video_init runs here, and use_bios is set after it
    // because video_init clears the flag.
    video_init();
    tk.video.use_bios = 1;
    int row, col;
    // Each step runs one primitive from a cursor parked at 20,30 and names where the cursor must
    // end; a lambda that captures nothing converts to the plain function pointer run.
    struct Step {
        const char* what;
        void (*run)();
        int row, col;
    } steps[] = {
        {"cell", [] { video_put_cell(3, 4, 0x07, 'a'); }, 20, 30},
        {"string", [] { video_put_string(5, 6, 0x07, "abc"); }, 20, 30},
        {"empty string", [] { video_put_string(5, 6, 0x07, ""); }, 20, 30},
        {"fill", [] { video_fill(2, 3, 4, 9, 'x', 0x07); }, 4, 3},
        {"save rect", [] { video_restore_rect(video_save_rect(6, 1, 8, 5)); }, 8, 5},
        {"screen", [] { video_restore_screen(video_save_screen()); }, 24, 79},
    };
    for (const Step& s : steps) {
        video_set_cursor_pos(20, 30);
        s.run();
        pc_cursor(&row, &col, nullptr, nullptr);
        EXPECT_EQ(row, s.row) << s.what;
        EXPECT_EQ(col, s.col) << s.what;
    }
    // The save and the restore are split here, with the cursor parked again in between, to show
    // that each alone ends on the bottom-right corner 8,5.
    video_set_cursor_pos(20, 30);
    ScreenRect* rect = video_save_rect(6, 1, 8, 5);
    ASSERT_NE(rect, nullptr);
    pc_cursor(&row, &col, nullptr, nullptr);
    EXPECT_EQ(row, 8);
    EXPECT_EQ(col, 5);
    video_set_cursor_pos(20, 30);
    video_restore_rect(rect);
    pc_cursor(&row, &col, nullptr, nullptr);
    EXPECT_EQ(row, 8);
    EXPECT_EQ(col, 5);
}

// With both flags set, the cursor shows which path each primitive took: the string leaves it at
// 2,2, while the fill moves it to its bottom-left corner 5,5, as the BIOS path does.
TEST_F(Video, WithBothFlagsSetCellPrimitivesTakeTheBiosPath) {
    video_init();
    tk.video.snow_check = 1;
    tk.video.use_bios = 1;
    video_set_cursor_pos(2, 2);
    video_put_string(0, 0, 0x07, "ab");  // retrace path: cursor untouched
    EXPECT_EQ(pc_cell(0, 1), 0x0762);
    video_fill(5, 5, 5, 6, 'z', 0x07);  // BIOS path: cursor left at 5,5
    EXPECT_EQ(pc_cell(5, 6), 0x077A);
    int row, col;
    pc_cursor(&row, &col, nullptr, nullptr);
    EXPECT_EQ(row, 5);
    EXPECT_EQ(col, 5);
}

// The BIOS cell write uses the cursor position and maps the attribute, 0x1E becoming 0x0F with 'Q'
// (0x51); the read sees the same word, and the cursor does not advance.
TEST_F(Video, BiosCellAtTheCursor) {
    video_init();
    tk.video.map_mono = 1;
    video_set_cursor_pos(3, 7);
    video_bios_write_cell('Q', 0x1E);
    EXPECT_EQ(pc_cell(3, 7), 0x0F51);
    EXPECT_EQ(video_bios_read_cell(), 0x0F51);
    int row, col;
    pc_cursor(&row, &col, nullptr, nullptr);
    EXPECT_EQ(row, 3);
    EXPECT_EQ(col, 7);
}

TEST_F(Video, RetraceFamilyMovesCells) {
    // The retrace routines address cells by linear offset, 80 to a row: 81 is (1,1), 160 is (2,0)
    // and 240 is (3,0).
    video_snow_write(81, 0x1F41);
    EXPECT_EQ(pc_cell(1, 1), 0x1F41);
    EXPECT_EQ(video_snow_read(81), 0x1F41);
    video_snow_write_string(160, 0x2E, "xyz");
    EXPECT_EQ(pc_cell(2, 0), 0x2E78);
    EXPECT_EQ(pc_cell(2, 2), 0x2E7A);
    uint16_t run[3] = {};
    // Three cells are copied out of row 2 into run and then back into row 3, so (3,2) receives
    // run[2], the 'z' cell.
    video_snow_copy_from(160, run, 3);
    EXPECT_EQ(run[1], 0x2E79);
    video_snow_copy_to(240, run, 3);
    EXPECT_EQ(pc_cell(3, 2), 0x2E7A);
    // This fixture has no TearDown check, so interrupts are checked here directly after the
    // retrace family.
    EXPECT_TRUE(pc_interrupts_enabled());
}

// ---------------------------------------------------------------------------
// Cursor.

void shape(int* start, int* end) { pc_cursor(nullptr, nullptr, start, end); }

TEST_F(Video, CursorPositionAndShapeThroughTheBios) {
    // Position and shape pass through the BIOS unchanged, so even an unusual start of 0x25 reads
    // back as written.
    video_set_cursor_pos(12, 34);
    int16_t row, col;
    video_get_cursor_pos(&row, &col);
    EXPECT_EQ(row, 12);
    EXPECT_EQ(col, 34);
    video_set_cursor_shape(0x25, 3);
    int16_t start, end;
    video_get_cursor_shape(&start, &end);
    EXPECT_EQ(start, 0x25);
    EXPECT_EQ(end, 3);
}

// Hiding stores the visible shape and sets 0x30,0. A second hide while hidden must not overwrite
// the stored 5,7 with the shape set in between, so show brings back 5,7.
TEST_F(Video, HideTwiceKeepsTheFirstRememberedShape) {
    video_init();
    video_set_cursor_shape(5, 7);
    video_cursor_hide();
    int start, end;
    shape(&start, &end);
    EXPECT_EQ(start, 0x30);
    EXPECT_EQ(end, 0);
    video_set_cursor_shape(0x20, 4);  // still hidden, another shape
    video_cursor_hide();
    EXPECT_EQ(tk.saved_cursor_start, 5);
    EXPECT_EQ(tk.saved_cursor_end, 7);
    video_cursor_show();
    shape(&start, &end);
    EXPECT_EQ(start, 5);
    EXPECT_EQ(end, 7);
}

// Show acts only on a hidden cursor: with the cursor visible at 2,9, the stored 11,12 must not be
// applied.
TEST_F(Video, ShowOnAVisibleCursorChangesNothing) {
    video_init();
    video_set_cursor_shape(2, 9);
    tk.saved_cursor_start = 11;
    tk.saved_cursor_end = 12;
    video_cursor_show();
    int start, end;
    shape(&start, &end);
    EXPECT_EQ(start, 2);
    EXPECT_EQ(end, 9);
}

// On a Hercules Plus, hiding is expected to use a start of 0x3F instead of the 0x30 seen before.
TEST_F(Video, HerculesHidesWithAllBits) {
    video_init();
    tk.video.adapter = static_cast<uint8_t>(ADAPTER_HERC_PLUS);
    video_cursor_hide();
    int start, end;
    shape(&start, &end);
    EXPECT_EQ(start, 0x3F);
    EXPECT_EQ(end, 0);
}

TEST_F(Video, NormalAndBlockCursorByAdapter) {
    // Each case gives the normal and block shapes expected for an adapter and row count: CGA, VGA
    // colour and a 25-row EGA use 6,7 and 1,7; an EGA in 43 rows uses 6,0 and 0,10; MDA, VGA mono,
    // Hercules and MCGA colour use 11,12 and 1,12.
    struct Case {
        int16_t adapter;
        int rows;
        int normal_start, normal_end, block_start, block_end;
    } cases[] = {
        {ADAPTER_CGA, 25, 6, 7, 1, 7},       {ADAPTER_VGA_COLOR, 25, 6, 7, 1, 7},
        {ADAPTER_VGA_COLOR, 50, 6, 7, 1, 7}, {ADAPTER_EGA_COLOR, 25, 6, 7, 1, 7},
        {ADAPTER_EGA_COLOR, 43, 6, 0, 0, 10}, {ADAPTER_MDA, 25, 11, 12, 1, 12},
        {ADAPTER_VGA_MONO, 25, 11, 12, 1, 12}, {ADAPTER_HERC, 25, 11, 12, 1, 12},
        {ADAPTER_MCGA_COLOR, 25, 11, 12, 1, 12},
    };
    for (const Case& c : cases) {
        pc_reset();
        tk_reset();
        video_init();
        // The adapter and rows are forced after video_init, so the shape choice is checked without
        // the emulated hardware having to match.
        tk.video.adapter = static_cast<uint8_t>(c.adapter);
        tk.video.rows = static_cast<uint8_t>(c.rows);
        video_cursor_hide();  // both first show a hidden cursor
        video_cursor_normal();
        int start, end;
        shape(&start, &end);
        EXPECT_EQ(start, c.normal_start) << "adapter " << c.adapter << " rows " << c.rows;
        EXPECT_EQ(end, c.normal_end) << "adapter " << c.adapter << " rows " << c.rows;
        video_cursor_block();
        shape(&start, &end);
        EXPECT_EQ(start, c.block_start) << "adapter " << c.adapter << " rows " << c.rows;
        EXPECT_EQ(end, c.block_end) << "adapter " << c.adapter << " rows " << c.rows;
    }
}

// The EGA block cursor must reach the CRT controller whose port the BIOS data area names; in mode
// 7 that is 3B4h, and reading index 0x0B back through 3B5h gives the block end of 10.
TEST_F(Video, EgaCursorGoesToTheControllerNamedInTheDataArea) {
    pc_set_video_mode(7);  // controller at 3B4h
    video_init();
    tk.video.adapter = static_cast<uint8_t>(ADAPTER_EGA_COLOR);
    tk.video.rows = 43;
    video_cursor_block();
    pc_outb(0x3B4, 0x0B);
    EXPECT_EQ(pc_inb(0x3B5), 10);
}

// ---------------------------------------------------------------------------
// Mouse.

TEST_F(Video, MouseInitWithAndWithoutDriver) {
    // Without a driver mouse_init returns 0 and leaves the mode 0; with the driver installed it
    // returns nonzero and starts in MOUSE_KEYS.
    EXPECT_EQ(mouse_init(), 0);
    EXPECT_EQ(tk.mouse_mode, 0);
    pc_mouse_install();
    EXPECT_NE(mouse_init(), 0);
    EXPECT_EQ(tk.mouse_mode, MOUSE_KEYS);
}

// Under DOS 1 the driver is not asked, so no mouse is reported even though one is installed; under
// DOS 2 the interrupt vector decides, and after a reset it is empty, so no mouse again.
TEST_F(Video, MouseInitByDosVersion) {
    pc_mouse_install();
    pc_set_dos_version(1);
    EXPECT_EQ(mouse_init(), 0);
    EXPECT_EQ(tk.mouse_mode, 0);
    pc_set_dos_version(2);  // vector set: the driver is asked
    EXPECT_NE(mouse_init(), 0);
    tk_reset();
    pc_reset();
    pc_set_dos_version(2);  // empty vector
    EXPECT_EQ(mouse_init(), 0);
    EXPECT_EQ(tk.mouse_mode, 0);
}

TEST_F(Video, MouseSetModeClamps) {
    // Each requested mode is ignored while there is no mouse, then clamped once there is one:
    // anything below 0 becomes 0, anything above 3 becomes 3, and 0 to 3 are kept.
    struct Case {
        int16_t mode, with_mouse;
    } cases[] = {{7, 3}, {-1, 0}, {2, 2}, {3, 3}, {0, 0}, {1, 1}, {-300, 0}, {300, 3}};
    for (const Case& c : cases) {
        pc_reset();
        tk_reset();
        mouse_set_mode(c.mode);
        EXPECT_EQ(tk.mouse_mode, 0) << "no mouse, mode " << c.mode;
        pc_mouse_install();
        mouse_init();
        mouse_set_mode(c.mode);
        EXPECT_EQ(tk.mouse_mode, c.with_mouse) << "mode " << c.mode;
    }
    // Once set to 0 it stays 0.
    pc_reset();
    tk_reset();
    pc_mouse_install();
    mouse_init();
    // Mode 0 is expected to stick: a later request for 3 leaves it at 0.
    mouse_set_mode(0);
    mouse_set_mode(3);
    EXPECT_EQ(tk.mouse_mode, 0);
}

TEST_F(Video, MousePositionsInCells) {
    // After init the pointer starts at cell 12,40, and cells convert at 8 units each by default:
    // cell 3,70 is x 560 and y 24.
    pc_mouse_install();
    mouse_init();
    int16_t buttons, row, col;
    mouse_get_state(&buttons, &row, &col);
    EXPECT_EQ(row, 12);
    EXPECT_EQ(col, 40);
    mouse_move_to(3, 70);
    mouse_get_state(&buttons, &row, &col);
    EXPECT_EQ(row, 3);
    EXPECT_EQ(col, 70);
    EXPECT_EQ(buttons, 0);
    int x, y;
    pc_mouse_state(&x, &y, nullptr);
    EXPECT_EQ(x, 560);
    EXPECT_EQ(y, 24);

    // Button mask 2 is pressed at 9,20 and released at 10,21, so button 1 reports one release at
    // the last release position. Asking again reports none, because the count is consumed by the
    // query, and button 0 was never released.
    pc_mouse_event(9, 20, 2);
    pc_mouse_event(10, 21, 0);
    int16_t count;
    mouse_button_release(1, &buttons, &count, &row, &col);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(row, 10);
    EXPECT_EQ(col, 21);
    mouse_button_release(1, &buttons, &count, &row, &col);
    EXPECT_EQ(count, 0);
    mouse_button_release(0, &buttons, &count, &row, &col);
    EXPECT_EQ(count, 0);
}

// With 16 units a row and 4 a column, cell 5,6 becomes y 80 and x 24, and reading the state
// divides back to 5,6.
TEST_F(Video, MouseUnitSizesDivide) {
    pc_mouse_install();
    mouse_init();
    tk.video.mouse_row_px = 16;
    tk.video.mouse_col_px = 4;
    mouse_move_to(5, 6);  // 80 units down, 24 across
    int x, y;
    pc_mouse_state(&x, &y, nullptr);
    EXPECT_EQ(x, 24);
    EXPECT_EQ(y, 80);
    int16_t buttons, row, col;
    mouse_get_state(&buttons, &row, &col);
    EXPECT_EQ(row, 5);
    EXPECT_EQ(col, 6);
}

TEST_F(Video, ClearButtonsForgetsEarlierClicks) {
    pc_mouse_install();
    mouse_init();
    // One click per button is recorded and then cleared; afterwards neither button reports a
    // release, and the driver itself, asked through pc_call on int 33h with 5 and 0, returns 0 in
    // bx.
    pc_mouse_event(1, 1, 1);
    pc_mouse_event(1, 1, 0);
    pc_mouse_event(1, 1, 2);
    pc_mouse_event(1, 1, 0);
    mouse_clear_buttons();
    int16_t buttons, count, row, col;
    for (int16_t b = 0; b < 2; ++b) {
        mouse_button_release(b, &buttons, &count, &row, &col);
        EXPECT_EQ(count, 0);
    }
    EXPECT_EQ(pc_call(pc_int33, 5, 0).bx, 0);
}

TEST_F(Video, ShowHideAndTextPointer) {
    pc_mouse_install();
    mouse_init();
    // The driver's visibility counter is expected at 0 after show and at -1 after hide; the text
    // pointer's type and both masks must reach the driver unchanged.
    mouse_show();
    int shown;
    pc_mouse_state(nullptr, nullptr, &shown);
    EXPECT_EQ(shown, 0);
    mouse_hide();
    pc_mouse_state(nullptr, nullptr, &shown);
    EXPECT_EQ(shown, -1);
    mouse_set_text_pointer(0, 0xFFFF, 0x7700);
    int type;
    uint16_t screen_mask, pointer_mask;
    pc_mouse_pointer(&type, &screen_mask, &pointer_mask);
    EXPECT_EQ(type, 0);
    EXPECT_EQ(screen_mask, 0xFFFF);
    EXPECT_EQ(pointer_mask, 0x7700);
}

// ---------------------------------------------------------------------------
// Timer, speaker and DOS output.

TEST_F(Video, TicksAndDelay) {
    // Starting at 0x0001FFFE, five ticks cross into the next high word and end at 0x00020003; zero
    // and negative delays then wait no ticks at all.
    pc_set_ticks(0x0001FFFE);
    EXPECT_EQ(timer_ticks(), 0x0001FFFEu);
    timer_delay(5);  // across a change of the high word
    EXPECT_EQ(timer_ticks(), 0x00020003u);
    timer_delay(0);
    timer_delay(-4);
    EXPECT_EQ(timer_ticks(), 0x00020003u);
    EXPECT_TRUE(pc_interrupts_enabled());
}

TEST_F(Video, DelayEndsAtMidnight) {
    // Starting three ticks before 0x1800B0, a ten-tick delay must end with the count wrapped below
    // 10 rather than wait on past that value.
    pc_set_ticks(0x1800B0 - 3);
    timer_delay(10);
    EXPECT_LT(timer_ticks(), 10u);
}

TEST_F(Video, ToneLeavesTheGateAsFound) {
    // Each starting value of port 0x61 must read back unchanged after the tone; every tone is
    // counted once, programs divisor 1193, leaves 0xB6 on port 0x43 and waits exactly its three
    // ticks.
    for (uint8_t gate : {uint8_t{0x30}, uint8_t{0x4C}, uint8_t{0x02}}) {
        pc_reset();
        pc_outb(0x61, gate);
        int tones = pc_tone_count();
        uint32_t before = timer_ticks();
        sound_tone(1193, 3);
        EXPECT_EQ(pc_inb(0x61), gate);
        EXPECT_EQ(pc_tone_count(), tones + 1);
        EXPECT_EQ(pc_tone_divisor(), 1193);
        EXPECT_EQ(pc_inb(0x43), 0xB6);
        EXPECT_EQ(timer_ticks(), before + 3);  // the tone lasts its ticks
    }
}

TEST_F(Video, DosPutcBellRings) {
    // Writing character 7 through DOS output must ring the emulated bell once.
    video_dos_putc(7);
    EXPECT_EQ(pc_bell_count(), 1);
}

}  // namespace
