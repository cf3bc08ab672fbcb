// Leaving quilcfg, or not: the quit confirmation from every place that waits
// for a key, N returning to exactly that place; Y, Quit and signals handing
// the terminal back; and the error box when the settings cannot be written.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/e2e/quilcfg_fixture.h"

#ifdef QUILCFG_BIN

namespace {

const std::string kQuestion = "Quit QUILCFG, are you sure?";
const std::string kUnsaved = "Settings changed and not written.";

class QuilcfgQuit : public QuilcfgSession {
public:
    // The confirmation: rows 9 to 13, columns 24 to 56, white on brown with
    // the default answer in yellow and the cursor on it.
    void expect_confirmation() {
        ASSERT_TRUE(wait_text(kQuestion)) << tmux_capture(pane);
        expect_texts({{11, 25, " " + kQuestion + " Y "}});
        expect_attrs({{9, 24, 56, 0x6F, "confirmation border"},
                      {11, 25, 53, 0x6F, "question"},
                      {11, 54, 54, 0x6E, "default answer"},
                      {10, 57, 58, 0x07, "confirmation shadow"},
                      {14, 26, 58, 0x07, "confirmation shadow"}});
        EXPECT_EQ(tmux_format(pane, "#{cursor_flag}"), "1");
        EXPECT_EQ(tmux_format(pane, "#{cursor_y},#{cursor_x}"), "11,54");
    }

