// quilcfg where terminals and links differ from a local xterm: a link that
// delays every typed byte, GNU screen, terminals without an alternate screen,
// and the mouse pointer the terminal draws itself.
#include "tests/e2e/quilcfg_fixture.h"

#include <string>
#include <vector>

#ifdef QUILCFG_BIN

namespace {

const std::string kQuestion = "Quit QUILCFG, are you sure?";

class QuilcfgTerminals : public QuilcfgSession {
protected:
    // quilcfg behind a relay that passes each typed byte 40 ms after the
    // one before; ssh names the session as one over ssh, or as none.
    void start_behind_slow_link(const std::string& name, bool ssh) {
        SessionOptions o;
        o.prefix = "env -u SSH_CONNECTION -u SSH_TTY ";
        if (ssh) o.prefix += "SSH_CONNECTION='192.0.2.1 50022 192.0.2.2 22' ";
        o.prefix += "'" SLOW_RELAY_BIN "' 40";
        start(name, o);
    }
};

// Over ssh the longer wait takes split sequences whole: arrows move the bar
// and Enter opens the item, and the quit question never comes.
TEST_F(QuilcfgTerminals, SlowLinkOverSshReadsEveryKey) {
    start_behind_slow_link("slow-ssh", true);
    keys({"Down", "Down"});
    EXPECT_TRUE(wait_bar(FOOTER)) << tmux_capture(pane);
    keys({"Enter"});
    EXPECT_TRUE(wait_text("Enter the footer line:")) << tmux_capture(pane);
    EXPECT_EQ(tmux_capture(pane).find(kQuestion), std::string::npos) << tmux_capture(pane);
}

// Elsewhere the first split key is misread (its Esc asks whether to quit),
// unless the machine was too slow to give up on it in time; the wait then
// fits the link and the keys after it are right.
TEST_F(QuilcfgTerminals, SlowLinkCostsOneKeyAtMost) {
    start_behind_slow_link("slow-local", false);
    keys({"Down"});
    bool asked = false;
    for (int waited = 0; waited < 5000 && !asked && bar_item() != HEADER; waited += 20) {
        asked = tmux_capture(pane).find(kQuestion) != std::string::npos;
        usleep(20000);
    }
    if (asked) {
        keys({"n"});
        ASSERT_TRUE(wait_gone(kQuestion)) << tmux_capture(pane);
        keys({"Down"});
    }
    ASSERT_TRUE(wait_bar(HEADER)) << tmux_capture(pane);
    keys({"Down", "Down", "Up", "Down"});
    EXPECT_TRUE(wait_bar(ANSI)) << tmux_capture(pane);
    keys({"Enter"});
    EXPECT_TRUE(wait_text("ANSI file:")) << tmux_capture(pane);
    EXPECT_EQ(tmux_capture(pane).find(kQuestion), std::string::npos) << tmux_capture(pane);
}

// GNU screen holds a lone Esc back while mouse reporting is on; Esc must
// still ask whether to quit there.
TEST_F(QuilcfgTerminals, EscAsksUnderGnuScreen) {
    std::string rc = dir / "screenrc";
    write_file(rc, "startup_message off\n");
    std::string sockets = dir / "screen-sockets";
    mkdir(sockets.c_str(), 0700);
    SessionOptions o;
    o.prefix = "env -u STY SCREENDIR='" + sockets + "' screen -c '" + rc + "'";
    start("screen", o);
    keys({"Escape"});
    EXPECT_TRUE(wait_text(kQuestion)) << tmux_capture(pane);
}

// Without an alternate screen what the program drew stays on the terminal:
// it must end blank in the terminal's own colours, the shell writing on
// from the bottom row.
TEST_F(QuilcfgTerminals, NoAlternateScreenLeavesDefaultColoursAndTheBottomRow) {
    for (const char* type : {"linux", "vt100"}) {
        SCOPED_TRACE(type);
        SessionOptions o;
        o.env = std::string("TERM=") + type;
        o.bar_in_colour = std::string(type) != "vt100";
        start(std::string("noalt-") + type, o);
        keys({"Escape"});
        ASSERT_TRUE(wait_text(kQuestion)) << tmux_capture(pane);
        keys({"y"});
        ASSERT_TRUE(wait_text("modes-")) << tmux_capture(pane);
        std::vector<std::vector<TmuxCellStyle>> rows = styled_screen();
        for (size_t r = 0; r < rows.size(); ++r)
            for (size_t c = 0; c < rows[r].size(); ++c) {
                const TmuxCellStyle& cell = rows[r][c];
                ASSERT_TRUE(cell.fg == -1 && cell.bg == -1 && !cell.reverse)
                    << "colour left at " << r << "," << c << "\n" << tmux_capture(pane, true);
            }
        // From the bottom row (24) two lines, each ending in a new line.
        std::vector<std::string> lines = tmux_capture_lines(pane);
        ASSERT_GE(lines.size(), 24u) << tmux_capture(pane);
        EXPECT_EQ(lines[22], "exit-status 0") << tmux_capture(pane);
        EXPECT_EQ(lines[23], "modes-cooked") << tmux_capture(pane);
        EXPECT_EQ(tmux_modes_left_on(pane), "");
        tmux_kill(&pane);
    }
}

// The terminal draws its own pointer: no cell is drawn as a second one, not
// where the driver starts it nor where it stays after a dialog.
TEST_F(QuilcfgTerminals, NoSecondMousePointer) {
    start("pointer");
    expect_attr(0, 0, 0, 0x17, "top-left cell");
    keys({"c"});
    ASSERT_TRUE(wait_text("This applies to the ANSI file only.")) << tmux_capture(pane);
    keys({"Enter"});
    ASSERT_TRUE(wait_gone("This applies to the ANSI file only.")) << tmux_capture(pane);
    ASSERT_TRUE(wait_bar(INFO)) << tmux_capture(pane);
    int row = kItemRow0 + CLEAR;
    expect_attrs({{row, kBarLeft, kItemTextCol - 1, 0x1B, "Clear Screen"},
                  {row, kItemTextCol, kItemTextCol, 0x1F, "Clear Screen hot key"},
                  {row, kItemTextCol + 1, kBarRight, 0x1B, "Clear Screen"}});
}

}  // namespace

#endif  // QUILCFG_BIN
