// The virtual PC's mouse driver: presence, show counter, counters of presses
// and releases, clamping, and input from the terminal (absolute clicks,
// relative motion).
#include <gtest/gtest.h>

#include <climits>
#include <ostream>

#include "platform/internal/frontend.h"
#include "platform/pc.h"

namespace {

class PcMouse : public ::testing::Test {
protected:
    void SetUp() override { pc_reset(); }
};

PcRegs call(uint16_t fn, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
    return pc_call(pc_int33, fn, bx, cx, dx);
}

TEST_F(PcMouse, NoDriverLeavesRegistersAlone) {
    PcRegs r = call(0);
    EXPECT_EQ(r.ax, 0);
    PcRegs v = pc_call(pc_int21, 0x3533, 0x5678, 0, 0, 0x1234);
    EXPECT_EQ(v.es, 0);
    EXPECT_EQ(v.bx, 0);
    pc_mouse_event(3, 3, 1);  // ignored without a driver
    r = call(3, 0x1111, 0x2222, 0x3333);
    EXPECT_EQ(r.bx, 0x1111);
    EXPECT_EQ(r.cx, 0x2222);
}

TEST_F(PcMouse, ResetAnswersAndCentresThePointer) {
    pc_mouse_install();
    call(4, 0, 16, 16);
    PcRegs r = call(0);
    EXPECT_EQ(r.ax, 0xFFFF);
    EXPECT_EQ(r.bx, 2);
    r = call(3);
    EXPECT_EQ(r.cx / 8, 40);
    EXPECT_EQ(r.dx / 8, 12);
    EXPECT_EQ(r.bx, 0);
    PcRegs v = pc_call(pc_int21, 0x3533);
    EXPECT_TRUE(v.es != 0 || v.bx != 0);
}

TEST_F(PcMouse, ShowCounterNeverGoesAboveZero) {
    pc_mouse_install();
    int shown = 0;
    pc_mouse_state(nullptr, nullptr, &shown);
    EXPECT_EQ(shown, -1);
    call(1);
    call(1);
    pc_mouse_state(nullptr, nullptr, &shown);
    EXPECT_EQ(shown, 0);
    call(2);
    call(2);
    call(1);
    pc_mouse_state(nullptr, nullptr, &shown);
    EXPECT_EQ(shown, -1);  // two hides need two shows
}

TEST_F(PcMouse, PressAndReleaseCountersAndPositions) {
    pc_mouse_install();
    pc_mouse_event(5, 10, 1);   // left down at 5,10
    pc_mouse_event(6, 11, 0);   // moved, left up at 6,11
    pc_mouse_event(7, 12, 2);   // right down
    pc_mouse_event(7, 12, 0);   // right up
    pc_mouse_event(8, 13, 1);
    pc_mouse_event(9, 14, 0);   // second left release

    PcRegs r = call(5, 0);
    EXPECT_EQ(r.bx, 2);  // two presses of the left button
    EXPECT_EQ(r.cx, 13 * 8);
    EXPECT_EQ(r.dx, 8 * 8);
    EXPECT_EQ(call(5, 0).bx, 0);  // reading cleared it

    r = call(6, 0);
    EXPECT_EQ(r.ax, 0);  // no button held now
    EXPECT_EQ(r.bx, 2);
    EXPECT_EQ(r.cx, 14 * 8);
    EXPECT_EQ(r.dx, 9 * 8);
    EXPECT_EQ(call(6, 0).bx, 0);

    r = call(6, 1);
    EXPECT_EQ(r.bx, 1);
    EXPECT_EQ(r.cx, 12 * 8);
    EXPECT_EQ(r.dx, 7 * 8);
}

TEST_F(PcMouse, ButtonStateWhileHeld) {
    pc_mouse_install();
    pc_mouse_event(2, 3, 3);
    PcRegs r = call(3);
    EXPECT_EQ(r.bx, 3);
    EXPECT_EQ(r.cx, 24);
    EXPECT_EQ(r.dx, 16);
    EXPECT_EQ(call(6, 0).ax, 3);
}

TEST_F(PcMouse, MoveIsClampedToTheScreen) {
    pc_mouse_install();
    call(4, 0, 0xFFF0, 5000);  // negative x, far below
    PcRegs r = call(3);
    EXPECT_EQ(r.cx, 0);
    EXPECT_EQ(r.dx, 24 * 8 + 7);
    pc_mouse_event(99, 99, 0);
    r = call(3);
    EXPECT_EQ(r.cx / 8, 79);
    EXPECT_EQ(r.dx / 8, 24);
}

TEST_F(PcMouse, TextPointerIsKept) {
    pc_mouse_install();
    call(0x0A, 0, 0xFFFF, 0x7700);
    int type = -1;
    uint16_t screen = 0, pointer = 0;
    pc_mouse_pointer(&type, &screen, &pointer);
    EXPECT_EQ(type, 0);
    EXPECT_EQ(screen, 0xFFFF);
    EXPECT_EQ(pointer, 0x7700);
}

TEST_F(PcMouse, TerminalClickSetsThePositionAndMotionIsRelative) {
    pc_mouse_install();
    pc_input_mouse(5, 5, 1, false);  // press at 5,5
    PcRegs r = call(3);
    EXPECT_EQ(r.cx, 40);
    EXPECT_EQ(r.dx, 40);
    EXPECT_EQ(r.bx, 1);
    pc_input_mouse(5, 5, 0, false);
    EXPECT_EQ(call(6, 0).bx, 1);

    // The toolkit re-centres the pointer; the terminal pointer then moves one
    // row up and three columns right: the driver follows by the same amount.
    call(4, 0, 40 * 8, 12 * 8);
    pc_input_mouse(4, 5, 0, true);
    pc_input_mouse(4, 8, 0, true);
    r = call(3);
    EXPECT_EQ(r.dx / 8, 11);
    EXPECT_EQ(r.cx / 8, 43);

    // A click then jumps to the clicked cell.
    pc_input_mouse(20, 70, 2, false);
    r = call(3);
    EXPECT_EQ(r.dx / 8, 20);
    EXPECT_EQ(r.cx / 8, 70);
    EXPECT_EQ(call(5, 1).bx, 1);
}

TEST_F(PcMouse, FirstTerminalMotionOnlyRecordsWhereThePointerIs) {
    pc_mouse_install();
    pc_input_mouse(0, 0, 0, true);
    PcRegs r = call(3);
    EXPECT_EQ(r.dx / 8, 12);
    EXPECT_EQ(r.cx / 8, 40);
    pc_input_mouse(1, 0, 0, true);
    EXPECT_EQ(call(3).dx / 8, 13);
}

TEST_F(PcMouse, RelativeMotionIsClampedAtTheEdges) {
    pc_mouse_install();
    pc_input_mouse(24, 0, 0, true);
    pc_input_mouse(0, 79, 0, true);  // 24 rows up and 79 right from the centre
    PcRegs r = call(3);
    EXPECT_EQ(r.dx, 0);
    EXPECT_EQ(r.cx, 79 * 8 + 7);
}

// Reports far off the screen, as a hostile or broken terminal may send them:
// the pointer stops at the edge (with no overflow on the way there).
struct FarReport {
    const char* what;
    bool motion;      // a move from row 12, column 40; else a left click
    int row, col;     // the terminal cell reported
    int want_row, want_col;
};

void PrintTo(const FarReport& f, std::ostream* os) { *os << f.what; }

TEST_F(PcMouse, FarOffReportsStopAtTheEdge) {
    const FarReport cases[] = {
        {"click far right", false, 4, 999999998, 4, 79},
        {"click far down", false, 999999998, 10, 24, 10},
        {"click at the largest int", false, INT_MAX, INT_MAX, 24, 79},
        {"click at the smallest int", false, INT_MIN, INT_MIN, 0, 0},
        {"move far right", true, 12, INT_MAX, 12, 79},
        {"move far up and left", true, INT_MIN, INT_MIN, 0, 0},
    };
    for (const FarReport& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c));
        pc_reset();
        pc_mouse_install();
        if (c.motion) {
            pc_input_mouse(12, 40, 0, true);
            pc_input_mouse(c.row, c.col, 0, true);
        } else {
            pc_input_mouse(c.row, c.col, 1, false);
        }
        PcRegs r = call(3);
        EXPECT_EQ(r.dx / 8, c.want_row);
        EXPECT_EQ(r.cx / 8, c.want_col);
        EXPECT_EQ(r.bx, c.motion ? 0 : 1);
    }
    // The test seam's events take the same way.
    pc_mouse_event(4, 999999998, 1);
    EXPECT_EQ(call(3).cx / 8, 79);
}

TEST_F(PcMouse, ScheduledEventArrivesOnItsIdleTurn) {
    pc_mouse_install();
    pc_mouse_event_after(3, 4, 2, 2);
    pc_idle_wait();
    EXPECT_EQ(call(3).bx, 0);
    pc_idle_wait();
    PcRegs r = call(3);
    EXPECT_EQ(r.bx, 2);
    EXPECT_EQ(r.dx / 8, 3);
    EXPECT_EQ(r.cx / 8, 4);
}

TEST_F(PcMouse, ButtonHeldForSomeTicks) {
    pc_mouse_install();
    pc_mouse_event(1, 79, 1);
    pc_mouse_event_after_ticks(1, 79, 0, 6);
    int ticks_held = 0;
    while (call(3).bx & 1) {
        pc_tick_wait();
        ++ticks_held;
    }
    EXPECT_EQ(ticks_held, 6);
    EXPECT_EQ(call(6, 0).bx, 1);
}

}  // namespace
