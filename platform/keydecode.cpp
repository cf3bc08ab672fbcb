#include "platform/keydecode.h"

#include <algorithm>
#include <cstring>

#include "platform/cp437.h"

namespace {

constexpr unsigned char ESC = 0x1B;
// Longer CSI and SS3 sequences (counted from the Esc) are noise, not keys.
constexpr int CSI_MAX = 64, SS3_MAX = 16;
enum Skip { SKIP_NONE, SKIP_CSI, SKIP_SS3 };
constexpr int MOD_SHIFT = 1, MOD_ALT = 2, MOD_CTRL = 4;

// US-layout scan codes of the ASCII characters 0x20-0x7E.
constexpr uint8_t kScan[95] = {
    0x39,                                                        // space
    0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28, 0x0A, 0x0B, 0x09,  // ! " # $ % & ' ( ) *
    0x0D, 0x33, 0x0C, 0x34, 0x35,                                // + , - . /
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A,  // 0-9
    0x27, 0x27, 0x33, 0x0D, 0x34, 0x35, 0x03,                    // : ; < = > ? @
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24,  // A-J
    0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14,  // K-T
    0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,                          // U-Z
    0x1A, 0x2B, 0x1B, 0x07, 0x0C, 0x29,                          // [ \ ] ^ _ `
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24,  // a-j
    0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14,  // k-t
    0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,                          // u-z
    0x1A, 0x2B, 0x1B, 0x29,                                      // { | } ~
};

// Keys that are not characters, and the codes the BIOS gives for them plain,
// with Shift, with Ctrl and with Alt (0: the BIOS has no code, key dropped).
enum Special {
    SK_UP, SK_DOWN, SK_LEFT, SK_RIGHT, SK_HOME, SK_END, SK_PGUP, SK_PGDN,
    SK_INS, SK_DEL, SK_F1, SK_F2, SK_F3, SK_F4, SK_F5, SK_F6, SK_F7, SK_F8,
    SK_F9, SK_F10, SK_F11, SK_F12, SK_TAB, SK_ENTER, SK_ESC, SK_BKSP,
    SK_BEGIN, SK_KP_DOT, SK_KP_ENTER, SK_KP_STAR, SK_KP_PLUS, SK_KP_MINUS,
    SK_KP_SLASH, SK_KP_EQUAL, SK_KP_0,
    SK_NONE = SK_KP_0 + 10,
};

struct SpecialRow {
    uint16_t plain, shift, ctrl, alt;
};

constexpr SpecialRow kSpecial[SK_NONE] = {
    {0x4800, 0x4800, 0x8D00, 0x9800},  // up
    {0x5000, 0x5000, 0x9100, 0xA000},  // down
    {0x4B00, 0x4B00, 0x7300, 0x9B00},  // left
    {0x4D00, 0x4D00, 0x7400, 0x9D00},  // right
    {0x4700, 0x4700, 0x7700, 0x9700},  // home
    {0x4F00, 0x4F00, 0x7500, 0x9F00},  // end
    {0x4900, 0x4900, 0x8400, 0x9900},  // page up
    {0x5100, 0x5100, 0x7600, 0xA100},  // page down
    {0x5200, 0x5200, 0x9200, 0xA200},  // insert
    {0x5300, 0x5300, 0x9300, 0xA300},  // delete
    {0x3B00, 0x5400, 0x5E00, 0x6800},  // F1
    {0x3C00, 0x5500, 0x5F00, 0x6900},
    {0x3D00, 0x5600, 0x6000, 0x6A00},
    {0x3E00, 0x5700, 0x6100, 0x6B00},
    {0x3F00, 0x5800, 0x6200, 0x6C00},
    {0x4000, 0x5900, 0x6300, 0x6D00},
    {0x4100, 0x5A00, 0x6400, 0x6E00},
    {0x4200, 0x5B00, 0x6500, 0x6F00},
    {0x4300, 0x5C00, 0x6600, 0x7000},
    {0x4400, 0x5D00, 0x6700, 0x7100},  // F10
    {0x8500, 0x8700, 0x8900, 0x8B00},  // F11
    {0x8600, 0x8800, 0x8A00, 0x8C00},  // F12
    {0x0F09, 0x0F00, 0x9400, 0xA500},  // tab
    {0x1C0D, 0x1C0D, 0x1C0A, 0x1C00},  // enter
    {0x011B, 0x011B, 0x011B, 0x0100},  // esc
    {0x0E08, 0x0E08, 0x0E7F, 0x0E00},  // backspace
    {0x4C00, 0x4C00, 0x8F00, 0x0000},  // keypad 5 without num lock
    {0x532E, 0x532E, 0x0000, 0x0000},  // keypad .
    {0x1C0D, 0x1C0D, 0x1C0A, 0x1C00},  // keypad enter
    {0x372A, 0x372A, 0x9600, 0x3700},  // keypad *
    {0x4E2B, 0x4E2B, 0x9000, 0x4E00},  // keypad +
    {0x4A2D, 0x4A2D, 0x8E00, 0x4A00},  // keypad -
    {0x352F, 0x352F, 0x9500, 0xA400},  // keypad /
    {0x0D3D, 0x0D3D, 0x0000, 0x8300},  // keypad =
    {0x5230, 0x5230, 0, 0}, {0x4F31, 0x4F31, 0, 0}, {0x5032, 0x5032, 0, 0},
    {0x5133, 0x5133, 0, 0}, {0x4B34, 0x4B34, 0, 0}, {0x4C35, 0x4C35, 0, 0},
    {0x4D36, 0x4D36, 0, 0}, {0x4737, 0x4737, 0, 0}, {0x4838, 0x4838, 0, 0},
    {0x4939, 0x4939, 0, 0},
};

uint16_t special_code(int sk, int mods) {
    if (sk < 0 || sk >= SK_NONE) return 0;
    const SpecialRow& r = kSpecial[sk];
    if (mods & MOD_ALT) return r.alt;
    if (mods & MOD_CTRL) return r.ctrl;
    if (mods & MOD_SHIFT) return r.shift;
    return r.plain;
}

uint16_t make(uint8_t scan, uint8_t ch) { return static_cast<uint16_t>(scan << 8 | ch); }

// The character Shift gives on the US key of c (kitty reports the base key).
unsigned char shifted(unsigned char c) {
    static const char pairs[] = "1!2@3#4$5%6^7&8*9(0)-_=+[{]}\\|;:'\",<.>/?`~";
    if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 32);
    for (int i = 0; pairs[i]; i += 2)
        if (static_cast<unsigned char>(pairs[i]) == c) return static_cast<unsigned char>(pairs[i + 1]);
    return c;
}

