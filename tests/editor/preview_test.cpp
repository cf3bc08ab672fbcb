// F2 on the headless PC: the preview from where the sysop is, back to the
// same screen and cursor, the values untouched; put aside in the quit
// question and the information box.
#include "tests/editor/editor_fixture.h"

#include <cstring>

namespace {

class Preview : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        std::vector<std::string> lines = example_lines();
        lines[5] = "taglines.txt";
        settings = settings_file(lines);
        put_file("QUILLET.CFG", settings);
        put_file("taglines.txt", "The only line\r\n");
    }
    std::string settings;
};

// The ANSI bulletin's first rows in its colours, the screen cleared around
// them.
bool shows_bulletin(const Snap& s, const std::string& sysop) {
    std::string name_row = "          Sysop: " + sysop;
    return s.text(0, 0, 48) == " Quillet version 1.21, 'The Rar Ozod Odavuvara' " && s.attr(0, 1) == 0x0E &&
           s.text(1, 0, static_cast<int>(name_row.size())) == name_row && s.attr(1, 17) == 0x0C &&
           s.text(4, 0, 28) == " Welcome to The Inkwell BBS " && s.attr(4, 1) == 0x0A &&
           s.text(8, 0, 80).find("The only line") != std::string::npos && s.attr(8, 1) == 0x0B &&
           s.at(24, 79) == 0x0720 && s.cursor_hidden();
}

TEST_F(Preview, FromTheMenuTheDialogAndTheListAndBack) {
    const struct {
        const char* where;
        std::vector<uint16_t> to_get_there;
        const char* sysop;
    } places[] = {
        {"menu", {KEY_DOWN}, "Ada Quill"},
        {"dialog with an unsaved edit", {key_char('s'), KEY_END, key_char('Z')}, "Ada QuillZ"},
        {"Clear Screen list", {key_char('c')}, "Ada Quill"},
    };
    for (const auto& p : places) {
        restart();
        for (uint16_t k : p.to_get_there) key(k);
        int f2 = key(KEY_F2);
        int again = key(KEY_SPACE);
        int close = key(key_char('x'));
        int back = key(KEY_ESC);
        keys({key_char('n'), KEY_ALT_X, key_char('n'), key_char('n')});
        keys({KEY_ENTER, key_char('w'), key_char('q')});
        ASSERT_EQ(run(), 0) << p.where;
        EXPECT_TRUE(shows_bulletin(waiting_for(again), p.sysop)) << p.where;
        EXPECT_TRUE(shows_bulletin(waiting_for(close), p.sysop)) << p.where << ": after Space";
        EXPECT_TRUE(waiting_for(back) == waiting_for(f2)) << p.where << ": not back as it was";
    }
}

TEST_F(Preview, NothingChangesInMemory) {
    // The values keep the newlines they were read with; the preview trims
    // a copy of them, as a save would.
    keys({KEY_F2, key_char('x'), KEY_ALT_X, key_char('y')});
    ASSERT_EQ(run(), 0);
    Settings loaded;
    settings_load("QUILLET.CFG", &loaded);
    EXPECT_EQ(std::memcmp(&loaded, &editor_values(), sizeof loaded), 0);
    EXPECT_EQ(others({"QUILLET.CFG", "taglines.txt"}), std::vector<std::string>{});
}

TEST_F(Preview, AFailingRunShowsItsMessage) {
    ::unlink("taglines.txt");
    key(KEY_F2);
    int close = key(key_char('x'));
    keys({KEY_ALT_X, key_char('y')});
    ASSERT_EQ(run(), 0);
    const Snap& s = waiting_for(close);
    bool found = false;
    for (int r = 10; r <= 14; ++r) {
        found = found || s.text(r, 15, 50).find("Cannot open the tag line file.") != std::string::npos;
    }
    EXPECT_TRUE(found);
    EXPECT_EQ(s.attr(12, 40), 0x4F);
}

TEST_F(Preview, PutAsideInTheQuitQuestionAndTheInformationBox) {
    // F2 is one of "other keys" in the quit question, and closes the
    // information box as any key does.
    key(KEY_ESC);
    int in_question = key(KEY_F2);
    int after = key(key_char('n'));
    int info = key(KEY_F1);
    int after_info = key(KEY_F2);
    keys({KEY_ALT_X, key_char('y')});
    ASSERT_EQ(run(), 0);
    EXPECT_TRUE(waiting_for(after) == waiting_for(in_question));
    EXPECT_FALSE(shows_bulletin(waiting_for(after_info), "Ada Quill"));
    EXPECT_FALSE(waiting_for(after_info) == waiting_for(info));
}

}  // namespace
