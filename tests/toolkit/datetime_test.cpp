/*
 * Checks the date and time formatters against a clock set with pc_set_clock, along with the small
 * text helpers next to them. Each formatter returns its text in a buffer of its own, which is
 * reused on every call.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/pc.h"
#include "toolkit/datetime.h"
#include "toolkit/state.h"

namespace {

// Each test starts from a freshly reset PC and toolkit.
class DateTime : public ::testing::Test {
protected:
    void SetUp() override {
        pc_reset();
        tk_reset();
    }
};

// Formats 0-5 all differ. Any other number, negative or large, gives the format 5 text:
// zero-padded month, day and two-digit year. Formats 1-4 drop leading zeros, and format 1 shortens
// the month.
TEST_F(DateTime, DateFormats) {
    const struct {
        int year, month, day;
        int16_t format;
        const char* text;
    } cases[] = {
        {1993, 3, 7, 0, "March 7, 1993"},
        {1993, 3, 7, 1, "7 Mar 93"},
        {1993, 3, 7, 2, "3-7-93"},
        {1993, 3, 7, 3, "3/7/93"},
        {1993, 3, 7, 4, "7/3/93"},
        {1993, 3, 7, 5, "03/07/93"},
        {1993, 3, 7, -1, "03/07/93"},
        {1993, 3, 7, 32767, "03/07/93"},
        {1994, 9, 30, 0, "September 30, 1994"},  // the longest text
        {1994, 10, 1, 1, "1 Oct 94"},
        {1994, 5, 12, 1, "12 May 94"},
        {2026, 12, 31, 2, "12-31-26"},
        {2000, 1, 1, 5, "01/01/00"},
        {2009, 11, 5, 4, "5/11/09"},
        {2000, 1, 9, 1, "9 Jan 00"},
        {2000, 12, 25, 3, "12/25/00"},
        {1999, 12, 31, 4, "31/12/99"},
    };
    for (const auto& c : cases) {
        pc_set_clock(c.year, c.month, c.day, 12, 0, 0, 0);
        EXPECT_STREQ(date_string(c.format), c.text) << c.format;
    }
}

// In formats 2-4, hour 0 reads as 12 AM, hour 12 as 12 PM, and later hours drop by twelve (14
// gives 2). Formats 0 and 1 keep the zero-padded 24-hour clock, and numbers outside 0-5 fall back
// to format 5.
TEST_F(DateTime, TimeFormats) {
    const struct {
        int hour, minute, second, hundredths;
        int16_t format;
        const char* text;
    } cases[] = {
        {14, 5, 9, 37, 0, "14:05:09.37"},
        {14, 5, 9, 37, 1, "14:05:09"},
        {14, 5, 9, 37, 2, "2:05 PM"},
        {14, 5, 9, 37, 3, "2:05p"},
        {14, 5, 9, 37, 4, "2:05"},
        {14, 5, 9, 37, 5, "14:05"},
        {14, 5, 9, 37, -3, "14:05"},
        {0, 30, 0, 0, 0, "00:30:00.00"},
        {0, 30, 0, 0, 1, "00:30:00"},
        {0, 30, 0, 0, 2, "12:30 AM"},
        {0, 30, 0, 0, 3, "12:30a"},
        {0, 30, 0, 0, 4, "12:30"},
        {0, 30, 0, 0, 9, "00:30"},
        {12, 0, 0, 0, 2, "12:00 PM"},
        {0, 0, 0, 0, 2, "12:00 AM"},
        {11, 59, 59, 99, 2, "11:59 AM"},
        {23, 59, 59, 99, 0, "23:59:59.99"},
        {23, 59, 59, 99, 3, "11:59p"},
        {13, 0, 0, 0, 4, "1:00"},
        {12, 0, 0, 0, 3, "12:00p"},
        {12, 30, 0, 0, 4, "12:30"},
        {12, 30, 0, 0, 5, "12:30"},
        {0, 0, 0, 0, 4, "12:00"},
        {1, 5, 0, 0, 2, "1:05 AM"},
        {11, 59, 0, 0, 3, "11:59a"},
        {0, 0, 0, 0, 0, "00:00:00.00"},
    };
    for (const auto& c : cases) {
        pc_set_clock(1993, 3, 7, c.hour, c.minute, c.second, c.hundredths);
        EXPECT_STREQ(time_string(c.format), c.text)
            << c.hour << ":" << c.minute << " format " << c.format;
    }
}

// The result is (60 - seconds) * 1000 - hundredths * 10, so 42.30 gives 18000 - 300 = 17700. On a
// minute boundary it is the full 60000, never 0.
TEST_F(DateTime, TimeToTheNextMinuteIsNeverShort) {
    const struct { int second, hundredths; uint32_t ms; } cases[] = {
        {0, 0, 60000}, {0, 1, 59990}, {42, 30, 17700}, {59, 0, 1000}, {59, 99, 10},
    };
    for (const auto& c : cases) {
        pc_set_clock(2026, 12, 31, 23, 59, c.second, c.hundredths);
        EXPECT_EQ(time_ms_to_next_minute(), c.ms) << c.second << "." << c.hundredths;
    }
}

TEST_F(DateTime, EveryMonthByName) {
    const char* const names[] = {"January", "February", "March",     "April",
                                 "May",     "June",     "July",      "August",
                                 "September", "October", "November", "December"};
    for (int m = 1; m <= 12; ++m) {
        pc_set_clock(1993, m, 28, 12, 0, 0, 0);
        const std::string name = names[m - 1];
        EXPECT_EQ(std::string(date_string(0)), name + " 28, 1993");
        EXPECT_EQ(std::string(date_string(1)), "28 " + name.substr(0, 3) + " 93");
    }
}

// The second time_string call returns the same pointer holding the new text, so t1 now reads
// "14:05". date_string's separate buffer keeps its own text.
TEST_F(DateTime, EachFunctionReusesItsOwnBuffer) {
    pc_set_clock(1993, 3, 7, 14, 5, 9, 37);
    const char* t1 = time_string(1);
    const char* d1 = date_string(0);
    const char* t2 = time_string(5);
    EXPECT_EQ(t1, t2);
    EXPECT_STREQ(t1, "14:05");
    EXPECT_NE(static_cast<const void*>(d1), static_cast<const void*>(t1));
    EXPECT_STREQ(d1, "March 7, 1993");
}

// Only whitespace counts as blank: an empty string is blank, and a high byte is not.
TEST_F(DateTime, BlankText) {
    EXPECT_EQ(text_is_blank(""), 1);
    EXPECT_EQ(text_is_blank(" \t\n\v\f\r"), 1);
    EXPECT_EQ(text_is_blank("  x "), 0);
    EXPECT_EQ(text_is_blank("\xFF"), 0);
}

// text_pad works in place and returns buf, either cutting it to n characters or filling it with
// spaces up to n.
TEST_F(DateTime, PadCutsOrFills) {
    char buf[16];
    std::strcpy(buf, "abc");
    EXPECT_STREQ(text_pad(buf, 5), "abc  ");
    std::strcpy(buf, "abc");
    EXPECT_EQ(text_pad(buf, 2), buf);
    EXPECT_STREQ(buf, "ab");
    std::strcpy(buf, "");
    EXPECT_STREQ(text_pad(buf, 3), "   ");
    std::strcpy(buf, "abc");
    EXPECT_STREQ(text_pad(buf, 0), "");
}

// Left drops the first n characters and fills spaces at the end; right fills n spaces at the
// front. The length never changes, so an n at or past it gives all spaces.
TEST_F(DateTime, ShiftsKeepTheLength) {
    const struct {
        const char* in;
        int16_t n;
        const char* left;
        const char* right;
    } cases[] = {
        {"abc", 1, "bc ", " ab"},
        {"abc", 2, "c  ", "  a"},
        {"abc", 5, "   ", "   "},
        {"abc", 0, "abc", "abc"},
        {"a", 1, " ", " "},
        {"", 3, "", ""},
    };
    for (const auto& c : cases) {
        char buf[8];
        std::strcpy(buf, c.in);
        EXPECT_STREQ(text_shift_left(buf, c.n), c.left) << c.in << " " << c.n;
        std::strcpy(buf, c.in);
        EXPECT_STREQ(text_shift_right(buf, c.n), c.right) << c.in << " " << c.n;
    }
}

// The result is the next multiple of step strictly above v, so 8 gives 16 and -3 gives 0. A step
// of 0 returns v unchanged.
TEST_F(DateTime, NextMultiple) {
    const struct { int16_t v, step, out; } cases[] = {
        {0, 8, 8}, {5, 8, 8}, {7, 8, 8}, {8, 8, 16}, {72, 8, 80}, {3, 4, 4}, {-3, 8, 0},
        {6, 0, 6},  // no multiples of 0: the value stays
    };
    for (const auto& c : cases) EXPECT_EQ(text_next_multiple(c.v, c.step), c.out) << c.v;
}

// The second argument points at the current position in buf. The letter is raised at the start or
// after a blank or one of , - . / _, and lowered after a letter or a digit, as at position 15
// after '1'.
TEST_F(DateTime, MixedCase) {
    const char* buf = "ab x,y-z.q/r_s1t";
    EXPECT_EQ(text_mixed_case(buf, buf, 'x'), 'X');       // start of field
    EXPECT_EQ(text_mixed_case(buf, buf + 1, 'X'), 'x');   // after a letter
    EXPECT_EQ(text_mixed_case(buf, buf + 3, 'x'), 'X');   // after a blank
    for (int pos : {5, 7, 9, 11, 13})                     // after , - . / _
        EXPECT_EQ(text_mixed_case(buf, buf + pos, 'q'), 'Q') << pos;
    EXPECT_EQ(text_mixed_case(buf, buf + 15, 'T'), 't');  // after a digit
    EXPECT_EQ(text_mixed_case(buf, buf, '1'), '1');
    EXPECT_EQ(text_mixed_case(buf, buf + 1, '\x84'), '\x84');  // only A-Z, a-z change
}

}  // namespace