uint16_t alt_code(unsigned char c) {
    if (c < 0x20 || c > 0x7E) return 0;
    uint8_t scan = kScan[c - 0x20];
    if (scan == 0x39) return 0x3920;
    // The number row: Alt-1 .. Alt-0, Alt-minus, Alt-equals are 0x78 .. 0x83.
    if (scan >= 0x02 && scan <= 0x0D) return make(static_cast<uint8_t>(scan + 0x76), 0);
    return make(scan, 0);
}

uint16_t ctrl_code(unsigned char c) {
    if (c < 0x20 || c > 0x7E) return 0;
    // Ctrl-J is how Ctrl-Enter is typed where the terminal cannot report it
    // (its byte LF); it stays Ctrl-Enter where the terminal names the key.
    if (c == 'j' || c == 'J') return 0x1C0A;
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
        return make(kScan[c - 0x20], static_cast<uint8_t>(c & 0x1F));
    switch (kScan[c - 0x20]) {
    case 0x1A: return 0x1A1B;  // [
    case 0x1B: return 0x1B1D;  // ]
    case 0x2B: return 0x2B1C;  // backslash
    case 0x03: return 0x0300;  // 2 @
    case 0x07: return 0x071E;  // 6 ^
    case 0x0C: return 0x0C1F;  // - _
    case 0x39: return 0x3920;  // space
    default: return 0;
    }
}

// A character typed with modifiers (kitty, modifyOtherKeys).
uint16_t char_code(uint32_t cp, int mods) {
    if (cp >= 0x80) {
        if (mods & (MOD_ALT | MOD_CTRL)) return 0;
        int c = cp437_from_unicode(static_cast<char32_t>(cp));
        return c >= 0x80 ? static_cast<uint16_t>(c) : 0;
    }
    if (cp < 0x20 || cp == 0x7F) return 0;
    auto c = static_cast<unsigned char>(cp);
    if (mods & MOD_ALT) return alt_code(c);
    if (mods & MOD_CTRL) return ctrl_code(c);
    if (mods & MOD_SHIFT) c = shifted(c);
    return keydec_ascii_code(c);
}

