// The handlers of the main menu: a dialog for each text setting, the Clear
// Screen choice, the information box and "Write Info".
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "editor/editor.h"
#include "editor/internal.h"
#include "toolkit/borders.h"
#include "toolkit/formrun.h"
#include "toolkit/forms.h"
#include "toolkit/keys.h"
#include "toolkit/output.h"
#include "toolkit/picklist.h"
#include "toolkit/video.h"
#include "toolkit/windows.h"
#include "version.h"

namespace {

// A mask of 80 input positions of one mask character.
struct Mask {
    char text[SETTINGS_VALUE_CHARS + 1];
};
constexpr Mask mask_of(char m) {
    Mask mask{};
    for (int i = 0; i < SETTINGS_VALUE_CHARS; ++i) mask.text[i] = m;
    return mask;
}
constexpr Mask ANY_TEXT = mask_of('*');
constexpr Mask FILE_NAME = mask_of('F');

struct TextDialog {
    char* (*field)(Settings*);
    const char* title;
    const char* prompt;
    const char* mask;
};

const TextDialog text_dialogs[EDITOR_TEXT_SETTINGS] = {
    {[](Settings* s) { return s->sysop_name; }, "\xb5 Sysop Name \xc6", "Enter Sysop Name:",
     ANY_TEXT.text},
    {[](Settings* s) { return s->header_line; }, "\xb5 Header Line \xc6", "Enter the header line:",
     ANY_TEXT.text},
    {[](Settings* s) { return s->footer_line; }, "\xb5 Footer Line \xc6", "Enter the footer line:",
     ANY_TEXT.text},
    {[](Settings* s) { return s->ansi_file; }, "\xb5 ANSI File Name \xc6",
     "Enter the name and path for the ANSI file:", FILE_NAME.text},
    {[](Settings* s) { return s->ascii_file; }, "\xb5 ASCII File Name \xc6",
     "Enter the name and path for the ASCII file:", FILE_NAME.text},
    {[](Settings* s) { return s->tag_line_path; }, "\xb5 Tag Line Path \xc6",
     "Enter the name and path for the Tag Line file:", FILE_NAME.text},
};

const char* const yes_no[] = {"YES", "NO", nullptr};

void give_shadow() { win_shadow(0x07); }

// "NO" in any letter case, blanks and the line end aside.
bool is_no(const char* value) {
    char v[SETTINGS_FIELD_SIZE];
    std::snprintf(v, sizeof v, "%s", value);
    text_rtrim(v);
    return strcasecmp(v, yes_no[1]) == 0;
}

}  // namespace

void editor_edit_field(int row) {
    if (row < 0 || row >= EDITOR_TEXT_SETTINGS) return;
    const TextDialog& d = text_dialogs[row];
    if (!win_explode(18, 5, 21, 75, BOX_DOUBLE_TOP, 0x2E, 0x2F)) editor_exit();
    win_shadow(0x07);
    win_title(d.title, TITLE_CENTRE, 0x2E);
    win_print_centered(0, 0x2F, d.prompt);
    // The newline kept from the file goes; the field pads the value with
    // blanks to its 80 positions, which the writer trims again.
    char* value = d.field(editor_settings());
    char before[SETTINGS_FIELD_SIZE];
    std::memcpy(before, value, sizeof before);
    text_rtrim(value);
    if (form_begin(0x71, 0x71) == TKERR_OK &&
        form_add_field(1, 1, value, d.mask, 0, START_KEEP, nullptr, 0) == TKERR_OK) {
        form_run();
    } else {
        // Short of memory: the value stays as it was, and keys typed ahead
        // for the dialog must not act as menu letters behind it.
        std::memcpy(value, before, sizeof before);
        while (tk.active && tk.active->form) form_free(tk.active->form);
        key_flush();
    }
    win_implode();
    video_cursor_hide();
    editor_next_item();
}

void editor_clear_screen() {
    if (!win_open(18, 16, 22, 64, BOX_DOUBLE_SIDES, 0x1E, 0x1F)) editor_exit();
    win_shadow(0x07);
    win_title("\xb4 Clear Screen \xc3", TITLE_CENTRE, 0x1E);
    win_printf("           Clear the screen before \n");
    win_printf("          displaying The ANSI file?\n");
    win_printf("       This applies to the ANSI file only.");
    // The bar starts on the value it would keep: Enter alone changes nothing.
    int16_t choice = pick_run(11, 22, 14, -1, BOX_SINGLE, 0x19, 0x1B, 0x71, yes_no,
                              is_no(editor_settings()->clear_screen) ? 1 : 0, give_shadow);
    std::strcpy(editor_settings()->clear_screen, choice == 0 ? yes_no[0] : yes_no[1]);
    win_close();
    editor_next_item();
}

void editor_info() {
    editor_suspend_hot_keys();
    if (!win_explode(5, 15, 20, 65, BOX_DOUBLE_TOP, 0x4E, 0x4F)) editor_exit();
    if (tk.mouse_mode & MOUSE_POINTER) mouse_hide();
    win_title("\xb5 About \xc6", TITLE_CENTRE, 0x4E);
    win_puts(" " QUILLET_TITLE "\n");
    win_shadow(0x07);
    win_border_text("\xb5 press any key \xc6", 1, 17, 0x4E);
    key_wait_any();
    win_implode();
    editor_next_item();
    editor_show_pointer();
    editor_resume_hot_keys();
}

void editor_write_info() {
    if (!editor_save()) editor_show_write_error();
    editor_next_item();
}
