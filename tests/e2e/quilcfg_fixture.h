// quilcfg in tmux at 80x25: a scratch directory holding its QUILLET.CFG, the
// pane read back cell by cell with its colours, the menu bar found by its
// colour, and the pane checked after the program has ended.
#pragma once

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/support/process.h"
#include "tests/e2e/support/tmux.h"
#include "tests/support/screen.h"

#ifdef QUILCFG_BIN

// A settings file whose every line is told apart from the others.
inline const std::string kSettings = settings_file(
    {"Ada Quill", "Welcome to The Inkwell BBS", "Call again!", "bulletin.ans", "bulletin.txt", "taglines.txt", "YES"});

// The main menu: item i stands on screen row 6 + i, its bar on columns 29
// to 51, its text from column 34.
struct MenuItem {
    const char* text;
    char hotkey;
};
inline constexpr MenuItem kMenu[10] = {
    {"SysOp Name", 'S'},   {"Header Line", 'H'},  {"Footer Line", 'F'}, {"ANSI File", 'N'},
    {"ASCII File", 'A'},   {"Tag Line Path", 'T'}, {"Clear Screen", 'C'}, {"Information", 'I'},
    {"Write Info", 'W'},   {"Quit", 'Q'},
};
inline constexpr int kItemRow0 = 6, kBarLeft = 29, kBarRight = 51, kItemTextCol = 34;
enum MenuIndex { SYSOP, HEADER, FOOTER, ANSI, ASCII, TAGS, CLEAR, INFO, WRITE, QUIT };

// An SGR mouse report of a press (or release) of button b (0 left, 2 right)
// at the screen cell row, col.
inline std::string sgr_mouse(int b, int row, int col, bool press) {
    return "\x1b[<" + std::to_string(b) + ";" + std::to_string(col + 1) + ";" +
           std::to_string(row + 1) + (press ? "M" : "m");
}

struct SessionOptions {
    std::string config = kSettings;   // QUILLET.CFG's bytes
    bool with_config = true;
    std::string env;                  // extra NAME=value words for the program
    std::string prefix;               // words before the program (faketime, setpriv)
    std::string subdir;               // run in this subdirectory of the scratch one
    bool bar_in_colour = true;        // wait for the bar by its colour (not on monochrome)
};

// Public, so that tables of steps can drive it.
class QuilcfgSession : public ::testing::Test {
public:
    ScratchDir dir;
    TmuxPane pane;

    std::string cwd;  // where the program runs

    std::string cfg_path() const { return cwd + "/QUILLET.CFG"; }

    // Runs quilcfg in the scratch directory; the pane's shell then reports
    // how it ended and whether the terminal came back in cooked mode.
    void start(const std::string& name, const SessionOptions& o = {}) {
        cwd = o.subdir.empty() ? dir.path : dir / o.subdir;
        mkdir(cwd.c_str(), 0755);
        if (o.with_config) write_file(cfg_path(), o.config);
        std::string cmd = tmux_reporting_command(
            "cd '" + cwd + "' || exit; env -u QUILLET TERM=tmux-256color LANG=C.UTF-8 LC_ALL=C.UTF-8 TZ=UTC "
            "ASAN_OPTIONS=verify_asan_link_order=0 " + o.env + " " + o.prefix + " '" QUILCFG_BIN "'");
        ASSERT_TRUE(tmux_start(&pane, name, 80, 25, cmd));
        ASSERT_TRUE(tmux_wait_text(pane, "Config Utility")) << tmux_capture(pane);
        if (o.bar_in_colour) {
            ASSERT_TRUE(wait_bar(SYSOP)) << tmux_capture(pane);
        }
    }

    void keys(const std::vector<std::string>& k) { tmux_send_keys(pane, k); }
    void type(const std::string& text) { tmux_send_keys(pane, {"-l", text}); }
    void click(int row, int col, int button = 0) {
        tmux_send_bytes(pane, sgr_mouse(button, row, col, true) + sgr_mouse(button, row, col, false));
    }

    bool wait_text(const std::string& text, int timeout_ms = 5000) {
        return tmux_wait_text(pane, text, timeout_ms);
    }
    bool wait_gone(const std::string& text, int timeout_ms = 5000) {
        return tmux_wait_gone(pane, text, timeout_ms);
    }

    // The pane as it is now: one capture, for all the cells a check reads.
    PaneSnap snapshot() { return tmux_snapshot(pane); }
    std::vector<std::vector<TmuxCellStyle>> styled_screen() { return snapshot().rows; }

    // The text of n cells from (row, col); cells past the captured line are blanks.
    std::string text_at(int row, int col, int n) { return snapshot().text(row, col, n); }

    // Every cell of row from col to last (inclusive) shows attr: in s, or
    // in the pane as it is now.
    static void expect_attr(const PaneSnap& s, int row, int col, int last, int attr, const std::string& what) {
        expect_attr_spans(s, {{row, col, last, attr, what.c_str()}});
    }
    void expect_attr(int row, int col, int last, int attr, const std::string& what) {
        expect_attr(snapshot(), row, col, last, attr, what);
    }

    static int chars_of(const std::string& s) { return PaneSnap::width(s); }

    // Tables of texts and of attribute spans, read from one capture.
    void expect_texts(std::initializer_list<TextAt> texts) { ::expect_texts(snapshot(), texts); }
    void expect_attrs(std::initializer_list<AttrSpan> spans) { expect_attr_spans(snapshot(), spans); }

    // The menu item under the bar (blue on light grey), or -1.
    int bar_item() {
        std::vector<std::vector<TmuxCellStyle>> rows = styled_screen();
        int found = -1;
        for (int i = 0; i < 10; ++i) {
            size_t row = static_cast<size_t>(kItemRow0 + i);
            if (row >= rows.size()) return -1;
            const std::vector<TmuxCellStyle>& cells = rows[row];
            if (cells.size() > kBarLeft + 1 && cells[kBarLeft + 1].bg == 7) found = i;
        }
        return found;
    }

    bool wait_bar(int item, int timeout_ms = 5000) {
        for (int waited = 0;; waited += 20) {
            if (bar_item() == item) return true;
            if (waited >= timeout_ms) return false;
            usleep(20000);
        }
    }

    int program_pid() { return tmux_child_pid(pane, "quilcfg"); }

    // Writes the settings with "Write Info" and waits until the bar stands
    // on "Quit", which it does once the writer is done.
    void write_info() {
        keys({"w"});
        ASSERT_TRUE(wait_bar(QUIT)) << tmux_capture(pane);
    }

    // After the program has ended: the shell's own screen, modes all off,
    // and the shell writing on from the line where it left off.
    void expect_pane_restored(int status) {
        ASSERT_TRUE(wait_text("modes-")) << tmux_capture(pane);
        std::vector<std::string> lines = tmux_capture_lines(pane);
        ASSERT_GE(lines.size(), 3u) << tmux_capture(pane);
        EXPECT_EQ(lines[0], "before-marker") << tmux_capture(pane);
        // After a signal the shell may name it ("Terminated") on a line of its own.
        size_t at = status > 128 && lines[1].rfind("exit-status", 0) != 0 ? 2 : 1;
        ASSERT_GE(lines.size(), at + 2) << tmux_capture(pane);
        EXPECT_EQ(lines[at], "exit-status " + std::to_string(status)) << tmux_capture(pane);
        EXPECT_EQ(lines[at + 1], "modes-cooked") << tmux_capture(pane);
        EXPECT_EQ(tmux_modes_left_on(pane), "");
    }
};

#endif  // QUILCFG_BIN
