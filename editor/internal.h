// What the editor's sources share besides editor.h.
#pragma once

#include "settings/settings.h"

// The values being edited.
Settings* editor_settings();

// The quit confirmation and the information box put every hot key aside
// while they wait, and bring them back when they close.
void editor_suspend_hot_keys();
void editor_resume_hot_keys();

// Shows the pointer again when a modal box closes: in the corner, or where
// the key reader expects it when a field below carries on waiting, so that
// it makes no key there.
void editor_show_pointer();

// Closes every open window, freeing its forms, and the explosion records.
void editor_close_windows();

// After the program has ended: frees what the toolkit still holds (menus,
// hot keys, also those put aside, queued keys, windows, forms, explosions),
// so that a run leaves nothing behind. Touches no screen cell that matters:
// closing every window leaves the screen as it was before the first.
void editor_release_records();
