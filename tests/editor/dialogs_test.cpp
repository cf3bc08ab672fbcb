// The setting dialogs, the Clear Screen pick list and the information box,
// each checked by what it shows and by the file "Write Info" then writes.
#include <gtest/gtest.h>

#include <strings.h>

#include <cctype>
#include <ostream>
#include <string>

#include "tests/editor/editor_fixture.h"

namespace {

using Dialogs = EditorTest;

// Makes a description usable as a gtest name by turning every byte that is not a letter or digit
// into an underscore, so "sysop name" becomes "sysop_name".
std::string name_of(const char* what) {
    std::string n = what;
    for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
}

// One edit of a single setting: the menu hot key, the keys and text typed in the dialog, and the
// one file line that must differ afterwards.
struct EditCase {
    const char* what;
    uint16_t item;                 // menu hot key
    std::vector<uint16_t> before;  // keys in the dialog before the text
    std::string typed;
    std::vector<uint16_t> after;   // keys that end the dialog
    // Indexes example_lines, where 0 is the sysop name and 6 the Clear Screen answer.
    int line;                      // file line changed (0-6)
    std::string expected;
};
// Makes gtest print a failing case by its description rather than its raw bytes.
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.what; }

class EditsEachSetting : public EditorTest, public ::testing::WithParamInterface<EditCase> {};

// Each case loads the example file, makes its one edit, then writes with w and quits with q. The
// saved file must equal the example with only the chosen line replaced, and no other file may
// appear in the scratch directory.
TEST_P(EditsEachSetting, SavedByteForByte) {
    const EditCase& c = GetParam();
    put_file("QUILLET.CFG", settings_file(example_lines()));
    key(c.item);
    for (uint16_t k : c.before) key(k);
    text(c.typed);
    for (uint16_t k : c.after) key(k);
    keys({key_char('w'), key_char('q')});
    ASSERT_EQ(run(), 0);
    std::vector<std::string> lines = example_lines();
    lines[static_cast<size_t>(c.line)] = c.expected;
    EXPECT_EQ(file("QUILLET.CFG"), settings_file(lines));
    EXPECT_TRUE(others({"QUILLET.CFG"}).empty());
}

// Shared key lists. Ctrl-U blanks the field from the cursor on, so at the start it empties the
// whole value before the text is typed.
const std::vector<uint16_t> ENTER = {KEY_ENTER};
const std::vector<uint16_t> BLANK = {KEY_CTRL_U};

// End appends and Ins inserts at the start, giving ">> Call again!". In the tag line case, nine
// Rights pass "/srv/bbs/" before Ctrl-U, so only the rest is replaced. Both file-name fields drop
// wildcards and separators but keep slashes and backslashes, while the sysop name takes them all.
INSTANTIATE_TEST_SUITE_P(
    Settings, EditsEachSetting,
    ::testing::Values(
        EditCase{"sysop name", key_char('s'), BLANK, "Grace Hopper", ENTER, 0, "Grace Hopper"},
        EditCase{"header line", key_char('h'), {KEY_END}, " - come in", ENTER, 1,
                 "Welcome to The Inkwell BBS - come in"},
        EditCase{"footer line", key_char('f'), {KEY_INS}, ">> ", ENTER, 2, ">> Call again!"},
        EditCase{"ansi file", key_char('n'), BLANK, "/tmp/news.ans", {KEY_CTRL_ENTER}, 3, "/tmp/news.ans"},
        EditCase{"ascii file", key_char('a'), BLANK, "news.txt", ENTER, 4, "news.txt"},
        EditCase{"tag line path", key_char('t'), {KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_RIGHT,
                                                  KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_CTRL_U}, "lines",
                 ENTER, 5, "/srv/bbs/lines"},
        EditCase{"clear screen no", key_char('c'), {KEY_DOWN}, "", ENTER, 6, "NO"},
        EditCase{"clear screen yes", key_char('c'), {KEY_DOWN, KEY_UP}, "", ENTER, 6, "YES"},
        EditCase{"clear screen by letter", key_char('c'), {}, "n", ENTER, 6, "NO"},
        EditCase{"value made all blank", key_char('h'), BLANK, "", ENTER, 1, ""},
        EditCase{"F refuses wildcards, takes slash", key_char('n'), BLANK, "C:\\x/*y?.ans", ENTER, 3,
                 "C:\\x/y.ans"},
        EditCase{"F refuses the rest of its set", key_char('a'), BLANK, "a;b,c=d+e<f>g|h[i]j\"k", ENTER,
                 4, "abcdefghijk"},
        EditCase{"star takes what F refuses", key_char('s'), BLANK, "*?;|\"", ENTER, 0, "*?;|\""}),
    [](const auto& p) { return name_of(p.param.what); });

