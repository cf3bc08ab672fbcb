// DOS text files: bounded piece reads, the fast piece counter checked against
// plain piece reads, capped line reads, and the replacing writer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <random>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "textfile/textfile.h"

namespace {

struct TempDir {
    std::string path;
    TempDir() {
        char tmpl[] = "/tmp/quillet-textfile-XXXXXX";
        path = mkdtemp(tmpl);
    }
    ~TempDir() { std::system(("rm -rf '" + path + "'").c_str()); }
    std::string file(const std::string& name, const std::string& bytes) const {
        std::string p = path + "/" + name;
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        DIR* d = opendir(path.c_str());
        while (dirent* e = readdir(d)) {
            std::string n = e->d_name;
            if (n != "." && n != "..") names.push_back(n);
        }
        closedir(d);
        return names;
    }
};

std::string slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

std::vector<std::string> read_all_pieces(const std::string& path, size_t max) {
    TextReader* r = new TextReader;
    std::vector<std::string> pieces;
    EXPECT_TRUE(text_open_read(r, path.c_str()));
    std::vector<char> buf(max + 1, '#');
    while (text_read_piece(r, buf.data(), max) > 0) pieces.emplace_back(buf.data());
    text_close(r);
    delete r;
    return pieces;
}

struct PieceCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> pieces;
};
void PrintTo(const PieceCase& c, std::ostream* os) { *os << c.name; }

class TextPieces : public ::testing::TestWithParam<PieceCase> {};

TEST_P(TextPieces, ReadsPiecesAsDosTextMode) {
    TempDir d;
    std::string p = d.file("t", GetParam().bytes);
    EXPECT_EQ(read_all_pieces(p, 79), GetParam().pieces);
}

const std::string k78(78, 'a'), k79(79, 'b');

INSTANTIATE_TEST_SUITE_P(
    Cases, TextPieces,
    ::testing::Values(
        PieceCase{"Empty", "", {}},
        PieceCase{"OneLine", "hello\n", {"hello\n"}},
        PieceCase{"NoFinalNewline", "a\nlast", {"a\n", "last"}},
        PieceCase{"EmptyLines", "\n\n", {"\n", "\n"}},
        PieceCase{"Exactly78", k78 + "\n", {k78 + "\n"}},
        PieceCase{"Exactly79", k79 + "\n", {k79, "\n"}},
        PieceCase{"Eighty", k79 + "c", {k79, "c"}},
        PieceCase{"CarriageReturnsDropped", "a\r\nb\rc\r\n", {"a\n", "bc\n"}},
        PieceCase{"CarriageReturnsDoNotCountTowardLength", k78 + "\r\r\n", {k78 + "\n"}},
        PieceCase{"OnlyCarriageReturns", "\r\r", {}},
        PieceCase{"CtrlZEndsTheFile", "a\n\x1a" "b\n", {"a\n"}},
        PieceCase{"CtrlZMidLine", "ab\x1a" "cd\n", {"ab"}}),
    [](const ::testing::TestParamInfo<PieceCase>& i) { return std::string(i.param.name); });

TEST(TextPieces, EndOfFileLeavesTheBufferAlone) {
    TempDir d;
    TextReader* r = new TextReader;
    ASSERT_TRUE(text_open_read(r, d.file("t", "x\n").c_str()));
    char buf[80] = "x\n";
    ASSERT_EQ(text_read_piece(r, buf, 79), 2u);
    std::strcpy(buf, "kept");
    EXPECT_EQ(text_read_piece(r, buf, 79), 0u);
    EXPECT_STREQ(buf, "kept");
    text_close(r);
    delete r;
}

// Random files with every awkward feature the fast counter must get right:
// lines around the piece size, CRs inside long lines, lines longer than the
// read buffer, no final newline, a Ctrl-Z.
std::string random_text(unsigned seed) {
    std::mt19937 rng(seed);
    std::string s;
    int lines = 200 + static_cast<int>(rng() % 3000);
    for (int i = 0; i < lines; ++i) {
        size_t len;
        switch (rng() % 10) {
            case 0: len = 76 + rng() % 6; break;
            case 1: len = 150 + rng() % 100; break;
            case 2: len = rng() % 3 == 0 ? 70000 + rng() % 90000 : 0; break;
            default: len = rng() % 70;
        }
        for (size_t j = 0; j < len; ++j) s += rng() % 25 == 0 ? '\r' : static_cast<char>('a' + rng() % 26);
        s += rng() % 4 == 0 ? "\r\n" : "\n";
    }
    if (seed % 3 == 0) s.resize(s.size() - 1);                 // no final newline
    if (seed % 5 == 0) s.insert(s.size() / 2, 1, '\x1a');      // ends halfway
    return s;
}

class TextCounting : public ::testing::TestWithParam<unsigned> {};

