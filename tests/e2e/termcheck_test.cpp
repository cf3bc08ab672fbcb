// termcheck in a real terminal (tmux): keys and clicks arrive as PC codes,
// named, glyphs and colours show, the terminal is described, a small pane
// gets the notice, and every way out leaves the pane as it was. Its --help
// says how it ends; its arguments are tested with the other programs'.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "platform/keycodes.h"
#include "tests/e2e/support/process.h"
#include "tests/e2e/support/tmux.h"
#include "version.h"

#ifdef TERMCHECK_BIN

namespace {

// The screen's rows of the live lines.
constexpr int INFO_ROW = 21, KEY_ROW = 22, MOUSE_ROW = 23;

// The whole key line: code and name.
std::string key_line(uint16_t code, const std::string& name) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "KEY 0x%04X ", code);
    return buf + name;
}

std::string info_line(const std::string& rest) { return "Version " QUILLET_VERSION ", " + rest; }

// The pane's shell prints a line, runs termcheck, then reports how it ended
// and whether the terminal came back in cooked mode with echo.
std::string pane_command(const std::string& term, const std::string& locale,
                         const std::string& env = "") {
    return tmux_reporting_command("env " + env + " TERM=" + term + " LANG=" + locale + " LC_ALL=" + locale +
                                  " '" TERMCHECK_BIN "'");
}

struct Termcheck : ::testing::Test {
    TmuxPane pane;

    void start(const std::string& name, int cols = 80, int rows = 25,
               const std::string& term = "tmux-256color", const std::string& locale = "C.UTF-8",
               const std::string& ready = "KEY none", const std::string& env = "") {
        ASSERT_TRUE(tmux_start(&pane, name, cols, rows, pane_command(term, locale, env)));
        ASSERT_TRUE(tmux_wait_text(pane, ready)) << tmux_capture(pane);
    }

    void expect_key(const std::string& what, uint16_t code, const std::string& name) {
        EXPECT_TRUE(tmux_wait_line(pane, KEY_ROW, key_line(code, name), 3000))
            << what << " should give " << key_line(code, name) << "\n" << tmux_capture(pane);
    }

    // After the program has ended: the shell's own screen, modes all off.
    void expect_pane_restored(int status) {
        std::string want = "exit-status " + std::to_string(status);
        ASSERT_TRUE(tmux_wait_text(pane, "modes-")) << tmux_capture(pane);
        std::string screen = tmux_capture(pane);
        EXPECT_NE(screen.find(want), std::string::npos) << screen;
        EXPECT_NE(screen.find("before-marker"), std::string::npos) << screen;
        EXPECT_EQ(screen.find("termcheck -"), std::string::npos) << screen;
        EXPECT_NE(screen.find("modes-cooked"), std::string::npos) << screen;
        EXPECT_EQ(tmux_modes_left_on(pane), "");
    }
};

struct KeyCase {
    const char* what;
    std::vector<std::string> keys;  // tmux key names; empty: send bytes
    std::string bytes;
    uint16_t code;
    const char* name;  // as the screen shows it
};

