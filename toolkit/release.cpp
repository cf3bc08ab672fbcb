// Freeing every toolkit record (toolkit/release.h).
#include "toolkit/release.h"

#include "toolkit/forms.h"
#include "toolkit/keys.h"
#include "toolkit/menus.h"
#include "toolkit/state.h"
#include "toolkit/windows.h"

void win_close_all() {
    // Each window's forms are freed while it is still the active one, then win_close removes it.
    // The loop stops on a null active window as well as on a zero count.
    while (tk.window_count && tk.active) {
        while (tk.active->form) form_free(tk.active->form);
        win_close();
    }
    // Explosion records form a list from tk.explode_top through older; each one is unlinked before
    // it is deleted.
    while (ExplodeRec* e = tk.explode_top) {
        tk.explode_top = e->older;
        delete e;
    }
    tk.explode_count = 0;
}

void tk_release_all() {
    win_close_all();
    menu_free_all();
    tk.key_wait_in_menu = 0;
    key_hotkey_free(key_hotkey_swap(nullptr));
    while (tk.key_queue) key_get();
}
