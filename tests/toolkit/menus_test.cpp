/*
 * Tests the text-mode menu toolkit by defining menus with menu_begin, menu_add_item and menu_end,
 * queuing simulated keys and mouse clicks, and then checking what menu_run returns together with
 * tk_error, the open window count, the menu tree pointers and a screen snapshot. A nested
 * menu_begin after an item attaches a submenu to that item, and the matching menu_end closes it.
 * Handler and idle-hook callbacks write into namespace-scope globals that the Menus fixture
 * resets, so each test can read what was true in the middle of a run. BarMenu adds a horizontal
 * bar with two pull-downs for tests that move between submenus.
 */
#include "toolkit/menus.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/keycodes.h"
#include "platform/pc.h"
#include "tests/toolkit/menu_fixture.h"
#include "toolkit/borders.h"
#include "toolkit/keys.h"
#include "toolkit/output.h"
#include "toolkit/video.h"
#include "toolkit/windows.h"

namespace {

// Letters appended by the pull-down open callbacks log_f and log_e, so a test can check which
// pull-downs opened and in what order.
std::string log_text;
// Incremented by every handler that counts selections; reset per test in SetUp and, where a loop
// needs it, per case.
int select_calls;
// -1 means "not yet seen". It is a value that toolkit error codes and window counts compared
// against in these tests never take.
int16_t seen_help_id, seen_windows, seen_next_item_error;
// Filled by snap_once the first time the idle hook runs, so later idle turns cannot overwrite the
// picture of the first drawn state.
Screen seen_screen;

void log_f() { log_text += 'F'; }
void log_e() { log_text += 'E'; }
void count_select() { ++select_calls; }
// Records window_count while the handler runs, so a test can tell whether the menu window was
// still open at that moment (1) or was already closed (0).
void note_windows() {
    ++select_calls;
    seen_windows = tk.window_count;
}
void snap_once() {
    // Only the first call takes a snapshot, so the screen is captured after the menu's first draw
    // and before any queued key changes it.
    if (seen_screen.empty()) seen_screen = snap_screen();
}
void note_help() {
    // Keeps only the first help id seen while idling, so the test sees the id restored after the
    // handler rather than any later value.
    if (seen_help_id == -1) seen_help_id = tk.current_help_id;
}
// Stores menu_set_next_item's return code so the test can compare it with TKERR_OK or
// TKERR_NOT_FOUND after the run.
void next_is_three() { seen_next_item_error = menu_set_next_item(3); }
void next_is_unknown() { seen_next_item_error = menu_set_next_item(99); }
// Disturbs the menu's context on purpose: it opens a window of its own, clears menu_current and
// sets help id 77. The test then checks that menu_run puts its own state back.
void wander() {
    ++select_calls;
    win_open(20, 60, 23, 70, BOX_SINGLE, 0x07, 0x07);
    tk.menu_current = nullptr;
    tk.current_help_id = 77;
}

// Fixture shared by every test here; BarMenu and MenuMoves derive from it.
class Menus : public MenuToolkit {
protected:
    // The globals live at namespace scope and outlive a test, so each must be reset here or one
    // test's values would leak into the next.
    void SetUp() override {
        MenuToolkit::SetUp();
        log_text.clear();
        select_calls = 0;
        seen_help_id = seen_windows = seen_next_item_error = -1;
        seen_screen.clear();
    }

    // The editor's main menu, items without handlers.
    static void editor_menu() {
        // Builds a ten-item vertical list in a double-bordered window spanning rows 5 to 16 and
        // columns 28 to 52. Items sit on rows 0 to 9 at column 0 and carry tags 1 to 10. Each hot
        // key is a letter of its item's text.
        static const char* const texts[] = {"SysOp Name", "Header Line", "Footer Line",
                                            "ANSI File",  "ASCII File",  "Tag Line Path",
                                            "Clear Screen", "Information", "Write Info",
                                            "Quit"};
        static const char hotkeys[] = "SHFNATCIWQ";
        ASSERT_EQ(menu_begin(5, 28, 16, 52, BOX_DOUBLE, 0x19, 0x19, nullptr), 0);
        for (int i = 0; i < 10; ++i)
            ASSERT_EQ(menu_add_item(static_cast<int16_t>(i), 0, texts[i], hotkeys[i],
                                    static_cast<int16_t>(i + 1), 0, nullptr, 0, 0),
                      0);
        // Arguments after the type: bar width 25, text indent 5, then the text, hot-key, disabled
        // and bar attributes. The first argument makes tag 1 the initial bar item.
        ASSERT_EQ(menu_end(1, MENU_VERTICAL, 25, 5, 0x1B, 0x1F, 0x00, 0x71), 0);
    }

