#include "toolkit/picklist.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/keycodes.h"
#include "platform/pc.h"
#include "tests/toolkit/menu_fixture.h"
#include "toolkit/borders.h"
#include "toolkit/keys.h"
#include "toolkit/video.h"
#include "toolkit/windows.h"

namespace {

const char* const yes_no[] = {"YES", "NO", nullptr};
const char* const animals[] = {"Ant", "Bee", "Cat", "Dog", "Eel",
                               "Fox", "Gnu", "Hen", "Ibis", "Jay", nullptr};
// Three entries share a first letter.
const char* const mammals[] = {"Ape", "Elk", "Emu", "Ewe", "Ibex", nullptr};
const char* const digits[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", nullptr};

Screen last_screen;
int open_calls;
uint16_t cell_at_open;

void keep_screen() { last_screen = snap_screen(); }
void opened() {
    ++open_calls;
    cell_at_open = pc_cell(12, 23);
}

class PickList : public MenuToolkit {
protected:
    void SetUp() override {
        MenuToolkit::SetUp();
        last_screen.clear();
        open_calls = 0;
        cell_at_open = 0;
    }

    static uint16_t seen(int row, int col) {
        return last_screen.at(static_cast<size_t>(row * 80 + col));
    }
    // The text of a screen row, columns from..to, as it stood before the
    // last key.
    static std::string seen_text(int row, int from, int to) {
        std::string s;
        for (int col = from; col <= to; ++col) s += static_cast<char>(seen(row, col) & 0xFF);
        return s;
    }
    // Keys at once, then Enter one idle turn later, so the screen is kept
    // just before it.
    static void keys_then_enter(std::initializer_list<uint16_t> keys) {
        for (uint16_t k : keys) pc_type_key(k);
        tk.idle_hook = keep_screen;
        pc_type_key_after(KEY_ENTER, 1);
    }
};

TEST_F(PickList, EditorYesNo) {
    struct { std::initializer_list<uint16_t> keys; int16_t result; int16_t error; } cases[] = {
        {{KEY_ENTER}, 0, TKERR_OK},
        {{KEY_DOWN, KEY_ENTER}, 1, TKERR_OK},
        {{KEY_DOWN, KEY_DOWN, KEY_ENTER}, 1, TKERR_OK},  // no entry below
        {{KEY_ESC}, -1, TKERR_ESCAPE},
    };
    Screen before = snap_screen();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        for (uint16_t k : c.keys) pc_type_key(k);
        EXPECT_EQ(pick_run(11, 22, 14, -1, BOX_SINGLE, 0x19, 0x1B, 0x71, yes_no, 0, nullptr),
                  c.result);
        EXPECT_EQ(tk.tk_error, c.error);
        EXPECT_EQ(tk.window_count, 0);
        EXPECT_TRUE(snap_screen() == before);
    }
}

TEST_F(PickList, EditorYesNoLayoutWithArrows) {
    pointer_on();
    tk.idle_hook = keep_screen;
    pc_type_key_after(KEY_ENTER, 1);
    EXPECT_EQ(pick_run(11, 22, 14, -1, BOX_SINGLE, 0x19, 0x1B, 0x71, yes_no, 0, opened), 0);
    EXPECT_EQ(open_calls, 1);
    EXPECT_EQ(cell_at_open, 0x1B20);  // on_open comes before the entries
    // Columns 22 to 26: the corners, "YES" under the bar, "NO" and a blank.
    EXPECT_EQ(seen(11, 22) >> 8, 0x19);
    EXPECT_EQ(seen(11, 26) >> 8, 0x19);
    EXPECT_EQ(seen(11, 27), 0x0720);
    EXPECT_EQ(seen_text(12, 23, 25), "YES");
    EXPECT_EQ(seen(12, 23) >> 8, 0x71);
    EXPECT_EQ(seen_text(13, 23, 25), "NO ");
    EXPECT_EQ(seen(13, 25), 0x1B20);
    EXPECT_EQ(seen(12, 26), 0x1918);
    EXPECT_EQ(seen(13, 26), 0x1919);
}

TEST_F(PickList, ColumnsGapAndMargin) {
    const char* const list[] = {"Abcdefgh", "B", "C", "D", "E", "F", nullptr};
    struct { int inner_width; std::vector<int> starts; } cases[] = {
        {44, {3, 13, 23, 33}},
        {40, {4, 16, 28}},
        {8, {0}},    // exactly one entry wide
        {11, {1}},   // (11-2)/10 = 0 columns: one
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.inner_width);
        tk.idle_hook = keep_screen;
        pc_type_key_after(KEY_ESC, 1);
        int16_t right = static_cast<int16_t>(c.inner_width + 1);
        EXPECT_EQ(pick_run(0, 0, 5, right, BOX_SINGLE, 0x07, 0x07, 0x70, list, 0, nullptr), -1);
        for (size_t j = 0; j < c.starts.size(); ++j) {
            int col = 1 + c.starts[j];
            EXPECT_EQ(seen(1, col) & 0xFF, j == 0 ? 'A' : 'B' + static_cast<int>(j) - 1) << j;
            if (c.starts[j] > 0) {
                EXPECT_EQ(seen(1, col - 1) & 0xFF, ' ') << j;
            }
        }
    }
}

