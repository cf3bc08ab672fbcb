// Terminal-mode waiting with a stand-in front end: what the PC shows (screen,
// mouse pointer, cursor kind) and that it waits on the terminal rather than
// spinning.
#include <gtest/gtest.h>

#include <ctime>
#include <utility>
#include <vector>

#include "platform/internal/frontend.h"
#include "platform/internal/pc_state.h"
#include "platform/pc.h"

namespace {

struct Fake {
    std::vector<uint16_t> cells;
    int rows = 0, cols = 0, cursor_row = -1, cursor_col = -1, kind = -1;
    int presents = 0;
    std::vector<int> poll_timeouts;
    uint16_t key_on_poll = 0;  // typed by the "terminal" on the next poll
    bool sleep_on_poll = false;
};
Fake fake;

void fake_present(const uint16_t* cells, int rows, int cols, int cursor_row, int cursor_col,
                  int kind) {
    fake.cells.assign(cells, cells + rows * cols);
    fake.rows = rows;
    fake.cols = cols;
    fake.cursor_row = cursor_row;
    fake.cursor_col = cursor_col;
    fake.kind = kind;
    ++fake.presents;
}

bool fake_poll(int timeout_ms) {
    fake.poll_timeouts.push_back(timeout_ms);
    if (fake.key_on_poll) {
        pc_input_key(fake.key_on_poll);
        fake.key_on_poll = 0;
        return true;
    }
    if (fake.sleep_on_poll) {
        timespec ts{0, static_cast<long>(timeout_ms) * 1000000L};
        nanosleep(&ts, nullptr);
    }
    return false;
}

class PcFrame : public ::testing::Test {
protected:
    void SetUp() override {
        pc_reset();
        fake = Fake{};
        pc_front.present = fake_present;
        pc_front.poll = fake_poll;
        pc_state().terminal = true;
        pc_state().tick_origin_ns = pc_monotonic_ns();
    }
    void TearDown() override {
        pc_front = PcFrontHooks{};
        pc_reset();
    }
};

PcRegs call33(uint16_t fn, uint16_t cx = 0, uint16_t dx = 0) { return pc_call(pc_int33, fn, 0, cx, dx); }

TEST_F(PcFrame, IdleWaitShowsTheScreenAndWaitsForAtMostATick) {
    pc_screen()[80 * 3 + 4] = 0x1E41;
    pc_call(pc_int10, 0x0200, 0, 0, 0x0305);
    pc_idle_wait();
    EXPECT_EQ(fake.presents, 1);
    ASSERT_EQ(fake.rows, 25);
    ASSERT_EQ(fake.cols, 80);
    EXPECT_EQ(fake.cells[80 * 3 + 4], 0x1E41);
    EXPECT_EQ(fake.cells[0], 0x0720);
    EXPECT_EQ(fake.cursor_row, 3);
    EXPECT_EQ(fake.cursor_col, 5);
    ASSERT_EQ(fake.poll_timeouts.size(), 1u);
    EXPECT_GE(fake.poll_timeouts[0], 1);
    EXPECT_LE(fake.poll_timeouts[0], 56);  // one tick is about 55 ms
}

TEST_F(PcFrame, IdleWaitDoesNotBlockWhileAKeyIsWaiting) {
    pc_type_key(0x1E61);
    pc_idle_wait();
    EXPECT_EQ(fake.presents, 1);
    EXPECT_TRUE(fake.poll_timeouts.empty());
}

TEST_F(PcFrame, CursorKindFollowsTheShape) {
    struct Case {
        uint8_t start, end;
        int kind;
    } cases[] = {{6, 7, 1}, {11, 12, 1}, {1, 7, 2}, {0, 10, 2}, {0x20, 0, 0}, {0x30, 0, 0},
                 {0x3F, 0, 0}};
    for (const Case& c : cases) {
        pc_call(pc_int10, 0x0100, 0, pc_word(c.start, c.end));
        pc_present();
        EXPECT_EQ(fake.kind, c.kind) << int(c.start);
    }
}

// The terminal draws its own pointer; a second one drawn into the cells
// would lag behind it. The driver still counts and moves.
TEST_F(PcFrame, MousePointerNeverDrawnIntoTheFrame) {
    pc_mouse_install();
    pc_screen()[80 * 12 + 40] = 0x1E41;
    pc_screen()[80 * 3 + 5] = 0x1120;  // the same colours twice
    call33(1);
    for (auto [x, y] : {std::pair{320, 96}, std::pair{0, 0}, std::pair{40, 24}}) {
        call33(4, static_cast<uint16_t>(x), static_cast<uint16_t>(y));
        pc_present();
        ASSERT_EQ(fake.cells.size(), size_t{25 * 80});
        for (int i = 0; i < 25 * 80; ++i) ASSERT_EQ(fake.cells[i], pc_screen()[i]) << "cell " << i;
    }
    int x = 0, y = 0, shown = -1;
    pc_mouse_state(&x, &y, &shown);
    EXPECT_EQ(x, 40);
    EXPECT_EQ(y, 24);
    EXPECT_EQ(shown, 0);
}

TEST_F(PcFrame, KeyReadWaitsOnTheTerminal) {
    fake.key_on_poll = 0x1C0D;
    EXPECT_EQ(pc_call(pc_int16, 0).ax, 0x1C0D);
    EXPECT_EQ(fake.presents, 1);  // shown before waiting
    ASSERT_EQ(fake.poll_timeouts.size(), 1u);
    EXPECT_GT(fake.poll_timeouts[0], 0);
}

TEST_F(PcFrame, StatusCheckLooksWithoutWaiting) {
    fake.key_on_poll = 0x011B;
    EXPECT_EQ(pc_lo(pc_call(pc_int21, 0x0B00).ax), 0xFF);
    ASSERT_EQ(fake.poll_timeouts.size(), 1u);
    EXPECT_EQ(fake.poll_timeouts[0], 0);
}

TEST_F(PcFrame, TickWaitSleepsUntilTheNextTick) {
    fake.sleep_on_poll = true;
    uint32_t before = pc_ticks();
    pc_tick_wait();
    EXPECT_GE(pc_ticks(), before + 1);
    EXPECT_EQ(fake.presents, 1);
    // Sleeping for the time left needs one poll, or a few when woken early;
    // a spinning wait would make many.
    EXPECT_LE(fake.poll_timeouts.size(), 4u);
    for (int t : fake.poll_timeouts) EXPECT_GE(t, 1);
}

}  // namespace
