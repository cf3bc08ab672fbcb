#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

TEST(Cp437, EveryCodeHasItsOwnGlyph) {
    std::set<char32_t> seen;
    for (int c = 0; c < 256; ++c) seen.insert(cp437_to_unicode(static_cast<uint8_t>(c)));
    // 0 and 0x20 both show as a blank; every other code is distinct.
    EXPECT_EQ(seen.size(), 255u);
}

TEST(Cp437, KnownGlyphs) {
    struct {
        uint8_t code;
        char32_t u;
    } cases[] = {{0x01, 0x263A}, {0x03, 0x2665}, {0x10, 0x25BA}, {0x1F, 0x25BC}, {0x41, 'A'},
                 {0x7F, 0x2302}, {0x80, 0x00C7}, {0x9E, 0x20A7}, {0xB0, 0x2591}, {0xB3, 0x2502},
                 {0xC4, 0x2500}, {0xC9, 0x2554}, {0xCD, 0x2550}, {0xDA, 0x250C}, {0xDB, 0x2588},
                 {0xE1, 0x00DF}, {0xE3, 0x03C0}, {0xF9, 0x2219}, {0xFA, 0x00B7}, {0xFE, 0x25A0}};
    for (auto& c : cases) EXPECT_EQ(cp437_to_unicode(c.code), c.u) << std::hex << int(c.code);
}

TEST(Cp437, Utf8BytesDecodeBackToTheGlyph) {
    // Starts at 1 because codes 0 and 0x20 share a glyph, so the way back from that glyph can give
    // only one of them.
    for (int c = 1; c < 256; ++c) {
        char buf[4];
        int n = cp437_utf8(static_cast<uint8_t>(c), buf);
        ASSERT_GE(n, 1);
        ASSERT_LE(n, 3);
        auto b = [&](int i) { return static_cast<unsigned char>(buf[i]); };
        // Decodes by hand: a two-byte lead keeps 5 bits and a three-byte lead 4, each following
        // byte 6; three bytes are enough because the assertions above hold every glyph to at most
        // three.
        char32_t u = n == 1 ? b(0) : n == 2 ? ((b(0) & 0x1Fu) << 6 | (b(1) & 0x3Fu))
                                            : ((b(0) & 0x0Fu) << 12 | (b(1) & 0x3Fu) << 6 | (b(2) & 0x3Fu));
        EXPECT_EQ(u, cp437_to_unicode(static_cast<uint8_t>(c))) << c;
        EXPECT_EQ(cp437_from_unicode(u), c) << c;
    }
    EXPECT_EQ(cp437_from_unicode(0x20AC), -1);  // the euro sign came later
}

TEST(Cp437, LineDrawingUsesTheAlternateSetShapes) {
    // Single and double lines of the same shape share a letter.
    const char* shapes[][2] = {{"\xC4\xCD", "q"}, {"\xB3\xBA", "x"}, {"\xDA\xC9\xD5\xD6", "l"},
                               {"\xBF\xBB\xB8\xB7", "k"}, {"\xC0\xC8\xD4\xD3", "m"},
                               {"\xD9\xBC\xBE\xBD", "j"}, {"\xC5\xCE\xD8\xD7", "n"}};
    for (auto& s : shapes)
        for (const char* p = s[0]; *p; ++p)
            EXPECT_EQ(cp437_acs(static_cast<uint8_t>(*p)), s[1][0]) << std::hex << int(uint8_t(*p));
    // Shades and the full block have letters of their own; bytes with no alternate shape, such as
    // 'A' or 0x82, give 0.
    EXPECT_EQ(cp437_acs(0xB1), 'a');
    EXPECT_EQ(cp437_acs(0xDB), '0');
    EXPECT_EQ(cp437_acs('A'), 0);
    EXPECT_EQ(cp437_acs(0x82), 0);
}

TEST(Cp437, AsciiStandInsArePrintable) {
    for (int c = 0; c < 256; ++c) {
        char a = cp437_ascii(static_cast<uint8_t>(c));
        EXPECT_TRUE(a >= 0x20 && a < 0x7F) << c;
        if (c >= 0x20 && c < 0x7F) {
            EXPECT_EQ(a, c);
        }
    }
    EXPECT_EQ(cp437_ascii(0xC4), '-');
    EXPECT_EQ(cp437_ascii(0xCD), '=');
    EXPECT_EQ(cp437_ascii(0xB3), '|');
    EXPECT_EQ(cp437_ascii(0xBA), '|');
    EXPECT_EQ(cp437_ascii(0xC9), '+');
    EXPECT_EQ(cp437_ascii(0xC5), '+');
    EXPECT_EQ(cp437_ascii(0x82), 'e');
    EXPECT_EQ(cp437_ascii(0x99), 'O');
    EXPECT_EQ(cp437_ascii(0x00), ' ');
}
