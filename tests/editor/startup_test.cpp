// Start-up, the main screen, the bar after each handler, and the exit.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <ostream>

#include "tests/editor/editor_fixture.h"
#include "toolkit/menurecs.h"
#include "toolkit/video.h"
#include "toolkit/windows.h"

namespace {

using Startup = EditorTest;

// The row of the main menu's interior (0-9) that holds the bar, or -1.
int bar_row(const Snap& s) {
    int found = -1;
    for (int r = 0; r < 10; ++r)
        if (s.attr(6 + r, 29) == 0x71) found = found == -1 ? r : -2;
    return found;
}

TEST_F(Startup, MainScreenAsDrawn) {
    put_file("QUILLET.CFG", settings_file(example_lines()));
    int quit = key(key_char('q'));
    ASSERT_EQ(run(), 0);
    const Snap& s = waiting_for(quit);

    // Top line: the date at column 2, the clock at 70, light grey on blue.
    expect_texts(s, {{0, 0, "  December 12, 2026  "}, {0, 68, "  1:05 PM   "}});
    expect_attrs(s, {{0, 2, 0x1B},
                     {0, 18, 0x1B},
                     {0, 0, 0x17},
                     {0, 19, 0x17},
                     {0, 70, 0x1B},
                     {0, 77, 0x1B},
                     {0, 78, 0x17}});

    // Shaded background between the lines.
    for (int r : {1, 4, 20, 23})
        for (int c : {0, 27, 79}) EXPECT_EQ(s.at(r, c), 0x1FB0) << r << "," << c;

    // Status line.
    expect_texts(s, {{24, 0, " [Alt-X]=Quit "}, {24, 25, " Quillet v1.21 Config Utility "}});
    expect_attrs(s, {{24, 1, 0x1B}, {24, 0, 0x17}, {24, 26, 0x1F}, {24, 53, 0x1F}, {24, 54, 0x17}});

    // The menu: double frame, items indented by 5, hot keys white, the bar
    // across the 23 interior columns of the first item.
    expect_texts(s, {{5, 28, "\xC9"}, {16, 52, "\xBC"}});
    expect_attrs(s, {{5, 28, 0x19}, {16, 52, 0x19}});
    const char* items[] = {"SysOp Name", "Header Line",  "Footer Line", "ANSI File",  "ASCII File",
                           "Tag Line Path", "Clear Screen", "Information", "Write Info", "Quit"};
    for (int r = 0; r < 10; ++r) EXPECT_EQ(s.text(6 + r, 34, static_cast<int>(std::strlen(items[r]))), items[r]);
    EXPECT_EQ(bar_row(s), 0);
    expect_attr_spans(s, {{6, 29, 51, 0x71, "bar"}});
    expect_attrs(s, {{7, 34, 0x1F},  // H of Header Line
                     {7, 35, 0x1B},
                     {9, 34, 0x1B},  // A of ANSI File; its hot key is the N
                     {9, 35, 0x1F},
                     {7, 29, 0x1B}});  // the indent belongs to the item

    // Shadow: two columns at the right, one row below, the shading kept.
    expect_texts(s, {{6, 53, "\xB0"}, {16, 54, "\xB0"}, {17, 30, "\xB0"}, {5, 53, "\xB0"}, {17, 29, "\xB0"}});
    expect_attrs(s, {{6, 53, 0x07}, {16, 54, 0x07}, {17, 30, 0x07}, {5, 53, 0x1F}, {17, 29, 0x1F}});
    EXPECT_TRUE(s.cursor_hidden());
}

TEST_F(Startup, ExitPutsBackScreenCursorAndMouse) {
    put_file("QUILLET.CFG", settings_file(example_lines()));
    video_init();
    video_put_string(3, 0, 0x4E, "what was there before");
    video_set_cursor_pos(3, 7);
    pc_mouse_install();
    Snap before = snap_now();
    int quit = key(key_char('q'));
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(snap_now(), before);
    EXPECT_FALSE(snap_now().cursor_hidden());
    int x = 0, y = 0, shown = 0;
    pc_mouse_state(&x, &y, &shown);
    EXPECT_LT(shown, 0);
    // The run ended on the Quit key and left no toolkit record behind.
    EXPECT_EQ(seen().rbegin()->first, quit - 1);
    EXPECT_EQ(tk.window_count, 0);
    EXPECT_EQ(tk.hot_keys, nullptr);
    EXPECT_EQ(tk.menu_root, nullptr);
    EXPECT_EQ(tk.explode_count, 0);
    EXPECT_EQ(tk.idle_hook, nullptr);
}

// The settings are read before anything shows: when the screen opens they
// are there and the screen has not been touched.
Settings seen_at_open;
bool screen_untouched;
bool open_ok(bool ok) {
    seen_at_open = editor_values();
    screen_untouched = tk.window_count == 0 && pc_cell(12, 40) == 0x0720;
    return ok;
}
bool opens() { return open_ok(true); }
bool fails_to_open() { return open_ok(false); }

TEST_F(Startup, SettingsLoadedBeforeTheScreenOpens) {
    put_file("QUILLET.CFG", settings_file(example_lines()));
    key(key_char('q'));
    ASSERT_EQ(editor_run(opens), 0);
    EXPECT_STREQ(seen_at_open.sysop_name, "Ada Quill\n");
    EXPECT_STREQ(seen_at_open.clear_screen, "YES\n");
    EXPECT_TRUE(screen_untouched);
}

TEST_F(Startup, ScreenThatCannotOpenEndsWithStatusOne) {
    put_file("QUILLET.CFG", settings_file(example_lines()));
    Snap before = snap_now();
    EXPECT_EQ(editor_run(fails_to_open), 1);
    EXPECT_EQ(snap_now(), before);
    EXPECT_EQ(tk.hot_keys, nullptr);
}

// Rebinding between turns: the clock moves on to a shorter time.
void one_pm() { pc_set_clock(2026, 12, 12, 13, 0, 0, 0); }

TEST_F(Startup, ClockRunsInDialogsAndIsBlankPadded) {
    pc_set_clock(2026, 12, 12, 12, 59, 0, 0);
    key_hotkey_set(KEY_F11, one_pm, 0);
    put_file("QUILLET.CFG", settings_file(example_lines()));
    int in_menu = key(key_char('s'));
    int in_dialog = key(KEY_F11);
    int after = key(KEY_ENTER);
    key(key_char('q'));
    ASSERT_EQ(run(), 0);
    expect_texts(waiting_for(in_menu), {{0, 70, "12:59 PM"}});
    expect_texts(waiting_for(in_dialog), {{0, 70, "12:59 PM"},
                                          {18, 5, "\xd5"}});  // the dialog is open
    const Snap& s = waiting_for(after);
    expect_texts(s, {{0, 70, "1:00 PM "}});
    expect_attrs(s, {{0, 77, 0x1B}});
}

// The clock rests until its minute turns, and shows the new one then.
TEST_F(Startup, ClockWakesWhenTheMinuteTurns) {
    pc_set_clock(2026, 12, 12, 12, 59, 42, 30);
    editor_clock();
    EXPECT_EQ(tk.idle_rest_ms, 17700u);
    expect_texts(snap_now(), {{0, 70, "12:59 PM"}});
    pc_set_clock(2026, 12, 12, 13, 0, 0, 0);
    editor_clock();
    EXPECT_EQ(tk.idle_rest_ms, 60000u);
    expect_texts(snap_now(), {{0, 70, "1:00 PM "}});
}

struct BarCase {
    const char* what;
    std::vector<uint16_t> keys;  // open the handler and close it again
    int bar;                     // menu row of the bar afterwards
};
void PrintTo(const BarCase& c, std::ostream* os) { *os << c.what; }

class BarMovesOn : public EditorTest, public ::testing::WithParamInterface<BarCase> {};

TEST_P(BarMovesOn, AfterEachHandler) {
    put_file("QUILLET.CFG", settings_file(example_lines()));
    for (uint16_t k : GetParam().keys) key(k);
    int after = key(KEY_ALT_X);
    key(key_char('y'));
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(bar_row(waiting_for(after)), GetParam().bar);
}

INSTANTIATE_TEST_SUITE_P(
    Items, BarMovesOn,
    ::testing::Values(BarCase{"sysop", {key_char('s'), KEY_ENTER}, 1},
                      BarCase{"header", {key_char('h'), KEY_ENTER}, 2},
                      BarCase{"footer", {key_char('f'), KEY_ENTER}, 3},
                      BarCase{"ansi", {key_char('n'), KEY_ENTER}, 4},
                      BarCase{"ascii", {key_char('a'), KEY_ENTER}, 5},
                      BarCase{"tag lines", {key_char('t'), KEY_ENTER}, 6},
                      BarCase{"clear screen", {key_char('c'), KEY_ENTER}, 7},
                      BarCase{"information", {key_char('i'), key_char('x')}, 8},
                      BarCase{"write info", {key_char('w')}, 9},
                      BarCase{"enter on the bar", {KEY_DOWN, KEY_DOWN, KEY_ENTER, KEY_ENTER}, 3},
                      BarCase{"F1 from the menu leaves the bar", {KEY_DOWN, KEY_F1, KEY_ENTER}, 1},
                      BarCase{"F1 inside a dialog", {key_char('h'), KEY_F1, key_char('x'), KEY_ENTER}, 2}),
    [](const auto& p) {
        std::string n = p.param.what;
        for (char& c : n)
            if (!isalnum(static_cast<unsigned char>(c))) c = '_';
        return n;
    });

// With an edit unsaved, Quit asks first; N ends without saving.
TEST_F(Startup, QuitItemAnsweredNEndsWithoutSaving) {
    std::string original = settings_file(example_lines());
    put_file("QUILLET.CFG", original);
    key(key_char('s'));
    keys({KEY_CTRL_U});
    text("Somebody Else");
    key(KEY_ENTER);
    key(key_char('q'));
    int answer = key(key_char('n'));
    key(key_char('y'));  // would answer another question, were there one
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(seen().rbegin()->first, answer - 1);
    EXPECT_EQ(file("QUILLET.CFG"), original);
    // Edited in memory (padded to the field's 80 positions), never written.
    Settings kept = editor_values();
    EXPECT_STREQ(text_rtrim(kept.sysop_name), "Somebody Else");
}

TEST_F(Startup, MissingFileStartsEmptyAndSavesSevenEmptyLines) {
    int menu = key(key_char('s'));
    int dialog = key(KEY_ENTER);
    keys({key_char('w'), key_char('q')});
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(bar_row(waiting_for(menu)), 0);
    expect_texts(waiting_for(dialog), {{20, 7, std::string(10, ' ')}});
    EXPECT_EQ(file("QUILLET.CFG"), settings_file({"", "", "", "", "", "", ""}));
}

TEST_F(Startup, ValuesFromTheQuilletDirectoryAreSavedHere) {
    std::string other = dir + "/board";
    ASSERT_EQ(mkdir(other.c_str(), 0755), 0);
    std::string original = settings_file(example_lines());
    put_file("board/QUILLET.CFG", original);
    setenv("QUILLET", other.c_str(), 1);
    keys({key_char('w'), key_char('q')});
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(file("QUILLET.CFG"), original);
    EXPECT_EQ(file("board/QUILLET.CFG"), original);
}

}  // namespace

namespace {

// Insert mode shows a block cursor; the shell gets back the cursor it had.
TEST_F(Startup, CursorShapeOutlivesNoDialog) {
    put_file("QUILLET.CFG", settings_file(example_lines()));
    video_init();
    video_set_cursor_pos(10, 10);
    Snap before = snap_now();
    keys({key_char('f'), KEY_INS, key_char('x'), KEY_ALT_X, key_char('y')});
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(snap_now(), before);
}

}  // namespace
