// The editor's start-up, main screen, main menu, quit confirmation and exit.
#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include "editor/editor.h"
#include "editor/internal.h"
#include "toolkit/borders.h"
#include "toolkit/datetime.h"
#include "toolkit/keys.h"
#include "toolkit/menus.h"
#include "toolkit/output.h"
#include "toolkit/release.h"
#include "toolkit/video.h"
#include "toolkit/windows.h"
#include "version.h"

namespace {

// The main screen's background: code page 437's light shade.
constexpr uint8_t BACKGROUND_FILL = 0xB0;

Settings settings;
uint16_t* saved_screen = nullptr;
int16_t saved_cursor_row = 0;
int16_t saved_cursor_col = 0;
// The cursor's shape too: a dialog left in insert mode shows a block, which
// the shell would otherwise inherit.
int16_t saved_cursor_start = 0;
int16_t saved_cursor_end = 0;

// Where the main menu's bar last stood, so that a menu ended by the mouse
// (a right click is Esc there) comes back on the same item.
int16_t bar_tag = 1;

bool (*screen_opener)() = nullptr;

// The end of the program: editor_run's caller carries on from here. Nothing
// on the way back owns anything but the toolkit's records, which are freed
// once the jump has landed.
std::jmp_buf end_jump;
bool running = false;
int end_status = 0;

[[noreturn]] void end_program(int status) {
    end_status = status;
    if (!running) std::exit(status);
    std::longjmp(end_jump, 1);
}

template <int Row>
void edit_row() {
    editor_edit_field(Row);
}

struct MainItem {
    const char* text;
    char hotkey;
    Handler on_select;
};

// Row n of the menu has tag n + 1.
constexpr MainItem main_items[] = {
    {"SysOp Name", 'S', edit_row<0>},    {"Header Line", 'H', edit_row<1>},
    {"Footer Line", 'F', edit_row<2>},   {"ANSI File", 'N', edit_row<3>},
    {"ASCII File", 'A', edit_row<4>},    {"Tag Line Path", 'T', edit_row<5>},
    {"Clear Screen", 'C', editor_clear_screen}, {"Information", 'I', editor_info},
    {"Write Info", 'W', editor_write_info},     {"Quit", 'Q', editor_quit},
};
constexpr int MAIN_ITEM_COUNT = sizeof main_items / sizeof main_items[0];

void note_bar() {
    if (tk.menu_current && tk.menu_current->current) bar_tag = tk.menu_current->current->tag;
}

// Defines the main menu with its bar on the item tagged first; false when
// the toolkit cannot (no memory).
bool define_main_menu(int16_t first) {
    if (menu_begin(5, 28, 16, 52, BOX_DOUBLE, 0x19, 0x19, editor_menu_opened)) return false;
    for (int row = 0; row < MAIN_ITEM_COUNT; ++row) {
        const MainItem& it = main_items[row];
        if (menu_add_item(static_cast<int16_t>(row), 0, it.text, it.hotkey,
                          static_cast<int16_t>(row + 1), 0, it.on_select, 0, 0))
            return false;
    }
    if (menu_end(first, MENU_VERTICAL, 25, 5, 0x1B, 0x1F, 0x00, 0x71)) return false;
    for (int tag = 1; tag <= MAIN_ITEM_COUNT; ++tag)
        if (MenuItemRec* item = menu_find_item(static_cast<int16_t>(tag))) item->on_highlight = note_bar;
    return true;
}

// Runs the main menu. No item ends it, so it returns only on a failure or
// when a right click (the mouse's Esc) ended it; the latter asks the quit
// question as Esc does everywhere and, on N, carries on from the same item.
void run_main_menu() {
    bar_tag = 1;
    for (;;) {
        tk_set_error(TKERR_OK);
        int16_t result = -1;
        if (define_main_menu(bar_tag))
            result = menu_run();
        else if (tk.tk_error <= TKERR_ESCAPE)
            tk_set_error(TKERR_NO_MEMORY);
        if (result != -1) return;
        bool failed = tk.tk_error > TKERR_ESCAPE;
        editor_confirm_quit();
        if (failed) return;
    }
}

}  // namespace

const Settings& editor_values() { return settings; }

Settings* editor_settings() { return &settings; }

int editor_run(bool (*open_screen)()) {
    screen_opener = open_screen;
    running = true;
    if (setjmp(end_jump) == 0) editor_main();
    running = false;
    editor_release_records();
    return end_status;
}