struct ScrollCase {
    const char* name;
    int16_t initial;
    std::vector<uint16_t> keys;
    int16_t result;
    const char* rows;  // the three rows before Enter, '|' between
    const char* const* list = animals;
};
void PrintTo(const ScrollCase& c, std::ostream* os) { *os << c.name; }

class PickScroll : public PickList, public ::testing::WithParamInterface<ScrollCase> {};

// One column of ten animals (or of the case's own list), three rows shown.
TEST_P(PickScroll, OneColumn) {
    const ScrollCase& c = GetParam();
    for (uint16_t k : c.keys) pc_type_key(k);
    tk.idle_hook = keep_screen;
    pc_type_key_after(KEY_ENTER, 1);
    EXPECT_EQ(pick_run(0, 0, 4, -1, BOX_SINGLE, 0x07, 0x07, 0x70, c.list, c.initial, nullptr),
              c.result);
    std::string rows = seen_text(1, 1, 4) + "|" + seen_text(2, 1, 4) + "|" + seen_text(3, 1, 4);
    EXPECT_EQ(rows, c.rows);
    // The bar is on the chosen entry, wherever it stands.
    for (int r = 1; r <= 3; ++r) {
        bool on_bar = seen(r, 1) >> 8 == 0x70;
        EXPECT_EQ(on_bar, rows.substr(static_cast<size_t>((r - 1) * 5), 4).rfind(
                              c.list[c.result], 0) == 0)
            << r;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, PickScroll,
    ::testing::Values(
        ScrollCase{"DownScrollsOnTheLastRow", 0, {KEY_DOWN, KEY_DOWN, KEY_DOWN}, 3,
                   "Bee |Cat |Dog "},
        ScrollCase{"UpAtTheTopDoesNothing", 0, {KEY_UP}, 0, "Ant |Bee |Cat "},
        ScrollCase{"UpScrollsBack", 5, {KEY_UP, KEY_UP, KEY_UP}, 2, "Cat |Dog |Eel "},
        ScrollCase{"PageDown", 0, {KEY_PGDN}, 3, "Dog |Eel |Fox "},
        ScrollCase{"PageDownStopsAtTheEnd", 0, {KEY_PGDN, KEY_PGDN, KEY_PGDN, KEY_PGDN}, 7,
                   "Hen |Ibis|Jay "},
        ScrollCase{"PageUp", 9, {KEY_PGUP}, 6, "Eel |Fox |Gnu "},
        ScrollCase{"End", 0, {KEY_END}, 9, "Hen |Ibis|Jay "},
        ScrollCase{"HomeFromAnotherPage", 9, {KEY_HOME}, 0, "Ant |Bee |Cat "},
        ScrollCase{"RightScrollsAtTheEnd", 1, {KEY_RIGHT, KEY_RIGHT}, 3, "Bee |Cat |Dog "},
        ScrollCase{"LeftScrollsAtTheTop", 4, {KEY_LEFT, KEY_LEFT}, 2, "Cat |Dog |Eel "},
        ScrollCase{"InitialOnAnotherPage", 8, {}, 8, "Hen |Ibis|Jay "},
        ScrollCase{"InitialTooHigh", 10, {}, 0, "Ant |Bee |Cat "},
        ScrollCase{"InitialNegative", -3, {}, 0, "Ant |Bee |Cat "},
        ScrollCase{"Letter", 0, {key_char('c')}, 2, "Ant |Bee |Cat "},
        ScrollCase{"LetterOnAnotherPage", 0, {key_char('G')}, 6, "Gnu |Hen |Ibis"},
        ScrollCase{"LetterWraps", 8, {key_char('a')}, 0, "Ant |Bee |Cat "},
        ScrollCase{"LetterAgainMovesOn", 0, {key_char('e'), key_char('e')}, 2, "Ape |Elk |Emu ",
                   mammals},
        ScrollCase{"OnlyTheBarMatches", 0, {key_char('a')}, 0, "Ant |Bee |Cat "},
        ScrollCase{"NoMatch", 1, {key_char('z'), 0}, 1, "Ant |Bee |Cat "}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(PickList, ColumnsPageOntoAPartialLastPage) {
    // Ten digits one wide in an interior 11 wide: three columns (9 / 3), gap
    // 2 (8 / 4), no margin; two rows.
    struct { int16_t initial; std::vector<uint16_t> keys; int16_t result; const char* rows; }
        cases[] = {
            {5, {KEY_PGDN}, 8, "678|9  "},           // one row higher than 11
            {4, {KEY_DOWN}, 7, "345|678"},           // bar moves with the page
            {4, {KEY_DOWN, KEY_DOWN}, 7, "678|9  "}, // nothing below 7: the bar stays
            {9, {KEY_PGUP}, 3, "012|345"},
            {0, {KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_RIGHT}, 6,
             "345|678"},
        };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows);
        for (uint16_t k : c.keys) pc_type_key(k);
        tk.idle_hook = keep_screen;
        pc_type_key_after(KEY_ENTER, 1);
        EXPECT_EQ(pick_run(0, 0, 3, 12, BOX_SINGLE, 0x07, 0x07, 0x70, digits, c.initial, nullptr),
                  c.result);
        std::string rows;
        for (int r = 1; r <= 2; ++r) {
            if (r == 2) rows += '|';
            for (int j = 0; j < 3; ++j) rows += static_cast<char>(seen(r, 1 + 2 + j * 3) & 0xFF);
        }
        EXPECT_EQ(rows, c.rows);
    }
}

TEST_F(PickList, SingleRowPageKeepsTheBarOnThePage) {
    // Four columns, one row, six entries: the page after 0-3 is 4-5.
    for (uint16_t k : {KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_PGDN}) pc_type_key(k);
    tk.idle_hook = keep_screen;
    pc_type_key_after(KEY_ENTER, 1);
    const char* const six[] = {"a", "b", "c", "d", "e", "f", nullptr};
    EXPECT_EQ(pick_run(0, 0, 2, 15, BOX_SINGLE, 0x07, 0x07, 0x70, six, 0, nullptr), 5);
}

// With one row on the page, Down where no entry lies below still scrolls
// the page; the bar cannot stay on an entry that has left it, so it takes
// the last entry, on the new row. Up, PgUp and a letter then start from a
// place on the page.
TEST_F(PickList, SingleRowDownWithNothingBelowKeepsTheBarOnThePage) {
    const char* const six[] = {"a", "b", "c", "d", "e", "f", nullptr};
    struct { std::vector<uint16_t> keys; int16_t result; const char* row; } cases[] = {
        {{KEY_DOWN}, 5, "ef  "},
        {{KEY_DOWN, KEY_UP}, 1, "abcd"},
        {{KEY_DOWN, KEY_PGUP}, 1, "abcd"},
        {{KEY_DOWN, KEY_LEFT, KEY_LEFT}, 3, "abcd"},
        {{KEY_DOWN, KEY_UP, key_char('e')}, 4, "ef  "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        for (uint16_t k : {KEY_RIGHT, KEY_RIGHT, KEY_RIGHT}) pc_type_key(k);
        for (uint16_t k : c.keys) pc_type_key(k);
        tk.idle_hook = keep_screen;
        pc_type_key_after(KEY_ENTER, 1);
        // Interior 14: four columns (12 / 3), gap 2, no margin; entries on
        // screen columns 3, 6, 9 and 12.
        EXPECT_EQ(pick_run(0, 0, 2, 15, BOX_SINGLE, 0x07, 0x07, 0x70, six, 0, nullptr), c.result);
        EXPECT_EQ(tk.tk_error, TKERR_OK);
        std::string row;
        int bars = 0;
        for (int j = 0; j < 4; ++j) {
            row += static_cast<char>(seen(1, 3 + 3 * j) & 0xFF);
            if (seen(1, 3 + 3 * j) >> 8 == 0x70) {
                ++bars;
                EXPECT_EQ(seen(1, 3 + 3 * j) & 0xFF, 'a' + c.result) << j;
            }
        }
        EXPECT_EQ(row, c.row);
        EXPECT_EQ(bars, 1);
    }
}

TEST_F(PickList, EscIgnoredWhileDisabled) {
    tk.esc_enabled = 0;
    for (uint16_t k : {KEY_ESC, KEY_DOWN, KEY_ENTER}) pc_type_key(k);
    EXPECT_EQ(pick_run(11, 22, 14, -1, BOX_SINGLE, 0x19, 0x1B, 0x71, yes_no, 0, nullptr), 1);
}

TEST_F(PickList, MonochromeBarIsTheReversedWindowAttribute) {
    pc_set_video_mode(7);
    video_init();
    keys_then_enter({});
    EXPECT_EQ(pick_run(11, 22, 14, -1, BOX_SINGLE, 0x19, 0x1B, 0x71, yes_no, 0, nullptr), 0);
    EXPECT_EQ(seen(12, 23) >> 8, video_map_attr(video_reverse_attr(0x1B)));
}

TEST_F(PickList, NothingToLayOutOpensNothing) {
    const char* const none[] = {nullptr};
    const char* const empty[] = {"", "", nullptr};
    const char* const wide[] = {"wider", nullptr};
    struct { const char* name; const char* const* list; int16_t bottom, right, box; } cases[] = {
        {"no entries", none, 5, 20, BOX_SINGLE},
        {"only empty entries", empty, 5, -1, BOX_SINGLE},
        {"only empty entries, no border", empty, 5, -1, BOX_NONE},
        {"no interior row", yes_no, 1, 20, BOX_SINGLE},
        {"entry wider than the interior", wide, 5, 4, BOX_SINGLE},
    };
    Screen before = snap_screen();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pick_run(0, 0, c.bottom, c.right, c.box, 0x07, 0x07, 0x70, c.list, 0, opened),
                  -1);
        EXPECT_EQ(tk.tk_error, TKERR_TOO_LONG);
        EXPECT_EQ(tk.window_count, 0);
        EXPECT_EQ(open_calls, 0);
        EXPECT_TRUE(snap_screen() == before);
    }
    // More entries than an index can name.
    std::vector<const char*> many(32768, "x");
    many.push_back(nullptr);
    EXPECT_EQ(pick_run(0, 0, 5, 20, BOX_SINGLE, 0x07, 0x07, 0x70, many.data(), 0, opened), -1);
    EXPECT_EQ(tk.tk_error, TKERR_TOO_LONG);
    EXPECT_EQ(tk.window_count, 0);

    EXPECT_EQ(pick_run(0, 0, 5, 20, 9, 0x07, 0x07, 0x70, yes_no, 0, opened), -1);
    EXPECT_EQ(tk.tk_error, TKERR_BAD_BOX);
    EXPECT_EQ(open_calls, 0);
}