uint16_t byte_code(unsigned char b, unsigned char erase) {
    switch (b) {
    case 0x0D: return 0x1C0D;
    case 0x0A: return 0x1C0A;
    case 0x09: return 0x0F09;
    case 0x1B: return 0x011B;
    case 0x00: return 0x0300;
    case 0x1C: return 0x2B1C;
    case 0x1D: return 0x1B1D;
    case 0x1E: return 0x071E;
    case 0x1F: return 0x0C1F;
    default: break;
    }
    if (b == erase) return 0x0E08;
    if (b == 0x7F || b == 0x08) return 0x0E7F;
    if (b < 0x1B) return make(kScan['a' - 0x20 + b - 1], b);
    return keydec_ascii_code(b);
}

// xterm and kitty modifier parameter: 1 + bits (shift 1, alt 2, ctrl 4,
// meta 8 or 32). Caps and num lock (64, 128) do not count.
int mods_of(int param) {
    if (param < 2) return 0;
    int m = param - 1;
    int mods = 0;
    if (m & 1) mods |= MOD_SHIFT;
    if (m & (2 | 8 | 32)) mods |= MOD_ALT;
    if (m & 4) mods |= MOD_CTRL;
    return mods;
}

struct Params {
    int n;
    int v[8][4];  // up to 8 parameters of up to 4 colon-separated parts; -1 absent
};

void parse_params(const unsigned char* p, int len, Params* out) {
    for (auto& row : out->v)
        for (int& x : row) x = -1;
    out->n = 0;
    int pi = 0, si = 0;
    bool any = false;
    for (int i = 0; i < len; ++i) {
        unsigned char c = p[i];
        if (c >= '0' && c <= '9') {
            any = true;
            if (pi < 8 && si < 4) {
                int& x = out->v[pi][si];
                if (x < 0) x = 0;
                if (x < 100000000) x = x * 10 + (c - '0');
            }
        } else if (c == ';') {
            ++pi;
            si = 0;
            any = true;
        } else if (c == ':') {
            ++si;
            any = true;
        } else {
            break;  // intermediate bytes end the parameters
        }
    }
    out->n = any ? (pi < 8 ? pi + 1 : 8) : 0;
}

int val(const Params& p, int i, int part) { return (i < 8 && part < 4) ? p.v[i][part] : -1; }

void set_key(KeyEvent* ev, uint16_t code) {
    if (code == 0) return;
    ev->kind = KEYEV_KEY;
    ev->code = code;
}

// A key named by a character code (kitty CSI u, modifyOtherKeys).
void other_key(int code, int mods, KeyEvent* ev) {
    switch (code) {
    case 13: set_key(ev, special_code(SK_ENTER, mods)); return;
    case 9: set_key(ev, special_code(SK_TAB, mods)); return;
    case 27: set_key(ev, special_code(SK_ESC, mods)); return;
    case 8:
    case 127: set_key(ev, special_code(SK_BKSP, mods)); return;
    default: break;
    }
    // kitty's private-use codes of the keypad, KP_0 to KP_BEGIN.
    static const int kKeypad[] = {
        SK_KP_0, SK_KP_0 + 1, SK_KP_0 + 2, SK_KP_0 + 3, SK_KP_0 + 4, SK_KP_0 + 5,
        SK_KP_0 + 6, SK_KP_0 + 7, SK_KP_0 + 8, SK_KP_0 + 9, SK_KP_DOT, SK_KP_SLASH,
        SK_KP_STAR, SK_KP_MINUS, SK_KP_PLUS, SK_KP_ENTER, SK_KP_EQUAL, SK_NONE,
        SK_LEFT, SK_RIGHT, SK_UP, SK_DOWN, SK_PGUP, SK_PGDN, SK_HOME, SK_END,
        SK_INS, SK_DEL, SK_BEGIN,
    };
    if (code >= 57399 && code < 57399 + static_cast<int>(sizeof kKeypad / sizeof kKeypad[0])) {
        set_key(ev, special_code(kKeypad[code - 57399], mods));
        return;
    }
    if (code > 0 && code < 0x110000) set_key(ev, char_code(static_cast<uint32_t>(code), mods));
}

