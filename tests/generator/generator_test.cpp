// The generator's pieces: random numbers and draws, frame lines, tag rows,
// counting and fetching tag lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <algorithm>
#include <vector>
#include <string>
#include <unistd.h>

#include "generator/frames.h"
#include "generator/rng.h"
#include "generator/run.h"
#include "tests/support/scratch.h"
// The frame-line kinds and the toolkit's border positions must not clash.
#include "toolkit/borders.h"

namespace {

// One step from each seed: seed 1 gives 1 * 22695477 + 1 = 22695478, and 22695478 >> 16 is 346,
// already under 0x7FFF; seed 0 leaves only the + 1, which shifts to 0.
TEST(Rng, FirstValuesAfterSeeding) {
    // Bits 16 to 30 of s * 22695477 + 1, worked out by hand.
    const struct {
        uint16_t seed;
        int16_t first;
    } cases[] = {{0, 0}, {1, 346}, {2, 692}, {3, 1038}, {47360, 17028}, {65535, 19674}};
    for (const auto& c : cases) {
        rng_seed(c.seed);
        EXPECT_EQ(rng_next(), c.first) << "seed " << c.seed;
    }
}

TEST(Rng, SequenceContinuesFromTheState) {
    rng_seed(1);
    rng_next();
    // The state after the first draw from seed 1, stepped once more; uint32_t arithmetic wraps
    // modulo 2^32, as a 32-bit state must.
    uint32_t s = 22695478u * 22695477u + 1u;
    EXPECT_EQ(rng_next(), static_cast<int16_t>((s >> 16) & 0x7FFF));
    // The mask keeps 15 bits, so every later draw must land in 0 to 32767 and never go negative as
    // an int16_t.
    for (int i = 0; i < 1000; ++i) {
        int16_t v = rng_next();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 32767);
    }
}

// Every expected pick fits r * n / 32768 + 1, so n of 0 or 1 still gives piece 1; the styles fit r
// * 9 / 32768 over the nine styles.
TEST(Draws, LinePickAndFrameStyle) {
    const struct {
        int32_t n;
        int16_t r;
        int32_t pick;
    } picks[] = {{0, 0, 1},       {0, 32767, 1},   {1, 32767, 1},        {9, 0, 1},
                 {9, 3640, 1},    {9, 3641, 2},    {9, 32767, 9},        {32767, 32767, 32767},
                 {100, 16384, 51}};
    // 3640 and 3641 sit on a boundary: 3640 * 9 = 32760 stays under 32768 and picks 1, while 3641
    // * 9 = 32769 crosses it and picks 2.
    for (const auto& c : picks) EXPECT_EQ(gen_pick_line(c.n, c.r, 12345), c.pick) << c.n << " " << c.r;
    const struct {
        int16_t r, style;
    } styles[] = {{0, 0}, {3640, 0}, {3641, 1}, {16384, 4}, {32767, 8}};
    for (const auto& c : styles) EXPECT_EQ(gen_pick_style(c.r), c.style) << c.r;
}

TEST(Draws, EveryPieceOfAHugeFileCanBeDrawn) {
    // A 15-bit draw could never show most pieces of a file of 100000; over
    // some weeks of clock values every one of them comes up, and the pick
    // always stays inside the file.
    const int32_t n = 100000;
    std::vector<bool> seen(n + 1, false);
    const uint32_t start = 1767225600;   // 2026-01-01
    // 2^21 clock values; rng_next gives at most 32768 values, so all 100000 pieces can only appear
    // if the pick also uses the clock value passed as its third argument.
    for (uint32_t t = start; t < start + (1u << 21); ++t) {
        rng_seed(static_cast<uint16_t>(t));
        int32_t p = gen_pick_line(n, rng_next(), t);
        ASSERT_GE(p, 1);
        ASSERT_LE(p, n);
        seen[static_cast<size_t>(p)] = true;
    }
    EXPECT_EQ(std::count(seen.begin() + 1, seen.end(), true), n);
}

// Wraps a returned char pointer so EXPECT_EQ compares text, not addresses.
std::string str(const char* s) { return std::string(s); }

