/*
 * Drives form_run with keys queued on the headless PC before it starts, then checks the caller's
 * buffers, the screen and the error. A hotkey on F10 calls probe, which records the current field,
 * cursor, work text and screen row mid-run into the global snaps. Accepting or escaping frees the
 * form, so tests with several cases call form_begin again before each one.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/keycodes.h"
#include "tests/toolkit/form_fixture.h"
#include "toolkit/formrun.h"
#include "toolkit/forms.h"
#include "toolkit/keys.h"
#include "toolkit/windows.h"

namespace {

// What a probe key saw in the middle of a run.
struct Snap {
    int field;     // 1 = first-defined
    int pos;       // 0-based input position of the cursor
    std::string work;
    std::pair<int, int> hw;  // hardware cursor, window-relative
    int cursor_start;
    int16_t help_id;
    uint8_t insert_mode;
    std::string screen;  // the current field's row, 12 cells from its column
};
// Kept global because probe runs as a hotkey callback that takes no argument.
std::vector<Snap> snaps;

constexpr uint16_t PROBE = KEY_F10;

void probe() {
    FormRec* form = tk.active->form;
    Snap s{};
    // Fields are linked newest first through older, so counting the current field and every older
    // one gives its 1-based place in definition order.
    for (FieldRec* f = form->current; f; f = f->older) ++s.field;
    s.pos = static_cast<int>(form->buf_pos - form->current->work);
    s.work = form->current->work;
    int row = 0, col = 0, start = 0;
    pc_cursor(&row, &col, &start, nullptr);
    // The window interior starts at screen row 3, column 1, inside the frame the fixture opens at
    // row 2, column 0.
    s.hw = {row - 3, col - 1};
    s.cursor_start = start;
    s.help_id = tk.current_help_id;
    s.insert_mode = form->insert_mode;
    for (int c = 0; c < 12; ++c)
        s.screen += static_cast<char>(pc_cell(3 + form->current->row, 1 + form->current->col + c));
    snaps.push_back(s);
}

class FormRun : public FormTest {
protected:
    void SetUp() override {
        FormTest::SetUp();
        snaps.clear();
        // PROBE is a hotkey in every test, so pressing it mid-run records a Snap.
        key_hotkey_set(PROBE, probe, 0);
        ASSERT_EQ(form_begin(FIELD_ATTR, EDIT_ATTR), TKERR_OK);
    }
    // Defines a field holding text; the buffers live as long as the test.
    char* def(int16_t row, int16_t col, const char* mask, const char* text, char type = 0,
              int16_t mode = START_KEEP, FieldValidate validate = nullptr, uint16_t help = 0) {
        // Each buffer holds 300 zeroed bytes and strncpy copies at most 299 of them, so the text
        // stays terminated. When bufs grows, moving an inner vector keeps its heap block, so the
        // returned pointer stays valid.
        bufs.emplace_back(300, '\0');
        char* b = bufs.back().data();
        std::strncpy(b, text, 299);
        EXPECT_EQ(form_add_field(row, col, b, mask, type, mode, validate, help), TKERR_OK);
        return b;
    }
    // Types the keys, then runs the form (the keys must end it).
    static void run(std::initializer_list<uint16_t> keys) {
        // The keys go into the PC's queue before form_run starts, and it then reads them in order.
        for (uint16_t k : keys) pc_type_key(k);
        form_run();
    }
    static const Snap& snap(size_t i) { return snaps.at(i); }
    std::vector<std::vector<char>> bufs;
};

// Keys spelled as text, for brevity in key lists.
std::vector<uint16_t> text_keys(const char* s) {
    std::vector<uint16_t> v;
    for (; *s; ++s) v.push_back(key_char(static_cast<unsigned char>(*s)));
    return v;
}
void type(const char* s) {
    for (uint16_t k : text_keys(s)) pc_type_key(k);
}

// The errors are checked in the order they are reported: missing fields, then a missing form, then
// a missing window. An empty form stays begun, so it has to be freed by hand.
TEST_F(FormRun, RefusesWithoutWindowFormOrFields) {
    form_run();
    EXPECT_EQ(tk.tk_error, TKERR_NO_FIELDS);
    EXPECT_NE(form(), nullptr);  // stays begun
    form_free(form());
    form_run();
    EXPECT_EQ(tk.tk_error, TKERR_NO_FORM_BEGIN);
    win_close();
    form_run();
    EXPECT_EQ(tk.tk_error, TKERR_NO_ACTIVE_WINDOW);
}

// The two overwriting keys leave the cursor at position 2, shown at window column 1 + 2 = 3. After
// Enter the form is gone, and the field keeps the plain field attribute.
TEST_F(FormRun, TypingOverwritesAndEnterAcceptsTheOnlyField) {
    char* b = def(1, 1, "XXXXX", "abcde");
    type("xy");
    run({PROBE, KEY_ENTER});
    EXPECT_EQ(tk.tk_error, TKERR_OK);
    EXPECT_STREQ(b, "xycde");
    EXPECT_EQ(form(), nullptr);
    EXPECT_EQ(snap(0).pos, 2);
    EXPECT_EQ(snap(0).hw, std::make_pair(1, 3));
    EXPECT_EQ(shown(1, 1, 5), "xycde");
    EXPECT_EQ(attr_at(1, 1), FIELD_ATTR);
}

// Esc restores every field, not just the current one. a is padded to the mask width. b started
// blank under START_BLANK, so it returns blank rather than "old". The numeric c keeps its digits
// without the point, shown as " 12.5". The exit key reaches the caller's variable.
TEST_F(FormRun, EscRestoresEveryField) {
    char* a = def(0, 0, "XXXX", "ab");
    char* b = def(1, 0, "XXXX", "old", 0, START_BLANK);
    char* c = def(2, 0, "999.9", "0125", FIELD_NUMERIC);
    uint16_t exit_key = 0;
    form()->exit_key = &exit_key;
    type("zz");
    pc_type_key(KEY_TAB);
    type("qq");
    pc_type_key(KEY_TAB);
    run({key_char('7'), PROBE, KEY_ESC});
    EXPECT_EQ(snap(0).field, 3);
    EXPECT_EQ(tk.tk_error, TKERR_ESCAPE);
    EXPECT_EQ(exit_key, KEY_ESC);
    EXPECT_STREQ(a, "ab  ");
    EXPECT_STREQ(b, "    ");
    EXPECT_STREQ(c, "0125");
    EXPECT_EQ(shown(0, 0, 4), "ab  ");
    EXPECT_EQ(shown(1, 0, 4), "    ");
    EXPECT_EQ(shown(2, 0, 5), " 12.5");
    for (int row = 0; row < 3; ++row) EXPECT_EQ(attr_at(row, 0), FIELD_ATTR) << row;
    EXPECT_EQ(form(), nullptr);
}

// With Esc disabled the key is ignored, and 'z' overwrites position 0.
TEST_F(FormRun, EscDoesNothingWhenDisabled) {
    char* a = def(0, 0, "XX", "ab");
    tk.esc_enabled = 0;
    run({KEY_ESC, key_char('z'), KEY_ENTER});
    EXPECT_EQ(tk.tk_error, TKERR_OK);
    EXPECT_STREQ(a, "zb");
}

// Enter in a field that is not the last moves to the next one at position 0. On accept, each
// buffer is filled to the mask width with blanks.
TEST_F(FormRun, EnterInAMiddleFieldMovesOnAndAcceptCopiesTrailingBlanks) {
    char* a = def(0, 0, "XXX", "", 0, START_BLANK);
    char* b = def(1, 0, "XXX", "", 0, START_BLANK);
    uint16_t exit_key = 0;
    form()->exit_key = &exit_key;
    run({key_char('x'), KEY_ENTER, PROBE, key_char('y'), KEY_ENTER});
    EXPECT_EQ(snap(0).field, 2);
    EXPECT_EQ(snap(0).pos, 0);
    EXPECT_STREQ(a, "x  ");
    EXPECT_STREQ(b, "y  ");
    EXPECT_EQ(exit_key, KEY_ENTER);
}

// The blank at position 2 fails the '#' mask, so Tab, Ctrl-Enter, Down and Ctrl-End all leave the
// cursor on it. Once '3' fills it, Tab moves on, a second Tab wraps to field 1 at position 0, and
// Shift-Tab wraps the other way.
TEST_F(FormRun, TabWrapsAndEveryFieldChangeValidatesFirst) {
    def(0, 0, "####", "12 4");
    def(1, 0, "XX", "ab");
    // Tab is refused at the blank; Ctrl-Enter accepts only a valid field.
    run({KEY_TAB, PROBE, KEY_CTRL_ENTER, PROBE, KEY_DOWN, PROBE, KEY_CTRL_END, PROBE,
         key_char('3'), KEY_TAB, PROBE, KEY_TAB, PROBE, KEY_SHIFT_TAB, PROBE, KEY_SHIFT_TAB,
         PROBE, KEY_CTRL_ENTER});
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(snap(i).field, 1) << i;
        EXPECT_EQ(snap(i).pos, 2) << i;
    }
    EXPECT_EQ(snap(4).field, 2);
    EXPECT_EQ(snap(5).field, 1);  // wraps
    EXPECT_EQ(snap(5).pos, 0);
    EXPECT_EQ(snap(6).field, 2);
    EXPECT_EQ(snap(7).field, 1);
    EXPECT_EQ(tk.tk_error, TKERR_OK);
}

// With only one field, the moving keys stay in it but switch insert mode off, which shows as the
// cursor start going from 1 to 6. Down after Right keeps position 1.
TEST_F(FormRun, OneFieldFormKeepsItsFieldAndLosesInsertMode) {
    def(0, 0, "XXXX", "abcd");
    run({KEY_RIGHT, KEY_INS, PROBE, KEY_TAB, PROBE, KEY_INS, KEY_SHIFT_TAB, PROBE, KEY_INS,
         KEY_UP, PROBE, KEY_INS, KEY_RIGHT, KEY_DOWN, PROBE, KEY_ENTER});
    EXPECT_EQ(snap(0).insert_mode, 1);
    EXPECT_EQ(snap(0).cursor_start, 1);  // block
    for (size_t i = 1; i < 5; ++i) {
        EXPECT_EQ(snap(i).field, 1) << i;
        EXPECT_EQ(snap(i).insert_mode, 0) << i;
        EXPECT_EQ(snap(i).cursor_start, 6) << i;
    }
    EXPECT_EQ(snap(1).pos, 0);  // Tab goes Home
    EXPECT_EQ(snap(3).pos, 0);  // Up keeps the cursor
    EXPECT_EQ(snap(4).pos, 1);
}

// The stored text has no point: " 1200" holds three integer digits and two fraction digits. Typing
// '.' moves to input 3, the first fraction digit, which the literal point puts at window column 1
// + 4 = 5.
TEST_F(FormRun, NumericFieldFormatsWhileTyping) {
    char* b = def(1, 1, "999.99", "", FIELD_NUMERIC, START_BLANK);
    EXPECT_EQ(shown(1, 1, 6), "  0.00");
    run({key_char('1'), key_char('2'), key_char('.'), PROBE, key_char('5'), KEY_ENTER});
    EXPECT_EQ(snap(0).work, " 1200");
    EXPECT_EQ(snap(0).pos, 3);
    EXPECT_EQ(snap(0).hw, std::make_pair(1, 5));
    EXPECT_EQ(shown(1, 1, 6), " 12.50");
    EXPECT_STREQ(b, " 1250");
}

TEST_F(FormRun, NumericTypingAcrossThePointJustifiesAndLastPositionGoesHome) {
    char* b = def(0, 0, "99.9", "", FIELD_NUMERIC, START_BLANK);
    // 4 and 2 fill the integer part; crossing the point justifies it; the
    // last position of the last field keeps the cursor, a numeric one Home.
    run({key_char('4'), key_char('2'), PROBE, key_char('7'), PROBE, key_char('0'),
         KEY_KP_DOT, PROBE, KEY_ENTER});
    EXPECT_EQ(snap(0).work, "420");
    EXPECT_EQ(snap(0).pos, 2);
    EXPECT_EQ(snap(1).work, "427");
    EXPECT_EQ(snap(1).pos, 0);
    // '0' at Home then the keypad point: integer " 0" justified is " 0".
    EXPECT_EQ(snap(2).work, " 07");
    EXPECT_EQ(snap(2).pos, 2);
    // Enter cuts the number at the cursor.
    EXPECT_STREQ(b, " 00");
}

TEST_F(FormRun, EnterFormatsANumberCutAtTheCursor) {
    char* b = def(0, 0, "999.99", "0125", FIELD_NUMERIC);
    char* c = def(1, 0, "999.99", "0375", FIELD_NUMERIC);
    // In the first field the cursor is Home: nothing is cut. In the second
    // the fraction is.
    run({KEY_ENTER, KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_ENTER});
    EXPECT_STREQ(b, " 1250");
    EXPECT_STREQ(c, " 3700");
}

// A nonzero return refuses the field. This validator refuses every text, so its field can never be
// left.
int16_t refuse_all(const char*) { return 1; }

TEST_F(FormRun, PointStopsSteppingWhenTheFieldCannotBeLeft) {
    // '.' steps right until it crosses the point or leaves the field. With
    // no point to cross and a field that cannot be left it would step on
    // for ever; the steps end at the position at fault.
    def(0, 0, "999", "123", FIELD_NUMERIC, START_KEEP, refuse_all);
    def(1, 0, "XX", "");
    run({KEY_RIGHT, key_char('.'), PROBE, KEY_ESC});
    // The cursor ends on position 0 of the first field, not in the second.
    EXPECT_EQ(snap(0).field, 1);
    EXPECT_EQ(snap(0).pos, 0);
}

// A 'U' mask refuses the digit '1', so "ab1c" stores "ABC " with a trailing blank, while
// FIELD_UPPER on '*' keeps the digit. 'M' and FIELD_MIXED raise a letter after a blank or '-' and
// lower the rest.
TEST_F(FormRun, CaseConversion) {
    struct Case {
        const char* mask;
        char type;
        const char* typed;
        const char* result;
    } cases[] = {
        {"MMMMMMMMMM", 0, "jOHN sMITH", "John Smith"},
        {"**********", FIELD_MIXED, "mc-dONALD.", "Mc-Donald."},
        {"UUUU", 0, "ab1c", "ABC "},
        {"****", FIELD_UPPER, "ab1c", "AB1C"},
        {"LLLL", 0, "AbCd", "abcd"},
        {"****", FIELD_LOWER, "A-Cd", "a-cd"},
        {"<ABC><ABC>", FIELD_UPPER, "ab", "AB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mask) + " typed " + c.typed);
        // Each case begins a new form, because accepting frees the previous one.
        ASSERT_EQ(form_begin(FIELD_ATTR, EDIT_ATTR), TKERR_OK);
        char* b = def(0, 0, c.mask, "", c.type, START_BLANK);
        type(c.typed);
        run({KEY_ENTER});
        EXPECT_STREQ(b, c.result);
    }
}

// The excluded characters are dropped without moving the cursor, so the path typed next starts at
// position 0.
TEST_F(FormRun, FileNameMaskTakesPathsButNotTheExcludedCharacters) {
    char* b = def(0, 0, "FFFFFFFFFF", "", 0, START_BLANK);
    type("*?;,=+<>|[]\"");
    type("a/\\:. b");
    run({KEY_ENTER});
    EXPECT_STREQ(b, "a/\\:. b   ");
}

// Inserting 'z' at position 0 shifts "abcd" right and drops 'e'.
TEST_F(FormRun, InsertModePushesOutTheLastCharacter) {
    char* b = def(0, 0, "XXXXX", "abcde");
    char* c = def(1, 0, "XXXXX", "vwxyz");
    run({KEY_INS, key_char('z'), PROBE, KEY_TAB, KEY_END, KEY_INS, key_char('q'), KEY_ENTER});
    EXPECT_EQ(snap(0).work, "zabcd");
    EXPECT_EQ(snap(0).pos, 1);
    EXPECT_STREQ(b, "zabcd");
    // On the last position of the last field the character replaces it.
    EXPECT_STREQ(c, "vwxyq");
}

struct EditCase {
    const char* name;
    std::vector<uint16_t> keys;  // after the run starts Home
    const char* work;
    int pos;
};
// Lets SCOPED_TRACE print a case by its name.
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

// Every case starts at Home in "ab  cd ef  x". Word right from 0 lands on 'c' at 4, then on 'e' at
// 7. Ctrl-T removes "ab  " and pulls the rest left. Ctrl-Backspace from 6 blanks "cd" in overwrite
// mode but closes the gap in insert mode, and both leave the cursor at 2. Ctrl-U clears from the
// cursor to the end.
TEST_F(FormRun, DeletionAndEndAndWordOperations) {
    const EditCase cases[] = {
        {"Del first", {KEY_DEL}, "b  cd ef  x ", 0},
        {"Del last", {KEY_END, KEY_END, KEY_DEL}, "ab  cd ef   ", 11},
        {"Backspace first of first field", {KEY_BACKSPACE}, "ab  cd ef  x", 0},
        {"Backspace overwrite", {KEY_RIGHT, KEY_BACKSPACE}, " b  cd ef  x", 0},
        {"Backspace insert", {KEY_INS, KEY_RIGHT, KEY_BACKSPACE}, "b  cd ef  x ", 0},
        {"Backspace at last", {KEY_END, KEY_BACKSPACE}, "ab  cd ef  x", 10},
        {"End on a full last position", {KEY_END}, "ab  cd ef  x", 11},
        {"Word right", {KEY_CTRL_RIGHT}, "ab  cd ef  x", 4},
        {"Word right twice", {KEY_CTRL_RIGHT, KEY_CTRL_RIGHT}, "ab  cd ef  x", 7},
        {"Word left", {KEY_END, KEY_CTRL_LEFT}, "ab  cd ef  x", 7},
        {"Word left from inside a word", {KEY_CTRL_RIGHT, KEY_RIGHT, KEY_CTRL_LEFT},
         "ab  cd ef  x", 4},
        {"Word left to the start", {KEY_CTRL_RIGHT, KEY_CTRL_LEFT}, "ab  cd ef  x", 0},
        {"Delete word right", {KEY_CTRL_T}, "cd ef  x    ", 0},
        {"Delete word right in a word", {KEY_RIGHT, KEY_CTRL_T}, "acd ef  x   ", 1},
        {"Delete word right, last word", {KEY_END, KEY_CTRL_T}, "ab  cd ef   ", 11},
        {"Delete word left", {KEY_CTRL_RIGHT, KEY_CTRL_RIGHT, KEY_LEFT, KEY_CTRL_BACKSPACE},
         "ab     ef  x", 2},
        {"Delete word left, insert",
         {KEY_INS, KEY_CTRL_RIGHT, KEY_CTRL_RIGHT, KEY_LEFT, KEY_CTRL_BACKSPACE},
         "ab ef  x    ", 2},
        {"Delete word left, first word", {KEY_RIGHT, KEY_CTRL_BACKSPACE}, " b  cd ef  x", 0},
        {"Delete word left after a blank", {KEY_CTRL_RIGHT, KEY_CTRL_BACKSPACE}, "    cd ef  x", 0},
        {"Delete word left on first position", {KEY_CTRL_BACKSPACE}, "ab  cd ef  x", 0},
        {"Ctrl-U", {KEY_CTRL_RIGHT, KEY_CTRL_U}, "ab          ", 4},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c));
        snaps.clear();
        ASSERT_EQ(form_begin(FIELD_ATTR, EDIT_ATTR), TKERR_OK);
        def(0, 0, "XXXXXXXXXXXX", "ab  cd ef  x");
        // The second field gives the crossing keys somewhere to go, and PROBE followed by Esc ends
        // each run without accepting.
        def(1, 0, "XXXX", "next");
        for (uint16_t k : c.keys) pc_type_key(k);
        run({PROBE, KEY_ESC});
        ASSERT_EQ(snaps.size(), 1u);
        EXPECT_EQ(snap(0).field, 1);
        EXPECT_EQ(snap(0).work, c.work);
        EXPECT_EQ(snap(0).pos, c.pos);
        EXPECT_EQ(snap(0).screen, c.work);
    }
}

// End alternates between just after the text and the last position. In the empty second field the
// cursor already sits after the text, at 0, so End goes to 9.
TEST_F(FormRun, EndGoesAfterTheTextThenToTheLastPosition) {
    def(0, 0, "XXXXXXXXXX", "abc");
    def(1, 0, "XXXXXXXXXX", "");
    run({KEY_END, PROBE, KEY_END, PROBE, KEY_END, PROBE, KEY_TAB, KEY_END, PROBE, KEY_ESC});
    EXPECT_EQ(snap(0).pos, 3);
    EXPECT_EQ(snap(1).pos, 9);
    EXPECT_EQ(snap(2).pos, 3);  // and round again
    EXPECT_EQ(snap(3).field, 2);
    EXPECT_EQ(snap(3).pos, 9);
}

TEST_F(FormRun, CrossingFieldEdgesWithCursorAndWordKeys) {
    char* a = def(0, 0, "XXXXXX", "ab");
    def(1, 0, "XXXX", "cd");
    run({KEY_TAB, KEY_BACKSPACE, PROBE, KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, PROBE,
         KEY_LEFT, PROBE, KEY_CTRL_LEFT, PROBE, KEY_CTRL_RIGHT, PROBE, KEY_RIGHT, KEY_RIGHT,
         KEY_RIGHT, KEY_RIGHT, PROBE, KEY_ESC});
    // Backspace from the second field's first position: end of the first
    // field's text, and that cell blanked.
    EXPECT_EQ(snap(0).field, 1);
    EXPECT_EQ(snap(0).pos, 2);
    EXPECT_EQ(snap(0).work, "ab    ");
    EXPECT_EQ(snap(1).field, 2);  // Right from the last position
    EXPECT_EQ(snap(1).pos, 0);
    EXPECT_EQ(snap(2).field, 1);  // Left from the first: the last position
    EXPECT_EQ(snap(2).pos, 5);
    EXPECT_EQ(snap(3).pos, 0);    // word left over the blanks to "ab"
    EXPECT_EQ(snap(4).field, 2);  // word right past the last word: next field
    EXPECT_EQ(snap(4).pos, 0);
    EXPECT_EQ(snap(5).field, 1);  // Right from the last field wraps
    EXPECT_STREQ(a, "ab    ");
}

// Ctrl-Y at position 1 of field 2 clears from the cursor on, and clears field 3 as well, as its
// blank row shows. Ctrl-R restores field 2 and keeps the cursor where it was. Ctrl-End goes to the
// last position of the last field, and Ctrl-Home to the first position of the first.
TEST_F(FormRun, CtrlKeysRestoreClearAndJump) {
    char* a = def(0, 0, "XXXX", "aaaa");
    char* b = def(1, 0, "XXXX", "bbbb");
    char* c = def(2, 0, "XXXX", "cccc");
    run({KEY_TAB, KEY_RIGHT, KEY_CTRL_Y, PROBE, KEY_CTRL_R, PROBE, KEY_CTRL_END, PROBE,
         KEY_CTRL_HOME, PROBE, KEY_CTRL_ENTER});
    EXPECT_EQ(snap(0).work, "b   ");
    EXPECT_EQ(shown(2, 0, 4), "    ");
    EXPECT_EQ(snap(1).work, "bbbb");
    EXPECT_EQ(snap(1).pos, 1);
    EXPECT_EQ(snap(2).field, 3);
    EXPECT_EQ(snap(2).pos, 3);
    EXPECT_EQ(snap(3).field, 1);
    EXPECT_EQ(snap(3).pos, 0);
    EXPECT_STREQ(a, "aaaa");
    EXPECT_STREQ(b, "bbbb");
    EXPECT_STREQ(c, "    ");  // Ctrl-R restores only the current field
}

TEST_F(FormRun, UpAndDownChooseByRowThenColumn) {
    // Row 0: A at columns 0-4, B at 20-24. Row 2: C at 10-14. Row 3: D at 30-34.
    def(0, 0, "XXXXX", "");
    def(0, 20, "XX'-'XX", "");
    def(2, 10, "XXXXX", "");
    def(3, 30, "XXXXX", "");
    run({KEY_TAB, KEY_TAB, KEY_UP, PROBE,                // C col 10: A is nearer
         KEY_DOWN, KEY_RIGHT, KEY_RIGHT, KEY_UP, PROBE,  // C col 12: a tie, B defined later
         KEY_DOWN, PROBE, KEY_DOWN, PROBE, KEY_DOWN, PROBE, KEY_ESC});
    EXPECT_EQ(snap(0).field, 1);
    EXPECT_EQ(snap(0).pos, 4);  // A's position nearest column 10
    EXPECT_EQ(snap(1).field, 2);
    EXPECT_EQ(snap(1).pos, 0);
    EXPECT_EQ(snap(2).field, 3);  // from column 20 to C's nearest column, 14
    EXPECT_EQ(snap(2).pos, 4);
    EXPECT_EQ(snap(3).field, 4);
    EXPECT_EQ(snap(3).pos, 0);
    EXPECT_EQ(snap(4).field, 4);  // nothing below: stays
    EXPECT_EQ(snap(4).pos, 0);
}

// Column 3 falls on the literal, so Up takes field 1's last input, position 1.
TEST_F(FormRun, UpToAFieldWithNoPositionThatFarRightTakesItsLast) {
    def(0, 0, "XX'!!!'", "");  // inputs at columns 0 and 1, literal 2-4
    def(1, 3, "XXX", "");
    run({KEY_TAB, KEY_UP, PROBE, KEY_ESC});
    EXPECT_EQ(snap(0).field, 1);
    EXPECT_EQ(snap(0).pos, 1);
}

// START_REPLACE starts the cursor after the text, at 3. The first typed key clears the field
// unless a handled key such as Left comes first; an unhandled F5 does not cancel the clear.
TEST_F(FormRun, ReplaceFieldClearsOnTheFirstTypedKeyOnly) {
    struct Case {
        const char* name;
        std::vector<uint16_t> keys;
        const char* result;
    } cases[] = {
        {"type at once", {key_char('x')}, "x     "},
        {"move first", {KEY_LEFT, key_char('x')}, "abx   "},
        {"a key the table does not handle", {KEY_F5, key_char('y')}, "y     "},
        {"typing goes on", {key_char('x'), key_char('y')}, "xy    "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(form_begin(FIELD_ATTR, EDIT_ATTR), TKERR_OK);
        char* b = def(0, 0, "XXXXXX", "abc", 0, START_REPLACE);
        for (uint16_t k : c.keys) pc_type_key(k);
        run({KEY_ENTER});
        EXPECT_STREQ(b, c.result);
    }
}

// Typing "12" fills the two-wide field 1 and carries on into field 2, which again starts after its
// text at 2. 'z' then clears it.
TEST_F(FormRun, ReplaceFieldEnteredByTabOrTypingStartsAtTheEndOfItsText) {
    def(0, 0, "XX", "");
    char* b = def(1, 0, "XXXX", "pq", 0, START_REPLACE);
    run({KEY_TAB, PROBE, KEY_SHIFT_TAB, key_char('1'), key_char('2'), PROBE,
         key_char('z'), KEY_ENTER});
    EXPECT_EQ(snap(0).field, 2);
    EXPECT_EQ(snap(0).pos, 2);
    EXPECT_EQ(snap(1).field, 2);
    EXPECT_EQ(snap(1).pos, 2);
    EXPECT_STREQ(b, "z   ");
}

// Masks are the caller's and must outlive the run.
const std::string WIDE_MASK(80, '*');

// What row 0 shows in columns 1 to 68, the room a field at column 1 has.
std::vector<std::string> rows;
// Screen row 3 is interior row 0, and screen columns 2-69 are interior columns 1-68, each masked
// to its character byte.
void grab_field_row() {
    std::string s;
    for (int c = 1; c <= 68; ++c) s += static_cast<char>(pc_cell(3, 1 + c) & 0xFF);
    rows.push_back(s);
}

// The field at column 1 shows 68 cells. After 68 characters the cursor is on input 68 and the view
// has moved 12 left, so the cursor shows at 1 + 68 - 12 = 57. After 70 characters the row shows
// typed[12..69] followed by 10 blanks. At 80 the cursor stays on input 79, at 1 + 79 - 12 = 68.
TEST_F(FormRun, WideFieldScrollsToShowTheCursor) {
    std::string typed;
    for (int i = 0; i < 80; ++i) typed += static_cast<char>('A' + i % 26);
    char* b = def(0, 1, WIDE_MASK.c_str(), "", 0, START_BLANK);
    rows.clear();
    key_hotkey_set(KEY_F9, grab_field_row, 0);
    pc_type_key(PROBE);
    type(typed.substr(0, 68).c_str());
    pc_type_key(PROBE);
    type(typed.substr(68, 2).c_str());
    pc_type_key(KEY_F9);
    type(typed.substr(70).c_str());
    pc_type_key(PROBE);
    run({KEY_HOME, PROBE, KEY_F9, KEY_CTRL_ENTER});
    EXPECT_EQ(snap(0).hw, std::make_pair(0, 1));
    // The cursor on position 69: the field has moved 12 columns left.
    EXPECT_EQ(snap(1).pos, 68);
    EXPECT_EQ(snap(1).hw, std::make_pair(0, 57));
    // Typed on to position 70: what was typed shows, up to the cursor.
    EXPECT_EQ(rows.at(0), typed.substr(12, 58) + std::string(10, ' '));
    // The last position keeps the cursor when typed on.
    EXPECT_EQ(snap(2).pos, 79);
    EXPECT_EQ(snap(2).hw, std::make_pair(0, 68));
    // Home: back to the start.
    EXPECT_EQ(snap(3).hw, std::make_pair(0, 1));
    EXPECT_EQ(rows.at(1), typed.substr(0, 68));
    EXPECT_EQ(b, typed);
    EXPECT_EQ(shown(0, 1, 68), typed.substr(0, 68));
}

// The text from index 12 is the last 68 characters, ending at input 79 on column 68.
TEST_F(FormRun, WideFieldShowsItsEndFromEndAndItsStartWhenLeft) {
    std::string text;
    for (int i = 0; i < 80; ++i) text += static_cast<char>('a' + i % 26);
    def(0, 1, WIDE_MASK.c_str(), text.c_str());
    def(1, 1, "XX", "");
    rows.clear();
    key_hotkey_set(KEY_F9, grab_field_row, 0);
    // A full field: End goes straight to position 80.
    run({KEY_END, PROBE, KEY_F9, KEY_TAB, KEY_F9, KEY_ESC});
    EXPECT_EQ(snap(0).pos, 79);
    EXPECT_EQ(snap(0).hw, std::make_pair(0, 68));
    EXPECT_EQ(rows.at(0), text.substr(12));
    EXPECT_EQ(rows.at(1), text.substr(0, 68));  // not edited: shown from its start
}

// F9 writes '!' over inputs 4 and 0 behind the form's back. Typing 'z' at input 1 redraws only
// that cell, so both marks survive. Del at input 1 redraws from the cursor rightwards, so input 4
// shows 'f' again while input 0 stays marked.
TEST_F(FormRun, OverwriteDrawsOnlyTheCursorCellAndDeleteOnlyFromTheCursor) {
    def(0, 0, "XXXXXX", "abcdef");
    // Marks two cells of the field behind the form's back.
    key_hotkey_set(KEY_F9, [] {
        // 0x70 is the attribute byte and 0x21 the character.
        pc_screen()[3 * 80 + 1 + 4] = 0x7021;  // position 5: '!'
        pc_screen()[3 * 80 + 1 + 0] = 0x7021;  // position 1
    }, 0);
    key_hotkey_set(PROBE, [] {
        EXPECT_EQ(pc_cell(3, 2) & 0xFF, 'z');
        EXPECT_EQ(pc_cell(3, 1) & 0xFF, 0x21);  // still marked after typing
        EXPECT_EQ(pc_cell(3, 5) & 0xFF, 0x21);
    }, 0);
    run({KEY_RIGHT, KEY_F9, key_char('z'), PROBE, KEY_ESC});
    ASSERT_EQ(form_begin(FIELD_ATTR, EDIT_ATTR), TKERR_OK);
    def(0, 0, "XXXXXX", "abcdef");
    key_hotkey_set(PROBE, [] {
        EXPECT_EQ(pc_cell(3, 1) & 0xFF, 0x21);  // left of the cursor: untouched
        EXPECT_EQ(pc_cell(3, 5) & 0xFF, 'f');   // right of it: redrawn
    }, 0);
    run({KEY_RIGHT, KEY_F9, KEY_DEL, PROBE, KEY_ESC});
}

int idle_turns;
void count_idle() { ++idle_turns; }

// Both keys are queued to arrive later, so form_run waits and calls the idle hook at least five
// times before 'k' and Enter come.
TEST_F(FormRun, WaitsForKeysInTheIdleWait) {
    char* b = def(0, 0, "XX", "");
    idle_turns = 0;
    tk.idle_hook = count_idle;
    pc_type_key_after(key_char('k'), 5);
    pc_type_key_after(KEY_ENTER, 8);
    form_run();
    EXPECT_EQ(tk.tk_error, TKERR_OK);
    EXPECT_STREQ(b, "k ");
    EXPECT_GE(idle_turns, 5);
}

int hook_calls;
// Returns 'h' and 'i' on the first two calls. On the third it sets *done and returns F7, which
// ends the form and becomes the exit key. hook_calls indexes keys, so it must be reset before each
// run.
uint16_t scripted_keys(int16_t* done) {
    static const uint16_t keys[] = {key_char('h'), key_char('i'), 0};
    uint16_t k = keys[hook_calls++];
    if (!k) *done = 1;
    return k ? k : KEY_F7;
}

TEST_F(FormRun, KeyHookFeedsKeysAndEndsTheForm) {
    char* b = def(0, 0, "XXX", "");
    uint16_t exit_key = 0;
    hook_calls = 0;
    form()->key_hook = scripted_keys;
    form()->exit_key = &exit_key;
    form_run();
    EXPECT_EQ(tk.tk_error, TKERR_OK);
    EXPECT_STREQ(b, "hi ");
    EXPECT_EQ(exit_key, KEY_F7);
    EXPECT_EQ(hook_calls, 3);
}

std::vector<std::string> hook_log;
void enter_a() { hook_log.push_back("enter a"); }
void leave_a() { hook_log.push_back("leave a"); }
void enter_b() { hook_log.push_back("enter b"); }
void leave_b() { hook_log.push_back("leave b"); }

// form()->fields is the newest field, so b is the second and a, reached through older, is the
// first. The help id follows the current field, and each leave hook runs before the next enter
// hook.
TEST_F(FormRun, HelpIdAndHooksFollowTheCurrentField) {
    def(0, 0, "XX", "", 0, START_KEEP, nullptr, 11);
    def(1, 0, "XX", "", 0, START_KEEP, nullptr, 22);
    FieldRec* b = form()->fields;
    FieldRec* a = b->older;
    a->on_enter = enter_a;
    a->on_leave = leave_a;
    b->on_enter = enter_b;
    b->on_leave = leave_b;
    hook_log.clear();
    run({PROBE, KEY_TAB, PROBE, KEY_ESC});
    EXPECT_EQ(snap(0).help_id, 11);
    EXPECT_EQ(snap(1).help_id, 22);
    EXPECT_EQ(hook_log, (std::vector<std::string>{"enter a", "leave a", "enter b", "leave b"}));
}

// Enter on "1 3" puts the cursor on the blank at position 1, where typing '2' completes the field.
TEST_F(FormRun, AcceptingAnInvalidFieldPutsTheCursorOnTheFault) {
    char* b = def(0, 0, "###", "1 3");
    run({KEY_ENTER, PROBE, key_char('2'), KEY_ENTER});
    EXPECT_EQ(snap(0).pos, 1);
    EXPECT_STREQ(b, "123");
}

// Returns zero to accept; any other value refuses.
int16_t must_start_with_q(const char* text) { return text[0] == 'q' ? 0 : 1; }

// The validator refuses "abc", so Tab leaves the cursor at position 0 of field 1. Typing 'q' there
// makes "qbc", and the next Tab moves on.
TEST_F(FormRun, CallersValidatorHoldsTheField) {
    char* b = def(0, 0, "XXX", "abc", 0, START_KEEP, must_start_with_q);
    def(1, 0, "XXX", "");
    run({KEY_END, KEY_TAB, PROBE, key_char('q'), KEY_TAB, PROBE, KEY_CTRL_ENTER});
    EXPECT_EQ(snap(0).field, 1);
    EXPECT_EQ(snap(0).pos, 0);
    EXPECT_EQ(snap(1).field, 2);
    EXPECT_STREQ(b, "qbc");
}

}  // namespace