void editor_main() {
    settings = Settings{};
    settings_load(settings_find().c_str(), &settings);
    editor_note_on_disk();
    if (screen_opener && !screen_opener()) end_program(1);
    editor_init();

    tk.fill_char = BACKGROUND_FILL;
    int16_t background = win_open(0, 0, 24, 79, BOX_NONE, 0x1F, 0x1F);
    tk.fill_char = ' ';
    if (!background) editor_exit();

    if (!win_open(0, 0, 0, 79, BOX_NONE, 0x00, 0x17)) editor_exit();
    win_print_at(0, 2, 0x1B, date_string(0));

    if (!win_open(24, 0, 24, 79, BOX_NONE, 0x00, 0x17)) editor_exit();
    win_print_at(0, 1, 0x1B, "[Alt-X]=Quit");
    win_print_centered(0, 0x1F, QUILLET_PRODUCT " v" QUILLET_VERSION " Config Utility");

    run_main_menu();
    win_close();
    editor_exit();
}

void editor_init() {
    video_init();
    video_get_cursor_pos(&saved_cursor_row, &saved_cursor_col);
    video_get_cursor_shape(&saved_cursor_start, &saved_cursor_end);
    saved_screen = video_save_screen();
    if (!saved_screen) end_program(1);
    if (mouse_init()) mouse_set_mode(MOUSE_KEYS | MOUSE_POINTER);
    video_cursor_hide();
    key_hotkey_set(KEY_ALT_X, editor_confirm_quit, 0);
    key_hotkey_set(KEY_F1, editor_info, 0);
    key_hotkey_set(KEY_F2, editor_preview, 0);
    key_hotkey_set(KEY_ESC, editor_confirm_quit, 0);
    tk.idle_hook = editor_clock;
}

void editor_exit() {
    // The windows go first so that their records are freed; the screen
    // copy then puts back every cell as it was at start-up.
    win_close_all();
    video_restore_screen(saved_screen);
    saved_screen = nullptr;
    video_set_cursor_pos(saved_cursor_row, saved_cursor_col);
    if (tk.mouse_mode != 0) mouse_hide();
    tk.idle_hook = nullptr;
    video_set_cursor_shape(saved_cursor_start, saved_cursor_end);
    video_cursor_show();
    end_program(0);
}

void editor_confirm_quit() {
    editor_suspend_hot_keys();
    if (tk.mouse_mode & MOUSE_POINTER) mouse_hide();
    if (!win_explode(9, 24, 13, 56, BOX_SINGLE, 0x6F, 0x6F)) editor_exit();
    win_shadow(0x07);
    // ESC A n: the default answer in yellow on brown; the backspace leaves
    // the cursor on it.
    win_puts("\n Quit QUILCFG, are you sure? \x1b" "AnY\b");
    key_flush();
    video_cursor_show();
    // Y leaves, unless unsaved changes are kept (Esc, or a failed write).
    if (win_get_choice("YN", 'Y') == 'Y') editor_leave();
    win_implode();
    video_cursor_hide();
    editor_show_pointer();
    editor_resume_hot_keys();
}

void editor_show_pointer() {
    if (!(tk.mouse_mode & MOUSE_POINTER)) return;
    mouse_show();
    // Out of the way in the corner; but a field below goes on waiting in the
    // key reader, which does not park the pointer again after a hot key, and
    // would take one in the corner for a cursor key (Up, which ends insert
    // mode).
    if ((tk.mouse_mode & MOUSE_KEYS) && tk.active && tk.active->form)
        mouse_move_to(MOUSE_KEYS_CENTRE_ROW, MOUSE_KEYS_CENTRE_COL);
    else
        mouse_move_to(0, 0);
}

void editor_clock() {
    // Looked at before the time is read: should the minute turn in between,
    // the next turn comes at once rather than a minute late.
    uint32_t unchanged_ms = time_ms_to_next_minute();
    // Padded to the longest time ("12:59 PM") so that a shorter one leaves
    // nothing of the last behind it.
    char text[16];
    std::snprintf(text, sizeof text, "%-8s", time_string(2));
    // The preview covers the top line; it draws the clock again as it closes.
    if (!editor_preview_showing()) video_put_string(0, 70, 0x1B, text);
    key_idle_until(unchanged_ms);
}

void editor_menu_opened() {
    win_shadow(0x07);
    if (tk.mouse_mode != 0) mouse_move_to(0, 0);
}

void editor_next_item() {
    if (!tk.menu_current || !tk.menu_current->current) return;
    menu_set_next_item(static_cast<int16_t>(tk.menu_current->current->tag + 1));
}
