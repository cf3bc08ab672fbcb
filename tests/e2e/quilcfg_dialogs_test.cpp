// quilcfg's dialogs in tmux: each setting edited and written, the file
// compared byte for byte; the masks; the Clear Screen pick list; a value of
// 80 characters through a new start and through quillet.
#include <gtest/gtest.h>

#include <strings.h>

#include <unistd.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/e2e/quilcfg_fixture.h"
#include "tests/e2e/support/bulletins.h"

#ifdef QUILCFG_BIN

namespace {

const std::vector<std::string> kLines = {"Ada Quill",    "Welcome to The Inkwell BBS", "Call again!",
                                         "bulletin.ans", "bulletin.txt",               "taglines.txt",
                                         "YES"};

struct TextDialog {
    const char* name;
    int item;            // menu item, and the line of the file it edits
    const char* key;     // the item's hot key
    const char* title;
    const char* prompt;
    const char* typed;   // what the test types after clearing the field
};

void PrintTo(const TextDialog& d, std::ostream* os) { *os << d.name; }

const TextDialog kTextDialogs[] = {
    {"SysOpName", SYSOP, "s", "\u2561 Sysop Name \u255E", "Enter Sysop Name:", "Grace Hopper"},
    {"HeaderLine", HEADER, "h", "\u2561 Header Line \u255E", "Enter the header line:",
     "  Two leading blanks stay"},
    {"FooterLine", FOOTER, "f", "\u2561 Footer Line \u255E", "Enter the footer line:", "Bye (for now)!"},
    {"AnsiFile", ANSI, "n", "\u2561 ANSI File Name \u255E", "Enter the name and path for the ANSI file:",
     "/srv/bbs/text/today.ans"},
    {"AsciiFile", ASCII, "a", "\u2561 ASCII File Name \u255E",
     "Enter the name and path for the ASCII file:", "C:\\BBS\\TODAY.TXT"},
    {"TagLinePath", TAGS, "t", "\u2561 Tag Line Path \u255E",
     "Enter the name and path for the Tag Line file:", "../tags/all.txt"},
};

// A centred title on a border from column left to right.
int centred_col(int left, int right, int chars) {
    int avail = right - left - 1;
    return left + 1 + avail / 2 - chars / 2;
}

class QuilcfgTextDialog : public QuilcfgSession, public ::testing::WithParamInterface<TextDialog> {};

TEST_P(QuilcfgTextDialog, EditedAndWritten) {
    const TextDialog& d = GetParam();
    start(std::string("dialog-") + d.name);
    keys({d.key});
    ASSERT_TRUE(wait_text(d.prompt)) << tmux_capture(pane);

    // The window: rows 18 to 21, columns 5 to 75, yellow on green border
    // and title, white on green inside, the field blue on light grey.
    // The current value shows without its newline, blanks to the window's edge.
    const std::string old = kLines[static_cast<size_t>(d.item)];
    expect_texts({{18, centred_col(5, 75, chars_of(d.title)), d.title},
                  {21, 5, "\u2558"},
                  {19, 6 + (69 - chars_of(d.prompt)) / 2, d.prompt},
                  {20, 7, old + std::string(68 - old.size(), ' ')}});
    expect_attrs({{18, 5, 75, 0x2E, "dialog border and title"},
                  {21, 5, 75, 0x2E, "dialog border"},
                  {19, 6, 74, 0x2F, "prompt row"},
                  {20, 6, 6, 0x2F, "field row"},
                  {20, 7, 74, 0x71, "field"},
                  {19, 76, 77, 0x07, "dialog shadow"},
                  {22, 7, 77, 0x07, "dialog shadow"}});
    EXPECT_EQ(tmux_format(pane, "#{cursor_flag}"), "1");
    EXPECT_EQ(tmux_format(pane, "#{cursor_y},#{cursor_x}"), "20,7");

    keys({"C-y"});
    type(d.typed);
    ASSERT_TRUE(wait_text(d.typed)) << tmux_capture(pane);
    keys({"Enter"});
    ASSERT_TRUE(wait_gone(d.prompt)) << tmux_capture(pane);
    EXPECT_TRUE(wait_bar(d.item + 1)) << tmux_capture(pane);
    EXPECT_EQ(tmux_format(pane, "#{cursor_flag}"), "0");
    // Nothing reaches the disk before "Write Info".
    EXPECT_EQ(read_file(cfg_path()), kSettings);
    write_info();
    std::vector<std::string> want = kLines;
    want[static_cast<size_t>(d.item)] = d.typed;
    EXPECT_EQ(read_file(cfg_path()), settings_file(want));
}

INSTANTIATE_TEST_SUITE_P(EachSetting, QuilcfgTextDialog, ::testing::ValuesIn(kTextDialogs),
                         [](const ::testing::TestParamInfo<TextDialog>& i) { return std::string(i.param.name); });

class QuilcfgDialogs : public QuilcfgSession {};

// Every dialog in one session, and the file written whole.
TEST_F(QuilcfgDialogs, EverySettingInOneSession) {
    start("all");
    std::vector<std::string> want;
    for (const TextDialog& d : kTextDialogs) {
        keys({d.key});
        ASSERT_TRUE(wait_text(d.prompt)) << tmux_capture(pane);
        keys({"C-y"});
        type(d.typed);
        keys({"Enter"});
        ASSERT_TRUE(wait_gone(d.prompt)) << tmux_capture(pane);
        want.push_back(d.typed);
    }
    keys({"c"});
    ASSERT_TRUE(wait_text("displaying The ANSI file?")) << tmux_capture(pane);
    keys({"Down", "Enter"});
    ASSERT_TRUE(wait_gone("displaying The ANSI file?")) << tmux_capture(pane);
    want.push_back("NO");
    write_info();
    EXPECT_EQ(read_file(cfg_path()), settings_file(want));
}

// Writing without an edit gives the lines as they were read, right-trimmed,
// with DOS line ends, always seven of them.
struct Rewrite {
    const char* name;
    bool with_config;
    std::string before;
    std::string after;
};

void PrintTo(const Rewrite& r, std::ostream* os) { *os << r.name; }

class QuilcfgRewrite : public QuilcfgSession, public ::testing::WithParamInterface<Rewrite> {};

TEST_P(QuilcfgRewrite, WritesWhatItRead) {
    const Rewrite& r = GetParam();
    SessionOptions o;
    o.config = r.before;
    o.with_config = r.with_config;
    start(std::string("rewrite-") + r.name, o);
    write_info();
    EXPECT_EQ(read_file(cfg_path()), r.after);
}

INSTANTIATE_TEST_SUITE_P(
    Files, QuilcfgRewrite,
    ::testing::Values(Rewrite{"Unchanged", true, kSettings, kSettings},
                      Rewrite{"UnixLinesAndTrailingBlanks", true,
                              "Ada Quill  \n Header\t\nFooter \x82\n a.ans \nb.txt\nt.txt\nyes  \n",
                              "Ada Quill\r\n Header\r\nFooter \x82\r\n a.ans\r\nb.txt\r\nt.txt\r\nyes\r\n"},
                      Rewrite{"SixLines", true, "a\r\nb\r\nc\r\nd\r\ne\r\nf\r\n",
                              "a\r\nb\r\nc\r\nd\r\ne\r\nf\r\n\r\n"},
                      Rewrite{"NoFile", false, "", dos("\n\n\n\n\n\n\n")}),
    [](const ::testing::TestParamInfo<Rewrite>& i) { return std::string(i.param.name); });

// Masks: '*' takes every printable character and nothing above 0x7E; 'F'
// refuses wildcards and separators of DOS names but takes '/' here.
struct MaskCase {
    const char* name;
    const char* key;
    int item;
    const char* prompt;
    std::vector<std::string> typed;  // tmux -l texts, one after another
    std::string stored;
};

void PrintTo(const MaskCase& m, std::ostream* os) { *os << m.name; }

class QuilcfgMask : public QuilcfgSession, public ::testing::WithParamInterface<MaskCase> {};

TEST_P(QuilcfgMask, RefusesWhatItMust) {
    const MaskCase& m = GetParam();
    start(std::string("mask-") + m.name);
    keys({m.key});
    ASSERT_TRUE(wait_text(m.prompt)) << tmux_capture(pane);
    keys({"C-y"});
    for (const std::string& t : m.typed) type(t);
    ASSERT_TRUE(wait_text(m.stored + "   ")) << tmux_capture(pane);
    EXPECT_EQ(text_at(20, 7, static_cast<int>(m.stored.size()) + 1), m.stored + " ");
    keys({"Enter"});
    ASSERT_TRUE(wait_gone(m.prompt)) << tmux_capture(pane);
    write_info();
    std::vector<std::string> want = kLines;
    want[static_cast<size_t>(m.item)] = m.stored;
    EXPECT_EQ(read_file(cfg_path()), settings_file(want));
}

INSTANTIATE_TEST_SUITE_P(
    Masks, QuilcfgMask,
    ::testing::Values(
        MaskCase{"FileNameRefusesStarTakesSlash", "n", ANSI, "ANSI file:",
                 {"/srv/b*b?s/t[x]t;,=+<>|\"/a.ans"}, "/srv/bbs/txt/a.ans"},
        MaskCase{"FileNameTakesDriveAndBackslash", "a", ASCII, "ASCII file:", {"D:\\BBS\\B 1.TXT"},
                 "D:\\BBS\\B 1.TXT"},
        MaskCase{"TextTakesStarRefusesAccents", "s", SYSOP, "Sysop Name:", {"A*", "\u00e9", "~z"},
                 "A*~z"}),
    [](const ::testing::TestParamInfo<MaskCase>& i) { return std::string(i.param.name); });

// The Clear Screen pick list starts on "NO" when that is the setting, else
// on "YES", so that Enter alone changes nothing it can keep.
struct PickCase {
    const char* name;
    const char* before;               // the seventh line read
    std::vector<std::string> keys;    // tmux key names in the pick list
    const char* stored;
};

void PrintTo(const PickCase& p, std::ostream* os) { *os << p.name; }

class QuilcfgPick : public QuilcfgSession, public ::testing::WithParamInterface<PickCase> {};

TEST_P(QuilcfgPick, StoresTheChoice) {
    const PickCase& p = GetParam();
    SessionOptions o;
    std::vector<std::string> lines = kLines;
    lines[6] = p.before;
    o.config = settings_file(lines);
    start(std::string("pick-") + p.name, o);
    keys({"c"});
    ASSERT_TRUE(wait_text("This applies to the ANSI file only.")) << tmux_capture(pane);

    // The Clear Screen window, rows 18 to 22, columns 16 to 64,
    // and the pick list, rows 11 to 14, columns 22 to 26, the bar on the
    // entry it starts on.
    int bar = strcasecmp(p.before, "NO") == 0 ? 13 : 12;
    expect_texts({{18, 32, "\u2524 Clear Screen \u251C"},
                  {19, 17, "           Clear the screen before "},
                  {20, 17, "          displaying The ANSI file?"},
                  {21, 17, "       This applies to the ANSI file only."},
                  {11, 22, "\u250C\u2500\u2500\u2500\u2510"},
                  {12, 23, "YES"},
                  {13, 23, "NO "}});
    expect_attrs({{18, 16, 64, 0x1E, "Clear Screen border and title"},
                  {19, 17, 63, 0x1F, "Clear Screen text"},
                  {23, 18, 66, 0x07, "Clear Screen shadow"},
                  {11, 22, 26, 0x19, "pick border"},
                  {bar, 23, 25, 0x71, "pick bar"},
                  {25 - bar, 23, 25, 0x1B, "pick entry"},
                  {12, 27, 28, 0x07, "pick shadow"},
                  {15, 24, 28, 0x07, "pick shadow"}});

    keys(p.keys);
    ASSERT_TRUE(wait_gone("This applies to the ANSI file only.")) << tmux_capture(pane);
    EXPECT_TRUE(wait_bar(INFO)) << tmux_capture(pane);
    write_info();
    lines[6] = p.stored;
    EXPECT_EQ(read_file(cfg_path()), settings_file(lines));
}

INSTANTIATE_TEST_SUITE_P(
    Choices, QuilcfgPick,
    ::testing::Values(PickCase{"EnterKeepsNo", "NO", {"Enter"}, "NO"},
                      PickCase{"EnterKeepsNoInAnyCase", "no", {"Enter"}, "NO"},
                      PickCase{"UpAndEnterTakesYesOverNo", "NO", {"Up", "Enter"}, "YES"},
                      PickCase{"EnterTakesYesOverAnythingElse", "N", {"Enter"}, "YES"},
                      PickCase{"DownAndEnterTakesNo", "YES", {"Down", "Enter"}, "NO"},
                      PickCase{"LetterFindsNo", "YES", {"n", "Enter"}, "NO"},
                      PickCase{"EndThenHomeTakesYes", "", {"End", "Home", "Enter"}, "YES"}),
    [](const ::testing::TestParamInfo<PickCase>& i) { return std::string(i.param.name); });

// A settings file that never ends a line (a device such as /dev/zero behind
// the name) must not keep the editor from starting: it comes up empty.
TEST_F(QuilcfgDialogs, StartsWhenTheSettingsNeverEndALine) {
    SessionOptions o;
    o.with_config = false;
    ASSERT_EQ(symlink("/dev/zero", (dir / "QUILLET.CFG").c_str()), 0);
    start("endless", o);
    keys({"s"});
    ASSERT_TRUE(wait_text("Enter Sysop Name:")) << tmux_capture(pane);
    EXPECT_EQ(text_at(20, 7, 68), std::string(68, ' '));
}

// 80 characters: typed into a field (68 of them show at a time), written, shown
// again after a new start and written back unchanged, and read whole by
// quillet, whose other settings stay where they belong.
TEST_F(QuilcfgDialogs, EightyCharactersSurvive) {
    std::string header;
    for (int i = 0; header.size() < 80; ++i) header += static_cast<char>('A' + i % 26);
    header.back() = '!';
    start("eighty");
    keys({"h"});
    ASSERT_TRUE(wait_text("Enter the header line:")) << tmux_capture(pane);
    keys({"C-y"});
    type(header);
    // Typing at the end, the view has moved on to show it.
    ASSERT_TRUE(wait_text(header.substr(80 - 68))) << tmux_capture(pane);
    keys({"Enter"});
    ASSERT_TRUE(wait_gone("Enter the header line:")) << tmux_capture(pane);
    write_info();
    std::vector<std::string> want = kLines;
    want[HEADER] = header;
    ASSERT_EQ(read_file(cfg_path()), settings_file(want));
    keys({"q"});
    ASSERT_TRUE(wait_text("modes-")) << tmux_capture(pane);
    tmux_kill(&pane);

    // A new start shows it and writes it back as it was.
    SessionOptions again;
    again.config = settings_file(want);
    start("eighty-again", again);
    keys({"h"});
    ASSERT_TRUE(wait_text("Enter the header line:")) << tmux_capture(pane);
    EXPECT_EQ(text_at(20, 7, 68), header.substr(0, 68));
    keys({"Enter"});
    ASSERT_TRUE(wait_gone("Enter the header line:")) << tmux_capture(pane);
    write_info();
    EXPECT_EQ(read_file(cfg_path()), settings_file(want));

    // quillet reads it whole.
    write_file(dir / "taglines.txt", "Just one tag line\r\n");
    RunResult r = run_program({QUILLET_BIN}, quillet_run_options(dir.path));
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    std::string plain = read_file(dir / "bulletin.txt");
    EXPECT_NE(plain.find("\r\n " + header + "\r\n"), std::string::npos) << plain;
    EXPECT_NE(plain.find("Sysop: Ada Quill\r\n"), std::string::npos) << plain;
    EXPECT_NE(plain.find("\r\n Call again!\r\n"), std::string::npos) << plain;
    EXPECT_NE(plain.find("Just one tag line"), std::string::npos) << plain;
    EXPECT_NE(read_file(dir / "bulletin.ans").find("\x1b[2J"), std::string::npos);
}

}  // namespace

#endif  // QUILCFG_BIN
