// quilcfg's main screen in tmux as the sysop sees it: every window with its
// colours, the date and the running clock, the information box over a dialog,
// the mouse, and an idle program that leaves the CPU alone.
#include <gtest/gtest.h>

#include <time.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "tests/e2e/quilcfg_fixture.h"

#ifdef QUILCFG_BIN

namespace {

const std::string kShade = "\u2591";  // character 0xB0

// The clock starts where the test says and runs on; the tick count does not
// jump with it.
std::string at_time(const std::string& when) {
    return "faketime --exclude-monotonic '" + when + "'";
}

class QuilcfgScreen : public QuilcfgSession {};

TEST_F(QuilcfgScreen, MainScreenAsDrawn) {
    SessionOptions o;
    o.prefix = at_time("2026-03-07 09:41:00");
    start("main", o);
    // Read from one capture.
    const PaneSnap s = snapshot();

    // Top line: the date at column 2, the clock at column 70; and the
    // status line.
    ::expect_texts(s, {{0, 2, "March 7, 2026" + std::string(55, ' ') + "9:41 AM"},
                  {24, 0, " [Alt-X]=Quit" + std::string(13, ' ') + "Quillet v1.21 Config Utility" +
                              std::string(26, ' ')}});
    expect_attr_spans(s, {{0, 1, 1, 0x17, "top line"},
                  {0, 2, 14, 0x1B, "date"},
                  {0, 15, 69, 0x17, "top line"},
                  {0, 70, 76, 0x1B, "clock"},
                  {24, 0, 0, 0x17, "status line"},
                  {24, 1, 12, 0x1B, "[Alt-X]=Quit"},
                  {24, 13, 25, 0x17, "status line"},
                  {24, 26, 53, 0x1F, "product text"},
                  {24, 54, 79, 0x17, "status line"}});

    // The shaded background, around the menu and its shadow.
    std::string shade80;
    for (int i = 0; i < 80; ++i) shade80 += kShade;
    for (int row : {1, 4, 18, 23}) {
        EXPECT_EQ(s.text(row, 0, 80), shade80) << row;
        expect_attr(s, row, 0, 79, 0x1F, "background");
    }
    for (int row = 5; row <= 17; ++row) {
        expect_attr(s, row, 0, 27, 0x1F, "background left of the menu");
        expect_attr(s, row, 55, 79, 0x1F, "background right of the menu");
    }

    // The menu window: double border, ten items, the bar on the first.
    std::string top = "\u2554", bottom = "\u255A";
    for (int i = 0; i < 23; ++i) {
        top += "\u2550";
        bottom += "\u2550";
    }
    EXPECT_EQ(s.text(5, 28, 25), top + "\u2557");
    EXPECT_EQ(s.text(16, 28, 25), bottom + "\u255D");
    expect_attr(s, 5, 28, 52, 0x19, "menu border");
    expect_attr(s, 16, 28, 52, 0x19, "menu border");
    for (int i = 0; i < 10; ++i) {
        int row = kItemRow0 + i;
        std::string text = kMenu[i].text;
        EXPECT_EQ(s.text(row, 28, 25),
                  "\u2551     " + text + std::string(18 - text.size(), ' ') + "\u2551")
            << text;
        expect_attr(s, row, 28, 28, 0x19, "menu border");
        expect_attr(s, row, 52, 52, 0x19, "menu border");
        if (i == 0) {
            expect_attr(s, row, kBarLeft, kBarRight, 0x71, "bar");
            continue;
        }
        int hot = kItemTextCol + static_cast<int>(text.find(kMenu[i].hotkey));
        expect_attr(s, row, kBarLeft, hot - 1, 0x1B, text);
        expect_attr(s, row, hot, hot, 0x1F, text + " hot key");
        expect_attr(s, row, hot + 1, kBarRight, 0x1B, text);
    }

    // Its shadow: two columns on the right from row 6, one row below from
    // column 30, the background's characters in light grey on black.
    for (int row = 6; row <= 16; ++row) {
        EXPECT_EQ(s.text(row, 53, 2), kShade + kShade) << row;
        expect_attr(s, row, 53, 54, 0x07, "menu shadow");
    }
    expect_attr(s, 5, 53, 54, 0x1F, "above the shadow");
    std::string shade25;
    for (int i = 0; i < 25; ++i) shade25 += kShade;
    EXPECT_EQ(s.text(17, 30, 25), shade25);
    expect_attr(s, 17, 30, 54, 0x07, "menu shadow");
    expect_attr(s, 17, 28, 29, 0x1F, "left of the shadow");

    // The cursor is hidden while the menu waits.
    EXPECT_EQ(tmux_format(pane, "#{cursor_flag}"), "0");
}

// The clock runs while a dialog waits, and a shorter time leaves no old
// character behind it (12:59 PM is eight characters, 1:00 PM seven). The
// fake clock starts a few seconds before the minute turns: a program slowed
// by the sanitizers still shows the old minute first.
TEST_F(QuilcfgScreen, ClockRunsInADialogAndLeavesNothingBehind) {
    SessionOptions o;
    o.prefix = at_time("2026-03-07 12:59:56");
    start("clock", o);
    EXPECT_EQ(text_at(0, 70, 10), "12:59 PM  ");
    keys({"s"});
    ASSERT_TRUE(wait_text("Enter Sysop Name:")) << tmux_capture(pane);
    ASSERT_TRUE(wait_text("1:00 PM", 15000)) << tmux_capture(pane);
    EXPECT_EQ(text_at(0, 70, 10), "1:00 PM   ");
    EXPECT_TRUE(wait_text("Enter Sysop Name:", 100)) << "the dialog should still be open";
}

// The clock sleeps until its minute turns: the new minute shows within a
// second of the wall clock's, in the menu and in a dialog alike.
class QuilcfgMinute : public QuilcfgSession {
protected:
    void new_minute_shows_on_time(const std::string& keys_first, const std::string& shown) {
        SessionOptions o;
        // The fake clock starts as the program starts, so the minute turns
        // at most 3 s after t0. One second was seen too short: the turn can
        // come before the first screen is read.
        o.prefix = at_time("2026-03-07 09:41:57");
        timespec t0{};
        clock_gettime(CLOCK_MONOTONIC, &t0);
        start("minute", o);
        if (!keys_first.empty()) keys({keys_first});
        ASSERT_TRUE(wait_text(shown)) << tmux_capture(pane);
        EXPECT_EQ(text_at(0, 70, 7), "9:41 AM");
        ASSERT_TRUE(wait_text("9:42 AM", 6000)) << tmux_capture(pane);
        timespec t1{};
        clock_gettime(CLOCK_MONOTONIC, &t1);
        double ms = static_cast<double>(t1.tv_sec - t0.tv_sec) * 1e3 +
                    static_cast<double>(t1.tv_nsec - t0.tv_nsec) / 1e6;
        EXPECT_LT(ms, 4000.0) << "the minute turned 3 s after the start at the latest";
    }
};

TEST_F(QuilcfgMinute, InTheMenu) { new_minute_shows_on_time("", "Config Utility"); }
TEST_F(QuilcfgMinute, InADialog) { new_minute_shows_on_time("s", "Enter Sysop Name:"); }

// The information box over a text dialog, and back to the field with what
// was typed. Inside the box the hot keys rest: Esc closes it like any key.
TEST_F(QuilcfgScreen, InformationOverADialogAndBack) {
    SessionOptions o;
    o.config = "";
    start("info", o);
    keys({"s"});
    ASSERT_TRUE(wait_text("Enter Sysop Name:")) << tmux_capture(pane);
    type("Ad");
    ASSERT_TRUE(wait_text("Ad ")) << tmux_capture(pane);
    keys({"F1"});
    ASSERT_TRUE(wait_text("press any key")) << tmux_capture(pane);

    // The box: rows 5 to 20, columns 15 to 65, yellow and white on red.
    expect_texts({{5, 36, "\u2561 About \u255E"},
                  {6, 16, " Quillet version 1.21, 'The Rar Ozod Odavuvara' "},
                  {20, 32, "\u2561 press any key \u255E"}});
    expect_attrs({{5, 15, 65, 0x4E, "information border and title"},
                  {6, 16, 64, 0x4F, "information text"},
                  {20, 32, 48, 0x4E, "press any key"},
                  {21, 17, 67, 0x07, "information shadow"},
                  {12, 66, 67, 0x07, "information shadow"}});

    keys({"Escape"});
    ASSERT_TRUE(wait_gone("press any key")) << tmux_capture(pane);
    EXPECT_EQ(tmux_capture(pane).find("are you sure"), std::string::npos) << tmux_capture(pane);
    ASSERT_TRUE(wait_text("Enter Sysop Name:")) << tmux_capture(pane);
    type("a");
    keys({"Enter"});
    ASSERT_TRUE(wait_gone("Enter Sysop Name:")) << tmux_capture(pane);
    write_info();
    EXPECT_EQ(read_file(cfg_path()), settings_file({"Ada", "", "", "", "", "", ""}));
}

// After each handler the bar moves on to the next item.
TEST_F(QuilcfgScreen, BarMovesOnAfterEachHandler) {
    start("bar");
    keys({"i"});
    ASSERT_TRUE(wait_text("press any key")) << tmux_capture(pane);
    keys({"x"});
    ASSERT_TRUE(wait_gone("press any key")) << tmux_capture(pane);
    EXPECT_TRUE(wait_bar(WRITE)) << tmux_capture(pane);
    keys({"t"});
    ASSERT_TRUE(wait_text("Tag Line file:")) << tmux_capture(pane);
    keys({"Enter"});
    ASSERT_TRUE(wait_gone("Tag Line file:")) << tmux_capture(pane);
    EXPECT_TRUE(wait_bar(CLEAR)) << tmux_capture(pane);
    write_info();
    EXPECT_EQ(read_file(cfg_path()), kSettings);
}

// Clicks: the left button on an item selects it, on a pick list entry
// chooses it.
TEST_F(QuilcfgScreen, MouseSelectsItemsAndEntries) {
    start("mouse");
    ASSERT_EQ(tmux_format(pane, "#{mouse_sgr_flag}"), "1");
    click(kItemRow0 + INFO, 40);
    ASSERT_TRUE(wait_text("press any key")) << tmux_capture(pane);
    keys({"x"});
    ASSERT_TRUE(wait_gone("press any key")) << tmux_capture(pane);
    EXPECT_TRUE(wait_bar(WRITE)) << tmux_capture(pane);

    click(kItemRow0 + CLEAR, kBarRight);
    ASSERT_TRUE(wait_text("displaying The ANSI file?")) << tmux_capture(pane);
    ASSERT_TRUE(wait_text("NO")) << tmux_capture(pane);
    click(13, 24);  // "NO"
    ASSERT_TRUE(wait_gone("displaying The ANSI file?")) << tmux_capture(pane);
    EXPECT_TRUE(wait_bar(INFO)) << tmux_capture(pane);
    write_info();
    EXPECT_EQ(read_file(cfg_path()),
              settings_file({"Ada Quill", "Welcome to The Inkwell BBS", "Call again!", "bulletin.ans",
                             "bulletin.txt", "taglines.txt", "NO"}));
}

// CPU time of a process in ms, from its schedstat (nanoseconds).
double cpu_ms(int pid) {
    std::ifstream sched("/proc/" + std::to_string(pid) + "/schedstat");
    unsigned long long ns = 0;
    sched >> ns;
    return static_cast<double>(ns) / 1e6;
}

// Waiting costs next to nothing; a loop that spins would take a whole CPU.
// The bound is loose (the benchmark measures it finely).
TEST_F(QuilcfgScreen, WaitingUsesAlmostNoCpu) {
    start("idle");
    int pid = program_pid();
    ASSERT_GT(pid, 0);
    usleep(300000);
    double before = cpu_ms(pid);
    usleep(3000000);
    double used = cpu_ms(pid) - before;
    EXPECT_LT(used, 150.0) << "ms of CPU in 3 s of waiting";
}

}  // namespace

#endif  // QUILCFG_BIN