TEST_F(Termcheck, KeysArriveAsTheirCodes) {
    start("keys");
    EXPECT_EQ(tmux_format(pane, "#{alternate_on}"), "1");
    EXPECT_EQ(tmux_format(pane, "#{keypad_flag}"), "1");
    // Neighbours differ, so each wait sees the new key.
    const KeyCase cases[] = {
        {"a", {"a"}, "", key_char('a'), "'a'"},
        {"dot", {"."}, "", key_char('.'), "'.'"},
        {"Enter", {"Enter"}, "", KEY_ENTER, "Enter"},
        {"Esc", {"Escape"}, "", KEY_ESC, "Esc"},
        {"Tab", {"Tab"}, "", KEY_TAB, "Tab"},
        {"Shift-Tab", {"BTab"}, "", KEY_SHIFT_TAB, "Shift-Tab"},
        {"Backspace", {"BSpace"}, "", KEY_BACKSPACE, "Backspace"},
        {"Ctrl-Backspace (BS)", {}, "\x08", KEY_CTRL_BACKSPACE, "Ctrl-Backspace"},
        {"Ctrl-J", {"C-j"}, "", KEY_CTRL_ENTER, "Ctrl-Enter"},
        {"Up", {"Up"}, "", KEY_UP, "Up"},
        {"Ctrl-Enter, xterm", {}, "\x1b[27;5;13~", KEY_CTRL_ENTER, "Ctrl-Enter"},
        {"Down", {"Down"}, "", KEY_DOWN, "Down"},
        {"Ctrl-Enter, kitty", {}, "\x1b[13;5u", KEY_CTRL_ENTER, "Ctrl-Enter"},
        {"Left", {"Left"}, "", KEY_LEFT, "Left"},
        {"Ctrl-Backspace, kitty", {}, "\x1b[127;5u", KEY_CTRL_BACKSPACE, "Ctrl-Backspace"},
        {"Right", {"Right"}, "", KEY_RIGHT, "Right"},
        {"Home", {"Home"}, "", KEY_HOME, "Home"},
        {"End", {"End"}, "", KEY_END, "End"},
        {"PgUp", {"PPage"}, "", KEY_PGUP, "PgUp"},
        {"PgDn", {"NPage"}, "", KEY_PGDN, "PgDn"},
        {"Ins", {"IC"}, "", KEY_INS, "Ins"},
        {"Del", {"DC"}, "", KEY_DEL, "Del"},
        {"Ctrl-Left", {"C-Left"}, "", KEY_CTRL_LEFT, "Ctrl-Left"},
        {"Ctrl-Right", {"C-Right"}, "", KEY_CTRL_RIGHT, "Ctrl-Right"},
        {"Ctrl-End", {"C-End"}, "", KEY_CTRL_END, "Ctrl-End"},
        {"Ctrl-Home", {"C-Home"}, "", KEY_CTRL_HOME, "Ctrl-Home"},
        {"F1", {"F1"}, "", KEY_F1, "F1"},
        {"F2", {"F2"}, "", KEY_F2, "F2"},
        {"F3", {"F3"}, "", KEY_F3, "F3"},
        {"F4", {"F4"}, "", KEY_F4, "F4"},
        {"F5", {"F5"}, "", KEY_F5, "F5"},
        {"F6", {"F6"}, "", KEY_F6, "F6"},
        {"F7", {"F7"}, "", KEY_F7, "F7"},
        {"F8", {"F8"}, "", KEY_F8, "F8"},
        {"F9", {"F9"}, "", KEY_F9, "F9"},
        {"F11", {"F11"}, "", KEY_F11, "F11"},
        {"F12", {"F12"}, "", KEY_F12, "F12"},
        {"Shift-F3", {"S-F3"}, "", key_shift_fn(3), "Shift-F3"},
        {"Alt-F4, rxvt-unicode", {}, "\x1b\x1b[14~", key_alt_fn(4), "Alt-F4"},
        {"Ctrl-F1, rxvt-unicode", {}, "\x1b[11^", key_ctrl_fn(1), "Ctrl-F1"},
        {"Alt-X", {"M-x"}, "", KEY_ALT_X, "Alt-X"},
        {"Ctrl-R", {"C-r"}, "", KEY_CTRL_R, "Ctrl-R"},
        {"keypad dot", {"KP."}, "", KEY_KP_DOT, "Keypad ."},
        {"Ctrl-Left, modified CSI", {}, "\x1b[1;5D", KEY_CTRL_LEFT, "Ctrl-Left"},
        {"Ctrl-Alt-x, kitty", {}, "\x1b[120;7u", KEY_ALT_X, "Alt-X"},
        {"e acute, UTF-8", {}, "\xc3\xa9", 0x0082, "'\u00E9'"},
    };
    for (const KeyCase& c : cases) {
        if (c.keys.empty())
            tmux_send_bytes(pane, c.bytes);
        else
            tmux_send_keys(pane, c.keys);
        expect_key(c.what, c.code, c.name);
    }
    // F10 ends it.
    tmux_send_keys(pane, {"F10"});
    expect_pane_restored(0);
}