// --- mouse ---------------------------------------------------------------------

TEST_F(PickList, ClickChoosesAtOnce) {
    pointer_on();
    click_after(13, 24, 2);  // on "NO"
    EXPECT_EQ(pick_run(11, 22, 14, -1, BOX_SINGLE, 0x19, 0x1B, 0x71, yes_no, 0, nullptr), 1);
    EXPECT_EQ(tk.tk_error, TKERR_OK);
    click_after(13, 25, 2);  // the blank after "NO" is still its column
    EXPECT_EQ(pick_run(11, 22, 14, -1, BOX_SINGLE, 0x19, 0x1B, 0x71, yes_no, 0, nullptr), 1);
}

TEST_F(PickList, ClicksBesideTheEntriesAndTheRightButton) {
    pointer_on();
    click_after(11, 23, 1);  // the border
    click_after(5, 5, 3);    // outside
    click_after(0, 0, 5, 2); // right button: Esc
    EXPECT_EQ(pick_run(11, 22, 14, -1, BOX_SINGLE, 0x19, 0x1B, 0x71, yes_no, 0, nullptr), -1);
    EXPECT_EQ(tk.tk_error, TKERR_ESCAPE);
}

void keep_screen_a_minute() {
    keep_screen();
    key_idle_until(60000);
}

