// quillet --check: what a run would do with the set-up it finds from the
// current directory, and what would fail or look wrong, found without
// writing, creating or emptying any file (bulletins are opened for writing,
// as a run opens them, to learn whether they can be).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// Prints the report to out. Returns 0 when a normal run would succeed, 1 when
// it would fail.
int gen_check(FILE* out);

// What a caller's 80-column screen makes of a text, line by line: lines wider
// than a limit, tabs, and bytes that look like UTF-8 (code page 437 graphics
// to a BBS terminal).
struct TextLook {
    int64_t width_limit = 0;
    int64_t lines = 0;
    bool byte_order_mark = false;    // begins with EF BB BF
    int64_t wide_lines = 0, first_wide = 0, first_wide_length = 0;
    int64_t tab_lines = 0, first_tab = 0;
    int64_t utf8_lines = 0, first_utf8 = 0;
    // The line being looked at.
    int64_t length = 0;
    int64_t offset = 0;              // bytes of the whole text seen so far
    bool in_line = false;            // a byte of it has been seen
    bool has_tab = false, multibyte = false, not_utf8 = false;
    int pending = 0;                 // continuation bytes still owed
    int mark_bytes = 0;              // how much of a byte-order mark begins the text
};

// Starts a look at a text whose lines should be at most `width_limit` long.
void gen_look_start(TextLook* look, int64_t width_limit);
// Takes the next bytes of the text; a newline ends a line.
void gen_look_feed(TextLook* look, const char* bytes, size_t n);
// Ends the text (a last line without a newline still counts).
void gen_look_end(TextLook* look);

// Shows every control byte of text (below 0x20, and 0x7F) as ^ and a letter,
// so that nothing printed can act on the terminal.
std::string gen_visible(const std::string& text);