    // The pick list's entry under the bar: 0 "YES", 1 "NO", or -1.
    int pick_bar() {
        const PaneSnap s = snapshot();
        for (int i = 0; i < 2; ++i) {
            std::vector<TmuxCellStyle> cells = s.row(12 + i);
            if (cells.size() > 23 && cells[23].bg == 7) return i;
        }
        return -1;
    }
    bool wait_pick_bar(int entry) {
        for (int waited = 0; waited < 5000; waited += 20) {
            if (pick_bar() == entry) return true;
            usleep(20000);
        }
        return false;
    }
};

// A place that waits for a key: how to get there, how to see that the
// program is still there, and how to finish so that the file shows it.
struct Place {
    const char* name;
    std::function<void(QuilcfgQuit*)> enter;   // EXPECTs inside
    std::function<bool(QuilcfgQuit*)> still_there;
    std::function<void(QuilcfgQuit*)> finish;
    int line;            // the file line that shows what happened there
    const char* value;
};

struct AskCase {
    const char* name;
    int place;
    std::vector<std::string> ask;     // tmux key names, or empty for a right click
    std::vector<std::string> answer;
};

void PrintTo(const AskCase& c, std::ostream* os) { *os << c.name; }

enum { IN_MENU, IN_DIALOG, IN_PICK_LIST };

const Place kPlaces[] = {
    {"menu",
     [](QuilcfgQuit* t) {
         t->keys({"Down", "Down", "Down"});
         EXPECT_TRUE(t->wait_bar(ANSI));
     },
     [](QuilcfgQuit* t) { return t->wait_bar(ANSI); },
     [](QuilcfgQuit* t) {
         // Enter selects the item under the bar: the ANSI file's dialog.
         QuilcfgQuit* a = t;
         a->keys({"Enter"});
         ASSERT_TRUE(a->wait_text("ANSI file:"));
         a->keys({"End"});
         a->type(".bak");
         a->keys({"Enter"});
         ASSERT_TRUE(a->wait_gone("ANSI file:"));
     },
     ANSI, "bulletin.ans.bak"},
    {"dialog",
     [](QuilcfgQuit* t) {
         QuilcfgQuit* a = t;
         a->keys({"s"});
         ASSERT_TRUE(a->wait_text("Enter Sysop Name:"));
         a->keys({"C-y"});
         a->type("Bea");
         EXPECT_TRUE(a->wait_text("Bea  "));
     },
     [](QuilcfgQuit* t) { return t->wait_text("Bea  "); },
     [](QuilcfgQuit* t) {
         // The cursor is still after "Bea".
         QuilcfgQuit* a = t;
         a->type("t");
         a->keys({"Enter"});
         ASSERT_TRUE(a->wait_gone("Enter Sysop Name:"));
     },
     SYSOP, "Beat"},
    {"pick list",
     [](QuilcfgQuit* t) {
         QuilcfgQuit* a = t;
         a->keys({"c"});
         ASSERT_TRUE(a->wait_text("displaying The ANSI file?"));
         a->keys({"Down"});
         EXPECT_TRUE(a->wait_pick_bar(1));
     },
     [](QuilcfgQuit* t) { return t->wait_pick_bar(1); },
     [](QuilcfgQuit* t) {
         QuilcfgQuit* a = t;
         a->keys({"Enter"});
         ASSERT_TRUE(a->wait_gone("displaying The ANSI file?"));
     },
     CLEAR, "NO"},
};

class QuilcfgAsk : public QuilcfgQuit, public ::testing::WithParamInterface<AskCase> {};

// Alt-X and Esc ask; N, n and Esc answer no, and the program carries on
// exactly where it was. F1, Alt-X and other keys do not answer.
TEST_P(QuilcfgAsk, NoReturnsToTheSamePlace) {
    const AskCase& c = GetParam();
    const Place& p = kPlaces[c.place];
    start(std::string("ask-") + c.name);
    p.enter(this);
    if (c.ask.empty())
        click(3, 5, 2);
    else
        keys(c.ask);
    expect_confirmation();
    for (const char* ignored : {"F1", "M-x", "x", "Tab", "Down"}) keys({ignored});
    keys(c.answer);
    ASSERT_TRUE(wait_gone(kQuestion)) << tmux_capture(pane);
    EXPECT_EQ(tmux_capture(pane).find("press any key"), std::string::npos) << tmux_capture(pane);
    EXPECT_TRUE(p.still_there(this)) << tmux_capture(pane);
    p.finish(this);
    write_info();
    std::string want = kSettings;
    std::vector<std::string> lines = {"Ada Quill", "Welcome to The Inkwell BBS", "Call again!",
                                      "bulletin.ans", "bulletin.txt", "taglines.txt", "YES"};
    lines[static_cast<size_t>(p.line)] = p.value;
    EXPECT_EQ(read_file(cfg_path()), settings_file(lines));
}

INSTANTIATE_TEST_SUITE_P(
    Places, QuilcfgAsk,
    ::testing::Values(AskCase{"MenuEscThenN", IN_MENU, {"Escape"}, {"N"}},
                      AskCase{"MenuAltXThenEsc", IN_MENU, {"M-x"}, {"Escape"}},
                      AskCase{"MenuRightClickThenN", IN_MENU, {}, {"n"}},
                      AskCase{"DialogEscThenN", IN_DIALOG, {"Escape"}, {"n"}},
                      AskCase{"DialogAltXThenEsc", IN_DIALOG, {"M-x"}, {"Escape"}},
                      AskCase{"PickListEscThenN", IN_PICK_LIST, {"Escape"}, {"N"}},
                      AskCase{"PickListAltXThenN", IN_PICK_LIST, {"M-x"}, {"n"}}),
    [](const ::testing::TestParamInfo<AskCase>& i) { return std::string(i.param.name); });

// Keys typed before the question shows cannot answer it.
TEST_F(QuilcfgQuit, TypeAheadDoesNotAnswer) {
    start("typeahead");
    keys({"M-x", "y"});
    ASSERT_TRUE(wait_text(kQuestion)) << tmux_capture(pane);
    EXPECT_FALSE(wait_gone(kQuestion, 500)) << tmux_capture(pane);
    EXPECT_GT(program_pid(), 0);
    keys({"n"});
    ASSERT_TRUE(wait_gone(kQuestion)) << tmux_capture(pane);
    EXPECT_TRUE(wait_bar(SYSOP)) << tmux_capture(pane);
}

// Every way out puts the terminal back as it was and writes nothing, even
// with edits made.
struct WayOut {
    const char* name;
    bool in_dialog;                    // leave from an open dialog, else from the menu
    std::vector<std::string> ask;      // empty: no question
    std::vector<std::string> answer;
};

void PrintTo(const WayOut& w, std::ostream* os) { *os << w.name; }

class QuilcfgLeave : public QuilcfgQuit, public ::testing::WithParamInterface<WayOut> {};

TEST_P(QuilcfgLeave, RestoresTheTerminalAndWritesNothing) {
    const WayOut& w = GetParam();
    start(std::string("leave-") + w.name);
    keys({"s"});
    ASSERT_TRUE(wait_text("Enter Sysop Name:")) << tmux_capture(pane);
    type("Unsaved");
    if (!w.in_dialog) {
        keys({"Enter"});
        ASSERT_TRUE(wait_gone("Enter Sysop Name:")) << tmux_capture(pane);
        ASSERT_TRUE(wait_bar(HEADER)) << tmux_capture(pane);
    }
    if (!w.ask.empty()) {
        keys(w.ask);
        ASSERT_TRUE(wait_text(kQuestion)) << tmux_capture(pane);
    }
    keys(w.answer);
    if (!w.in_dialog) {
        // The accepted value is unsaved: N leaves it unwritten.
        ASSERT_TRUE(wait_text(kUnsaved)) << tmux_capture(pane);
        keys({"n"});
    }
    expect_pane_restored(0);
    EXPECT_EQ(read_file(cfg_path()), kSettings);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, QuilcfgLeave,
    ::testing::Values(WayOut{"QuitItem", false, {}, {"q"}},
                      WayOut{"AltXThenY", false, {"M-x"}, {"y"}},
                      WayOut{"EscThenY", false, {"Escape"}, {"Y"}},
                      WayOut{"EscThenEnter", false, {"Escape"}, {"Enter"}},
                      WayOut{"AltXThenYInADialog", true, {"M-x"}, {"y"}},
                      WayOut{"EscThenEnterInADialog", true, {"Escape"}, {"Enter"}}),
    [](const ::testing::TestParamInfo<WayOut>& i) { return std::string(i.param.name); });

// A signal while a dialog is open: the terminal comes back, the file stays.
struct Signal {
    const char* name;
    int number;
};

void PrintTo(const Signal& s, std::ostream* os) { *os << s.name; }

class QuilcfgSignal : public QuilcfgQuit, public ::testing::WithParamInterface<Signal> {};

TEST_P(QuilcfgSignal, RestoresTheTerminalAndLeavesTheFile) {
    const Signal& s = GetParam();
    start(std::string("signal-") + s.name);
    keys({"s"});
    ASSERT_TRUE(wait_text("Enter Sysop Name:")) << tmux_capture(pane);
    type("Half typed");
    ASSERT_TRUE(wait_text("Half typed")) << tmux_capture(pane);
    int pid = program_pid();
    ASSERT_GT(pid, 0);
    ASSERT_EQ(kill(pid, s.number), 0);
    expect_pane_restored(128 + s.number);
    EXPECT_EQ(read_file(cfg_path()), kSettings);
    EXPECT_EQ(list_dir(cwd), std::vector<std::string>{"QUILLET.CFG"});
}

INSTANTIATE_TEST_SUITE_P(Signals, QuilcfgSignal,
                         ::testing::Values(Signal{"SIGTERM", SIGTERM}, Signal{"SIGHUP", SIGHUP},
                                           Signal{"SIGINT", SIGINT}, Signal{"SIGSEGV", SIGSEGV}),
                         [](const ::testing::TestParamInfo<Signal>& i) { return std::string(i.param.name); });

// "Write Info" that cannot write shows the red error box; the values stay
// in memory and a later try, once writing is possible again, saves them.
enum Failure { UNWRITABLE_DIRECTORY, DIRECTORY_REMOVED, DISK_FULL };

struct WriteFailure {
    const char* name;
    Failure how;
};

void PrintTo(const WriteFailure& w, std::ostream* os) { *os << w.name; }

class QuilcfgWriteError : public QuilcfgQuit, public ::testing::WithParamInterface<WriteFailure> {
protected:
    void expect_error_box() {
        ASSERT_TRUE(wait_text("Cannot write output file")) << tmux_capture(pane);
        expect_texts({{10, 36, "\u2561 ERROR \u255E"},
                      {11, 21, std::string(7, ' ') + "Cannot write output file" + std::string(8, ' ')},
                      {13, 21, std::string(13, ' ') + "Press any key" + std::string(13, ' ')}});
        expect_attrs({{10, 20, 60, 0x4E, "error border and title"},
                      {11, 21, 59, 0x4F, "error text"},
                      {13, 34, 46, 0x4E, "Press any key"},
                      {11, 61, 62, 0x07, "error shadow"},
                      {15, 22, 62, 0x07, "error shadow"}});
    }
};

TEST_P(QuilcfgWriteError, ShowsTheBoxAndKeepsTheValues) {
    const WriteFailure& w = GetParam();
    SessionOptions o;
    o.subdir = "board";
    std::string home = dir / "home";  // where the settings were found
    if (w.how == DIRECTORY_REMOVED) {
        mkdir(home.c_str(), 0755);
        write_file(home + "/QUILLET.CFG", kSettings);
        o.with_config = false;
        o.env = "QUILLET='" + home + "'";
    }
    if (w.how == UNWRITABLE_DIRECTORY && geteuid() == 0) {
        // The superuser writes anywhere: the sysop here is nobody.
        chmod(dir.path.c_str(), 0755);
        o.prefix = "setpriv --reuid=65534 --regid=65534 --clear-groups";
    }
    start(std::string("werr-") + w.name, o);
    std::string found = w.how == DIRECTORY_REMOVED ? home + "/QUILLET.CFG" : cfg_path();
    if (w.how == UNWRITABLE_DIRECTORY) {
        ASSERT_EQ(chmod(cwd.c_str(), 0555), 0);
        // An ordinary user owns the file and would write it in place.
        if (geteuid() != 0) {
            ASSERT_EQ(chmod(cfg_path().c_str(), 0444), 0);
        }
    }
    if (w.how == DIRECTORY_REMOVED) {
        ASSERT_EQ(rmdir(cwd.c_str()), 0);
    }
    if (w.how == DISK_FULL) {
        ASSERT_EQ(unlink(cfg_path().c_str()), 0);
        ASSERT_EQ(symlink("/dev/full", cfg_path().c_str()), 0);
    }

    keys({"s"});
    ASSERT_TRUE(wait_text("Enter Sysop Name:")) << tmux_capture(pane);
    keys({"C-y"});
    type("Kept Value");
    keys({"Enter"});
    ASSERT_TRUE(wait_gone("Enter Sysop Name:")) << tmux_capture(pane);
    keys({"w"});
    expect_error_box();

    // Hot keys work in the box: Esc asks, N comes back to the box.
    keys({"Escape"});
    ASSERT_TRUE(wait_text(kQuestion)) << tmux_capture(pane);
    keys({"n"});
    ASSERT_TRUE(wait_gone(kQuestion)) << tmux_capture(pane);
    EXPECT_TRUE(wait_text("Press any key")) << tmux_capture(pane);
    keys({"x"});
    ASSERT_TRUE(wait_gone("Cannot write output file")) << tmux_capture(pane);
    EXPECT_TRUE(wait_bar(QUIT)) << tmux_capture(pane);

    std::vector<std::string> kept = {"Kept Value",   "Welcome to The Inkwell BBS", "Call again!",
                                     "bulletin.ans", "bulletin.txt",               "taglines.txt",
                                     "YES"};
    switch (w.how) {
    case UNWRITABLE_DIRECTORY:
        EXPECT_EQ(read_file(found), kSettings);
        // The file stays root's, which the sysop cannot give a replacement:
        // once the sysop may write it, it is written in place.
        chmod(cwd.c_str(), 0777);
        chmod(cfg_path().c_str(), 0666);
        keys({"Home"});  // back to the top, then down to "Write Info"
        ASSERT_TRUE(wait_bar(SYSOP)) << tmux_capture(pane);
        write_info();
        EXPECT_EQ(read_file(cfg_path()), settings_file(kept));
        break;
    case DIRECTORY_REMOVED:
        EXPECT_EQ(read_file(found), kSettings);
        EXPECT_FALSE(file_exists(cwd));
        break;
    case DISK_FULL: {
        char target[64] = {};
        ASSERT_GT(readlink(cfg_path().c_str(), target, sizeof target - 1), 0);
        EXPECT_STREQ(target, "/dev/full");
        ASSERT_EQ(unlink(cfg_path().c_str()), 0);
        keys({"Home"});
        ASSERT_TRUE(wait_bar(SYSOP)) << tmux_capture(pane);
        write_info();
        EXPECT_EQ(read_file(cfg_path()), settings_file(kept));
        break;
    }
    }
    keys({"q"});
    if (w.how == DIRECTORY_REMOVED) {
        // Never written: Quit asks, and N leaves.
        ASSERT_TRUE(wait_text(kUnsaved)) << tmux_capture(pane);
        keys({"n"});
    }
    expect_pane_restored(0);
}

INSTANTIATE_TEST_SUITE_P(Failures, QuilcfgWriteError,
                         ::testing::Values(WriteFailure{"UnwritableDirectory", UNWRITABLE_DIRECTORY},
                                           WriteFailure{"DirectoryRemoved", DIRECTORY_REMOVED},
                                           WriteFailure{"DiskFull", DISK_FULL}),
                         [](const ::testing::TestParamInfo<WriteFailure>& i) { return std::string(i.param.name); });

}  // namespace

#endif  // QUILCFG_BIN