// Bytes 0x82 and 0xE9 are dropped while the A and B around them are kept, so the saved name is
// "AB".
TEST_F(Dialogs, TextFieldRefusesBytesAboveTilde) {
    put_file("QUILLET.CFG", settings_file(example_lines()));
    keys({key_char('s'), KEY_CTRL_U, key_char('A'), 0x0082, 0x00E9, key_char('B'), KEY_ENTER});
    keys({key_char('w'), key_char('q')});
    ASSERT_EQ(run(), 0);
    std::vector<std::string> lines = example_lines();
    lines[0] = "AB";
    EXPECT_EQ(file("QUILLET.CFG"), settings_file(lines));
}

TEST_F(Dialogs, TextDialogAsDrawn) {
    std::vector<std::string> lines = example_lines();
    lines[0] = "  Ada Quill \t ";  // leading blanks stay, the trailing white space goes
    put_file("QUILLET.CFG", settings_file(lines));
    key(key_char('s'));
    // The snapshot for Enter's turn shows the dialog as first drawn, before any key reaches it.
    int in_dialog = key(KEY_ENTER);
    keys({key_char('w'), key_char('q')});
    ASSERT_EQ(run(), 0);
    const Snap& s = waiting_for(in_dialog);
    // The field starts at column 7 and spans to column 74 in 0x71, with the cursor on its first
    // cell. Cells at 19,76 and 22,7 stay 0x07, so nothing is drawn past the frame.
    expect_texts(s, {{18, 5, "\xD5"},
                     {21, 75, "\xBE"},
                     {18, 33, "\xb5 Sysop Name \xc6"},
                     {19, 32, "Enter Sysop Name:"},
                     {20, 6, "   Ada Quill "}});
    expect_attrs(s, {{18, 5, 0x2E}, {21, 75, 0x2E}, {18, 33, 0x2E}, {19, 32, 0x2F}, {19, 6, 0x2F}});
    expect_attr_spans(s, {{20, 7, 74, 0x71, "field"}});
    expect_attrs(s, {{20, 6, 0x2F}, {19, 76, 0x07}, {22, 7, 0x07}});
    EXPECT_EQ(s.row, 20);
    EXPECT_EQ(s.col, 7);
    EXPECT_FALSE(s.cursor_hidden());
    // Accepting without a change still saves the value without its trailing blank and tab.
    lines[0] = "  Ada Quill";
    EXPECT_EQ(file("QUILLET.CFG"), settings_file(lines));
}

// The readers take whole lines, so all 80 positions of a field come back,
// in the generator as in the editor, and no line spills into the next.
TEST_F(Dialogs, EightyCharactersSurviveASaveAndANewStart) {
    put_file("QUILLET.CFG", settings_file(example_lines()));
    std::string value;
    // Cycles the alphabet: three runs of A to Z make 78 characters, and "AB" completes the 80.
    for (int i = 0; i < 80; ++i) value += static_cast<char>('A' + i % 26);
    keys({key_char('h'), KEY_CTRL_U});
    text(value);
    keys({KEY_ENTER, key_char('w'), key_char('q')});
    ASSERT_EQ(run(), 0);
    std::vector<std::string> lines = example_lines();
    lines[1] = value;
    std::string saved = settings_file(lines);
    ASSERT_EQ(file("QUILLET.CFG"), saved);

    // The generator's reader keeps each line's newline, so the header must come back whole, with
    // the footer still on its own line.
    Settings gen;
    settings_read("QUILLET.CFG", &gen);
    EXPECT_EQ(std::string(gen.header_line), value + "\n");
    EXPECT_EQ(std::string(gen.footer_line), "Call again!\n");
    EXPECT_EQ(std::string(gen.clear_screen), "YES\n");

    // A new start of the editor shows the value and writes it back as it was.
    restart();
    key(key_char('h'));
    int shown = key(KEY_END);
    keys({KEY_ENTER, key_char('w'), key_char('q')});
    ASSERT_EQ(run(), 0);
    // The snapshot is taken before End moves the view, so the 68 columns from 7 to 74 show the
    // first 68 characters.
    expect_texts(waiting_for(shown), {{20, 7, value.substr(0, 68)}});
    EXPECT_EQ(file("QUILLET.CFG"), saved);
}

