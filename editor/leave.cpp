// Leaving with edits that were never written: the editor remembers what the
// file held as last read or written, and every way out asks before it drops
// anything else.
#include <cstdio>
#include <cstring>

#include "editor/editor.h"
#include "editor/internal.h"
#include "toolkit/borders.h"
#include "toolkit/keys.h"
#include "toolkit/output.h"
#include "toolkit/video.h"
#include "toolkit/windows.h"

namespace {

// The values as the file holds them, each as the writer would write it.
Settings on_disk;

using Field = char (Settings::*)[SETTINGS_FIELD_SIZE];
constexpr Field fields[] = {&Settings::sysop_name, &Settings::header_line, &Settings::footer_line,
                            &Settings::ansi_file,  &Settings::ascii_file,  &Settings::tag_line_path,
                            &Settings::clear_screen};

void trimmed_copy(const Settings& from, Settings* to) {
    *to = Settings{};
    for (Field f : fields) {
        std::snprintf(to->*f, SETTINGS_FIELD_SIZE, "%s", from.*f);
        text_rtrim(to->*f);
    }
}

}  // namespace

void editor_note_on_disk() { trimmed_copy(*editor_settings(), &on_disk); }

bool editor_unsaved() {
    Settings now;
    trimmed_copy(*editor_settings(), &now);
    for (Field f : fields)
        if (std::strcmp(now.*f, on_disk.*f) != 0) return true;
    return false;
}

bool editor_save() {
    if (!editor_save_settings(editor_settings())) return false;
    editor_note_on_disk();
    return true;
}

void editor_show_write_error() {
    if (!win_explode(10, 20, 14, 60, BOX_DOUBLE_TOP, 0x4E, 0x4F)) editor_exit();
    win_title("\xb5 ERROR \xc6", TITLE_CENTRE, 0x4E);
    win_shadow(0x07);
    win_print_centered(0, 0x4F, "Cannot write output file");
    win_print_centered(2, 0x4E, "Press any key");
    key_wait_any();
    win_implode();
}

void editor_leave() {
    if (!editor_unsaved()) editor_exit();
    if (!win_explode(9, 22, 14, 58, BOX_SINGLE, 0x6F, 0x6F)) editor_exit();
    win_shadow(0x07);
    // In the quit confirmation's colours; the default answer writes.
    win_puts("\n Settings changed and not written.\n Write them before leaving? \x1b" "AnY\b");
    key_flush();
    video_cursor_show();
    int16_t answer = win_get_choice("YN", 'Y');
    if (answer == 'N') editor_exit();
    if (answer == 'Y') {
        if (editor_save()) editor_exit();
        win_implode();
        editor_show_write_error();
        return;
    }
    win_implode();
}

void editor_quit() {
    if (!editor_unsaved()) editor_exit();
    editor_suspend_hot_keys();
    if (tk.mouse_mode & MOUSE_POINTER) mouse_hide();
    editor_leave();
    video_cursor_hide();
    editor_show_pointer();
    editor_resume_hot_keys();
}
