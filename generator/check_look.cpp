// --check's look at a text: lines too wide for a caller's screen, tabs, and
// UTF-8 where code page 437 is expected.
#include "generator/check.h"

namespace {

void end_line(TextLook* look) {
    ++look->lines;
    if (look->length > look->width_limit) {
        if (look->wide_lines++ == 0) {
            look->first_wide = look->lines;
            look->first_wide_length = look->length;
        }
    }
    if (look->has_tab && look->tab_lines++ == 0) look->first_tab = look->lines;
    // Code page 437 text has high bytes too; a line counts as UTF-8 only when
    // all of its high bytes form whole UTF-8 sequences.
    if (look->multibyte && !look->not_utf8 && look->pending == 0 && look->utf8_lines++ == 0) {
        look->first_utf8 = look->lines;
    }
    look->length = 0;
    look->in_line = false;
    look->has_tab = look->multibyte = look->not_utf8 = false;
    look->pending = 0;
}

// The number of continuation bytes a UTF-8 lead byte announces; -1 for a
// byte that cannot start a sequence.
int continuation_count(unsigned char c) {
    if (c >= 0xC2 && c <= 0xDF) return 1;
    if (c >= 0xE0 && c <= 0xEF) return 2;
    if (c >= 0xF0 && c <= 0xF4) return 3;
    return -1;
}

void take(TextLook* look, unsigned char c) {
    if (c == '\n') {
        end_line(look);
        return;
    }
    look->in_line = true;
    ++look->length;
    if (c == '\t') look->has_tab = true;
    if (look->pending > 0) {
        if (c >= 0x80 && c <= 0xBF) {
            if (--look->pending == 0) look->multibyte = true;
            return;
        }
        look->not_utf8 = true;
        look->pending = 0;
    }
    if (c < 0x80) return;
    int more = continuation_count(c);
    if (more < 0) {
        look->not_utf8 = true;
    } else {
        look->pending = more;
    }
}

}  // namespace

void gen_look_start(TextLook* look, int64_t width_limit) {
    *look = TextLook{};
    look->width_limit = width_limit;
}

void gen_look_feed(TextLook* look, const char* bytes, size_t n) {
    static const unsigned char kMark[3] = {0xEF, 0xBB, 0xBF};
    for (size_t i = 0; i < n; ++i) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        take(look, c);
        if (look->offset < 3 && look->mark_bytes == look->offset && c == kMark[look->offset]) ++look->mark_bytes;
        ++look->offset;
        // The mark is no text of the first line: forget it once it is whole.
        if (look->offset == 3 && look->mark_bytes == 3) {
            look->byte_order_mark = true;
            look->length = 0;
            look->multibyte = false;
        }
    }
}

void gen_look_end(TextLook* look) {
    if (look->in_line) end_line(look);
}