TEST_P(TextCounting, FastCountAndSkipAgreeWithPieceReads) {
    TempDir d;
    std::string p = d.file("t", random_text(GetParam()));
    std::vector<std::string> pieces = read_all_pieces(p, 79);

    TextReader* r = new TextReader;
    ASSERT_TRUE(text_open_read(r, p.c_str()));
    TextCheckpoints marks;
    marks.spacing = 4096;
    EXPECT_EQ(text_count_pieces(r, 79, &marks), pieces.size());
    text_close(r);

    std::mt19937 rng(GetParam());
    char buf[80];
    for (int k = 0; k < 40 && !pieces.empty(); ++k) {
        uint64_t skip = rng() % pieces.size();
        ASSERT_TRUE(text_open_read(r, p.c_str()));
        ASSERT_EQ(text_skip_pieces(r, 79, skip), skip);
        ASSERT_GT(text_read_piece(r, buf, 79), 0u);
        EXPECT_EQ(buf, pieces[skip]) << "piece " << skip;
        text_close(r);
    }
    // Each checkpoint is a place where reading resumes at its piece.
    for (int i = 0; i < marks.count; ++i) {
        if (marks.pieces[i] >= pieces.size()) continue;
        ASSERT_TRUE(text_open_read(r, p.c_str()));
        ASSERT_TRUE(text_seek(r, marks.offset[i]));
        ASSERT_GT(text_read_piece(r, buf, 79), 0u);
        EXPECT_EQ(buf, pieces[marks.pieces[i]]) << "checkpoint " << i;
        text_close(r);
    }
    ASSERT_TRUE(text_open_read(r, p.c_str()));
    EXPECT_EQ(text_skip_pieces(r, 79, pieces.size() + 5), pieces.size());
    text_close(r);
    delete r;
}

INSTANTIATE_TEST_SUITE_P(Seeds, TextCounting, ::testing::Range(1u, 16u));

TEST(TextLines, CappedLineKeepsEightyAndDropsTheRest) {
    TempDir d;
    std::string p = d.file("t", std::string(100, 'x') + "\r\nnext\r\n" + std::string(85, 'y'));
    TextReader* r = new TextReader;
    ASSERT_TRUE(text_open_read(r, p.c_str()));
    char buf[82];
    EXPECT_EQ(text_read_line_capped(r, buf, 80), 81u);
    EXPECT_EQ(std::string(buf), std::string(80, 'x') + "\n");
    EXPECT_EQ(text_read_line_capped(r, buf, 80), 5u);
    EXPECT_STREQ(buf, "next\n");
    EXPECT_EQ(text_read_line_capped(r, buf, 80), 80u);
    EXPECT_EQ(std::string(buf), std::string(80, 'y'));
    std::strcpy(buf, "kept");
    EXPECT_EQ(text_read_line_capped(r, buf, 80), 0u);
    EXPECT_STREQ(buf, "kept");
    text_close(r);
    delete r;
}

TEST(TextFiles, ReadableMeansAFileThatOpens) {
    TempDir d;
    EXPECT_EQ(text_file_readable(d.file("f", "x").c_str()), 1);
    EXPECT_EQ(text_file_readable(d.path.c_str()), 0);
    EXPECT_EQ(text_file_readable((d.path + "/missing").c_str()), 0);
    EXPECT_EQ(text_file_readable(""), 0);
}

TEST(TextWriter, NewlinesBecomeCrLfAndTheFileAppearsWhole) {
    TempDir d;
    std::string p = d.path + "/out";
    TextWriter w;
    ASSERT_TRUE(text_open_write(&w, p.c_str()));
    text_printf(&w, "%s|%d\n", "a\nb", 7);
    text_write(&w, "\n\xDB\n");
    // Nothing is visible under the target's name until the file is complete.
    EXPECT_EQ(access(p.c_str(), F_OK), -1);
    ASSERT_TRUE(text_close_write(&w));
    EXPECT_EQ(slurp(p), "a\r\nb|7\r\n\r\n\xDB\r\n");
    EXPECT_EQ(d.entries(), std::vector<std::string>{"out"});

    mode_t mask = umask(0);
    umask(mask);
    struct stat st {};
    ASSERT_EQ(stat(p.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0666u & ~mask);
}

TEST(TextWriter, AbandonedWriteKeepsTheOldFile) {
    TempDir d;
    std::string p = d.file("out", "old");
    TextWriter w;
    ASSERT_TRUE(text_open_write(&w, p.c_str()));
    text_write(&w, "new\n");
    text_abandon_write(&w);
    EXPECT_EQ(slurp(p), "old");
    EXPECT_EQ(d.entries(), std::vector<std::string>{"out"});
}

TEST(TextWriter, LongFormattedOutputIsWrittenWhole) {
    TempDir d;
    std::string p = d.path + "/out";
    std::string big(3000, 'z');
    TextWriter w;
    ASSERT_TRUE(text_open_write(&w, p.c_str()));
    text_printf(&w, "<%s>\n", big.c_str());
    ASSERT_TRUE(text_close_write(&w));
    EXPECT_EQ(slurp(p), "<" + big + ">\r\n");
}

TEST(TextWriter, DirectoriesAndMissingDirectoriesCannotBeWritten) {
    TempDir d;
    TextWriter w;
    EXPECT_FALSE(text_open_write(&w, d.path.c_str()));
    EXPECT_FALSE(text_open_write(&w, (d.path + "/no/such").c_str()));
    EXPECT_FALSE(text_open_write(&w, ""));
}

}  // namespace
