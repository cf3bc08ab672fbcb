// The headless toolkit for menu and pick list tests: a whole-screen snapshot,
// a mouse in pointer mode, clicks scheduled by idle turns, and any menu tree
// a test left defined freed afterwards (by the headless fixture, with every
// other toolkit record).
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "platform/pc.h"
#include "tests/support/screen.h"
#include "tests/toolkit/headless_fixture.h"
#include "toolkit/menurecs.h"
#include "toolkit/menus.h"
#include "toolkit/state.h"
#include "toolkit/video.h"

using Screen = std::vector<uint16_t>;

inline Screen snap_screen() { return snap_now().cells; }

class MenuToolkit : public HeadlessToolkit {
protected:

    // A mouse whose clicks go to menus and pick lists.
    void pointer_on() {
        pc_mouse_install();
        ASSERT_NE(mouse_init(), 0);
        mouse_set_mode(MOUSE_POINTER);
    }

    // Left (button 1) or right (button 2) press and release on a cell,
    // arriving during the given idle turn and the one after.
    static void click_after(int row, int col, int turn, int button = 1) {
        pc_mouse_event_after(row, col, button, turn);
        pc_mouse_event_after(row, col, 0, turn + 1);
    }
};
