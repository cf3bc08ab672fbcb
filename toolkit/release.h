// Freeing what the toolkit holds: every window with its forms and the
// explosion records, and on top of that every menu, hot key and queued key.
// The program calls these as it ends, and tests between cases, so that
// nothing one run made outlives it.
#pragma once

// Closes every open window, putting back what each covered and freeing its
// forms, and frees the explosion records.
void win_close_all();

// Everything win_close_all frees, then every menu tree, every hot key
// binding and every queued key.
void tk_release_all();
