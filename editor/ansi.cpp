// The miniature ANSI terminal of editor/ansi.h, that the preview draws with.
#include "editor/ansi.h"

#include "platform/cp437.h"
#include "toolkit/output.h"

namespace {

// Parser states kept in AnsiScreen between calls, so a sequence split across two ansi_feed calls
// still parses; STRING lasts until BEL or ESC \, and OTHER swallows an escape's intermediate
// bytes.
enum : uint8_t { TEXT, ESCAPE, CSI, OTHER, STRING, STRING_ESCAPE };

constexpr uint8_t kGrey = 0x07;
constexpr int16_t kTabWidth = 8;

void clear(AnsiScreen* s) {
    win_clear(s->attr);
    s->row = s->col = 0;
}

// On the last row the window scrolls by one and the cursor row stays put.
void line_feed(AnsiScreen* s) {
    if (s->row + 1 < s->rows) {
        ++s->row;
        return;
    }
    win_scroll(1, 1);
}

void put(AnsiScreen* s, uint8_t ch) {
    win_put_char_at(s->row, s->col, s->attr, ch);
    // A caller's DOS terminal moves to the next line at once after the last
    // column.
    if (++s->col >= s->cols) {
        s->col = 0;
        line_feed(s);
    }
}

// The attribute byte as the cases below treat it: bits 0-2 foreground, 3 bright, 4-6 background, 7
// blink. Reverse (7) swaps the two colours and keeps bright and blink: 0x1E gives 0x08 | 0x60 |
// 0x01 = 0x69.
void select_graphic_rendition(AnsiScreen* s) {
    // A bare ESC[m counts as ESC[0m, a reset to grey.
    if (s->param_count == 0) s->params[s->param_count++] = 0;
    uint8_t a = s->attr;
    for (int16_t i = 0; i < s->param_count && i < 16; ++i) {
        int16_t p = s->params[i];
        if (p == 0) a = kGrey;
        else if (p == 1) a |= 0x08;
        else if (p == 5 || p == 6) a |= 0x80;
        else if (p == 7) a = static_cast<uint8_t>((a & 0x88) | (a & 0x07) << 4 | (a & 0x70) >> 4);
        else if (p == 22) a &= 0xF7;
        else if (p == 25) a &= 0x7F;
        else if (p >= 30 && p <= 37) a = static_cast<uint8_t>((a & 0xF8) | PC_ANSI_COLOUR[p - 30]);
        else if (p == 39) a = static_cast<uint8_t>((a & 0xF8) | (kGrey & 0x07));
        else if (p >= 40 && p <= 47) a = static_cast<uint8_t>((a & 0x8F) | PC_ANSI_COLOUR[p - 40] << 4);
        else if (p == 49) a &= 0x8F;
    }
    s->attr = a;
}

// Only SGR and exactly ESC[2J act; ESC[J, cursor moves and every other final are consumed and
// ignored.
void end_sequence(AnsiScreen* s, uint8_t final) {
    if (final == 'm') {
        select_graphic_rendition(s);
    } else if (final == 'J' && s->param_count == 1 && s->params[0] == 2) {
        clear(s);
    }
    s->state = TEXT;
}

}  // namespace

// Every field is reset first, so the screen is cleared with the attribute AnsiScreen{} starts
// with.
void ansi_start(AnsiScreen* s, int16_t rows, int16_t cols) {
    *s = AnsiScreen{};
    s->rows = rows;
    s->cols = cols;
    clear(s);
}

void ansi_feed(AnsiScreen* s, const char* bytes, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        uint8_t c = static_cast<uint8_t>(bytes[i]);
        switch (s->state) {
        case TEXT:
            if (c == 0x1B) s->state = ESCAPE;
            else if (c == '\r') s->col = 0;
            else if (c == '\n') line_feed(s);
            else if (c == '\b') s->col = s->col > 0 ? static_cast<int16_t>(s->col - 1) : 0;
            else if (c == '\t') {
                // At least one space is written, so a tab at column 8 moves to 16 and one at
                // column 5 writes three; a wrap to column 0 also ends the loop.
                do put(s, ' '); while (s->col % kTabWidth != 0);
            } else {
                put(s, c);
            }
            break;
        case ESCAPE:
            if (c == '[') {
                s->state = CSI;
                s->param_count = 0;
                // Zeroed so the first digit accumulates from zero, and an empty first parameter
                // reads as 0.
                s->params[0] = 0;
            } else if (c == ']' || c == 'P' || c == '_' || c == '^' || c == 'X') {
                // A string (a title, a device control), up to BEL or ESC \.
                s->state = STRING;
            } else {
                // A two-byte sequence, or the start of one we do not know.
                s->state = c >= 0x20 && c < 0x30 ? OTHER : TEXT;
            }
            break;
        case CSI:
            if (c >= '0' && c <= '9') {
                if (s->param_count == 0) s->param_count = 1;
                int16_t& p = s->params[s->param_count - 1];
                // Digits stop adding past 999: "12345" keeps 1234.
                p = static_cast<int16_t>(p > 999 ? p : p * 10 + (c - '0'));
            } else if (c == ';') {
                if (s->param_count == 0) s->param_count = 1;
                // After 17 parameters the last slot is reused, reset to 0 by each further ';'.
                if (s->param_count < 17) ++s->param_count;
                s->params[s->param_count - 1] = 0;
            } else if (c >= 0x40 && c <= 0x7E) {
                end_sequence(s, c);
            } else if (c < 0x20 || c > 0x7E) {
                // Not a sequence after all: dropped.
                s->state = TEXT;
            }
            break;
        case STRING:
            if (c == 0x07) s->state = TEXT;
            else if (c == 0x1B) s->state = STRING_ESCAPE;
            break;
        case STRING_ESCAPE:
            s->state = c == '\\' ? TEXT : STRING;
            break;
        default:
            // The intermediate bytes of an escape sequence, up to its final.
            if (c < 0x20 || c >= 0x30) s->state = TEXT;
            break;
        }
    }
}
