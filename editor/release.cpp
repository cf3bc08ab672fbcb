// The hot keys put aside by the modal boxes, and what the toolkit still holds
// when the program ends.
#include "editor/internal.h"
#include "toolkit/forms.h"
#include "toolkit/keys.h"
#include "toolkit/menurecs.h"
#include "toolkit/menus.h"
#include "toolkit/windows.h"

namespace {

// The quit confirmation and the information box each suspend the hot keys,
// so neither opens while the other waits; a few places are plenty.
constexpr int PUT_ASIDE_PLACES = 4;
HotKeyRec* put_aside[PUT_ASIDE_PLACES];
int put_aside_count = 0;

void free_hot_keys(HotKeyRec* list) {
    while (list) {
        HotKeyRec* older = list->older;
        delete list;
        list = older;
    }
}

}  // namespace

void editor_suspend_hot_keys() {
    if (put_aside_count == PUT_ASIDE_PLACES) return;  // deeper than any path goes
    put_aside[put_aside_count++] = key_hotkey_swap(nullptr);
}

void editor_resume_hot_keys() {
    if (put_aside_count == 0) return;
    // Anything bound while they were aside goes with the suspension.
    free_hot_keys(key_hotkey_swap(put_aside[--put_aside_count]));
}

void editor_close_windows() {
    while (tk.window_count && tk.active) {
        while (tk.active->form) form_free(tk.active->form);
        win_close();
    }
    while (ExplodeRec* e = tk.explode_top) {
        tk.explode_top = e->older;
        delete e;
    }
    tk.explode_count = 0;
}

void editor_release_records() {
    editor_close_windows();
    menu_free_all();
    tk.key_wait_in_menu = 0;

    free_hot_keys(key_hotkey_swap(nullptr));
    while (put_aside_count > 0) free_hot_keys(put_aside[--put_aside_count]);
    while (tk.key_queue) key_get();
}