// Each style's six bytes are top-left, horizontal, top-right, vertical, bottom-left and
// bottom-right; every line is 78 bytes, one at each end and 76 between.
TEST(Frames, LinesOfEveryStyle) {
    const char* looks[FRAME_STYLE_COUNT] = {
        "\xDA\xC4\xBF\xB3\xC0\xD9", "\xC9\xCD\xBB\xBA\xC8\xBC", "\xD6\xC4\xB7\xBA\xD3\xBD",
        "\xD5\xCD\xB8\xB3\xD4\xBE", "\xB0\xB0\xB0\xB0\xB0\xB0", "\xB1\xB1\xB1\xB1\xB1\xB1",
        "\xB2\xB2\xB2\xB2\xB2\xB2", "\xDB\xDB\xDB\xDB\xDB\xDB", "\xDB\xDF\xDB\xDB\xDF\xDF"};
    for (int16_t s = 0; s < FRAME_STYLE_COUNT; ++s) {
        const char* l = looks[s];
        EXPECT_EQ(str(gen_frame_line(s, FRAME_TOP)), l[0] + std::string(76, l[1]) + l[2]) << s;
        EXPECT_EQ(str(gen_frame_line(s, FRAME_SIDE)), l[3] + std::string(76, ' ') + l[3]) << s;
        EXPECT_EQ(str(gen_frame_line(s, FRAME_BOTTOM)), l[4] + std::string(76, l[1]) + l[5]) << s;
        EXPECT_EQ(str(gen_frame_line(s, 7)), str(gen_frame_line(s, FRAME_SIDE))) << s;
    }
    EXPECT_EQ(str(gen_frame_line(8, FRAME_BOTTOM)), std::string(78, '\xDF'));
}

// Inside the borders are 76 places; the cases fit left = (76 - length + 1) / 2, so an odd leftover
// space goes left: 11 bytes leave 65, split 33 and 32. Text over 76 bytes is cut to its first 76,
// and the percent signs show the text is not read as a format.
TEST(Frames, TagRowCentresTheText) {
    const struct {
        std::string text;
        size_t left, right;
        std::string shown;
    } cases[] = {
        {"", 38, 38, ""},
        {"0123456789", 33, 33, "0123456789"},
        {"01234567890", 33, 32, "01234567890"},
        {std::string(75, 'x'), 1, 0, std::string(75, 'x')},
        {std::string(76, 'x'), 0, 0, std::string(76, 'x')},
        {std::string(77, 'y'), 0, 0, std::string(76, 'y')},
        {std::string(79, 'z'), 0, 0, std::string(76, 'z')},
        {"100% %s", 35, 34, "100% %s"},
    };
    for (const auto& c : cases) {
        std::string row = gen_tag_row(1, c.text.c_str());
        EXPECT_EQ(row, "\xBA" + std::string(c.left, ' ') + c.shown + std::string(c.right, ' ') + "\xBA")
            << "length " << c.text.size();
    }
    // The border bytes follow the style, and an empty text gives exactly the side line.
    EXPECT_EQ(str(gen_tag_row(3, "")), str(gen_frame_line(3, FRAME_SIDE)));
}

// Every put writes the same file name in the scratch directory, so a later put replaces what an
// earlier path points at.
class TagFiles : public ::testing::Test {
protected:
    ScratchDir scratch{"quillet-tags"};
    std::string dir = scratch.path;
    std::string put(const std::string& bytes) { return scratch.file("tags", bytes); }
};

// Pieces end at CRLF or after 79 bytes: 100 bytes give 79 and 21, and a line of exactly 79 is
// followed by an empty piece for its CRLF. A last line without CRLF still counts, and a 0x1A byte
// ends the file for count and fetch.
TEST_F(TagFiles, CountAndFetch) {
    const struct {
        std::string bytes;
        int32_t count;
        std::vector<std::string> pieces;   // fetched for 1, 2, ...
    } cases[] = {
        {"one\r\ntwo\r\nthree", 3, {"one", "two", "three"}},
        {"\r\n\r\n", 2, {"", ""}},
        {std::string(79, 'a') + "\r\n", 2, {std::string(79, 'a'), ""}},
        {std::string(100, 'b') + "\r\nc\r\n", 3, {std::string(79, 'b'), std::string(21, 'b'), "c"}},
        {"x\r\n\x1a" "hidden\r\nmore\r\n", 1, {"x"}},
    };
    for (const auto& c : cases) {
        std::string p = put(c.bytes);
        EXPECT_EQ(gen_count_lines(p.c_str()), c.count);
        for (size_t i = 0; i < c.pieces.size(); ++i) {
            EXPECT_EQ(str(gen_fetch_line(p.c_str(), static_cast<int32_t>(i + 1))), c.pieces[i]) << i;
        }
    }
}

// An empty file has no piece 1, and the fetch buffer, kept across calls, still holds the earlier
// file's line.
TEST_F(TagFiles, PastTheEndTheBufferKeepsWhatItHeld) {
    std::string p = put("first\r\n");
    EXPECT_EQ(str(gen_fetch_line(p.c_str(), 1)), "first");
    std::string q = put("");
    EXPECT_EQ(str(gen_fetch_line(q.c_str(), 1)), "first");
}

