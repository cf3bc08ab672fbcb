// The quit confirmation: from every place a key is awaited, its answers, and
// N (or Esc) putting the sysop back exactly where they were.
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>

#include "tests/editor/editor_fixture.h"

namespace {

using Quit = EditorTest;

// A spot the sysop reaches from the menu by keys before the quit key is pressed.
struct Place {
    const char* what;
    std::vector<uint16_t> keys;  // from the menu to the place
    bool unwritable;             // QUILLET.CFG cannot be created
    bool mouse = false;          // a mouse makes cursor keys as it moves
};

// A place paired with the quit key, Esc or Alt-X.
struct QuitCase {
    Place place;
    uint16_t quit_key;
};
void PrintTo(const QuitCase& c, std::ostream* os) {
    *os << c.place.what << (c.quit_key == KEY_ESC ? " / Esc" : " / Alt-X");
}

// A symlink to a path in a missing directory stands where QUILLET.CFG would be, so writing it
// fails. The ASSERT inside this void helper returns only from the helper.
void make_unwritable(const std::string& dir) {
    ASSERT_EQ(symlink("missing/QUILLET.CFG", (dir + "/QUILLET.CFG").c_str()), 0);
}

// Checks the question text, its frame corner as the whole cell 0x6FDA and the visible cursor on
// the Y at 11,54. The cell at 12,57 must still be 0x07, outside the box.
bool shows_question(const Snap& s) {
    return s.text(11, 25, 30) == " Quit QUILCFG, are you sure? Y" && s.attr(11, 54) == 0x6E &&
           s.attr(11, 26) == 0x6F && s.at(9, 24) == 0x6FDA && s.attr(12, 57) == 0x07 &&
           s.row == 11 && s.col == 54 && !s.cursor_hidden();
}

class QuitFrom : public EditorTest, public ::testing::WithParamInterface<QuitCase> {};

// After N, the screen awaiting the next Alt-X must equal the one awaiting the quit key, with no
// trace of the question; the final Alt-X and Y end the run.
TEST_P(QuitFrom, NReturnsToTheSamePlace) {
    const QuitCase& c = GetParam();
    if (c.place.mouse) pc_mouse_install();
    if (c.place.unwritable) make_unwritable(dir);
    else put_file("QUILLET.CFG", settings_file(example_lines()));
    for (uint16_t k : c.place.keys) key(k);
    int asked = key(c.quit_key);
    int answered = key(key_char('n'));
    int back = key(KEY_ALT_X);
    key(key_char('y'));
    ASSERT_EQ(run(), 0);
    EXPECT_TRUE(shows_question(waiting_for(answered)));
    EXPECT_TRUE(waiting_for(back) == waiting_for(asked));
    EXPECT_FALSE(shows_question(waiting_for(back)));
}

// The write error box is reached with w while the file cannot be written, so the box is up when
// the quit key arrives.
const Place places[] = {
    {"menu with the bar moved", {KEY_DOWN, KEY_DOWN}, false},
    {"text dialog while typing", {key_char('h'), KEY_END, key_char('x'), KEY_LEFT}, false},
    {"file name dialog", {key_char('t'), KEY_CTRL_U}, false},
    {"pick list on NO", {key_char('c'), KEY_DOWN}, false},
    {"write error box", {key_char('w')}, true},
    {"text dialog inserting, with a mouse", {key_char('h'), KEY_INS, key_char('x')}, false, true},
};

// Pairs each of the six places with Esc and with Alt-X, twelve cases in all.
std::vector<QuitCase> all_cases() {
    std::vector<QuitCase> v;
    for (const Place& p : places)
        for (uint16_t k : {KEY_ESC, KEY_ALT_X}) v.push_back({p, k});
    return v;
}

INSTANTIATE_TEST_SUITE_P(Places, QuitFrom, ::testing::ValuesIn(all_cases()), [](const auto& p) {
    std::string n = std::string(p.param.place.what) + (p.param.quit_key == KEY_ESC ? "_Esc" : "_AltX");
    for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
});

// Esc asks and N returns with " See you" still in the field. A capital N answers the second
// question, and " soon" is appended, giving "Call again! See you soon".
TEST_F(Quit, NInATextDialogKeepsTheTextBeingEdited) {
    put_file("QUILLET.CFG", settings_file(example_lines()));
    keys({key_char('f'), KEY_END});
    text(" See you");
    keys({KEY_ESC, key_char('n'), KEY_ALT_X, key_char('N')});
    text(" soon");
    keys({KEY_ENTER, key_char('w'), key_char('q')});
    ASSERT_EQ(run(), 0);
    std::vector<std::string> lines = example_lines();
    lines[2] = "Call again! See you soon";
    EXPECT_EQ(file("QUILLET.CFG"), settings_file(lines));
}

struct Answer {
    const char* what;
    uint16_t key;
    enum { ENDS, RETURNS, IGNORED } outcome;
};
void PrintTo(const Answer& a, std::ostream* os) { *os << a.what; }

class Answers : public EditorTest, public ::testing::WithParamInterface<Answer> {};

// ENDS requires the last snapshot to be the question awaiting the answer, so nothing waited after
// it. RETURNS requires the screen awaiting n to equal the one awaiting Alt-X. IGNORED requires the
// question still up when n arrives; n then returns, so the screen awaiting the next Alt-X matches.
TEST_P(Answers, EndReturnOrIgnore) {
    const Answer& a = GetParam();
    put_file("QUILLET.CFG", settings_file(example_lines()));
    key(KEY_DOWN);
    int asked = key(KEY_ALT_X);
    int answer = key(a.key);
    int next = key(key_char('n'));
    key(KEY_ALT_X);
    key(key_char('y'));
    ASSERT_EQ(run(), 0);
    long last_wait = seen().rbegin()->first;
    switch (a.outcome) {
    case Answer::ENDS:
        EXPECT_EQ(last_wait, answer - 1);
        break;
    case Answer::RETURNS:
        EXPECT_TRUE(waiting_for(next) == waiting_for(asked));
        break;
    case Answer::IGNORED:
        EXPECT_TRUE(shows_question(waiting_for(next)));
        EXPECT_TRUE(waiting_for(next + 1) == waiting_for(asked));
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, Answers,
    ::testing::Values(Answer{"y", key_char('y'), Answer::ENDS}, Answer{"Y", key_char('Y'), Answer::ENDS},
                      Answer{"Enter", KEY_ENTER, Answer::ENDS}, Answer{"n", key_char('n'), Answer::RETURNS},
                      Answer{"N", key_char('N'), Answer::RETURNS}, Answer{"Esc", KEY_ESC, Answer::RETURNS},
                      Answer{"x", key_char('x'), Answer::IGNORED}, Answer{"F1", KEY_F1, Answer::IGNORED},
                      Answer{"AltX", KEY_ALT_X, Answer::IGNORED}, Answer{"Down", KEY_DOWN, Answer::IGNORED}),
    [](const auto& p) { return std::string(p.param.what); });

TEST_F(Quit, KeysTypedBeforeTheQuestionCannotAnswerIt) {
    put_file("QUILLET.CFG", settings_file(example_lines()));
    int asked = key(KEY_ALT_X);
    pc_type_key_after(key_char('y'), asked);  // arrives with the Alt-X
    int answered = key(key_char('n'));
    key(KEY_ALT_X);
    key(key_char('y'));
    ASSERT_EQ(run(), 0);
    // A y taken from before the question would have ended the run, and nothing would have been
    // seen awaiting the n.
    EXPECT_TRUE(shows_question(waiting_for(answered)));
}

TEST_F(Quit, YesRestoresTheScreenAndDoesNotSave) {
    std::string original = settings_file(example_lines());
    put_file("QUILLET.CFG", original);
    // Taken before the run, so the comparison below requires the editor to leave the screen as it
    // found it.
    Snap before = snap_now();
    keys({key_char('s'), KEY_CTRL_U, key_char('Z'), KEY_ESC, key_char('y')});
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(snap_now(), before);
    EXPECT_EQ(file("QUILLET.CFG"), original);
}

// A right click is the mouse's Esc. The menu would end on it and take the
// program with it, unsaved; it asks first, and N brings the menu back with
// the bar where it stood.
TEST_F(Quit, RightClickInTheMenuAsksFirst) {
    pc_mouse_install();
    put_file("QUILLET.CFG", settings_file(example_lines()));
    keys({KEY_DOWN, KEY_DOWN});
    int asked = click(20, 70, 2);
    int answered = key(key_char('n'));
    int back = key(KEY_ALT_X);
    key(key_char('y'));
    ASSERT_EQ(run(), 0);
    EXPECT_TRUE(shows_question(waiting_for(answered)));
    EXPECT_TRUE(waiting_for(back) == waiting_for(asked));
}

}  // namespace

namespace {

// Stay -1 until note_pointer, bound to F11 below, stores the pointer position.
int pointer_x = -1, pointer_y = -1;
void note_pointer() {
    int shown = 0;
    pc_mouse_state(&pointer_x, &pointer_y, &shown);
}

// Back in the main menu the pointer rests in the top left corner, out of the
// menu's way, whichever box was closed over it.
TEST_F(Quit, PointerParkedInTheCornerBackInTheMenu) {
    // Four ways to open a box from the menu and close it: Alt-X then N, Esc then Esc, F1 then x,
    // and i then x.
    const std::vector<uint16_t> closes[] = {
        {KEY_ALT_X, key_char('n')}, {KEY_ESC, KEY_ESC}, {KEY_F1, key_char('x')}, {key_char('i'), key_char('x')}};
    for (const auto& close : closes) {
        // Each pass restarts on a fresh machine, so the mouse and the F11 binding are set again
        // after restart.
        restart();
        pc_mouse_install();
        put_file("QUILLET.CFG", settings_file(example_lines()));
        key_hotkey_set(KEY_F11, note_pointer, 0);
        pointer_x = pointer_y = -1;
        for (uint16_t k : close) key(k);
        // F11 comes after the box is closed, so the position is read as the menu waits again.
        key(KEY_F11);
        quit_by_alt_x();
        ASSERT_EQ(run(), 0);
        EXPECT_EQ(pointer_x, 0) << close[0];
        EXPECT_EQ(pointer_y, 0) << close[0];
    }
}

}  // namespace