// A sequence that arrives in pieces is still one key while the Esc wait
// lasts. Each piece is a tmux call of its own, which a busy machine can hold
// up for longer than the usual 25 ms, so ESCDELAY lengthens the wait here.
TEST_F(Termcheck, SequenceInPiecesIsOneKey) {
    start("pieces", 80, 25, "tmux-256color", "C.UTF-8", "KEY none", "ESCDELAY=2000");
    tmux_send_bytes(pane, "\x1b[1;");
    tmux_send_bytes(pane, "5C");
    expect_key("Ctrl-Right in two pieces", KEY_CTRL_RIGHT, "Ctrl-Right");
    tmux_send_keys(pane, {"F10"});
    expect_pane_restored(0);
}

// A lone Esc is the Esc key once the short wait for the rest of a sequence
// (about 25 ms) is over: it shows well within 150 ms, send and screen reads
// included. The best of three tries counts, so one late wake-up on a busy
// machine does not fail it, while a slowed wait does.
TEST_F(Termcheck, LoneEscArrivesPromptly) {
    start("esc");
    long long best_ms = -1;
    for (int i = 0; i < 3; ++i) {
        tmux_send_keys(pane, {"a"});
        expect_key("a", key_char('a'), "'a'");
        auto sent = std::chrono::steady_clock::now();
        tmux_send_keys(pane, {"Escape"});
        ASSERT_TRUE(tmux_wait_line(pane, KEY_ROW, key_line(KEY_ESC, "Esc"), 3000)) << tmux_capture(pane);
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now() - sent).count();
        best_ms = best_ms < 0 ? ms : std::min<long long>(best_ms, ms);
    }
    EXPECT_LT(best_ms, 150) << "a lone Esc took " << best_ms << " ms at best";
}

// Under GNU screen (which holds a lone Esc back while the mouse is reported,
// and does not pass on xterm's request for Esc-prefixed Alt): no mouse, Esc
// at once, and Alt-x as xterm then sends it, with the eighth bit set.
TEST_F(Termcheck, UnderGnuScreenEscAndAltArrive) {
    ScratchDir dir;
    std::string rc = dir / "screenrc", sockets = dir / "sockets";
    write_file(rc, "startup_message off\n");
    ASSERT_EQ(mkdir(sockets.c_str(), 0700), 0);
    ASSERT_TRUE(tmux_start(&pane, "screen", 80, 25,
                           "env -u STY SCREENDIR='" + sockets + "' TERM=tmux-256color LANG=C.UTF-8 "
                           "LC_ALL=C.UTF-8 screen -c '" + rc + "' '" TERMCHECK_BIN "'; exec sleep 600"));
    ASSERT_TRUE(tmux_wait_text(pane, "KEY none")) << tmux_capture(pane);
    EXPECT_TRUE(tmux_wait_text(pane, "MOUSE none")) << tmux_capture(pane);
    tmux_send_keys(pane, {"Escape"});
    expect_key("Esc", KEY_ESC, "Esc");
    tmux_send_bytes(pane, "\xc3\xb8");
    expect_key("Alt-x with the eighth bit", KEY_ALT_X, "Alt-X");
}

TEST_F(Termcheck, ClickReportsItsCell) {
    start("mouse");
    EXPECT_EQ(tmux_format(pane, "#{mouse_any_flag}"), "1");
    EXPECT_EQ(tmux_format(pane, "#{mouse_sgr_flag}"), "1");
    tmux_send_bytes(pane, "\x1b[<0;11;4M");  // left press at column 10, row 3
    EXPECT_TRUE(tmux_wait_line(pane, MOUSE_ROW,
                               "MOUSE ROW 3 COL 10 BUTTONS 1   (rows and columns count from 0, like the cells)"))
        << tmux_capture(pane);
    tmux_send_bytes(pane, "\x1b[<0;11;4m");
    EXPECT_TRUE(tmux_wait_text(pane, "MOUSE ROW 3 COL 10 BUTTONS 0")) << tmux_capture(pane);
    tmux_send_bytes(pane, "\x1b[<2;70;21M");  // right press
    EXPECT_TRUE(tmux_wait_text(pane, "MOUSE ROW 20 COL 69 BUTTONS 2")) << tmux_capture(pane);
    tmux_send_bytes(pane, "\x1b[<2;70;21m");
    EXPECT_TRUE(tmux_wait_text(pane, "MOUSE ROW 20 COL 69 BUTTONS 0")) << tmux_capture(pane);
}

