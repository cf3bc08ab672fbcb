// The settings file: right trim, both readers, the lookup order and the writer.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "settings/settings.h"
#include "tests/support/scratch.h"

namespace {

struct TrimCase {
    std::string in, out;
};

TEST(TextRtrim, DropsTrailingWhiteSpaceOnly) {
    const TrimCase cases[] = {
        {"", ""},
        {"   ", ""},
        {"abc\n", "abc"},
        {"abc \t\r\n\v\f", "abc"},
        {"  lead", "  lead"},
        {"mid dle  ", "mid dle"},
        {"high\xFF", "high\xFF"},
        {"high\xA0 ", "high\xA0"},
        {"ctl\x08", "ctl\x08"},
        {"ctl\x0E ", "ctl\x0E"},
    };
    for (const auto& c : cases) {
        std::string buf = c.in;
        char* result = text_rtrim(buf.data());
        EXPECT_EQ(result, buf.data());
        EXPECT_EQ(std::string(result), c.out) << "input [" << c.in << "]";
    }
}

// Each test runs in a scratch directory of its own, which becomes the current
// directory, with QUILLET unset.
class SettingsFiles : public ::testing::Test {
protected:
    ScratchDir scratch{"quillet-settings"};
    std::string dir = scratch.path;
    CwdGuard cwd;
    void SetUp() override { ASSERT_TRUE(cwd.enter(dir)); }
    void TearDown() override { ASSERT_TRUE(cwd.leave()); }
    std::string put(const std::string& name, const std::string& bytes) { return scratch.file(name, bytes); }
};

TEST_F(SettingsFiles, GeneratorReadsSevenLinesUntrimmed) {
    std::string p = put("QUILLET.CFG", "Ada \r\nhead\r\n\r\na.ans\r\nb.txt\r\ntags\r\nYES\r\nignored\r\n");
    Settings s;
    settings_read(p.c_str(), &s);
    EXPECT_STREQ(s.sysop_name, "Ada \n");
    EXPECT_STREQ(s.header_line, "head\n");
    EXPECT_STREQ(s.footer_line, "\n");
    EXPECT_STREQ(s.ansi_file, "a.ans\n");
    EXPECT_STREQ(s.ascii_file, "b.txt\n");
    EXPECT_STREQ(s.tag_line_path, "tags\n");
    EXPECT_STREQ(s.clear_screen, "YES\n");
}

TEST_F(SettingsFiles, ShortFileLeavesTheRestEmptyAndCtrlZEndsIt) {
    std::string p = put("QUILLET.CFG", "Ada\r\nhead\r\nfoot\r\na\x1a.ans\r\nb.txt\r\n");
    Settings s;
    settings_read(p.c_str(), &s);
    EXPECT_STREQ(s.footer_line, "foot\n");
    EXPECT_STREQ(s.ansi_file, "a");
    EXPECT_STREQ(s.ascii_file, "");
    EXPECT_STREQ(s.clear_screen, "");
}

TEST_F(SettingsFiles, LongLinesAreCutWithoutShiftingTheNextSetting) {
    std::string v78(78, 'a'), v80(80, 'b'), v200(200, 'c');
    std::string p = put("QUILLET.CFG", v78 + "\r\n" + v80 + "\r\n" + v200 + "\r\nx\r\ny\r\nz\r\n" + v200);
    for (int editor = 0; editor < 2; ++editor) {
        Settings s;
        if (editor) {
            settings_load(p.c_str(), &s);
        } else {
            settings_read(p.c_str(), &s);
        }
        EXPECT_EQ(std::string(s.sysop_name), v78 + "\n");
        EXPECT_EQ(std::string(s.header_line), v80 + "\n");
        EXPECT_EQ(std::string(s.footer_line), std::string(80, 'c') + "\n");
        EXPECT_STREQ(s.ansi_file, "x\n");
        EXPECT_STREQ(s.tag_line_path, "z\n");
        // The editor takes nine characters of the seventh line, the generator
        // the whole (capped) line.
        EXPECT_EQ(std::string(s.clear_screen), std::string(editor ? 9 : 80, 'c'));
    }
}

// A very long line in a real file keeps the lines after it in place, in
// both readers; a device that never ends a line (/dev/zero behind the name)
// is no settings file: the editor starts empty and the generator stops with
// its message.
TEST_F(SettingsFiles, LongLineAndEndlessDevice) {
    std::string v(300000, 'x');
    std::string p = put("QUILLET.CFG", "name\r\n" + v + "\r\nfooter\r\n");
    for (int editor = 0; editor < 2; ++editor) {
        Settings s;
        if (editor)
            settings_load(p.c_str(), &s);
        else
            settings_read(p.c_str(), &s);
        EXPECT_EQ(std::string(s.header_line), std::string(80, 'x') + "\n");
        EXPECT_STREQ(s.footer_line, "footer\n");
    }
    ASSERT_EQ(symlink("/dev/zero", (dir + "/ZERO.CFG").c_str()), 0);
    Settings z;
    settings_load((dir + "/ZERO.CFG").c_str(), &z);
    EXPECT_STREQ(z.sysop_name, "");
    EXPECT_STREQ(z.clear_screen, "");
    // The generator's reader refuses it; the run then stops with its message.
    EXPECT_FALSE(settings_read((dir + "/ZERO.CFG").c_str(), &z));
    EXPECT_STREQ(z.sysop_name, "");
}

TEST_F(SettingsFiles, EditorStartsEmptyWithoutAFile) {
    Settings s;
    settings_load((dir + "/missing").c_str(), &s);
    EXPECT_STREQ(s.sysop_name, "");
    EXPECT_STREQ(s.clear_screen, "");
}

TEST_F(SettingsFiles, GeneratorStopsWithoutAFile) {
    Settings s;
    std::strcpy(s.sysop_name, "kept");
    errno = 0;
    EXPECT_FALSE(settings_read((dir + "/missing").c_str(), &s));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_STREQ(s.sysop_name, "kept");
}

TEST_F(SettingsFiles, LookupOrder) {
    std::string here = dir + "/QUILLET.CFG";
    // Nothing here and no QUILLET: the bare name.
    EXPECT_EQ(settings_find(), "QUILLET.CFG");
    // QUILLET is taken without looking, even when the file is not there.
    setenv("QUILLET", "/some/where", 1);
    EXPECT_EQ(settings_find(), "/some/where/QUILLET.CFG");
    // A directory by that name here is not a settings file.
    ASSERT_EQ(mkdir(here.c_str(), 0755), 0);
    EXPECT_EQ(settings_find(), "/some/where/QUILLET.CFG");
    ASSERT_EQ(rmdir(here.c_str()), 0);
    // A readable file here wins.
    put("QUILLET.CFG", "x\r\n");
    EXPECT_EQ(settings_find(), here);
}

TEST_F(SettingsFiles, WriterTrimsAndWritesSevenDosLines) {
    Settings s;
    std::strcpy(s.sysop_name, "  Ada  \t\n");
    std::strcpy(s.header_line, "head\xB0\n");
    std::strcpy(s.footer_line, "");
    std::strcpy(s.ansi_file, "a.ans");
    std::strcpy(s.ascii_file, "b.txt   ");
    std::strcpy(s.tag_line_path, std::string(78, 't').c_str());
    std::strcpy(s.clear_screen, "YES");
    ASSERT_TRUE(settings_write(&s));
    EXPECT_EQ(read_file(dir + "/QUILLET.CFG"),
              "  Ada\r\nhead\xB0\r\n\r\na.ans\r\nb.txt\r\n" + std::string(78, 't') + "\r\nYES\r\n");
    EXPECT_STREQ(s.ascii_file, "b.txt");

    // What was written reads back as it was saved.
    Settings back;
    settings_load("QUILLET.CFG", &back);
    EXPECT_EQ(std::string(back.tag_line_path), std::string(78, 't') + "\n");
    EXPECT_STREQ(back.clear_screen, "YES\n");
}

TEST_F(SettingsFiles, WriterFailsWhereTheFileCannotBeMade) {
    ASSERT_EQ(mkdir((dir + "/QUILLET.CFG").c_str(), 0755), 0);
    Settings s;
    std::strcpy(s.sysop_name, "Ada \n");
    EXPECT_FALSE(settings_write(&s));
    EXPECT_STREQ(s.sysop_name, "Ada \n");
}

}  // namespace
