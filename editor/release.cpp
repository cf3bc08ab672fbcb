// The hot keys put aside by the modal boxes, and what the toolkit still holds
// when the program ends.
#include "editor/internal.h"
#include "toolkit/keys.h"
#include "toolkit/release.h"

namespace {

// The quit confirmation and the information box each suspend the hot keys,
// so neither opens while the other waits; a few places are plenty.
constexpr int PUT_ASIDE_PLACES = 4;
HotKeyRec* put_aside[PUT_ASIDE_PLACES];
int put_aside_count = 0;

}  // namespace

void editor_suspend_hot_keys() {
    if (put_aside_count == PUT_ASIDE_PLACES) return;  // deeper than any path goes
    put_aside[put_aside_count++] = key_hotkey_swap(nullptr);
}

void editor_resume_hot_keys() {
    if (put_aside_count == 0) return;
    // Anything bound while they were aside goes with the suspension.
    key_hotkey_free(key_hotkey_swap(put_aside[--put_aside_count]));
}

void editor_release_records() {
    tk_release_all();
    while (put_aside_count > 0) key_hotkey_free(put_aside[--put_aside_count]);
}