struct InfoCase {
    const char* name;
    int cols, rows;
    const char* term;
    const char* locale;
    const char* line;  // after the version
};

void PrintTo(const InfoCase& c, std::ostream* os) { *os << c.name; }

class TermcheckInfo : public Termcheck, public ::testing::WithParamInterface<InfoCase> {};

// One line tells what the terminal is: what a user's report needs first.
TEST_P(TermcheckInfo, LineDescribesTheTerminal) {
    const InfoCase& c = GetParam();
    start(std::string("info-") + c.name, c.cols, c.rows, c.term, c.locale);
    EXPECT_TRUE(tmux_wait_line(pane, INFO_ROW, info_line(c.line))) << tmux_capture(pane);
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, TermcheckInfo,
    ::testing::Values(
        InfoCase{"colour", 80, 25, "tmux-256color", "C.UTF-8",
                 "80x25, 256 colours, locale C.UTF-8, TERM=tmux-256color"},
        InfoCase{"eight", 90, 26, "xterm", "C.UTF-8", "90x26, 8 colours, locale C.UTF-8, TERM=xterm"},
        InfoCase{"mono", 80, 25, "vt100", "C", "80x25, no colours, monochrome, locale C (not UTF-8), TERM=vt100"},
        InfoCase{"missing_locale", 80, 25, "tmux-256color", "xx_YY.UTF-8",
                 "80x25, 256 colours, locale xx_YY.UTF-8 missing, TERM=tmux-256color"}),
    [](const ::testing::TestParamInfo<InfoCase>& i) { return std::string(i.param.name); });

TEST_F(Termcheck, GlyphsAndColoursShow) {
    start("colours");
    std::vector<std::string> lines = tmux_capture_lines(pane);
    ASSERT_GE(lines.size(), 25u);
    EXPECT_NE(lines[2].find("\u263A \u263B \u2665 \u2666"), std::string::npos) << lines[2];
    EXPECT_NE(lines[5].find("\u2302"), std::string::npos) << lines[5];  // 0x7F
    EXPECT_NE(lines[8].find("\u2514 \u2534 \u252C \u251C \u2500 \u253C"), std::string::npos) << lines[8];
    EXPECT_NE(lines[9].find("\u03B1 \u00DF \u0393 \u03C0"), std::string::npos) << lines[9];

    // The cell " AB " of attribute AB sits at row 12 + B's background, column
    // 4 + foreground x 4; its digits carry the attribute.
    struct Want {
        int attr, fg, bg;  // terminal colour numbers: PC blue is ANSI 4, red is 1
    } wants[] = {{0x1F, 15, 4}, {0x17, 7, 4}, {0x42, 2, 1}, {0x36, 3, 6}, {0x74, 1, 7},
                 {0x0E, 11, 0}, {0x29, 12, 2}, {0x51, 4, 5}};
    const PaneSnap s = tmux_snapshot(pane);
    for (const Want& w : wants) {
        std::vector<TmuxCellStyle> row = s.row(12 + (w.attr >> 4));
        size_t col = static_cast<size_t>(4 + (w.attr & 0x0F) * 4 + 1);
        ASSERT_GT(row.size(), col) << std::hex << w.attr;
        char digits[4];
        std::snprintf(digits, sizeof digits, "%02X", w.attr);
        EXPECT_EQ(row[col].text, std::string(1, digits[0])) << std::hex << w.attr;
        EXPECT_EQ(row[col].fg, w.fg) << std::hex << w.attr;
        EXPECT_EQ(row[col].bg, w.bg) << std::hex << w.attr;
        EXPECT_FALSE(row[col].blink) << std::hex << w.attr;
    }
    std::vector<TmuxCellStyle> blink = s.row(20);
    ASSERT_GT(blink.size(), 9u);
    EXPECT_EQ(blink[8].text, "b");
    EXPECT_TRUE(blink[8].blink);
    EXPECT_EQ(blink[8].fg, 11);
    EXPECT_FALSE(blink[6].blink);  // the label before it
}