int tilde_key(int n) {
    switch (n) {
    case 1: case 7: return SK_HOME;
    case 2: return SK_INS;
    case 3: return SK_DEL;
    case 4: case 8: return SK_END;
    case 5: return SK_PGUP;
    case 6: return SK_PGDN;
    case 11: case 12: case 13: case 14: case 15: return SK_F1 + n - 11;
    case 17: case 18: case 19: case 20: case 21: return SK_F6 + n - 17;
    case 23: return SK_F11;
    case 24: return SK_F12;
    default: return SK_NONE;
    }
}

// Finals shared by CSI and SS3: cursor keys, Home/End, F1-F4.
int letter_key(unsigned char f) {
    switch (f) {
    case 'A': return SK_UP;
    case 'B': return SK_DOWN;
    case 'C': return SK_RIGHT;
    case 'D': return SK_LEFT;
    case 'H': return SK_HOME;
    case 'F': return SK_END;
    case 'E': return SK_BEGIN;
    case 'P': return SK_F1;
    case 'Q': return SK_F2;
    case 'R': return SK_F3;
    case 'S': return SK_F4;
    default: return SK_NONE;
    }
}

// Keypad keys in application mode (SS3 j..y, M, X).
int keypad_key(unsigned char f) {
    if (f >= 'p' && f <= 'y') return SK_KP_0 + (f - 'p');
    switch (f) {
    case 'j': return SK_KP_STAR;
    case 'k': return SK_KP_PLUS;
    case 'l': return SK_KP_DOT;  // the keypad comma of a VT220
    case 'm': return SK_KP_MINUS;
    case 'n': return SK_KP_DOT;
    case 'o': return SK_KP_SLASH;
    case 'M': return SK_KP_ENTER;
    case 'X': return SK_KP_EQUAL;
    default: return SK_NONE;
    }
}

int button_bit(int b) {
    switch (b & 3) {
    case 0: return 1;  // left
    case 1: return 4;  // middle
    case 2: return 2;  // right
    default: return 0;
    }
}

void mouse_event(KeyDecoder* d, int b, int x, int y, bool release, bool x10, KeyEvent* ev) {
    if (b < 0 || x < 1 || y < 1) return;  // a field missing: no report
    if (b & 64) {  // wheel: scrolls like the arrow keys
        if (!release) set_key(ev, (b & 1) ? 0x5000 : 0x4800);
        return;
    }
    if (b & 128) return;  // buttons beyond the third
    bool motion = (b & 32) != 0;
    int bit = button_bit(b);
    if ((b & 3) == 3 && (x10 || motion)) {
        d->buttons = 0;  // X10 release, or motion with no button down
    } else if (release) {
        d->buttons &= ~bit;
    } else {
        d->buttons |= bit;
    }
    ev->kind = KEYEV_MOUSE;
    ev->row = std::min(y, KEYDEC_CELL_MAX) - 1;
    ev->col = std::min(x, KEYDEC_CELL_MAX) - 1;
    ev->buttons = d->buttons;
    ev->motion = motion;
}

