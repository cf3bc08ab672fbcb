// What must never act behind the sysop's back: a paste is typed into the
// field and nowhere else, and nothing typed under the "terminal too small"
// notice acts, Ctrl-C there aside, which leaves without writing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/quilcfg_fixture.h"

#ifdef QUILCFG_BIN

namespace {

const std::vector<std::string> kLines = {"Ada Quill",    "Welcome to The Inkwell BBS", "Call again!",
                                         "bulletin.ans", "bulletin.txt",               "taglines.txt",
                                         "YES"};

class QuilcfgGuard : public QuilcfgSession {
public:
    // Pastes text as the terminal would, bracketed since the program asked
    // for it (tmux turns the line end into CR, as a terminal sends Enter).
    void paste(const std::string& text) {
        tmux_cmd(pane, {"set-buffer", "--", text});
        tmux_cmd(pane, {"paste-buffer", "-p", "-t", "main"});
    }
    // Rows 1 to 24: the clock on row 0 may tick meanwhile.
    std::vector<std::string> below_clock() {
        std::vector<std::string> lines = tmux_capture_lines(pane, true);
        if (!lines.empty()) lines.erase(lines.begin());
        return lines;
    }
};

TEST_F(QuilcfgGuard, PasteTypesTextNeverCommands) {
    start("paste");
    keys({"n"});
    ASSERT_TRUE(wait_text("Enter the name and path for the ANSI file:")) << tmux_capture(pane);
    keys({"C-y"});
    paste("/srv/bbs/text/bulletin.ans\nqw");
    // Typed into the field, line end and letters included, the dialog still open.
    ASSERT_TRUE(wait_text("/srv/bbs/text/bulletin.ansqw")) << tmux_capture(pane);
    EXPECT_TRUE(wait_text("Enter the name and path for the ANSI file:")) << tmux_capture(pane);
    keys({"Enter"});
    ASSERT_TRUE(wait_bar(ASCII)) << tmux_capture(pane);
    // In the menu a paste is nothing: no letter selects, nothing quits.
    paste("q\nw\x1b");
    keys({"Down"});
    ASSERT_TRUE(wait_bar(TAGS)) << tmux_capture(pane);
    EXPECT_EQ(read_file(cfg_path()), kSettings);
    write_info();
    std::vector<std::string> lines = kLines;
    lines[3] = "/srv/bbs/text/bulletin.ansqw";
    EXPECT_EQ(read_file(cfg_path()), settings_file(lines));
    keys({"q"});
    expect_pane_restored(0);
}

// q, w, Down, a menu letter and a click under the notice: none acts, and
// the enlarged terminal shows the screen as it was; Ctrl-C there leaves,
// saving nothing, with the terminal put back.
TEST_F(QuilcfgGuard, NothingActsUnderTheTooSmallNotice) {
    start("small");
    keys({"s"});
    ASSERT_TRUE(wait_text("Enter Sysop Name:")) << tmux_capture(pane);
    keys({"C-y"});
    type("Unsaved Name");
    keys({"Enter"});
    ASSERT_TRUE(wait_bar(HEADER)) << tmux_capture(pane);
    std::vector<std::string> before = below_clock();

    tmux_resize(pane, 60, 20);
    ASSERT_TRUE(wait_text("Ctrl-C quits without saving.")) << tmux_capture(pane);
    keys({"w"});
    keys({"q"});
    keys({"Down"});
    keys({"t"});
    click(kItemRow0 + CLEAR, kItemTextCol);
    keys({"Escape"});
    tmux_resize(pane, 80, 25);
    ASSERT_TRUE(wait_gone("Terminal too small.")) << tmux_capture(pane);
    ASSERT_TRUE(wait_text("Config Utility")) << tmux_capture(pane);
    EXPECT_EQ(below_clock(), before) << tmux_capture(pane);
    EXPECT_EQ(bar_item(), HEADER);
    EXPECT_EQ(read_file(cfg_path()), kSettings);

    tmux_resize(pane, 60, 20);
    ASSERT_TRUE(wait_text("Ctrl-C quits without saving.")) << tmux_capture(pane);
    keys({"C-c"});
    expect_pane_restored(130);
    EXPECT_EQ(read_file(cfg_path()), kSettings);
}

}  // namespace

#endif  // QUILCFG_BIN