TEST_F(Termcheck, TerminalWithoutColoursRunsMonochrome) {
    start("mono", 80, 25, "vt100");
    const PaneSnap s = tmux_snapshot(pane);
    for (int bg = 0; bg < 8; ++bg) {
        std::vector<TmuxCellStyle> row = s.row(12 + bg);
        ASSERT_GE(row.size(), 68u);
        for (size_t col = 4; col < 68; ++col) {
            EXPECT_EQ(row[col].fg, -1) << bg << " " << col;
            EXPECT_EQ(row[col].bg, -1) << bg << " " << col;
        }
        // Monochrome mapping: green, cyan, brown and grey backgrounds become
        // reverse video, the others light on black; the intensity bit is bold.
        bool reverse = bg == 2 || bg == 3 || bg == 6 || bg == 7;
        EXPECT_EQ(row[5].reverse, reverse) << bg;
        EXPECT_EQ(row[4 + 0xF * 4 + 1].bold, !reverse) << bg;
        EXPECT_FALSE(row[4 + 7 * 4 + 1].bold) << bg;
    }
}

TEST_F(Termcheck, WithoutUnicodeLinesComeFromTheAlternateSet) {
    start("ascii", 80, 25, "tmux-256color", "C");
    // C0-C5 (corner, tees, line, cross) go out as VT100 line-drawing letters
    // in the alternate character set; tmux shows them between SO and SI.
    std::vector<std::string> styled = tmux_capture_lines(pane, true);
    ASSERT_GE(styled.size(), 25u);
    EXPECT_NE(styled[8].find("\x0em\x0f \x0ev\x0f \x0ew\x0f \x0et\x0f \x0eq\x0f \x0en\x0f"),
              std::string::npos)
        << styled[8];
    std::vector<std::string> lines = tmux_capture_lines(pane);
    ASSERT_GE(lines.size(), 25u);
    // 80-85 as plain letters.
    EXPECT_NE(lines[6].find("C u e a a a"), std::string::npos) << lines[6];
}

TEST_F(Termcheck, SmallPaneShowsNoticeAndRecovers) {
    start("small", 60, 20, "tmux-256color", "C.UTF-8", "80x25");
    EXPECT_EQ(tmux_capture(pane).find("termcheck -"), std::string::npos);
    tmux_resize(pane, 80, 25);
    EXPECT_TRUE(tmux_wait_text(pane, "termcheck -")) << tmux_capture(pane);
    EXPECT_TRUE(tmux_wait_text(pane, "KEY none")) << tmux_capture(pane);
    tmux_resize(pane, 80, 24);
    EXPECT_TRUE(tmux_wait_text(pane, "80x25")) << tmux_capture(pane);
    EXPECT_TRUE(tmux_wait_gone(pane, "termcheck -")) << tmux_capture(pane);
    tmux_send_keys(pane, {"a"});  // typed while too small: still read
    tmux_resize(pane, 100, 30);
    EXPECT_TRUE(tmux_wait_text(pane, "termcheck -")) << tmux_capture(pane);
    EXPECT_TRUE(tmux_wait_line(pane, KEY_ROW, key_line(key_char('a'), "'a'"))) << tmux_capture(pane);
    // The notice is gone, and the terminal's line tells the new size.
    EXPECT_TRUE(tmux_wait_line(pane, INFO_ROW,
                               info_line("100x30, 256 colours, locale C.UTF-8, TERM=tmux-256color")))
        << tmux_capture(pane);
    EXPECT_EQ(tmux_capture(pane).find("now "), std::string::npos);
}

