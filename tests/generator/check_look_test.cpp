// How --check looks at a text: lines too wide, tabs, and UTF-8 told apart
// from code page 437 text that merely has high bytes.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "generator/check.h"

namespace {

struct LookCase {
    const char* name;
    std::string text;
    size_t split;             // fed in two parts at this offset
    int64_t lines, wide, first_wide, tabs, utf8, first_utf8;
    bool mark;
};
void PrintTo(const LookCase& c, std::ostream* os) { *os << c.name; }

class Look : public ::testing::TestWithParam<LookCase> {};

TEST_P(Look, CountsWhatAScreenWouldShowWrong) {
    const LookCase& c = GetParam();
    TextLook look;
    gen_look_start(&look, 5);
    size_t split = c.split < c.text.size() ? c.split : c.text.size();
    gen_look_feed(&look, c.text.data(), split);
    gen_look_feed(&look, c.text.data() + split, c.text.size() - split);
    gen_look_end(&look);
    EXPECT_EQ(look.lines, c.lines);
    EXPECT_EQ(look.wide_lines, c.wide);
    EXPECT_EQ(look.first_wide, c.first_wide);
    EXPECT_EQ(look.tab_lines, c.tabs);
    EXPECT_EQ(look.utf8_lines, c.utf8);
    EXPECT_EQ(look.first_utf8, c.first_utf8);
    EXPECT_EQ(look.byte_order_mark, c.mark);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Look,
    ::testing::Values(
        LookCase{"Empty", "", 0, 0, 0, 0, 0, 0, 0, false},
        LookCase{"LastLineWithoutNewline", "ab\ncd", 1, 2, 0, 0, 0, 0, 0, false},
        LookCase{"WiderThanTheLimit", "12345\n123456\n1234567\n", 8, 3, 2, 2, 0, 0, 0, false},
        LookCase{"TabsCountOnce", "a\t\tb\nc\n\t\n", 2, 3, 0, 0, 2, 0, 0, false},
        LookCase{"Utf8SplitAcrossFeeds", "x\nCaf\xC3\xA9\n", 6, 2, 0, 0, 0, 1, 2, false},
        LookCase{"FrameBytesAreNotUtf8", "\xC9\xCD\xBB\n\xB0\xB1\xB2\n", 0, 2, 0, 0, 0, 0, 0, false},
        // A lead byte and a shade byte happen to pair up, but the line's
        // other high bytes do not: code page 437 text.
        LookCase{"StrayPairAmongCp437", "\xC8\xB0\xCD\n", 0, 1, 0, 0, 0, 0, 0, false},
        LookCase{"CutSequence", "ab\xE2\x80\n", 0, 1, 0, 0, 0, 0, 0, false},
        LookCase{"ByteOrderMarkIsNoText", "\xEF\xBB\xBF" "abcde\n", 2, 1, 0, 0, 0, 0, 0, true},
        LookCase{"MarkOnlyAtTheStart", "a\xEF\xBB\xBF\n", 0, 1, 0, 0, 0, 1, 1, false}),
    [](const ::testing::TestParamInfo<LookCase>& i) { return std::string(i.param.name); });

}  // namespace