TEST_F(PickList, HeldButtonOnAnArrowScrollsARowATick) {
    pointer_on();
    // Window columns 0 to 5: the arrows stand in column 5, rows 1 and 3.
    struct { int row; int16_t initial; int ticks; int16_t result; const char* top_row; } cases[] = {
        {3, 0, 4, 3, "Dog "},
        {3, 0, 40, 7, "Hen "},  // held past the end: it stops there
        {1, 9, 3, 7, "Fox "},
        {1, 0, 3, 0, "Ant "},   // already at the top
    };
    // Through the BIOS there is no delay: the idle wait gives the tick. A
    // hook that would rest a minute does not slow the scrolling.
    for (Handler hook : {keep_screen, keep_screen_a_minute})
    for (int bios : {0, 1}) {
      for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.top_row << " bios " << bios
                                        << (hook == keep_screen ? "" : " resting a minute"));
        tk.video.use_bios = static_cast<uint8_t>(bios);
        pc_mouse_event_after(c.row, 5, 1, 1);
        pc_mouse_event_after_ticks(c.row, 5, 0, c.ticks);
        tk.idle_hook = hook;
        pc_type_key_after_ticks(KEY_ENTER, c.ticks + 3);
        EXPECT_EQ(pick_run(0, 0, 4, -1, BOX_SINGLE, 0x07, 0x07, 0x70, animals, c.initial,
                           nullptr),
                  c.result);
        EXPECT_EQ(seen_text(1, 1, 4), c.top_row);
      }
    }
}