TEST_F(Termcheck, StopGivesTheTerminalBackAndContinueTakesItAgain) {
    // Stopping needs a shell with job control: an interactive one, typed into.
    ASSERT_TRUE(tmux_start(&pane, "stop", 80, 25,
                           "env PS1='prompt> ' TERM=tmux-256color bash --norc --noprofile -i"));
    ASSERT_TRUE(tmux_wait_text(pane, "prompt>")) << tmux_capture(pane);
    tmux_send_keys(pane, {"echo before-$((6*7))-marker; '" TERMCHECK_BIN "'", "Enter"});
    ASSERT_TRUE(tmux_wait_text(pane, "KEY none")) << tmux_capture(pane);
    int pid = tmux_child_pid(pane, "termcheck");
    ASSERT_GT(pid, 0);
    ASSERT_EQ(kill(pid, SIGTSTP), 0);
    EXPECT_TRUE(tmux_wait_format(pane, "#{alternate_on}", "0"));
    EXPECT_TRUE(tmux_wait_text(pane, "before-42-marker")) << tmux_capture(pane);
    EXPECT_TRUE(tmux_wait_format(pane, "#{mouse_any_flag}", "0"));
    EXPECT_TRUE(tmux_wait_format(pane, "#{cursor_flag}", "1"));
    EXPECT_TRUE(tmux_wait_text(pane, "Stopped")) << tmux_capture(pane);
    tmux_send_keys(pane, {"fg", "Enter"});
    EXPECT_TRUE(tmux_wait_format(pane, "#{alternate_on}", "1"));
    EXPECT_TRUE(tmux_wait_text(pane, "termcheck -")) << tmux_capture(pane);
    EXPECT_TRUE(tmux_wait_format(pane, "#{mouse_any_flag}", "1"));
    tmux_send_keys(pane, {"a"});
    expect_key("a after continuing", key_char('a'), "'a'");
    tmux_send_keys(pane, {"F10"});
    EXPECT_TRUE(tmux_wait_format(pane, "#{alternate_on}", "0"));
    EXPECT_TRUE(tmux_wait_gone(pane, "termcheck -")) << tmux_capture(pane);
}

struct WayOut {
    const char* name;
    int signal;  // 0: F10
    int status;
};

void PrintTo(const WayOut& w, std::ostream* os) { *os << w.name; }

class TermcheckExit : public Termcheck, public ::testing::WithParamInterface<WayOut> {};

TEST_P(TermcheckExit, LeavesThePaneAsBefore) {
    const WayOut& w = GetParam();
    start(std::string("exit-") + w.name);
    ASSERT_EQ(tmux_format(pane, "#{alternate_on}"), "1");
    if (w.signal == 0) {
        tmux_send_keys(pane, {"F10"});
    } else {
        int pid = tmux_child_pid(pane, "termcheck");
        ASSERT_GT(pid, 0);
        ASSERT_EQ(kill(pid, w.signal), 0);
    }
    expect_pane_restored(w.status);
}

INSTANTIATE_TEST_SUITE_P(EveryWay, TermcheckExit,
                         ::testing::Values(WayOut{"F10", 0, 0}, WayOut{"SIGTERM", SIGTERM, 143},
                                           WayOut{"SIGHUP", SIGHUP, 129},
                                           WayOut{"SIGINT", SIGINT, 130},
                                           WayOut{"SIGSEGV", SIGSEGV, 139},
                                           WayOut{"SIGABRT", SIGABRT, 134}),
                         [](const ::testing::TestParamInfo<WayOut>& i) { return std::string(i.param.name); });

TEST(TermcheckNoTerminal, OneLineOnStandardErrorAndStatusOne) {
    RunResult r = run_program({TERMCHECK_BIN}, RunOptions{"", {"TERM=xterm"}, {}, "a"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.out.empty()) << r.out;
    // Named as installed, whatever the file is called in the build.
    EXPECT_EQ(r.err, "quillet-termcheck: needs a terminal, but standard input is not one\n");
}

TEST(TermcheckHelp, NamesTheManualAndHowItEnds) {
    RunResult r = run_program({TERMCHECK_BIN, "--help"}, RunOptions{"", {"TERM=xterm"}, {}, ""});
    EXPECT_NE(r.out.find("F10 ends it"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("See quillet-termcheck(1)."), std::string::npos) << r.out;
}

}  // namespace

#endif  // TERMCHECK_BIN