TEST_F(TagFiles, MoreThan32767PiecesAreCountedAndReached) {
    std::string text;
    for (int i = 1; i <= 40000; ++i) text += "line " + std::to_string(i) + "\r\n";
    std::string p = put(text);
    EXPECT_EQ(gen_count_lines(p.c_str()), 40000);
    EXPECT_EQ(str(gen_fetch_line(p.c_str(), 40000)), "line 40000");
    EXPECT_EQ(str(gen_fetch_line(p.c_str(), 33000)), "line 33000");
}

// Past 1 MiB the count notes where lines start, and the fetch resumes from
// the nearest note: the pieces just before and after each note must still be
// the right ones. Some lines are two pieces long, so lines and pieces differ.
TEST_F(TagFiles, FetchResumedFromTheCountsNotesDrawsTheRightPiece) {
    std::string text;
    std::vector<std::string> pieces;   // as fetched, by number from 1
    std::vector<size_t> starts;        // each piece's first byte in the file
    // Just over 3 MiB, so there are boundaries at 1, 2 and 3 MiB with pieces on both sides of the
    // last.
    for (int i = 1; text.size() < (3u << 20) + 4096; ++i) {
        std::string line = "line " + std::to_string(i);
        // Every fifth line becomes 120 bytes, two pieces of 79 and 41, so line and piece numbers
        // drift apart.
        if (i % 5 == 0) line += std::string(120 - line.size(), 'w');
        starts.push_back(text.size());
        if (line.size() + 1 <= 79) {
            pieces.push_back(line);
        } else {
            pieces.push_back(line.substr(0, 79));
            starts.push_back(text.size() + 79);
            pieces.push_back(line.substr(79));
        }
        text += line + "\r\n";
    }
    std::string p = put(text);
    ASSERT_EQ(gen_count_lines(p.c_str()), static_cast<int32_t>(pieces.size()));
    std::vector<size_t> picks = {1, pieces.size()};
    for (size_t mib = 1; mib <= 3; ++mib) {
        // at is the 0-based index of the first piece starting at or past the boundary, so piece
        // number at is the last one before it and at + 1 the first after.
        size_t at = std::lower_bound(starts.begin(), starts.end(), mib << 20) - starts.begin();
        for (size_t n = at > 6 ? at - 6 : 1; n <= at + 6 && n <= pieces.size(); ++n) picks.push_back(n);
    }
    for (size_t n : picks) {
        EXPECT_EQ(str(gen_fetch_line(p.c_str(), static_cast<int32_t>(n))), pieces[n - 1]) << "piece " << n;
    }
}

// Both versions have 50000 lines, so the count stays right, but the fetched text must come from
// the file as it is now.
TEST_F(TagFiles, FetchSeesAFileThatChangedSinceCounting) {
    std::string text;
    for (int i = 1; i <= 50000; ++i) text += "old " + std::to_string(i) + "\r\n";
    std::string p = put(text);
    ASSERT_EQ(gen_count_lines(p.c_str()), 50000);
    std::string fresh;
    for (int i = 1; i <= 50000; ++i) fresh += "new line " + std::to_string(i) + "\r\n";
    put(fresh);
    EXPECT_EQ(str(gen_fetch_line(p.c_str(), 45000)), "new line 45000");
}

TEST_F(TagFiles, FileThatShrankToOnePieceGivesThatPiece) {
    // Reading stops early at the end of the file and the buffer keeps the
    // last piece read, wherever the count said the pick would be.
    for (int32_t pick : {1, 2, 3, 5}) {
        std::string p = put("one\r\ntwo\r\nthree\r\nfour\r\nfive\r\n");
        ASSERT_EQ(gen_count_lines(p.c_str()), 5);
        // Something else in the fetch buffer, as a stale piece would be.
        ASSERT_EQ(str(gen_fetch_line(p.c_str(), 4)), "four");
        put("only\r\n");
        EXPECT_EQ(str(gen_fetch_line(p.c_str(), pick)), "only") << "pick " << pick;
    }
}

// A failed open ends the process with status 0, writing the message, then a bell byte with the
// program name, path and system reason. The count's and the fetch's messages differ by a word, and
// each is matched whole.
TEST_F(TagFiles, UnopenableFilesEndTheRunWithTheirMessages) {
    EXPECT_EXIT(gen_count_lines((dir + "/missing").c_str()), ::testing::ExitedWithCode(0),
                "^Cannot open the tag line file\\.\n\aquillet: /.*/missing: No such file or directory\n$");
    EXPECT_EXIT(gen_count_lines(dir.c_str()), ::testing::ExitedWithCode(0),
                "^Cannot open the tag line file\\.\n\aquillet: /.*: Is a directory\n$");
    EXPECT_EXIT(gen_fetch_line((dir + "/missing").c_str(), 1), ::testing::ExitedWithCode(0),
                "^Cannot open tag line file\\.\n\aquillet: /.*/missing: No such file or directory\n$");
}

}  // namespace
