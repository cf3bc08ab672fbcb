// A headless PC with one framed window for form tests, reading helpers for
// what the screen shows; the headless fixture frees the forms left behind.
#pragma once

#include <string>

#include "tests/support/screen.h"
#include "tests/toolkit/headless_fixture.h"
#include "toolkit/borders.h"
#include "toolkit/forms.h"
#include "toolkit/output.h"

class FormTest : public HeadlessToolkit {
protected:
    // Screen rows 2-12, columns 0-70, framed: interior rows 0-8 at screen
    // rows 3-11, columns 0-68 (69 of them) at screen columns 1-69.
    static constexpr int TOP = 2, LEFT = 0, BOTTOM = 12, RIGHT = 70;
    static constexpr int16_t FIELD_ATTR = 0x70, EDIT_ATTR = 0x1F;

    void SetUp() override {
        HeadlessToolkit::SetUp();
        ASSERT_NE(win_open(TOP, LEFT, BOTTOM, RIGHT, BOX_SINGLE, 0x17, 0x17), 0);
    }

    static FormRec* form() { return tk.active ? tk.active->form : nullptr; }

    // What the interior row shows from column `from`, n cells.
    static std::string shown(int row, int from, int n) { return cell_text(TOP + 1 + row, LEFT + 1 + from, n); }
    static int attr_at(int row, int col) { return cell_attr(TOP + 1 + row, LEFT + 1 + col); }

    // The hardware cursor, window-relative.
    static std::pair<int, int> cursor() {
        int row = 0, col = 0;
        pc_cursor(&row, &col, nullptr, nullptr);
        return {row - TOP - 1, col - LEFT - 1};
    }
};
