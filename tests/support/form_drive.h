// Runs one form on a fresh headless PC from a description (fields, keys)
// and checks what must hold whatever the keys: buffers stay within their
// length and stay terminated, Esc puts back every buffer and every field
// on the screen, the form is freed, and the screen and window count end as
// they began. Shared by the randomised storm test and the fuzz target, so
// it reports a broken rule as text instead of through a test framework.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/keycodes.h"
#include "platform/pc.h"
#include "toolkit/borders.h"
#include "toolkit/formrun.h"
#include "toolkit/forms.h"
#include "toolkit/video.h"
#include "toolkit/windows.h"

struct DriveField {
    std::string mask;
    int16_t col = 0;
    char type = 0;
    int16_t mode = START_KEEP;
    std::string text;
    int validator = 0;  // 0 none, 1 refuses a leading 'x', 2 answers out of range
};

struct DriveSetup {
    std::vector<DriveField> fields;  // field i goes on row i, so none overlap
    std::vector<uint16_t> keys;      // Esc is typed after them
    int16_t window_right = 70;       // screen column of the window's right border
};

// Keys of the form's key table and a few it does not handle.
inline constexpr uint16_t FORM_DRIVE_KEYS[] = {
    KEY_ESC,        KEY_BACKSPACE, KEY_CTRL_BACKSPACE, KEY_SHIFT_TAB, KEY_TAB,
    KEY_CTRL_R,     KEY_CTRL_T,    KEY_CTRL_Y,         KEY_CTRL_U,    KEY_CTRL_ENTER,
    KEY_ENTER,      key_char('.'), KEY_HOME,           KEY_UP,        KEY_LEFT,
    KEY_RIGHT,      KEY_END,       KEY_DOWN,           KEY_INS,       KEY_DEL,
    KEY_KP_DOT,     KEY_CTRL_LEFT, KEY_CTRL_RIGHT,     KEY_CTRL_END,  KEY_CTRL_HOME,
    KEY_F5,         KEY_ALT_X,     KEY_PGUP,
};
inline constexpr int FORM_DRIVE_KEY_COUNT = sizeof FORM_DRIVE_KEYS / sizeof FORM_DRIVE_KEYS[0];

inline int16_t drive_refuse_x(const char* text) { return text[0] == 'x' ? 1 : 0; }
inline int16_t drive_out_of_range(const char* text) { return text[0] == 'y' ? 300 : 0; }

namespace form_drive_detail {

constexpr int BUFFER = 400;  // more than any field can hold

inline std::vector<uint16_t> screen_copy() {
    return std::vector<uint16_t>(pc_screen(), pc_screen() + 80 * 25);
}

inline FieldValidate validator(int n) {
    return n == 1 ? drive_refuse_x : n == 2 ? drive_out_of_range : nullptr;
}

}  // namespace form_drive_detail

inline std::string form_drive(const DriveSetup& setup) {
    using namespace form_drive_detail;
    pc_reset();
    tk_reset();
    video_init();
    const std::vector<uint16_t> screen_before = screen_copy();
    if (!win_open(2, 0, 12, setup.window_right, BOX_SINGLE, 0x17, 0x17)) return "window";
    if (form_begin(0x70, 0x1F) != TKERR_OK) return "form_begin";
    FormRec* form = tk.active->form;

    struct Defined {
        std::vector<char> buf;
        std::vector<char> after_definition;
        int length;
    };
    std::vector<Defined> defined;
    defined.reserve(setup.fields.size());
    int row = 0;
    for (const DriveField& f : setup.fields) {
        Defined d{std::vector<char>(BUFFER, 'C'), {}, 0};
        size_t n = f.text.size() < BUFFER - 1 ? f.text.size() : BUFFER - 1;
        std::memcpy(d.buf.data(), f.text.data(), n);
        d.buf[n] = '\0';
        const std::vector<char> given = d.buf;
        FieldRec* before = form->fields;
        int16_t err = form_add_field(static_cast<int16_t>(row), f.col, d.buf.data(),
                                     f.mask.c_str(), f.type, f.mode, validator(f.validator), 0);
        if (err != TKERR_OK) {
            if (form->fields != before) return "a refused field was added";
            if (err == TKERR_BAD_FORMAT && d.buf != given) return "a refused mask touched the buffer";
            continue;
        }
        d.length = form->fields->length;
        if (std::strlen(d.buf.data()) != static_cast<size_t>(d.length))
            return "definition left a buffer of another length";
        d.after_definition = d.buf;
        defined.push_back(std::move(d));
        ++row;
    }
    const std::vector<uint16_t> screen_defined = screen_copy();

    for (size_t i = 0; i < setup.keys.size() && i < 250; ++i) pc_type_key(setup.keys[i]);
    pc_type_key(KEY_ESC);
    form_run();
    int16_t outcome = tk.tk_error;
    if (defined.empty()) {
        if (outcome != TKERR_NO_FIELDS) return "a form without fields ran";
        form_free(form);
    } else if (outcome != TKERR_OK && outcome != TKERR_ESCAPE) {
        return "the run ended with error " + std::to_string(outcome);
    }
    if (tk.active->form) return "the form was not freed";

    for (const Defined& d : defined) {
        if (d.buf[d.length] != '\0' || std::strlen(d.buf.data()) != static_cast<size_t>(d.length))
            return "a buffer lost its length";
        if (!std::equal(d.buf.begin() + d.length + 1, d.buf.end(),
                        d.after_definition.begin() + d.length + 1))
            return "a buffer was written past its end";
        if (outcome == TKERR_ESCAPE && d.buf != d.after_definition)
            return "Esc did not leave a buffer as defined";
    }
    if (outcome == TKERR_ESCAPE && screen_copy() != screen_defined)
        return "Esc did not show the fields as defined";
    int shape = 0;
    pc_cursor(nullptr, nullptr, &shape, nullptr);
    if (!defined.empty() && shape != 6) return "the cursor shape was not put back";

    win_close();
    if (tk.window_count != 0) return "a window was left open";
    if (screen_copy() != screen_before) return "the screen did not come back";
    return "";
}