// One Clear Screen pick: the stored answer, the keys pressed in the list, whether a right click
// follows them, and the answer that must be saved.
struct PickCase {
    const char* what;
    const char* stored;            // seventh line before
    std::vector<uint16_t> keys;    // in the pick list
    bool right_click;
    const char* expected;
};
void PrintTo(const PickCase& c, std::ostream* os) { *os << c.what; }

class ClearScreen : public EditorTest, public ::testing::WithParamInterface<PickCase> {};

// The bar starts on NO when that is stored (any letter case), else on YES.
TEST_P(ClearScreen, StartsOnNoOnlyWhenNoIsStored) {
    const PickCase& c = GetParam();
    std::vector<std::string> lines = example_lines();
    lines[6] = c.stored;
    put_file("QUILLET.CFG", settings_file(lines));
    // The mouse is installed only for the right-click case, before any event is scheduled.
    if (c.right_click) pc_mouse_install();
    int shown = key(key_char('c'));
    for (uint16_t k : c.keys) key(k);
    // Button 2 is the right button, pressed over the YES entry. The case expects NO to be saved
    // even though YES was stored.
    if (c.right_click) click(12, 24, 2);
    keys({key_char('w'), key_char('q')});
    ASSERT_EQ(run(), 0);

    // shown + 1 gives the screen after c, so the list appears as first drawn, before the case's
    // own keys.
    const Snap& s = waiting_for(shown + 1);
    expect_texts(s, {{18, 16, "\xD6"},
                     {19, 16, "\xBA"},
                     {18, 32, "\xb4 Clear Screen \xc3"},
                     {19, 17, "           Clear the screen before "},
                     {20, 17, "          displaying The ANSI file?"},
                     {21, 17, "       This applies to the ANSI file only."}});
    expect_attrs(s, {{18, 16, 0x1E}, {19, 16, 0x1E}, {18, 32, 0x1E}, {21, 17, 0x1F}, {19, 65, 0x07}});
    // The pick window, one column wider than its longest entry each side.
    bool on_no = strcasecmp(c.stored, "NO") == 0;
    // Entries sit at column 23, padded to three characters. The entry under the bar is 0x71 and
    // the other 0x1B, and column 27 stays 0x07 outside the frame.
    expect_texts(s, {{11, 22, "\xDA"}, {14, 26, "\xD9"}, {12, 23, "YES"}, {13, 23, "NO "}});
    expect_attrs(s, {{11, 22, 0x19},
                     {14, 26, 0x19},
                     {12, 23, on_no ? 0x1B : 0x71},
                     {13, 23, on_no ? 0x71 : 0x1B},
                     {12, 27, 0x07}});

    lines[6] = c.expected;
    EXPECT_EQ(file("QUILLET.CFG"), settings_file(lines));
}

// End moves the bar to the last entry, NO, and the letter y moves it back to YES after Down.
INSTANTIATE_TEST_SUITE_P(
    Choices, ClearScreen,
    ::testing::Values(PickCase{"enter keeps no", "NO", {KEY_ENTER}, false, "NO"},
                      PickCase{"enter keeps no in any case", "No", {KEY_ENTER}, false, "NO"},
                      PickCase{"up enter takes yes over no", "NO", {KEY_UP, KEY_ENTER}, false, "YES"},
                      PickCase{"enter takes yes over anything else", "N", {KEY_ENTER}, false, "YES"},
                      PickCase{"down enter", "YES", {KEY_DOWN, KEY_ENTER}, false, "NO"},
                      PickCase{"end enter", "", {KEY_END, KEY_ENTER}, false, "NO"},
                      PickCase{"letter y", "NO", {KEY_DOWN, key_char('y'), KEY_ENTER}, false, "YES"},
                      PickCase{"right click is no choice", "YES", {}, true, "NO"}),
    [](const auto& p) { return name_of(p.param.what); });

TEST_F(Dialogs, ClickOnAnItemOpensIt) {
    pc_mouse_install();
    put_file("QUILLET.CFG", settings_file(example_lines()));
    // The click at 8,40 opens the Footer Line item. A click is a press and a release on two turns,
    // so Ctrl-U comes two turns after the press, and its snapshot shows the opened dialog.
    int opened = click(8, 40) + 2;
    key(KEY_CTRL_U);
    text("Bye");
    keys({KEY_ENTER, key_char('w'), key_char('q')});
    ASSERT_EQ(run(), 0);
    expect_texts(waiting_for(opened), {{18, 33, "\xb5 Footer Line \xc6"}});
    std::vector<std::string> lines = example_lines();
    lines[2] = "Bye";
    EXPECT_EQ(file("QUILLET.CFG"), settings_file(lines));
}