// CSI: ESC [ parameters intermediates final. Returns bytes used or 0.
int decode_csi(KeyDecoder* d, KeyEvent* ev) {
    const unsigned char* b = d->buf;
    int n = d->len;
    int i = 2;
    while (i < n && i < CSI_MAX && b[i] >= 0x20 && b[i] <= 0x3F) ++i;
    if (i == CSI_MAX) {  // too long: drop it all, whatever the reads bring next
        d->skip = SKIP_CSI;
        return i;
    }
    if (i == n) return 0;
    unsigned char fin = b[i];
    if (fin < 0x40 || fin > 0x7E) return i;  // cut short by another byte
    int used = i + 1;
    if (fin == 'M' && i == 2) {  // X10 mouse: three raw bytes follow
        if (n < 6) return 0;
        int cb = b[3] - 32, x = b[4] - 32, y = b[5] - 32;
        mouse_event(d, cb, x, y, false, true, ev);
        return 6;
    }
    unsigned char marker = 0;
    int s = 2;
    if (b[2] >= 0x3C && b[2] <= 0x3F) {
        marker = b[2];
        s = 3;
    }
    Params p;
    parse_params(b + s, i - s, &p);
    if (marker == '<') {
        if (fin == 'M' || fin == 'm')
            mouse_event(d, val(p, 0, 0), val(p, 1, 0), val(p, 2, 0), fin == 'm', false, ev);
        return used;
    }
    if (marker) return used;  // replies of the terminal
    int mods = mods_of(val(p, 1, 0));
    switch (fin) {
    case '~':
        if (val(p, 0, 0) == 27)
            other_key(val(p, 2, 0), mods, ev);
        else
            set_key(ev, special_code(tilde_key(val(p, 0, 0)), mods));
        break;
    case 'u':
        if (val(p, 1, 1) != 3) other_key(val(p, 0, 0), mods, ev);  // 3: release
        break;
    case 'Z':
        set_key(ev, special_code(SK_TAB, mods | MOD_SHIFT));
        break;
    case 'a': case 'b': case 'c': case 'd':  // rxvt Shift-arrows
        set_key(ev, special_code(letter_key(static_cast<unsigned char>(fin - 32)), MOD_SHIFT));
        break;
    default:
        set_key(ev, special_code(letter_key(fin), mods));
        break;
    }
    return used;
}

// SS3: ESC O [modifier] final.
int decode_ss3(KeyDecoder* d, KeyEvent* ev) {
    const unsigned char* b = d->buf;
    int n = d->len;
    int i = 2;
    while (i < n && i < SS3_MAX && b[i] >= 0x30 && b[i] <= 0x3F) ++i;
    if (i == SS3_MAX) {
        d->skip = SKIP_SS3;
        return i;
    }
    if (i == n) return 0;
    unsigned char fin = b[i];
    if (fin < 0x40 || fin > 0x7E) return i;
    Params p;
    parse_params(b + 2, i - 2, &p);
    int mods = mods_of(p.n >= 2 ? val(p, 1, 0) : val(p, 0, 0));
    int sk = letter_key(fin);
    if (sk == SK_NONE) sk = keypad_key(fin);
    if (fin >= 'a' && fin <= 'd') {  // rxvt Ctrl-arrows
        sk = letter_key(static_cast<unsigned char>(fin - 32));
        mods |= MOD_CTRL;
    }
    set_key(ev, special_code(sk, mods));
    return i + 1;
}

int decode_utf8(const unsigned char* b, int n, KeyEvent* ev) {
    unsigned char lead = b[0];
    int need = lead >= 0xF0 && lead < 0xF5 ? 4 : lead >= 0xE0 && lead < 0xF0 ? 3
             : lead >= 0xC2 && lead < 0xE0 ? 2 : 0;
    if (need == 0) return 1;
    for (int i = 1; i < need; ++i) {
        if (i >= n) return 0;
        if ((b[i] & 0xC0) != 0x80) return i;  // broken: drop what came so far
    }
    uint32_t cp = lead & (0x7F >> need);
    for (int i = 1; i < need; ++i) cp = cp << 6 | (b[i] & 0x3Fu);
    set_key(ev, char_code(cp, 0));
    return need;
}

// The terminal's own key strings: bytes used, 0 none, -1 a longer one may come.
int match_strings(const KeyDecoder* d, KeyEvent* ev) {
    bool partial = false;
    for (int i = 0; i < d->nstrings; ++i) {
        const KeyString& k = d->strings[i];
        int len = static_cast<int>(std::strlen(k.seq));
        if (d->len >= len) {
            if (std::memcmp(d->buf, k.seq, static_cast<size_t>(len)) == 0) {
                set_key(ev, k.code);
                return len;
            }
        } else if (std::memcmp(d->buf, k.seq, static_cast<size_t>(d->len)) == 0) {
            partial = true;
        }
    }
    return partial ? -1 : 0;
}

