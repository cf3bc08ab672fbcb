// Seeded storms of random keys and mouse events into a menu tree and into
// pick lists. Whatever arrives, every run ends cleanly: results in range,
// the bar only ever on an enabled item of the running menu, and the screen
// and the window stack as they were before the run. Leaks show in the
// sanitizer build.
#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "platform/keycodes.h"
#include "platform/pc.h"
#include "tests/toolkit/menu_fixture.h"
#include "toolkit/borders.h"
#include "toolkit/keys.h"
#include "toolkit/menus.h"
#include "toolkit/output.h"
#include "toolkit/picklist.h"
#include "toolkit/windows.h"

namespace {

std::mt19937 rng;
int in_pick;       // pick lists running from handlers
long bar_checks;   // idle turns on which a menu bar was checked

int rand_below(int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); }

const char* const fifteen[] = {"apple", "Banana", "cherry", "Date", "elder", "Fig", "grape",
                               "Hazel", "ivy",   "Juniper", "kiwi", "Lime", "mango", "Nut",
                               "olive", nullptr};

bool owns(const MenuRec* m, const MenuItemRec* target) {
    for (const MenuItemRec* it = m->items; it; it = it->older)
        if (it == target) return true;
    return false;
}

// While a menu waits for input its bar stands on one of its enabled items.
void check_bar() {
    if (!tk.key_wait_in_menu || in_pick || !tk.menu_current) return;
    const MenuRec* m = tk.menu_current;
    ++bar_checks;
    if (!m->current || !owns(m, m->current) || (m->current->item_flags & ITEM_DISABLED))
        ADD_FAILURE() << "bar off an enabled item of the running menu";
}

void open_a_window() {
    if (win_open(14, 50, 20, 75, BOX_DOUBLE, 0x4F, 0x4F)) {
        win_print_at(1, 1, 0x4E, "a dialog");
        win_close();
    }
}

void give_shadow() { win_shadow(0x07); }

void run_pick() {
    ++in_pick;
    int16_t initial = static_cast<int16_t>(rand_below(20) - 3);
    int16_t r = pick_run(5, 30, 12, -1, BOX_SINGLE, 0x19, 0x1B, 0x71, fifteen, initial,
                         give_shadow);
    if (r < -1 || r > 14) ADD_FAILURE() << "pick result " << r;
    if ((r == -1) != (tk.tk_error == TKERR_ESCAPE)) ADD_FAILURE() << "pick error " << tk.tk_error;
    --in_pick;
}

void toggle_paste() {
    if (MenuItemRec* it = menu_find_item(22)) it->item_flags ^= ITEM_DISABLED;
}

void next_is_copy() { menu_set_next_item(21); }

void nested_menu() {
    menu_begin(8, 40, 13, 60, BOX_SINGLE, 0x30, 0x30, nullptr);
    menu_add_item(0, 0, "North", 'N', 1001, 0, nullptr, 0, 0);
    menu_add_item(1, 0, "South", 'S', 1002, 0, open_a_window, 0, 0);
    menu_add_item(2, 0, "East", 'E', 1003, ITEM_RETURN, open_a_window, 0, 0);
    menu_end(1002, MENU_VERTICAL, 19, 1, 0x30, 0x3F, 0x38, 0x0F);
    int16_t r = menu_run();
    if (r != -1 && (r < 1001 || r > 1003)) ADD_FAILURE() << "nested result " << r;
}

void count_f1() { open_a_window(); }