// Checks the About box by its title, its frame corner as the whole cell 0x4ED5, the version line
// and the "press any key" footer. The cell at 10,66 must still be 0x07, outside the box.
bool shows_info(const Snap& s) {
    return s.text(5, 36, 9) == "\xb5 About \xc6" && s.attr(5, 36) == 0x4E && s.at(5, 15) == 0x4ED5 &&
           s.text(6, 16, 48) == " Quillet version 1.21, 'The Rar Ozod Odavuvara' " &&
           s.attr(6, 17) == 0x4F && s.text(20, 32, 17) == "\xb5 press any key \xc6" &&
           s.attr(20, 32) == 0x4E && s.attr(10, 66) == 0x07;
}

TEST_F(Dialogs, F1OverADialogAndBack) {
    put_file("QUILLET.CFG", settings_file(example_lines()));
    keys({key_char('s'), KEY_END});
    text("Z");
    int help = key(KEY_F1);
    int close = key(key_char('x'));
    int back = key(KEY_ENTER);
    keys({key_char('w'), key_char('q')});
    ASSERT_EQ(run(), 0);
    EXPECT_TRUE(shows_info(waiting_for(close)));
    // Snap equality covers the screen and the cursor, so the dialog must be redrawn exactly as it
    // stood before F1.
    EXPECT_TRUE(waiting_for(back) == waiting_for(help));
    std::vector<std::string> lines = example_lines();
    lines[0] = "Ada QuillZ";
    EXPECT_EQ(file("QUILLET.CFG"), settings_file(lines));
}

// The pointer is parked as the box closes; the field must not take that for
// a cursor key, which would end insert mode.
TEST_F(Dialogs, F1OverADialogKeepsInsertModeWithAMouse) {
    pc_mouse_install();
    put_file("QUILLET.CFG", settings_file(example_lines()));
    // Ins puts the field in insert mode at its start, so Z goes before the name, giving "ZAda
    // Quill".
    keys({key_char('s'), KEY_INS});
    int help = key(KEY_F1);
    key(key_char('x'));
    int back = key(key_char('Z'));
    keys({KEY_ENTER, key_char('w'), key_char('q')});
    ASSERT_EQ(run(), 0);
    EXPECT_TRUE(waiting_for(back) == waiting_for(help));
    std::vector<std::string> lines = example_lines();
    lines[0] = "ZAda Quill";
    EXPECT_EQ(file("QUILLET.CFG"), settings_file(lines));
}

struct InfoKey {
    const char* what;
    uint16_t key;
};
void PrintTo(const InfoKey& k, std::ostream* os) { *os << k.what; }

class InfoBox : public EditorTest, public ::testing::WithParamInterface<InfoKey> {};

// Hot keys rest while the box is up: any key, theirs too, just closes it.
TEST_P(InfoBox, AnyKeyClosesIt) {
    put_file("QUILLET.CFG", settings_file(example_lines()));
    // The snapshot for i's turn is the plain menu, kept for the comparison of row 0 below.
    int menu = key(key_char('i'));
    int close = key(GetParam().key);
    int after = key(KEY_ALT_X);
    key(key_char('y'));
    ASSERT_EQ(run(), 0);
    EXPECT_TRUE(shows_info(waiting_for(close)));
    const Snap& s = waiting_for(after);
    EXPECT_FALSE(shows_info(s));
    // After the close, the menu is back with its bar on Write Info and the same top row as before
    // the box opened.
    expect_attrs(s, {{14, 29, 0x71}});  // the bar on Write Info
    expect_texts(s, {{0, 0, waiting_for(menu).text(0, 0, 80)}});
}

// The closing keys include F1, Alt-X, Esc and Down, each of which has its own action outside the
// box.
INSTANTIATE_TEST_SUITE_P(Keys, InfoBox,
                         ::testing::Values(InfoKey{"x", key_char('x')}, InfoKey{"F1", KEY_F1},
                                           InfoKey{"AltX", KEY_ALT_X}, InfoKey{"Esc", KEY_ESC},
                                           InfoKey{"Down", KEY_DOWN}),
                         [](const auto& p) { return std::string(p.param.what); });

}  // namespace
