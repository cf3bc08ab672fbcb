// What the editor's sources share besides editor.h.
#pragma once

#include <ctime>

#include "settings/settings.h"

// The values being edited.
Settings* editor_settings();

// The quit confirmation and the information box put every hot key aside
// while they wait, and bring them back when they close.
void editor_suspend_hot_keys();
void editor_resume_hot_keys();

// Draws the preview of the values for the draw of `second` into the active
// window (80x25); when a run would stop, opens a box with its message over
// it and returns true (the caller closes the box).
bool editor_draw_preview(const Settings& values, std::time_t second);

// The F2 preview covers the whole screen: the clock must not draw over it.
bool editor_preview_showing();

// Shows the pointer again when a modal box closes: in the corner, or where
// the key reader expects it when a field below carries on waiting, so that
// it makes no key there.
void editor_show_pointer();

// What the file holds, as last read or written: noted after loading and
// after each successful save; unsaved while the values differ from it (as
// the writer would write them).
void editor_note_on_disk();
bool editor_unsaved();
// Writes the settings as "Write Info" does and notes them as on disk.
bool editor_save();
// The red "Cannot write output file" box, until a key is pressed.
void editor_show_write_error();
// Ends the program, first asking whether to write unsaved changes: Y writes
// and ends (after a failed write the error box shows and it returns), N
// ends without writing, Esc returns. The caller has put the hot keys aside.
void editor_leave();
// The "Quit" item: ends at once when nothing is unsaved, else asks.
void editor_quit();

// After the program has ended: frees what the toolkit still holds
// (tk_release_all) and the hot keys put aside, so that a run leaves nothing
// behind. Touches no screen cell that matters:
// closing every window leaves the screen as it was before the first.
void editor_release_records();