// The button let go on an arrow while it scrolls is not a click: moving
// the pointer onto an entry afterwards chooses nothing.
TEST_F(PickList, ReleaseOnAnArrowChoosesNothing) {
    pointer_on();
    for (int bios : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "bios " << bios);
        tk.video.use_bios = static_cast<uint8_t>(bios);
        pc_mouse_event_after(3, 5, 1, 1);          // held on the down arrow
        pc_mouse_event_after_ticks(3, 5, 0, 3);    // let go there
        pc_mouse_event_after_ticks(2, 2, 0, 6);    // moved onto an entry
        pc_type_key_after_ticks(KEY_ESC, 9);
        EXPECT_EQ(pick_run(0, 0, 4, -1, BOX_SINGLE, 0x07, 0x07, 0x70, animals, 0, nullptr), -1);
        EXPECT_EQ(tk.tk_error, TKERR_ESCAPE);
    }
}

TEST_F(PickList, WaitingRestsInTheIdleWait) {
    pointer_on();
    static int hooks;
    hooks = 0;
    tk.idle_hook = [] { ++hooks; };
    long turns = pc_idle_turns();
    click_after(12, 23, 5);
    EXPECT_EQ(pick_run(11, 22, 14, -1, BOX_SINGLE, 0x19, 0x1B, 0x71, yes_no, 1, nullptr), 0);
    EXPECT_EQ(pc_idle_turns() - turns, 6);
    EXPECT_EQ(hooks, 7);
}

TEST_F(PickList, HotKeyHandlerResumesTheMouseWait) {
    pointer_on();
    static int calls;
    calls = 0;
    key_hotkey_set(KEY_F1, [] { ++calls; }, KEY_F1);
    pc_type_key_after(KEY_F1, 1);
    click_after(13, 23, 3);
    EXPECT_EQ(pick_run(11, 22, 14, -1, BOX_SINGLE, 0x19, 0x1B, 0x71, yes_no, 0, nullptr), 1);
    EXPECT_EQ(calls, 1);
}

}  // namespace