// A bar menu with pull-downs, a submenu two levels down, and items of every
// kind: disabled, shared hot keys, handlers that open windows, run a pick
// list or a menu of their own, move the bar, disable another item.
void define_tree() {
    menu_begin(0, 0, 3, 79, BOX_SINGLE, 0x70, 0x70, nullptr);
    menu_add_item(0, 1, "File", 'F', 1, ITEM_PULLDOWN, nullptr, 0, 0);
    menu_begin(2, 1, 9, 22, BOX_SINGLE, 0x1F, 0x1F, nullptr);
    menu_add_item(0, 0, "Open", 'O', 11, 0, open_a_window, 0, 0);
    menu_add_item(1, 0, "Pick", 'P', 12, 0, run_pick, key_alt('p'), 0);
    menu_add_item(2, 0, "Save", 'S', 13, ITEM_DISABLED, open_a_window, 0, 0);
    menu_add_item(3, 0, "More", 'M', 14, 0, nullptr, 0, 0);
    menu_begin(5, 10, 10, 35, BOX_DOUBLE, 0x2F, 0x2F, nullptr);
    menu_add_item(0, 0, "Alpha", 'A', 141, 0, nullptr, 0, 0);
    menu_add_item(1, 0, "Beta", 'B', MENU_RESULT_PARENT, 0, nullptr, 0, 0);
    menu_add_item(2, 0, "Close all", 'C', 143, ITEM_CLOSE_ALL, open_a_window, 0, 0);
    menu_add_item(3, 0, "Again", 'A', 144, 0, run_pick, 0, 0);
    menu_end(144, MENU_VERTICAL, 24, 2, 0x2F, 0x2E, 0x28, 0x4F);
    menu_add_item(4, 0, "Exit", 'X', 15, ITEM_CLOSE_FIRST, open_a_window, 0, 0);
    menu_end(11, MENU_PULLDOWN, 20, 1, 0x1F, 0x1E, 0x18, 0x71);

    menu_add_item(0, 10, "Edit", 'E', 2, ITEM_PULLDOWN | ITEM_RETURN, nullptr, 0, 0);
    menu_begin(2, 10, 8, 30, BOX_SINGLE, 0x1F, 0x1F, nullptr);
    menu_add_item(0, 0, "Copy", 'C', 21, 0, toggle_paste, 0, 0);
    menu_add_item(1, 0, "Paste", 'P', 22, 0, nullptr, 0, 0);
    menu_add_item(2, 0, "Next", 'N', 23, 0, next_is_copy, 0, 0);
    menu_add_item(3, 0, "Nest", 'T', 24, 0, nested_menu, 0, 0);
    menu_end(21, MENU_PULLDOWN, 0, 0, 0x1F, 0x1E, 0x18, 0x71);

    menu_add_item(0, 20, "View", 'V', 3, 0, nullptr, 0, 0);
    menu_begin(3, 20, 9, 40, BOX_SINGLE, 0x5F, 0x5F, nullptr);
    menu_add_item(0, 0, "One", 'O', 31, 0, nullptr, 0, 0);
    menu_add_item(1, 0, "Two", 'T', 32, ITEM_DISABLED, nullptr, 0, 0);
    menu_add_item(2, 0, "Three", 'H', 33, 0, open_a_window, 0, 0);
    menu_add_item(3, 0, "Return", 'R', 34, ITEM_RETURN, open_a_window, 0, 0);
    menu_end(31, MENU_VERTICAL | MENU_KEEP_POSITION | MENU_HOTKEY_MOVES, 0, 0, 0x5F, 0x5E, 0x58,
             0x75);

    menu_add_item(0, 30, "Help", 'H', 4, 0, open_a_window, KEY_F2, 0);
    menu_add_item(0, 40, "Quit", 'Q', 5, 0, nullptr, 0, 0);
    menu_end(1, MENU_HORIZONTAL, 0, 0, 0x70, 0x74, 0x78, 0x07);
    // Descriptions of two bar items, on the bar window's second row.
    const char* descs[] = {"Files and such", "Change things"};
    for (int16_t tag = 1; tag <= 2; ++tag) {
        MenuItemRec* it = menu_find_item(tag);
        it->description = descs[tag - 1];
        it->desc_row = 1;
        it->desc_col = 2;
        it->desc_attr = 0x71;
    }
}

const uint16_t storm_keys[] = {
    KEY_UP,   KEY_DOWN,  KEY_LEFT,  KEY_RIGHT, KEY_HOME,   KEY_END,  KEY_PGUP,
    KEY_PGDN, KEY_ENTER, KEY_ENTER, KEY_ESC,   KEY_F1,     KEY_F2,   key_alt('p'),
    KEY_DOWN, KEY_RIGHT, KEY_TAB,   KEY_SPACE, KEY_DEL,    KEY_LEFT, KEY_UP,
};
const char storm_letters[] = "fevhqopsmabcxtnrgjkzlFEVHQAB";

// The storm is planned in advance and handed to the PC a little at a time
// (it holds a few hundred scheduled events), from the idle hook, which runs
// on every turn of every wait.
struct Planned {
    uint32_t tick;
    bool is_key;
    uint16_t key;
    int row, col, buttons;
};
std::vector<Planned> plan;
size_t planned_next;

void feed() {
    uint32_t now = pc_ticks();
    for (; planned_next < plan.size() && plan[planned_next].tick <= now + 40; ++planned_next) {
        const Planned& e = plan[planned_next];
        int after = e.tick > now ? static_cast<int>(e.tick - now) : 1;
        if (e.is_key)
            pc_type_key_after_ticks(e.key, after);
        else
            pc_mouse_event_after_ticks(e.row, e.col, e.buttons, after);
    }
}

void idle_turn() {
    check_bar();
    feed();
}

// Plans count random events a few ticks apart, then enough Esc keys to end
// whatever is still running. Returns the tick of the last one.
uint32_t plan_storm(int count, int near_rows, int near_cols) {
    plan.clear();
    planned_next = 0;
    uint32_t tick = pc_ticks() + 1;
    auto key = [&](uint16_t k) { plan.push_back({tick, true, k, 0, 0, 0}); };
    for (int n = 0; n < count; ++n) {
        tick += static_cast<uint32_t>(1 + rand_below(2));
        int kind = rand_below(10);
        if (kind < 5) {
            key(storm_keys[rand_below(static_cast<int>(std::size(storm_keys)))]);
        } else if (kind < 7) {
            char c = storm_letters[rand_below(static_cast<int>(std::size(storm_letters)) - 1)];
            key(key_char(static_cast<unsigned char>(c)));
        } else {
            bool near = rand_below(4) != 0;
            int row = near ? rand_below(near_rows) : rand_below(25);
            int col = near ? rand_below(near_cols) : rand_below(80);
            int buttons = rand_below(6) == 0 ? 2 : 1;
            uint32_t held = 1 + (rand_below(5) == 0 ? static_cast<uint32_t>(rand_below(8)) : 0);
            plan.push_back({tick, false, 0, row, col, buttons});
            tick += held;
            plan.push_back({tick, false, 0, row, col, 0});
        }
    }
    for (int n = 0; n < 20; ++n) {
        tick += 2;
        key(KEY_ESC);
    }
    feed();
    return tick;
}

