// quillet --preview against a real run at the same frozen second: the same
// bulletin, sent in the terminal's character set, and no file written.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/cp437.h"
#include "tests/e2e/support/bulletins.h"
#include "tests/e2e/support/process.h"

namespace {

const std::string kNine = "one\r\ntwo\r\nthree\r\nfour\r\nfive\r\nsix\r\nseven\r\neight\r\nnine\r\n";

// UTF-8 back to code page 437; controls are passed as they came. A byte
// that decodes to nothing the PC shows becomes '?', and so fails the match.
std::string to_cp437(const std::string& utf8) {
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        unsigned char b = static_cast<unsigned char>(utf8[i]);
        int len = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
        char32_t u = len == 1 ? b : b & (0x3F >> (len - 1));
        for (int k = 1; k < len && i + k < utf8.size(); ++k) u = u << 6 | (utf8[i + k] & 0x3F);
        i += static_cast<size_t>(len);
        int c = u < 0x20 ? static_cast<int>(u) : cp437_from_unicode(u);
        out += static_cast<char>(c < 0 ? '?' : c);
    }
    return out;
}

struct PreviewCase {
    const char* name;
    const char* when;  // each second draws the frame style of its row
    const char* clear;
    std::string tags;
};
void PrintTo(const PreviewCase& c, std::ostream* os) { *os << c.name; }
class QuilletPreview : public ::testing::TestWithParam<PreviewCase> {};

TEST_P(QuilletPreview, SameBytesAsTheRunAndNothingWritten) {
    const PreviewCase& c = GetParam();
    ScratchDir d;
    write_file(d / "QUILLET.CFG", settings_text("b.ans", "b.txt", "tags.txt", c.clear));
    write_file(d / "tags.txt", c.tags);
    RunResult shown = quillet_under({}, d.path, c.when, {"LC_ALL=C.UTF-8"}, 60000, {"--preview"});
    ASSERT_EQ(shown.status, 0) << shown.err;
    EXPECT_EQ(shown.err, "");
    EXPECT_FALSE(file_exists(d / "b.ans"));
    EXPECT_FALSE(file_exists(d / "b.txt"));

    RunResult ascii = quillet_under({}, d.path, c.when, {"LC_ALL=C"}, 60000, {"--preview"});
    ASSERT_EQ(ascii.status, 0) << ascii.err;

    ASSERT_EQ(quillet_at(d.path, c.when).status, 0);
    std::string file = read_file(d / "b.ans");
    EXPECT_EQ(to_cp437(shown.out), file);
    // Without UTF-8 the same text, each character by its ASCII stand-in.
    std::string expected;
    for (char ch : file) {
        bool control = ch == '\x1b' || ch == '\r' || ch == '\n' || ch == '\t';
        expected += control ? ch : cp437_ascii(static_cast<uint8_t>(ch));
    }
    EXPECT_EQ(ascii.out, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, QuilletPreview,
    ::testing::Values(PreviewCase{"Style0Clear", "2026-01-01 00:00:46", "YES", kNine},
                      PreviewCase{"Style1NoClear", "2026-01-01 00:00:56", "NO", kNine},
                      PreviewCase{"Style2", "2026-01-01 00:01:07", "yes", kNine},
                      PreviewCase{"Style3", "2026-01-01 00:01:17", "YES", kNine},
                      PreviewCase{"Style4", "2026-01-01 00:00:00", "YES", kNine},
                      PreviewCase{"Style5", "2026-01-01 00:00:04", "NO", kNine},
                      PreviewCase{"Style6", "2026-01-01 00:00:14", "YES", kNine},
                      PreviewCase{"Style7", "2026-01-01 00:00:25", "YES", kNine},
                      PreviewCase{"Style8", "2026-01-01 00:00:35", "NO", kNine},
                      PreviewCase{"EmptyTagFile", "2026-01-01 05:02:56", "YES", ""}),
    [](const ::testing::TestParamInfo<PreviewCase>& i) { return std::string(i.param.name); });

// A run that would stop says so as the run does, exits 1 and writes nothing.
TEST(QuilletPreviewFailures, RunMessageAndStatusOne) {
    const struct {
        const char* name;
        bool settings;
        const char* message;
    } cases[] = {
        {"no settings", false, "Error reading the config file.\n\aquillet: QUILLET.CFG: No such file or directory\n"},
        {"no tag line file", true, "Cannot open the tag line file.\n\aquillet: missing.txt: No such file or directory\n"},
    };
    for (const auto& c : cases) {
        ScratchDir d;
        if (c.settings) write_file(d / "QUILLET.CFG", settings_text("b.ans", "b.txt", "missing.txt"));
        RunResult r = quillet_under({}, d.path, "2026-01-01 05:02:56", {}, 60000, {"--preview"});
        EXPECT_EQ(r.status, 1) << c.name;
        EXPECT_EQ(r.out, "") << c.name;
        EXPECT_EQ(r.err, c.message) << c.name;
        EXPECT_FALSE(file_exists(d / "b.ans")) << c.name;
    }
}

}  // namespace

namespace {

// Only alone is it the preview: with anything else it is a normal run.
TEST(QuilletPreviewArguments, WithOthersItIsANormalRun) {
    ScratchDir d;
    write_file(d / "QUILLET.CFG", settings_text("b.ans", "b.txt", "tags.txt"));
    write_file(d / "tags.txt", "Hi\r\n");
    RunResult r = quillet_under({}, d.path, "2026-01-01 00:00:46", {}, 60000, {"--preview", "extra"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(read_file(d / "b.ans"), expected_ansi(0, "Hi", true));
}

}  // namespace
