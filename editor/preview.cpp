// F2: the ANSI bulletin as a caller's 80x25 terminal would show it, made
// from the values being edited as a run at this second would make it.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "editor/ansi.h"
#include "editor/editor.h"
#include "editor/internal.h"
#include "generator/bulletin.h"
#include "generator/run.h"
#include "toolkit/borders.h"
#include "toolkit/forms.h"
#include "toolkit/keys.h"
#include "toolkit/output.h"
#include "toolkit/video.h"
#include "toolkit/windows.h"

namespace {

constexpr int16_t kRows = 25, kCols = 80;

bool showing = false;

// The values in memory, with what the open dialog's field holds so far.
Settings values_being_edited() {
    Settings edited = *editor_settings();
    const Settings& live = *editor_settings();
    if (tk.active && tk.active->form) {
        for (FieldRec* f = tk.active->form->fields; f; f = f->older) {
            auto base = reinterpret_cast<uintptr_t>(&live), dest = reinterpret_cast<uintptr_t>(f->dest);
            if (dest < base || dest >= base + sizeof live || f->work == nullptr) continue;
            char* into = reinterpret_cast<char*>(&edited) + (dest - base);
            std::snprintf(into, SETTINGS_FIELD_SIZE, "%s", f->work);
        }
    }
    return edited;
}

// The run's message and the line naming the file and reason, in a box over
// the preview; the caller closes it.
bool show_failure(const GenFailure& failure) {
    if (!win_open(9, 4, 14, 75, BOX_DOUBLE, 0x4E, 0x4F)) return false;
    std::string text = failure.message;
    while (!text.empty() && (text.back() == '\a' || text.back() == '\n')) text.pop_back();
    win_print_centered(1, 0x4F, text.c_str());
    std::string detail = failure.where + ": " + failure.reason;
    win_print_at(2, 1, 0x4F, detail.c_str());
    win_border_text("\xb5 Space: again, any other key: back \xc6", 1, 17, 0x4E);
    return true;
}

}  // namespace

bool editor_preview_showing() { return showing; }

bool editor_draw_preview(const Settings& values, std::time_t second) {
    RunRec run;
    // Where a save would put them, so that a failure names that file.
    run.settings_path = SETTINGS_FILE_NAME;
    settings_as_written(values, &run.settings);
    AnsiScreen screen;
    ansi_start(&screen, kRows, kCols);
    GenFailure failure;
    if (!gen_prepare(&run, &second, &failure)) return show_failure(failure);
    std::string bytes = gen_bulletin_bytes(run, true);
    ansi_feed(&screen, bytes.data(), bytes.size());
    return false;
}

void editor_preview() {
    // Read before the preview's window hides the dialog's form.
    Settings values = values_being_edited();
    editor_suspend_hot_keys();
    if (tk.mouse_mode & MOUSE_POINTER) mouse_hide();
    if (!win_open(0, 0, kRows - 1, kCols - 1, BOX_NONE, 0x07, 0x07)) editor_exit();
    video_cursor_hide();
    std::time_t second = std::time(nullptr);
    showing = true;
    for (;;) {
        bool box = editor_draw_preview(values, second);
        int16_t key = key_wait_any();
        if (box) win_close();
        if (key != ' ') break;
        ++second;
    }
    showing = false;
    win_close();
    // The top line comes back as it was when the preview opened; the minute
    // may have turned since.
    editor_clock();
    editor_show_pointer();
    editor_resume_hot_keys();
}