// The rest of a sequence too long for a key: its parameter bytes and its
// final byte. Returns the bytes dropped; another byte ends it and is input.
int skip_rest(KeyDecoder* d) {
    unsigned char lo = d->skip == SKIP_CSI ? 0x20 : 0x30;
    int i = 0;
    while (i < d->len && d->buf[i] >= lo && d->buf[i] <= 0x3F) ++i;
    if (i == d->len) return i;
    d->skip = SKIP_NONE;
    return d->buf[i] >= 0x40 && d->buf[i] <= 0x7E ? i + 1 : i;
}

int decode_one(KeyDecoder* d, KeyEvent* ev) {
    if (d->skip) {
        int dropped = skip_rest(d);
        if (dropped > 0) return dropped;
    }
    const unsigned char* b = d->buf;
    int m = match_strings(d, ev);
    if (m > 0) return m;
    if (m < 0) return 0;
    if (b[0] != ESC) {
        if (b[0] < 0x80) {
            set_key(ev, byte_code(b[0], d->erase));
            return 1;
        }
        return decode_utf8(b, d->len, ev);
    }
    if (d->len == 1) return 0;
    unsigned char c = b[1];
    if (c == '[') return decode_csi(d, ev);
    if (c == 'O') return decode_ss3(d, ev);
    if (c >= 0x20 && c < 0x7F) {
        set_key(ev, alt_code(c));
        return 2;
    }
    uint16_t alt = 0;
    if (c == 0x7F || c == 0x08) alt = special_code(SK_BKSP, MOD_ALT);
    if (c == 0x0D) alt = special_code(SK_ENTER, MOD_ALT);
    if (c == 0x09) alt = special_code(SK_TAB, MOD_ALT);
    if (alt) {
        set_key(ev, alt);
        return 2;
    }
    set_key(ev, 0x011B);  // Esc, then whatever follows on its own
    return 1;
}

// What waits is all there will be: take its start as typed keys.
int decode_forced(KeyDecoder* d, KeyEvent* ev) {
    const unsigned char* b = d->buf;
    if (b[0] == ESC) {
        if (d->len >= 2 && b[1] >= 0x20 && b[1] < 0x7F) {
            set_key(ev, alt_code(b[1]));
            return 2;
        }
        set_key(ev, 0x011B);
        return 1;
    }
    if (b[0] < 0x80) set_key(ev, byte_code(b[0], d->erase));
    return 1;
}

}  // namespace

uint16_t keydec_ascii_code(unsigned char c) {
    if (c < 0x20 || c > 0x7E) return 0;
    return make(kScan[c - 0x20], c);
}

void keydec_init(KeyDecoder* d, unsigned char erase) {
    std::memset(d, 0, sizeof *d);
    d->erase = erase;
}

bool keydec_add_string(KeyDecoder* d, const char* seq, uint16_t code) {
    if (!seq) return false;
    size_t len = std::strlen(seq);
    if (len < 2 || len >= KEYDEC_STRING_LEN || d->nstrings >= KEYDEC_MAX_STRINGS || code == 0)
        return false;
    KeyString& k = d->strings[d->nstrings++];
    std::memcpy(k.seq, seq, len + 1);
    k.code = code;
    return true;
}

int keydec_room(const KeyDecoder* d) { return KEYDEC_BUF - d->len; }

size_t keydec_feed(KeyDecoder* d, const unsigned char* bytes, size_t n) {
    size_t room = static_cast<size_t>(KEYDEC_BUF - d->len);
    if (n > room) n = room;
    std::memcpy(d->buf + d->len, bytes, n);
    d->len += static_cast<int>(n);
    return n;
}

bool keydec_next(KeyDecoder* d, KeyEvent* ev, bool timed_out) {
    while (d->len > 0) {
        *ev = KeyEvent{};
        int used = decode_one(d, ev);
        if (used == 0) {
            // Incomplete. A full buffer cannot grow, so it counts as timed out.
            if (!timed_out && d->len < KEYDEC_BUF) return false;
            *ev = KeyEvent{};
            used = decode_forced(d, ev);
        }
        std::memmove(d->buf, d->buf + used, static_cast<size_t>(d->len - used));
        d->len -= used;
        if (ev->kind != KEYEV_NONE) return true;
    }
    if (timed_out) d->skip = SKIP_NONE;  // quiet: what comes next is new input
    return false;
}

bool keydec_pending(const KeyDecoder* d) { return d->len > 0 || d->skip != SKIP_NONE; }