void paint_background() {
    for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 80; ++c)
            video_put_cell(static_cast<int16_t>(r), static_cast<int16_t>(c),
                           static_cast<int16_t>((r * 7 + c) % 0x7F),
                           static_cast<int16_t>('A' + (r + c) % 26));
}

class Storm : public MenuToolkit, public ::testing::WithParamInterface<unsigned> {
protected:
    void SetUp() override {
        MenuToolkit::SetUp();
        rng.seed(GetParam());
        in_pick = 0;
        bar_checks = 0;
        pointer_on();
        if (rand_below(2)) mouse_set_mode(MOUSE_POINTER | MOUSE_KEYS);
        paint_background();
        tk.idle_hook = idle_turn;
        key_hotkey_set(KEY_F1, count_f1, 0);
    }
};

TEST_P(Storm, MenuTree) {
    // A window below the menus, as the editor's background is.
    ASSERT_NE(win_open(0, 0, 24, 79, BOX_NONE, 0x07, 0x07), 0);
    paint_background();
    Screen before = snap_screen();
    uint32_t last_tick = plan_storm(3000, 12, 45);
    int runs = 0;
    while (pc_ticks() < last_tick) {
        tk.video.use_bios = rand_below(5) == 0;
        define_tree();
        int16_t r = menu_run();
        ++runs;
        SCOPED_TRACE(runs);
        ASSERT_TRUE(r == -1 || r == 2 || r == 5 || r == MENU_RESULT_CLOSE_ALL) << r;
        ASSERT_EQ(r == -1, tk.tk_error == TKERR_ESCAPE) << tk.tk_error;
        ASSERT_EQ(tk.menu_root, nullptr);
        ASSERT_EQ(tk.window_count, 1);
        ASSERT_EQ(tk.key_wait_in_menu, 0);
        ASSERT_TRUE(snap_screen() == before);
    }
    EXPECT_GT(runs, 1);
    EXPECT_GT(bar_checks, 100);
}

TEST_P(Storm, PickLists) {
    struct Shape { int16_t top, left, bottom, right, box; } shapes[] = {
        {11, 22, 14, -1, BOX_SINGLE},  // the editor's
        {2, 5, 12, 50, BOX_DOUBLE},    // columns
        {4, 4, 6, 40, BOX_SINGLE},     // one row
        {3, 60, 20, -1, BOX_NONE},     // no border, no arrows
        {5, 5, 6, 30, BOX_SINGLE},     // no interior row
    };
    std::vector<std::string> words;
    for (int i = 0; i < 40; ++i) {
        std::string w(1, static_cast<char>((rand_below(2) ? 'a' : 'A') + rand_below(26)));
        w += std::string(static_cast<size_t>(rand_below(7)), static_cast<char>('a' + i % 26));
        words.push_back(w);
    }
    Screen before = snap_screen();
    uint32_t last_tick = plan_storm(3000, 25, 80);
    int runs = 0;
    while (pc_ticks() < last_tick) {
        tk.video.use_bios = rand_below(5) == 0;
        const Shape& s = shapes[rand_below(5)];
        int count = rand_below(41);
        std::vector<const char*> list;
        for (int i = 0; i < count; ++i) list.push_back(words[static_cast<size_t>(i)].c_str());
        list.push_back(nullptr);
        int16_t r = pick_run(s.top, s.left, s.bottom, s.right, s.box, 0x19, 0x1B, 0x71,
                             list.data(), static_cast<int16_t>(rand_below(50) - 5),
                             rand_below(2) ? give_shadow : nullptr);
        ++runs;
        SCOPED_TRACE(runs);
        ASSERT_GE(r, -1);
        ASSERT_LT(r, count);
        if (r >= 0) {
            ASSERT_EQ(tk.tk_error, TKERR_OK);
        } else {
            ASSERT_TRUE(tk.tk_error == TKERR_ESCAPE || tk.tk_error == TKERR_TOO_LONG)
                << tk.tk_error;
        }
        ASSERT_EQ(tk.window_count, 0);
        ASSERT_EQ(tk.key_wait_in_menu, 0);
        ASSERT_TRUE(snap_screen() == before);
    }
    EXPECT_GT(runs, 1);
}

INSTANTIATE_TEST_SUITE_P(Seeds, Storm, ::testing::Values(1u, 2u, 3u, 20261212u));

}  // namespace
