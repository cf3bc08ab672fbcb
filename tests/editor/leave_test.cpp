// Leaving with values that differ from the file: every way out asks, and
// the answer decides what is written and whether the program ends.
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "tests/editor/editor_fixture.h"

namespace {

struct WayOut {
    const char* what;
    std::vector<uint16_t> place;  // from the main menu to where the sysop leaves
    std::vector<uint16_t> keys;   // the way out
    bool right_click = false;     // a right click first, then the keys
};

enum class Edit { NONE, CHANGED, WRITTEN };
enum class Reply { NONE, Y, N, ESC };

struct LeaveCase {
    WayOut way;
    Edit edit;
    Reply reply;
};

const char* edit_name(Edit e) {
    return e == Edit::NONE ? "unchanged" : e == Edit::CHANGED ? "changed" : "written";
}
const char* reply_name(Reply r) {
    return r == Reply::NONE ? "" : r == Reply::Y ? "_Y" : r == Reply::N ? "_N" : "_Esc";
}
void PrintTo(const LeaveCase& c, std::ostream* os) {
    *os << c.way.what << " " << edit_name(c.edit) << reply_name(c.reply);
}

bool shows_unsaved_question(const Snap& s) {
    return s.text(11, 23, 34) == " Settings changed and not written." &&
           s.text(12, 23, 29) == " Write them before leaving? Y" && s.attr(12, 51) == 0x6E &&
           s.attr(11, 23) == 0x6F && s.row == 12 && s.col == 51 && !s.cursor_hidden();
}

class Leave : public EditorTest, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(Leave, AsksOnlyWhenSomethingIsUnsaved) {
    const LeaveCase& c = GetParam();
    if (c.way.right_click) pc_mouse_install();
    std::vector<std::string> original = example_lines();
    put_file("QUILLET.CFG", settings_file(original));
    std::vector<std::string> edited = original;
    edited[2] = "Call again soon!";
    if (c.edit != Edit::NONE) {
        keys({key_char('f'), KEY_CTRL_U});
        text(edited[2]);
        key(KEY_ENTER);
    }
    if (c.edit == Edit::WRITTEN) key(key_char('w'));
    for (uint16_t k : c.way.place) key(k);
    int out = c.way.right_click ? click(20, 70, 2) : key(c.way.keys[0]);
    for (size_t i = c.way.right_click ? 0 : 1; i < c.way.keys.size(); ++i) key(c.way.keys[i]);
    int last = turn;
    int answered = 0, back = 0;
    switch (c.reply) {
    case Reply::NONE: break;
    case Reply::Y: answered = key(key_char('y')); break;
    case Reply::N: answered = key(key_char('n')); break;
    case Reply::ESC:
        answered = key(KEY_ESC);
        back = key(KEY_ALT_X);
        keys({key_char('y'), key_char('n')});
        break;
    }
    ASSERT_EQ(run(), 0);
    // A program that waited on after its last key would have aborted the run.
    long last_wait = seen().rbegin()->first;
    if (c.reply == Reply::NONE) {
        // Nothing to lose: the way out ends the program at once.
        EXPECT_FALSE(shows_unsaved_question(seen().rbegin()->second));
        EXPECT_LE(last_wait, last);
    } else {
        EXPECT_TRUE(shows_unsaved_question(waiting_for(answered)));
        if (back) {
            EXPECT_TRUE(waiting_for(back) == waiting_for(out));
        } else {
            EXPECT_LE(last_wait, answered);
        }
    }
    bool written = c.edit == Edit::WRITTEN || c.reply == Reply::Y;
    EXPECT_EQ(file("QUILLET.CFG"), settings_file(written ? edited : original));
}

// Q moves the bar to Quit as it selects it; there it stays after Esc.
const WayOut ways[] = {
    {"Q", {KEY_END}, {key_char('q')}},
    {"Alt-X Y", {}, {KEY_ALT_X, key_char('y')}},
    {"Esc Enter", {}, {KEY_ESC, KEY_ENTER}},
    {"right click Y", {}, {key_char('Y')}, true},
    {"in a dialog Esc y", {key_char('s'), KEY_END, key_char('!')}, {KEY_ESC, key_char('y')}},
};

std::vector<LeaveCase> all_cases() {
    std::vector<LeaveCase> v;
    for (const WayOut& w : ways) {
        v.push_back({w, Edit::NONE, Reply::NONE});
        v.push_back({w, Edit::WRITTEN, Reply::NONE});
        for (Reply r : {Reply::Y, Reply::N, Reply::ESC}) v.push_back({w, Edit::CHANGED, r});
    }
    return v;
}

INSTANTIATE_TEST_SUITE_P(Ways, Leave, ::testing::ValuesIn(all_cases()), [](const auto& p) {
    std::string n = std::string(p.param.way.what) + "_" + edit_name(p.param.edit) + reply_name(p.param.reply);
    for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
});

using LeaveTest = EditorTest;

// Y that cannot write shows the error box and keeps the program, and the
// sysop, where they were.
TEST_F(LeaveTest, YThatCannotWriteShowsTheErrorAndStays) {
    ASSERT_EQ(symlink("missing/QUILLET.CFG", path("QUILLET.CFG").c_str()), 0);
    keys({key_char('s'), KEY_CTRL_U});
    text("Ada");
    keys({KEY_ENTER, KEY_END});
    int out = key(key_char('q'));
    int answered = key(key_char('y'));
    int closed = key(KEY_SPACE);
    int back = key(KEY_ALT_X);
    keys({key_char('y'), key_char('n')});
    ASSERT_EQ(run(), 0);
    EXPECT_TRUE(shows_unsaved_question(waiting_for(answered)));
    EXPECT_EQ(waiting_for(closed).text(11, 28, 24), "Cannot write output file");
    EXPECT_TRUE(waiting_for(back) == waiting_for(out));
    EXPECT_EQ(others({"QUILLET.CFG"}), std::vector<std::string>{});
}

// A value that only looks different in memory (trimmed, padded by the field,
// YES picked again) is nothing to lose.
TEST_F(LeaveTest, OpeningAndAcceptingUnchangedIsNotAChange) {
    put_file("QUILLET.CFG", settings_file(example_lines()));
    keys({key_char('s'), KEY_ENTER, key_char('t'), KEY_ENTER, key_char('c'), KEY_ENTER});
    key(key_char('q'));
    ASSERT_EQ(run(), 0);  // a question would have waited for a key: aborted
    EXPECT_FALSE(shows_unsaved_question(seen().rbegin()->second));
}

}  // namespace
