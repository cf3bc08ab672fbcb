// F2 in quilcfg with the clock standing still: the preview shows the rows
// of the bulletin a run makes at that second, Space the next second's, and
// any other key puts back the menu or the dialog as it was.
#include "tests/e2e/quilcfg_fixture.h"

#include "platform/cp437.h"
#include "tests/e2e/support/bulletins.h"

#ifdef QUILCFG_BIN

namespace {

const std::string kNine = "one\r\ntwo\r\nthree\r\nfour\r\nfive\r\nsix\r\nseven\r\neight\r\nnine\r\n";
// Frame style 8 and tag line nine, then style 0 and line one.
constexpr const char* kSecond = "2026-01-01 00:00:45";
constexpr const char* kNextSecond = "2026-01-01 00:00:46";

// The clock stands at `when` for the program; ticks run on.
std::string frozen_at(const std::string& when) {
    return std::string("env LD_PRELOAD=" LIBFAKETIME " FAKETIME_DONT_FAKE_MONOTONIC=1 FAKETIME='") + when + "'";
}

// The screen rows a caller sees of the plain bulletin a run writes at
// `when` from the settings in dir: its lines in UTF-8, without the blank
// line the plain bulletin starts with where the ANSI one clears the screen.
std::vector<std::string> bulletin_rows(const std::string& dir, const std::string& when) {
    EXPECT_EQ(quillet_at(dir, when).status, 0);
    std::string plain = read_file(dir + "/bulletin.txt");
    std::vector<std::string> rows;
    std::string line;
    for (size_t i = 0; i < plain.size(); ++i) {
        if (plain[i] == '\r') continue;
        if (plain[i] != '\n') {
            char buf[4];
            line.append(buf, static_cast<size_t>(cp437_utf8(static_cast<uint8_t>(plain[i]), buf)));
            continue;
        }
        rows.push_back(line);
        line.clear();
    }
    rows.erase(rows.begin());
    return rows;
}

class QuilcfgPreview : public QuilcfgSession {
protected:
    void start_frozen(const std::string& tags = kNine) {
        SessionOptions o;
        o.prefix = frozen_at(kSecond);
        start("preview", o);
        if (!tags.empty()) write_file(cwd + "/taglines.txt", tags);
    }

    // Every row of the preview is the bulletin's row, padded to 80 columns.
    void expect_rows(const std::vector<std::string>& rows, const std::string& what) {
        ASSERT_TRUE(wait_text(rows[0])) << what << "\n" << tmux_capture(pane);
        const PaneSnap s = snapshot();
        for (size_t r = 0; r < rows.size(); ++r) {
            std::string want = rows[r] + std::string(static_cast<size_t>(80 - chars_of(rows[r])), ' ');
            EXPECT_EQ(s.text(static_cast<int>(r), 0, 80), want) << what << " row " << r;
        }
        // The title in bright yellow, the frame in bright cyan.
        expect_attr(s, 0, 1, 40, 0x0E, what + ": title");
        expect_attr(s, 6, 1, 78, 0x0B, what + ": frame top");
    }
};

TEST_F(QuilcfgPreview, FromTheMenuThenSpaceThenBackToTheSameItem) {
    start_frozen();
    std::string before = read_file(cfg_path());
    keys({"Down"});
    ASSERT_TRUE(wait_bar(HEADER));
    keys({"F2"});
    ASSERT_TRUE(wait_gone("Config Utility")) << tmux_capture(pane);
    std::vector<std::string> now = bulletin_rows(cwd, kSecond);
    std::vector<std::string> next = bulletin_rows(cwd, kNextSecond);
    ::unlink((cwd + "/bulletin.ans").c_str());
    ::unlink((cwd + "/bulletin.txt").c_str());
    ASSERT_NE(now, next) << "the two seconds must draw differently to tell them apart";
    expect_rows(now, "first draw");

    keys({"Space"});
    ASSERT_TRUE(wait_text(next[8])) << tmux_capture(pane);
    expect_rows(next, "next second");

    keys({"x"});
    ASSERT_TRUE(wait_text("Config Utility")) << tmux_capture(pane);
    EXPECT_TRUE(wait_bar(HEADER));
    EXPECT_EQ(read_file(cfg_path()), before);
    EXPECT_FALSE(file_exists(cwd + "/bulletin.ans"));
    EXPECT_FALSE(file_exists(cwd + "/bulletin.txt"));
}

TEST_F(QuilcfgPreview, FromADialogWithItsEditsThenBackIntoIt) {
    start_frozen();
    std::vector<std::string> rows = bulletin_rows(cwd, kSecond);
    keys({"Enter"});
    ASSERT_TRUE(wait_text("Enter Sysop Name:"));
    keys({"End"});
    type(" Jr");
    ASSERT_TRUE(wait_text("Ada Quill Jr"));
    keys({"F2"});
    // The name being typed is in the bulletin already.
    rows[1] = "          Sysop: Ada Quill Jr";
    expect_rows(rows, "from the dialog");

    keys({"Escape"});
    ASSERT_TRUE(wait_text("Enter Sysop Name:")) << tmux_capture(pane);
    type("!");
    ASSERT_TRUE(wait_text("Ada Quill Jr!")) << tmux_capture(pane);
    keys({"Enter"});
    ASSERT_TRUE(wait_gone("Enter Sysop Name:"));
    EXPECT_EQ(read_file(cfg_path()), kSettings) << "the preview saves nothing";
}

TEST_F(QuilcfgPreview, ARunThatWouldFailShowsItsMessage) {
    start_frozen("");
    keys({"F2"});
    ASSERT_TRUE(wait_text("Cannot open the tag line file.")) << tmux_capture(pane);
    keys({"q"});
    ASSERT_TRUE(wait_text("Config Utility")) << tmux_capture(pane);
    EXPECT_TRUE(wait_bar(SYSOP));
}

}  // namespace

#endif
