// Reading a text screen in tests: the headless PC's cells, live or as a
// snapshot, and tables of expected texts and attributes checked against any
// snapshot that can give the text of a run of cells and the PC attribute of
// one (the headless PcSnap here, the tmux PaneSnap of tests/e2e/support).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/pc.h"

// The live screen of the headless PC.
inline int cell_attr(int row, int col) { return pc_cell(row, col) >> 8; }
inline uint8_t cell_char(int row, int col) { return static_cast<uint8_t>(pc_cell(row, col) & 0xFF); }
inline std::string cell_text(int row, int col, int n) {
    std::string s;
    for (int c = col; c < col + n; ++c) s += static_cast<char>(cell_char(row, c));
    return s;
}

// The headless PC's screen and cursor at one moment.
struct PcSnap {
    std::vector<uint16_t> cells;  // 25 rows of 80
    int row = 0, col = 0, start = 0, end = 0;

    uint16_t at(int r, int c) const { return cells[static_cast<size_t>(r * 80 + c)]; }
    int attr(int r, int c) const { return at(r, c) >> 8; }
    char ch(int r, int c) const { return static_cast<char>(at(r, c) & 0xFF); }
    std::string text(int r, int c, int n) const {
        std::string s;
        for (int i = 0; i < n; ++i) s += ch(r, c + i);
        return s;
    }
    // Cells an expected text takes: one a byte in code page 437.
    static int width(const std::string& text) { return static_cast<int>(text.size()); }
    bool cursor_hidden() const { return (start & 0x30) != 0; }
    bool operator==(const PcSnap& o) const {
        return cells == o.cells && row == o.row && col == o.col && start == o.start && end == o.end;
    }
};

inline PcSnap snap_now() {
    PcSnap s;
    s.cells.reserve(25 * 80);
    for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 80; ++c) s.cells.push_back(pc_cell(r, c));
    pc_cursor(&s.row, &s.col, &s.start, &s.end);
    return s;
}

// Table rows: a text from (row, col); the attribute of one cell; the
// attribute of every cell of row from col to last.
struct TextAt {
    int row, col;
    std::string text;
};
struct AttrAt {
    int row, col;
    int attr;
};
struct AttrSpan {
    int row, col, last;
    int attr;
    const char* what;
};

template <class Snap>
void expect_texts(const Snap& s, std::initializer_list<TextAt> table) {
    for (const TextAt& t : table)
        EXPECT_EQ(s.text(t.row, t.col, Snap::width(t.text)), t.text) << "text at " << t.row << "," << t.col;
}

template <class Snap>
void expect_attrs(const Snap& s, std::initializer_list<AttrAt> table) {
    for (const AttrAt& a : table)
        EXPECT_EQ(s.attr(a.row, a.col), a.attr) << "attribute at " << a.row << "," << a.col;
}

template <class Snap>
void expect_attr_spans(const Snap& s, std::initializer_list<AttrSpan> table) {
    for (const AttrSpan& a : table)
        for (int c = a.col; c <= a.last; ++c)
            EXPECT_EQ(s.attr(a.row, c), a.attr) << a.what << " at " << a.row << "," << c;
}