    // Queues the keys at once, in order, ahead of the run.
    static void type(std::initializer_list<uint16_t> keys) {
        for (uint16_t k : keys) pc_type_key(k);
    }
};

// --- drawing -----------------------------------------------------------------

TEST_F(Menus, EditorMenuCutsTheBarToTheInteriorAndShowsTheHotKey) {
    // The snapshot is taken on the first idle turn. Esc is queued to arrive later, so the run is
    // still waiting when the screen is captured.
    editor_menu();
    tk.idle_hook = snap_once;
    pc_type_key_after(KEY_ESC, 1);
    EXPECT_EQ(menu_run(), -1);
    ASSERT_FALSE(seen_screen.empty());
    // The snapshot is 80 cells per row, with the attribute in the high byte and the character in
    // the low byte.
    auto at = [](int row, int col) { return seen_screen[static_cast<size_t>(row * 80 + col)]; };

    // The bar on "SysOp Name", screen row 6: columns 29 to 51 only.
    EXPECT_EQ(at(6, 28) & 0xFF, 0xBA);  // the border is left alone
    // Screen row 6 is the window's top row 5 plus the border. Columns 29 to 51 are the 23 interior
    // columns, so the requested width of 25 was cut to 23.
    EXPECT_EQ(at(6, 52) & 0xFF, 0xBA);
    for (int col = 29; col <= 51; ++col) EXPECT_EQ(at(6, col) >> 8, 0x71) << col;
    // The indent of 5 puts the text at column 34 (29 + 5); the cells before it are blanks in the
    // bar attribute.
    EXPECT_EQ(at(6, 33), 0x7120);
    EXPECT_EQ(at(6, 34), 0x7100 | 'S');
    // "ANSI File" without the bar: text at the indent, the N in the hot-key
    // attribute, blanks up to the end of the cut bar.
    EXPECT_EQ(at(9, 29), 0x1B20);
    // Row 9 is item row 3 (tag 4). Its hot key 'N' is the second letter of the text, so column 35
    // gets the hot-key attribute 0x1F.
    EXPECT_EQ(at(9, 34), 0x1B00 | 'A');
    EXPECT_EQ(at(9, 35), 0x1F00 | 'N');
    EXPECT_EQ(at(9, 36), 0x1B00 | 'S');
    EXPECT_EQ(at(9, 51), 0x1B20);

    // Esc ended the run, closed the window and freed the tree.
    EXPECT_EQ(tk.tk_error, TKERR_ESCAPE);
    EXPECT_EQ(tk.window_count, 0);
    EXPECT_EQ(tk.menu_root, nullptr);
    EXPECT_EQ(tk.menu_current, nullptr);
}

// Each case defines and runs a fresh menu, and Esc frees the tree before the next menu_begin. With
// width 0 the indent is also forced to 0.
TEST_F(Menus, BarWidthIsCutToTheInterior) {
    // The editor's window, 23 columns inside; a width beyond 8 bits is cut
    // like any other, not first shortened to its low byte.
    struct { int16_t bar_width; int expect_width, expect_indent; } cases[] = {
        {25, 23, 5}, {23, 23, 5}, {7, 7, 5}, {0, 0, 0}, {256, 23, 5}, {300, 23, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bar_width);
        ASSERT_EQ(menu_begin(5, 28, 16, 52, BOX_DOUBLE, 0x19, 0x19, nullptr), 0);
        menu_add_item(0, 0, "Quit", 'Q', 1, 0, nullptr, 0, 0);
        ASSERT_EQ(menu_end(1, MENU_VERTICAL, c.bar_width, 5, 0x1B, 0x1F, 0x00, 0x71), 0);
        EXPECT_EQ(tk.menu_root->bar_width, c.expect_width);
        EXPECT_EQ(tk.menu_root->text_indent, c.expect_indent);
        pc_type_key(KEY_ESC);
        EXPECT_EQ(menu_run(), -1);
    }
}

// Video mode 7 makes video_init choose the monochrome mapping. Every attribute passed to menu_end
// is then mapped, and the bar attribute is derived by reversing the mapped text attribute instead
// of using the given 0x71.
TEST_F(Menus, MonochromeBarIsTheReversedTextAttribute) {
    pc_set_video_mode(7);
    video_init();
    ASSERT_EQ(tk.video.map_mono, 1);
    editor_menu();
    MenuRec* m = tk.menu_root;
    EXPECT_EQ(m->bar_attr, video_reverse_attr(m->text_attr));
    EXPECT_EQ(m->text_attr, video_map_attr(0x1B));
    EXPECT_EQ(m->hotkey_attr, video_map_attr(0x1F));
    EXPECT_EQ(m->win_attr, video_map_attr(0x19));
}

TEST_F(Menus, DisabledItemAndItemWithoutBarWidth) {
    // BOX_NONE leaves no border, so item column 3 in a window at column 2 lands on screen column
    // 5. The bar width of 0 makes the bar exactly as wide as the item's text.
    ASSERT_EQ(menu_begin(2, 2, 6, 30, BOX_NONE, 0x07, 0x07, nullptr), 0);
    menu_add_item(0, 3, "Open", 'p', 1, 0, nullptr, 0, 0);
    menu_add_item(1, 3, "Gone", 'G', 2, ITEM_DISABLED, nullptr, 0, 0);
    menu_add_item(2, 3, "case", 'C', 3, 0, nullptr, 0, 0);
    menu_end(1, MENU_VERTICAL, 0, 4, 0x0A, 0x0E, 0x08, 0x70);
    EXPECT_EQ(tk.menu_root->text_indent, 0);  // no indent without a bar width
    tk.idle_hook = snap_once;
    pc_type_key_after(KEY_ESC, 1);
    menu_run();
    auto at = [](int row, int col) { return seen_screen[static_cast<size_t>(row * 80 + col)]; };
    // No border: the interior starts at the window's corner.
    EXPECT_EQ(at(2, 5), 0x7000 | 'O');
    EXPECT_EQ(at(2, 8), 0x7000 | 'n');
    EXPECT_EQ(at(2, 9), 0x0720);  // the bar is as wide as the text
    // The disabled item is drawn wholly in the disabled attribute 0x08, its hot key included.
    EXPECT_EQ(at(3, 5), 0x0800 | 'G');
    EXPECT_EQ(at(3, 6), 0x0800 | 'o');
    // Hot key 'C' does not match "case" in letter case: nothing highlighted.
    for (int col = 5; col <= 8; ++col) EXPECT_EQ(at(4, col) >> 8, 0x0A) << col;
}

// --- moves -------------------------------------------------------------------

// A grid of uneven items (tags 1 to 8), centres in brackets:
//   row 0: Alpha [2]      Bravo [14]    Charlie [27]
//   row 1:    Delta [6]           Echo [22]
//   row 2: Foxtrot [3]  Golf [12]           Hotel [32]
struct MoveCase {
    // Name shown by PrintTo and used as the instantiated test's name.
    const char* name;
    int16_t start;
    // Keys pressed before Enter; zero entries are skipped, so fewer than three keys can be given.
    uint16_t keys[3];
    unsigned disabled;  // bit n: tag n disabled
    // Tag that menu_run must return once Enter selects the item under the bar.
    int16_t expect;
};
// Makes gtest print only the case name instead of dumping the struct's bytes.
void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

class MenuMoves : public Menus, public ::testing::WithParamInterface<MoveCase> {};

// All eight items get no hot key ('\0'). The menu type combines vertical and horizontal, so all
// four arrow keys move the bar.
TEST_P(MenuMoves, BarEndsOnTheItem) {
    const MoveCase& c = GetParam();
    struct { int16_t row, col; const char* text; } items[] = {
        {0, 0, "Alpha"}, {0, 12, "Bravo"}, {0, 24, "Charlie"}, {1, 4, "Delta"},
        {1, 20, "Echo"}, {2, 0, "Foxtrot"}, {2, 10, "Golf"}, {2, 30, "Hotel"},
    };
    ASSERT_EQ(menu_begin(0, 0, 6, 40, BOX_SINGLE, 0x07, 0x07, nullptr), 0);
    for (int i = 0; i < 8; ++i) {
        int16_t tag = static_cast<int16_t>(i + 1);
        // Bit n of the mask disables tag n; bit 0 is never used because tags start at 1.
        int16_t flags = (c.disabled >> tag) & 1 ? ITEM_DISABLED : 0;
        menu_add_item(items[i].row, items[i].col, items[i].text, '\0', tag, flags, nullptr, 0, 0);
    }
    ASSERT_EQ(menu_end(c.start, MENU_VERTICAL | MENU_HORIZONTAL, 0, 0, 0x07, 0x0F, 0x08, 0x70),
              0);
    for (uint16_t k : c.keys)
        if (k) pc_type_key(k);
    pc_type_key(KEY_ENTER);
    EXPECT_EQ(menu_run(), c.expect);
    EXPECT_EQ(tk.tk_error, TKERR_OK);
}

// Builds the disabled mask from tags.
constexpr unsigned bit(int tag) { return 1u << tag; }

// Centres are column + length / 2; for example Alpha at column 0 with length 5 gives 2. Down from
// Alpha (2) lands on Delta (6, distance 4) rather than Echo (22). Down from Bravo (14) ties
// between Delta and Echo at distance 8 each and takes Echo, the later item. In
// DownFromADisabledResult, Delta is disabled, so the search goes on down from Delta's centre 6 and
// reaches Foxtrot (3, distance 3) ahead of Golf (12, distance 6). In the last case only tag 5
// stays enabled, so every key brings the bar back to Echo.
INSTANTIATE_TEST_SUITE_P(
    Grid, MenuMoves,
    ::testing::Values(
        MoveCase{"DownToNearestCentre", 1, {KEY_DOWN}, 0, 4},
        MoveCase{"DownTieKeepsTheNewerItem", 2, {KEY_DOWN}, 0, 5},
        MoveCase{"DownFromTheRight", 3, {KEY_DOWN}, 0, 5},
        MoveCase{"DownTieOnTheBottomRow", 5, {KEY_DOWN}, 0, 8},
        MoveCase{"DownWrapsToTheTopRow", 8, {KEY_DOWN}, 0, 3},
        MoveCase{"UpWrapsToTheBottomRow", 1, {KEY_UP}, 0, 6},
        MoveCase{"Up", 4, {KEY_UP}, 0, 1},
        MoveCase{"NextGoesByLinearPosition", 3, {KEY_RIGHT}, 0, 4},
        MoveCase{"NextFromTheLastIsTheFirst", 8, {KEY_RIGHT}, 0, 1},
        MoveCase{"PreviousFromTheFirstIsTheLast", 1, {KEY_LEFT}, 0, 8},
        MoveCase{"Previous", 4, {KEY_LEFT}, 0, 3},
        MoveCase{"Home", 5, {KEY_HOME}, 0, 1},
        MoveCase{"End", 1, {KEY_END}, 0, 8},
        MoveCase{"DownFromADisabledResult", 1, {KEY_DOWN}, bit(4), 6},
        MoveCase{"NextSkipsDisabled", 3, {KEY_RIGHT}, bit(4) | bit(5), 6},
        MoveCase{"HomeOnADisabledFirst", 5, {KEY_HOME}, bit(1), 2},
        MoveCase{"EndOnADisabledLast", 1, {KEY_END}, bit(8), 7},
        MoveCase{"PreviousWrapsPastDisabled", 1, {KEY_LEFT}, bit(8), 7},
        MoveCase{"DisabledInitialStartsOnTheFirst", 3, {}, bit(3), 1},
        MoveCase{"EveryOtherDisabledKeepsTheBar", 5, {KEY_DOWN, KEY_RIGHT, KEY_UP},
                 0x1FE & ~bit(5), 5}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// Down and up chains that only meet disabled items, never the bar item:
// Zed -> Xray -> Yoke -> Zed ... The bar stays.
TEST_F(Menus, SearchesThroughDisabledItemsEnd) {
    // From Bar, Down reaches Xray, the only item on row 1, then Yoke, then wraps to row 0. There
    // Zed (centre 1) is nearer Yoke (centre 2) than Bar (centre 41) is. The chain then cycles
    // among disabled items, and the run must detect this and leave the bar where it was.
    ASSERT_EQ(menu_begin(0, 0, 6, 60, BOX_SINGLE, 0x07, 0x07, nullptr), 0);
    menu_add_item(0, 0, "Zed", 'z', 1, ITEM_DISABLED, nullptr, 0, 0);
    menu_add_item(0, 40, "Bar", 'b', 2, 0, nullptr, 0, 0);
    menu_add_item(1, 0, "Xray", 'x', 3, ITEM_DISABLED, nullptr, 0, 0);
    menu_add_item(2, 0, "Yoke", 'y', 4, ITEM_DISABLED, nullptr, 0, 0);
    menu_end(2, MENU_VERTICAL, 0, 0, 0x07, 0x0F, 0x08, 0x70);
    type({KEY_DOWN, KEY_UP, KEY_DOWN, KEY_ENTER});
    EXPECT_EQ(menu_run(), 2);
}

TEST_F(Menus, CursorKeysFollowTheMenuType) {
    // A horizontal bar ignores Up and Down; a vertical list Left and Right.
    struct { int16_t type; uint16_t key; int16_t expect; } cases[] = {
        {MENU_HORIZONTAL, KEY_DOWN, 1}, {MENU_HORIZONTAL, KEY_UP, 1},
        {MENU_HORIZONTAL, KEY_RIGHT, 2}, {MENU_VERTICAL, KEY_RIGHT, 1},
        {MENU_VERTICAL, KEY_LEFT, 1},   {MENU_PULLDOWN, KEY_DOWN, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.key);
        menu_begin(0, 0, 4, 40, BOX_SINGLE, 0x07, 0x07, nullptr);
        menu_add_item(0, 0, "One", 'o', 1, 0, nullptr, 0, 0);
        // For the horizontal case Two shares row 0 with One; otherwise it goes on row 1, so that
        // Down has a row to move to.
        menu_add_item(c.type == MENU_HORIZONTAL ? 0 : 1, 10, "Two", 't', 2, 0, nullptr, 0, 0);
        menu_end(1, c.type, 0, 0, 0x07, 0x0F, 0x08, 0x70);
        type({c.key, KEY_ENTER});
        EXPECT_EQ(menu_run(), c.expect);
    }
}

// --- hot keys ------------------------------------------------------------------

TEST_F(Menus, HotKeySelectsInEitherLetterCase) {
    // A hot key selects its item at once with no Enter. 'n' and 'N' both reach tag 4, "ANSI File".
    for (uint16_t key : {key_char('n'), key_char('N')}) {
        editor_menu();
        pc_type_key(key);
        EXPECT_EQ(menu_run(), 4);
        EXPECT_EQ(tk.tk_error, TKERR_OK);
    }
}

TEST_F(Menus, HotKeyNotInTheTextStillAnswers) {
    menu_begin(0, 0, 4, 40, BOX_SINGLE, 0x07, 0x07, nullptr);
    menu_add_item(0, 0, "One", 'o', 1, 0, nullptr, 0, 0);
    // The hot key is matched in either case, so 'N' answers for an item whose text holds only a
    // lowercase n.
    menu_add_item(1, 0, "ansi", 'N', 2, 0, nullptr, 0, 0);
    menu_end(1, MENU_VERTICAL, 0, 0, 0x07, 0x0F, 0x08, 0x70);
    pc_type_key(key_char('n'));
    EXPECT_EQ(menu_run(), 2);
}

// With MENU_HOTKEY_MOVES, a shared hot key moves the bar to the next matching item after it
// instead of selecting. Starting on Banana (2), 'a' goes to Avocado (3), then wraps to Apple (1),
// skipping the disabled Apricot. Odd press counts end on 3 and even counts on 1.
TEST_F(Menus, SharedHotKeyAlternatesFromTheBar) {
    for (int presses = 1; presses <= 4; ++presses) {
        SCOPED_TRACE(presses);
        menu_begin(0, 0, 5, 40, BOX_SINGLE, 0x07, 0x07, nullptr);
        menu_add_item(0, 0, "Apple", 'A', 1, 0, nullptr, 0, 0);
        menu_add_item(1, 0, "Banana", 'B', 2, 0, nullptr, 0, 0);
        menu_add_item(2, 0, "Avocado", 'A', 3, 0, nullptr, 0, 0);
        menu_add_item(3, 0, "Apricot", 'A', 4, ITEM_DISABLED, nullptr, 0, 0);
        menu_end(2, MENU_VERTICAL | MENU_HOTKEY_MOVES, 0, 0, 0x07, 0x0F, 0x08, 0x70);
        for (int i = 0; i < presses; ++i) pc_type_key(key_char('a'));
        pc_type_key(KEY_ENTER);
        EXPECT_EQ(menu_run(), presses % 2 ? 3 : 1);
    }
}

// --- Esc -------------------------------------------------------------------------

TEST_F(Menus, EscIsIgnoredAtTheTopWhenDisabled) {
    // With Esc disabled, the top-level run ignores Esc, so Down moves from tag 1 to tag 2.
    tk.esc_enabled = 0;
    editor_menu();
    type({KEY_ESC, KEY_DOWN, KEY_ENTER});
    EXPECT_EQ(menu_run(), 2);
}

// A bar menu (File, Edit with pull-downs, Help) whose pull-downs log their
// opening; items of the pull-downs are tagged 11.. and 21...
class BarMenu : public Menus {
protected:
    // Builds a bar running across columns 0 to 79. File and Edit each own a pull-down whose open
    // callback logs a letter. owner_flags is added to both owners' flags, and file_item_tag sets
    // both the tag of File's first item and that pull-down's initial item.
    static void define(int16_t owner_flags, int16_t file_item_tag = 11) {
        ASSERT_EQ(menu_begin(0, 0, 2, 79, BOX_SINGLE, 0x07, 0x07, nullptr), 0);
        menu_add_item(0, 1, "File", 'F', 1, static_cast<int16_t>(ITEM_PULLDOWN | owner_flags),
                      nullptr, 0, 0);
        // A menu_begin after the File item attaches this pull-down to File. log_f runs each time
        // it opens.
        menu_begin(1, 1, 5, 20, BOX_SINGLE, 0x07, 0x07, log_f);
        menu_add_item(0, 0, "Open", 'O', file_item_tag, 0, nullptr, 0, 0);
        menu_add_item(1, 0, "Save", 'S', 12, 0, count_select, 0, 0);
        menu_end(file_item_tag, MENU_PULLDOWN, 0, 0, 0x07, 0x0F, 0x08, 0x70);
        menu_add_item(0, 10, "Edit", 'E', 2, static_cast<int16_t>(ITEM_PULLDOWN | owner_flags),
                      nullptr, 0, 0);
        menu_begin(1, 10, 4, 30, BOX_SINGLE, 0x07, 0x07, log_e);
        menu_add_item(0, 0, "Copy", 'C', 21, 0, nullptr, 0, 0);
        menu_end(21, MENU_PULLDOWN, 0, 0, 0x07, 0x0F, 0x08, 0x70);
        menu_add_item(0, 20, "Help", 'H', 3, 0, nullptr, 0, 0);
        ASSERT_EQ(menu_end(1, MENU_HORIZONTAL, 0, 0, 0x07, 0x0F, 0x08, 0x70), 0);
    }
};

TEST_F(BarMenu, EscInAPullDownEndsOnlyThePullDown) {
    define(0);
    // Down opens File's pull-down and Esc closes only that pull-down. The two Rights then move
    // along the bar without opening Edit's pull-down, which is why only "F" is logged, and Enter
    // on Help returns 3.
    type({KEY_DOWN, KEY_ESC, KEY_RIGHT, KEY_RIGHT, KEY_ENTER});
    EXPECT_EQ(menu_run(), 3);
    EXPECT_EQ(log_text, "F");
    EXPECT_EQ(tk.window_count, 0);
}

TEST_F(BarMenu, LeftAndRightHandOverToTheNextPullDown) {
    struct { std::initializer_list<uint16_t> keys; const char* log; int16_t result; } cases[] = {
        {{KEY_DOWN, KEY_RIGHT, KEY_ESC}, "FE", 2},
        {{KEY_RIGHT, KEY_DOWN, KEY_LEFT, KEY_ESC}, "EF", 1},
        // Onto Help, which has no pull-down: the bar stops there.
        {{KEY_RIGHT, KEY_DOWN, KEY_RIGHT, KEY_ENTER}, "E", 3},
        // Left from File wraps round to Help.
        {{KEY_DOWN, KEY_LEFT, KEY_ENTER}, "F", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.log);
        log_text.clear();
        // ITEM_RETURN on the owners makes Esc in a pull-down end the whole run with the owner's
        // tag. Right or Left while a pull-down is open opens the neighbour's pull-down, as the
        // logged letters show.
        define(ITEM_RETURN);
        type(c.keys);
        EXPECT_EQ(menu_run(), c.result);
        EXPECT_EQ(log_text, c.log);
        EXPECT_EQ(tk.window_count, 0);
    }
}

TEST_F(BarMenu, SubmenuItemTaggedWithAResultCode) {
    struct { int16_t tag; int16_t result; } cases[] = {
        {MENU_RESULT_CLOSE_ALL, MENU_RESULT_CLOSE_ALL},
        {MENU_RESULT_PARENT, 1},  // the tag of the item owning the pull-down
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        // The pull-down's Open item gets a special result tag. MENU_RESULT_CLOSE_ALL comes back as
        // it is, while MENU_RESULT_PARENT becomes the owner's tag 1.
        define(0, c.tag);
        type({KEY_DOWN, KEY_ENTER});
        EXPECT_EQ(menu_run(), c.result);
        EXPECT_EQ(tk.tk_error, TKERR_OK);
        EXPECT_EQ(tk.window_count, 0);
        EXPECT_EQ(tk.menu_root, nullptr);
    }
}

TEST_F(BarMenu, HandlerItemKeepsThePullDownOpen) {
    define(ITEM_RETURN);
    // Save runs its handler and stays; Esc ends the pull-down and File's
    // ITEM_RETURN ends the bar menu.
    type({KEY_DOWN, KEY_DOWN, KEY_ENTER, KEY_ENTER, KEY_ESC});
    EXPECT_EQ(menu_run(), 1);
    EXPECT_EQ(select_calls, 2);
}

// --- selection ---------------------------------------------------------------------

TEST_F(Menus, ItemFlagsEndTheRunAfterTheHandler) {
    // windows_in_handler is the window count seen inside the handler. ITEM_CLOSE_FIRST closes the
    // menu window before the handler runs, and the other flags close it afterwards.
    struct { int16_t flags; int16_t result; int16_t windows_in_handler; } cases[] = {
        {ITEM_CLOSE_ALL, MENU_RESULT_CLOSE_ALL, 1},
        {ITEM_RETURN, 5, 1},
        {ITEM_CLOSE_FIRST, 5, 0},  // the handler runs with the window closed
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        select_calls = 0;
        menu_begin(0, 0, 4, 40, BOX_SINGLE, 0x07, 0x07, nullptr);
        menu_add_item(0, 0, "Go", 'g', 5, c.flags, note_windows, 0, 0);
        menu_end(5, MENU_VERTICAL, 0, 0, 0x07, 0x0F, 0x08, 0x70);
        pc_type_key(KEY_ENTER);
        EXPECT_EQ(menu_run(), c.result);
        EXPECT_EQ(select_calls, 1);
        EXPECT_EQ(seen_windows, c.windows_in_handler);
        EXPECT_EQ(tk.window_count, 0);
        EXPECT_EQ(tk.menu_root, nullptr);
    }
}

TEST_F(Menus, SubmenuEscStillCallsTheOwnersHandler) {
    menu_begin(0, 0, 4, 40, BOX_SINGLE, 0x07, 0x07, nullptr);
    menu_add_item(0, 0, "More", 'm', 1, 0, count_select, 0, 0);
    menu_begin(2, 2, 6, 30, BOX_SINGLE, 0x07, 0x07, nullptr);
    menu_add_item(0, 0, "Inner", 'i', 11, 0, nullptr, 0, 0);
    menu_end(11, MENU_VERTICAL, 0, 0, 0x07, 0x0F, 0x08, 0x70);
    menu_end(1, MENU_VERTICAL, 0, 0, 0x07, 0x0F, 0x08, 0x70);
    // Enter opens the submenu, the first Esc ends it and the owner's handler still runs once, and
    // the second Esc ends the top menu.
    type({KEY_ENTER, KEY_ESC, KEY_ESC});
    EXPECT_EQ(menu_run(), -1);
    EXPECT_EQ(tk.tk_error, TKERR_ESCAPE);
    EXPECT_EQ(select_calls, 1);
}

TEST_F(Menus, SetNextItemFromAHandlerMovesTheBar) {
    // Each handler runs on Enter over tag 1. It can move the bar, and the following Down and Enter
    // show where the bar stood.
    struct { Handler handler; int16_t error; int16_t result; } cases[] = {
        {next_is_three, TKERR_OK, 4},          // bar on 3, Down gives 4
        {next_is_unknown, TKERR_NOT_FOUND, 2}, // bar stays on 1, Down gives 2
    };
    for (const auto& c : cases) {
        menu_begin(0, 0, 6, 40, BOX_SINGLE, 0x07, 0x07, nullptr);
        menu_add_item(0, 0, "One", '1', 1, 0, c.handler, 0, 0);
        menu_add_item(1, 0, "Two", '2', 2, 0, nullptr, 0, 0);
        menu_add_item(2, 0, "Three", '3', 3, 0, nullptr, 0, 0);
        menu_add_item(3, 0, "Four", '4', 4, 0, nullptr, 0, 0);
        menu_end(1, MENU_VERTICAL, 0, 0, 0x07, 0x0F, 0x08, 0x70);
        type({KEY_ENTER, KEY_DOWN, KEY_ENTER});
        EXPECT_EQ(menu_run(), c.result);
        EXPECT_EQ(seen_next_item_error, c.error);
    }
}

TEST_F(Menus, HandlersFindMenuWindowAndHelpPutBack) {
    // The help record lets the run push each item's help id, taken from the last argument of
    // menu_add_item. top_index -1 afterwards shows that every push was popped.
    HelpRec help;
    tk.help_rec = &help;
    menu_begin(0, 0, 4, 40, BOX_SINGLE, 0x07, 0x07, nullptr);
    menu_add_item(0, 0, "Wander", 'w', 1, 0, wander, 0, 31);
    menu_add_item(1, 0, "Stay", 's', 2, 0, nullptr, 0, 32);
    menu_end(1, MENU_VERTICAL, 0, 0, 0x07, 0x0F, 0x08, 0x70);
    pc_type_key(KEY_ENTER);
    tk.idle_hook = note_help;
    // These keys arrive during the waits after the handler returns, so note_help first runs once
    // the menu has put back its own help id 31.
    pc_type_key_after(KEY_DOWN, 1);
    pc_type_key_after(KEY_ENTER, 2);
    EXPECT_EQ(menu_run(), 2);
    EXPECT_EQ(select_calls, 1);
    EXPECT_EQ(seen_help_id, 31);   // the handler's 77 was popped
    EXPECT_EQ(help.top_index, -1);
    // The menu window came back on top, so the bar was drawn in it.
    EXPECT_EQ(tk.window_count, 1);  // the handler's own window stays
    EXPECT_EQ(tk.active->top, 20);
    tk.help_rec = nullptr;
}

TEST_F(Menus, DescriptionOfTheBarItemIsShown) {
    menu_begin(0, 0, 6, 40, BOX_SINGLE, 0x07, 0x07, nullptr);
    menu_add_item(0, 0, "One", 'o', 1, 0, nullptr, 0, 0);
    menu_add_item(1, 0, "Two", 't', 2, 0, nullptr, 0, 0);
    menu_end(1, MENU_VERTICAL, 0, 0, 0x07, 0x0F, 0x08, 0x70);
    const char* descs[] = {"first", "2nd"};
    for (int16_t tag = 1; tag <= 2; ++tag) {
        MenuItemRec* it = menu_find_item(tag);
        ASSERT_NE(it, nullptr);
        // Descriptions are set on the finished tree through menu_find_item. Position 4,2 is inside
        // the border, which puts the text at screen row 5, column 3.
        it->description = descs[tag - 1];
        it->desc_row = 4;
        it->desc_col = 2;
        it->desc_attr = 0x0E;
    }
    tk.idle_hook = snap_once;
    pc_type_key_after(KEY_DOWN, 1);
    pc_type_key_after(KEY_ENTER, 2);
    EXPECT_EQ(menu_run(), 2);
    // While the bar was on One: its description, in its attribute.
    auto at = [](int row, int col) { return seen_screen[static_cast<size_t>(row * 80 + col)]; };
    EXPECT_EQ(at(5, 3), 0x0E00 | 'f');
    EXPECT_EQ(at(5, 7), 0x0E00 | 't');
}

// Handler that defines a complete menu while another menu is running; after that run, this menu
// becomes the tree left in tk.menu_root.
void define_and_keep() {
    menu_begin(10, 10, 14, 30, BOX_SINGLE, 0x07, 0x07, nullptr);
    menu_add_item(0, 0, "Kept", 'k', 51, 0, nullptr, 0, 0);
    menu_end(51, MENU_VERTICAL, 0, 0, 0x07, 0x0F, 0x08, 0x70);
}
void next_is_inner() { seen_next_item_error = menu_set_next_item(11); }

// Esc is disabled, and the new definition must not make the run stop counting as top-level, so Esc
// stays ignored.
TEST_F(Menus, MenuLeftDefinedByAHandlerStaysAndTheRunningTreeGoes) {
    tk.esc_enabled = 0;
    menu_begin(0, 0, 4, 40, BOX_SINGLE, 0x07, 0x07, nullptr);
    menu_add_item(0, 0, "Define", 'd', 1, 0, define_and_keep, 0, 0);
    menu_add_item(1, 0, "End", 'e', 2, 0, nullptr, 0, 0);
    menu_end(1, MENU_VERTICAL, 0, 0, 0x07, 0x0F, 0x08, 0x70);
    // Esc stays ignored: the run is still the top-level one.
    type({KEY_ENTER, KEY_ESC, KEY_DOWN, KEY_ENTER});
    EXPECT_EQ(menu_run(), 2);
    ASSERT_NE(tk.menu_root, nullptr);
    // The running tree was freed and the handler's menu stands alone as root and current, unlinked
    // from any other menu.
    EXPECT_EQ(tk.menu_root->items->tag, 51);
    EXPECT_EQ(tk.menu_root->older, nullptr);
    EXPECT_EQ(tk.menu_root->newer, nullptr);
    EXPECT_EQ(tk.menu_current, tk.menu_root);
}

TEST_F(Menus, NextItemInAnotherMenuLeavesTheBar) {
    menu_begin(0, 0, 4, 40, BOX_SINGLE, 0x07, 0x07, nullptr);
    // Tag 11 exists only in More's submenu, so menu_set_next_item succeeds but the bar stays on
    // Jump. 'z' matches nothing, and 'l' then selects Last.
    menu_add_item(0, 0, "Jump", 'j', 1, 0, next_is_inner, 0, 0);
    menu_add_item(1, 0, "More", 'm', 2, 0, nullptr, 0, 0);
    menu_begin(2, 2, 6, 30, BOX_SINGLE, 0x07, 0x07, nullptr);
    menu_add_item(0, 0, "Inner", 'i', 11, 0, nullptr, 0, 0);
    menu_end(11, MENU_VERTICAL, 0, 0, 0x07, 0x0F, 0x08, 0x70);
    menu_add_item(2, 0, "Last", 'l', 3, 0, nullptr, 0, 0);
    menu_end(1, MENU_VERTICAL, 0, 0, 0x07, 0x0F, 0x08, 0x70);
    // The tag is found, but in the submenu: the bar stays on Jump, and a
    // hot-key search from it (here for a key no item has) goes round this
    // menu and ends.
    type({KEY_ENTER, key_char('z'), key_char('l')});
    EXPECT_EQ(menu_run(), 3);
    EXPECT_EQ(seen_next_item_error, TKERR_OK);
}

// Changes two items' texts from inside a handler and marks both for redrawing.
void rename_both() {
    MenuItemRec* self = menu_find_item(1);
    MenuItemRec* other = menu_find_item(2);
    self->text = "Done";
    other->text = "New!";
    self->redraw = other->redraw = 1;
}

TEST_F(Menus, ItemsMarkedByAHandlerAreRedrawn) {
    menu_begin(0, 0, 4, 40, BOX_SINGLE, 0x07, 0x07, nullptr);
    menu_add_item(0, 0, "Rename", 'r', 1, 0, rename_both, 0, 0);
    menu_add_item(1, 0, "Old", 'o', 2, 0, nullptr, 0, 0);
    menu_end(1, MENU_VERTICAL, 0, 0, 0x07, 0x0F, 0x08, 0x70);
    pc_type_key(KEY_ENTER);
    tk.idle_hook = snap_once;
    pc_type_key_after(KEY_ESC, 1);
    EXPECT_EQ(menu_run(), -1);
    auto at = [](int row, int col) { return seen_screen[static_cast<size_t>(row * 80 + col)]; };
    // Interior row 1, column 1 is item row 0 inside the single border. "Done" fills columns 1 to 4
    // and "New!" the same columns on the next row.
    EXPECT_EQ(at(1, 1), 0x7000 | 'D');  // the selected item keeps the bar
    EXPECT_EQ(at(1, 4), 0x7000 | 'e');
    EXPECT_EQ(at(2, 1), 0x0700 | 'N');
    EXPECT_EQ(at(2, 4), 0x0700 | '!');
}

// --- errors ------------------------------------------------------------------------

TEST_F(Menus, DefinitionOrderErrors) {
    // Each call is out of order: an item with no open menu, an end with no items, and a run with
    // no defined tree.
    EXPECT_EQ(menu_add_item(0, 0, "x", 'x', 1, 0, nullptr, 0, 0), TKERR_NO_MENU_BEGIN);
    EXPECT_EQ(tk.tk_error, TKERR_NO_MENU_BEGIN);
    EXPECT_EQ(menu_end(1, 0, 0, 0, 0, 0, 0, 0), TKERR_NO_ITEMS);
    EXPECT_EQ(menu_run(), -1);
    EXPECT_EQ(tk.tk_error, TKERR_NO_MENU);

    ASSERT_EQ(menu_begin(0, 0, 4, 40, BOX_SINGLE, 0x07, 0x07, nullptr), 0);
    // A nested menu_begin needs an item to attach to, so it fails while the open menu has no
    // items.
    EXPECT_EQ(menu_begin(1, 1, 3, 20, BOX_SINGLE, 0x07, 0x07, nullptr), TKERR_NO_ITEMS);
    EXPECT_EQ(menu_end(1, 0, 0, 0, 0, 0, 0, 0), TKERR_NO_ITEMS);
    menu_add_item(0, 0, "Top", 't', 1, 0, nullptr, 0, 0);
    ASSERT_EQ(menu_begin(1, 1, 3, 20, BOX_SINGLE, 0x07, 0x07, nullptr), 0);
    menu_add_item(0, 0, "Sub", 's', 11, 0, nullptr, 0, 0);
    ASSERT_EQ(menu_end(11, MENU_VERTICAL, 0, 0, 0x07, 0x0F, 0x08, 0x70), 0);
    // The submenu is ended but the top menu is still open for definition, so running is refused.
    EXPECT_EQ(menu_run(), -1);
    EXPECT_EQ(tk.tk_error, TKERR_NO_MENU_END);
    // A tag of the submenu is not one of the menu's own.
    EXPECT_EQ(menu_end(11, MENU_VERTICAL, 0, 0, 0x07, 0x0F, 0x08, 0x70), TKERR_BAD_TAG);
    EXPECT_EQ(tk.menu_begin_depth, 1);  // still open for definition
    ASSERT_EQ(menu_end(1, MENU_VERTICAL, 0, 0, 0x07, 0x0F, 0x08, 0x70), 0);

    pc_type_key(KEY_ESC);
    EXPECT_EQ(menu_run(), -1);
    EXPECT_EQ(tk.tk_error, TKERR_ESCAPE);
    // A run frees the tree whatever its outcome, so a second run finds no menu.
    EXPECT_EQ(menu_run(), -1);  // the tree went with the first run
    EXPECT_EQ(tk.tk_error, TKERR_NO_MENU);
}

TEST_F(Menus, EveryItemDisabledClosesTheWindowWith13) {
    // In the top menu, and in a submenu being opened (passed up as a failure).
    menu_begin(0, 0, 4, 40, BOX_SINGLE, 0x07, 0x07, nullptr);
    menu_add_item(0, 0, "Off", 'o', 1, ITEM_DISABLED, nullptr, 0, 0);
    menu_end(1, MENU_VERTICAL, 0, 0, 0x07, 0x0F, 0x08, 0x70);
    // With no enabled item the run fails at once with TKERR_NO_SELECTABLE, closes its window and
    // frees the tree.
    EXPECT_EQ(menu_run(), -1);
    EXPECT_EQ(tk.tk_error, TKERR_NO_SELECTABLE);
    EXPECT_EQ(tk.window_count, 0);
    EXPECT_EQ(tk.menu_root, nullptr);

    menu_begin(0, 0, 4, 40, BOX_SINGLE, 0x07, 0x07, nullptr);
    menu_add_item(0, 0, "More", 'm', 1, 0, count_select, 0, 0);
    menu_begin(2, 2, 6, 30, BOX_SINGLE, 0x07, 0x07, nullptr);
    menu_add_item(0, 0, "Off", 'o', 11, ITEM_DISABLED, nullptr, 0, 0);
    menu_end(11, MENU_VERTICAL, 0, 0, 0x07, 0x0F, 0x08, 0x70);
    menu_end(1, MENU_VERTICAL, 0, 0, 0x07, 0x0F, 0x08, 0x70);
    // Enter tries to open the submenu, which has no enabled item. The failure passes up through
    // the top menu and the owner's handler never runs.
    pc_type_key(KEY_ENTER);
    EXPECT_EQ(menu_run(), -1);
    EXPECT_EQ(tk.tk_error, TKERR_NO_SELECTABLE);
    EXPECT_EQ(select_calls, 0);
    EXPECT_EQ(tk.window_count, 0);
    EXPECT_EQ(tk.menu_root, nullptr);
}

TEST_F(Menus, WindowThatCannotOpenKeepsTheTree) {
    // Box type 9 makes the window fail to open. Unlike the other failures, this one keeps the
    // tree.
    menu_begin(0, 0, 4, 40, 9, 0x07, 0x07, nullptr);
    menu_add_item(0, 0, "x", 'x', 1, 0, nullptr, 0, 0);
    menu_end(1, MENU_VERTICAL, 0, 0, 0x07, 0x0F, 0x08, 0x70);
    EXPECT_EQ(menu_run(), -1);
    EXPECT_EQ(tk.tk_error, TKERR_BAD_BOX);
    EXPECT_NE(tk.menu_root, nullptr);
    EXPECT_EQ(tk.window_count, 0);
}

TEST_F(Menus, SubmenuBegunTwiceReplacesTheFirst) {
    menu_begin(0, 0, 4, 40, BOX_SINGLE, 0x07, 0x07, nullptr);
    menu_add_item(0, 0, "Top", 't', 1, 0, nullptr, 0, 0);
    // Two submenus are begun on the same Top item; the second replaces the first.
    for (int16_t tag : {int16_t{11}, int16_t{12}}) {
        menu_begin(1, 1, 3, 20, BOX_SINGLE, 0x07, 0x07, nullptr);
        menu_add_item(0, 0, "Sub", 's', tag, 0, nullptr, 0, 0);
        menu_end(tag, MENU_VERTICAL, 0, 0, 0x07, 0x0F, 0x08, 0x70);
    }
    menu_end(1, MENU_VERTICAL, 0, 0, 0x07, 0x0F, 0x08, 0x70);
    EXPECT_EQ(menu_find_item(11), nullptr);
    EXPECT_NE(menu_find_item(12), nullptr);
    // The first submenu was freed (the sanitizer build would report a leak).
}

// --- mouse ---------------------------------------------------------------------------

TEST_F(Menus, LeftClickSelectsAnEnabledItem) {
    // pointer_on and click_after queue a left click on screen row 9, column 51, the last column of
    // the cut bar, arriving during the wait.
    pointer_on();
    editor_menu();
    // Row 3 ("ANSI File") sits on screen row 9; its bar spans columns 29-51.
    click_after(9, 51, 2);
    EXPECT_EQ(menu_run(), 4);
    int shown = 0;
    pc_mouse_state(nullptr, nullptr, &shown);
    EXPECT_LT(shown, 0);  // the run leaves the pointer hidden
    // Shown meanwhile as the cell under it with its colours inverted.
    int type = -1;
    uint16_t screen_mask = 0, pointer_mask = 0;
    // With type 0, the cell under the pointer is ANDed with 0xFFFF, which keeps it whole, and
    // XORed with 0x7700, which flips three colour bits in both foreground and background.
    pc_mouse_pointer(&type, &screen_mask, &pointer_mask);
    EXPECT_EQ(type, 0);
    EXPECT_EQ(screen_mask, 0xFFFF);
    EXPECT_EQ(pointer_mask, 0x7700);
}

TEST_F(Menus, ClicksThatSelectNothing) {
    pointer_on();
    editor_menu();
    // Disabling tag 4 makes a click on its row select nothing.
    menu_find_item(4)->item_flags = ITEM_DISABLED;
    click_after(9, 40, 1);   // disabled item
    click_after(6, 28, 3);   // the border
    click_after(20, 40, 5);  // outside the window
    // Column 52 is the border. The bar's width of 25 was cut at column 51, so a click there must
    // not reach the item.
    click_after(8, 52, 7);   // the border beside a bar cut to the interior
    pc_type_key_after(KEY_DOWN, 9);
    pc_type_key_after(KEY_ENTER, 10);
    // After four clicks that select nothing the bar is still on tag 1, so Down and Enter give 2.
    EXPECT_EQ(menu_run(), 2);
}

TEST_F(Menus, RightClickIsEsc) {
    pointer_on();
    editor_menu();
    // The fourth argument picks the right button, which ends the top-level run the way Esc does.
    click_after(0, 0, 2, 2);
    EXPECT_EQ(menu_run(), -1);
    EXPECT_EQ(tk.tk_error, TKERR_ESCAPE);
}

TEST_F(BarMenu, ClickOnTheBarAboveAPullDownGoesToIt) {
    pointer_on();
    define(0);
    pc_type_key(KEY_DOWN);       // File's pull-down
    // A click on Edit in the bar while File's pull-down is open switches to Edit's pull-down,
    // which logs E. The two Escs then end that pull-down and the bar.
    click_after(1, 12, 2);       // "Edit" on the bar (row 1: border + row 0)
    pc_type_key_after(KEY_ESC, 4);
    pc_type_key_after(KEY_ESC, 5);
    EXPECT_EQ(menu_run(), -1);
    EXPECT_EQ(log_text, "FE");
    // Every queued key and click was consumed by the run.
    EXPECT_EQ(tk.key_queue, nullptr);
}

TEST_F(Menus, WaitingRestsInTheIdleWait) {
    pointer_on();
    editor_menu();
    int hooks = 0;
    // A capture-less lambda is needed to convert to the hook's function pointer, so it reaches the
    // local counter through this static pointer.
    static int* counter;
    counter = &hooks;
    tk.idle_hook = [] { ++*counter; };
    long turns = pc_idle_turns();
    click_after(6, 40, 6);
    EXPECT_EQ(menu_run(), 1);
    // One rest per turn of the wait, the hook once a turn.
    EXPECT_EQ(pc_idle_turns() - turns, 7);
    EXPECT_EQ(hooks, 8);
}

TEST_F(Menus, HotKeyHandlerResumesTheMouseWait) {
    pointer_on();
    editor_menu();
    // A global hot key on F1 runs count_select while the menu waits for the mouse. The wait must
    // then resume so that the click on row 7 still selects tag 2.
    key_hotkey_set(KEY_F1, count_select, KEY_F1);
    pc_type_key_after(KEY_F1, 1);
    click_after(7, 40, 3);
    EXPECT_EQ(menu_run(), 2);
    EXPECT_EQ(select_calls, 1);
    // The flag set while a key wait runs inside a menu is cleared again once the run ends.
    EXPECT_EQ(tk.key_wait_in_menu, 0);
}

}  // namespace
