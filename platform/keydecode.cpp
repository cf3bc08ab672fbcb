#include "platform/keydecode.h"

#include <algorithm>
#include <cstring>

#include "platform/cp437.h"
#include "platform/keycodes.h"

namespace {

constexpr unsigned char ESC = 0x1B;
// Longer CSI and SS3 sequences (counted from the Esc) are noise, not keys.
constexpr int CSI_MAX = 64, SS3_MAX = 16;
enum Skip { SKIP_NONE, SKIP_CSI, SKIP_SS3 };
constexpr int MOD_SHIFT = 1, MOD_ALT = 2, MOD_CTRL = 4;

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

// A function key's row: the BIOS moves it by Shift, Ctrl and Alt.
constexpr SpecialRow fn_row(int n) {
    return {key_fn(n), key_shift_fn(n), key_ctrl_fn(n), key_alt_fn(n)};
}

// A keypad digit with Num Lock: Shift, Ctrl and Alt leave it as it is or
// give nothing.
constexpr SpecialRow kp_digit(char digit) {
    uint16_t code = key_kp_digit(static_cast<unsigned char>(digit));
    return {code, code, 0, 0};
}

constexpr SpecialRow kSpecial[SK_NONE] = {
    {KEY_UP, KEY_UP, KEY_CTRL_UP, KEY_ALT_UP},
    {KEY_DOWN, KEY_DOWN, KEY_CTRL_DOWN, KEY_ALT_DOWN},
    {KEY_LEFT, KEY_LEFT, KEY_CTRL_LEFT, KEY_ALT_LEFT},
    {KEY_RIGHT, KEY_RIGHT, KEY_CTRL_RIGHT, KEY_ALT_RIGHT},
    {KEY_HOME, KEY_HOME, KEY_CTRL_HOME, KEY_ALT_HOME},
    {KEY_END, KEY_END, KEY_CTRL_END, KEY_ALT_END},
    {KEY_PGUP, KEY_PGUP, KEY_CTRL_PGUP, KEY_ALT_PGUP},
    {KEY_PGDN, KEY_PGDN, KEY_CTRL_PGDN, KEY_ALT_PGDN},
    {KEY_INS, KEY_INS, KEY_CTRL_INS, KEY_ALT_INS},
    {KEY_DEL, KEY_DEL, KEY_CTRL_DEL, KEY_ALT_DEL},
    fn_row(1), fn_row(2), fn_row(3), fn_row(4), fn_row(5), fn_row(6),
    fn_row(7), fn_row(8), fn_row(9), fn_row(10), fn_row(11), fn_row(12),
    {KEY_TAB, KEY_SHIFT_TAB, KEY_CTRL_TAB, KEY_ALT_TAB},
    {KEY_ENTER, KEY_ENTER, KEY_CTRL_ENTER, KEY_ALT_ENTER},
    {KEY_ESC, KEY_ESC, KEY_ESC, KEY_ALT_ESC},
    {KEY_BACKSPACE, KEY_BACKSPACE, KEY_CTRL_BACKSPACE, KEY_ALT_BACKSPACE},
    {KEY_KP_5, KEY_KP_5, KEY_CTRL_KP_5, 0},  // keypad 5 without Num Lock
    {KEY_KP_DOT, KEY_KP_DOT, 0, 0},
    {KEY_ENTER, KEY_ENTER, KEY_CTRL_ENTER, KEY_ALT_ENTER},  // keypad Enter
    {KEY_KP_STAR, KEY_KP_STAR, KEY_CTRL_KP_STAR, KEY_ALT_KP_STAR},
    {KEY_KP_PLUS, KEY_KP_PLUS, KEY_CTRL_KP_PLUS, KEY_ALT_KP_PLUS},
    {KEY_KP_MINUS, KEY_KP_MINUS, KEY_CTRL_KP_MINUS, KEY_ALT_KP_MINUS},
    {KEY_KP_SLASH, KEY_KP_SLASH, KEY_CTRL_KP_SLASH, KEY_ALT_KP_SLASH},
    {key_char('='), key_char('='), 0, key_alt('=')},  // keypad =
    kp_digit('0'), kp_digit('1'), kp_digit('2'), kp_digit('3'), kp_digit('4'),
    kp_digit('5'), kp_digit('6'), kp_digit('7'), kp_digit('8'), kp_digit('9'),
};

uint16_t special_code(int sk, int mods) {
    if (sk < 0 || sk >= SK_NONE) return 0;
    const SpecialRow& r = kSpecial[sk];
    if (mods & MOD_ALT) return r.alt;
    if (mods & MOD_CTRL) return r.ctrl;
    if (mods & MOD_SHIFT) return r.shift;
    return r.plain;
}

uint16_t alt_code(unsigned char c) {
    if (c < 0x20 || c > 0x7E) return 0;
    if (c == ' ') return KEY_SPACE;
    // Alt goes by the key, so Alt-! is Alt-1.
    return key_alt(key_unshifted(c));
}

uint16_t ctrl_code(unsigned char c) {
    if (c < 0x20 || c > 0x7E) return 0;
    // Ctrl-J is how Ctrl-Enter is typed where the terminal cannot report it
    // (its byte LF); it stays Ctrl-Enter where the terminal names the key.
    if (c == 'j' || c == 'J') return KEY_CTRL_ENTER;
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return key_ctrl(c);
    // The other keys that have a control byte, whichever of their two
    // characters was named.
    switch (key_scan_code(c)) {
    case key_scan_code('['): return key_ctrl('[');
    case key_scan_code(']'): return key_ctrl(']');
    case key_scan_code('\\'): return key_ctrl('\\');
    case key_scan_code('@'): return key_ctrl('@');
    case key_scan_code('^'): return key_ctrl('^');
    case key_scan_code('_'): return key_ctrl('_');
    case key_scan_code(' '): return KEY_SPACE;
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
    if (mods & MOD_SHIFT) c = key_shifted(c);
    return keydec_ascii_code(c);
}

uint16_t byte_code(unsigned char b, unsigned char erase) {
    switch (b) {
    case '\r': return KEY_ENTER;
    case '\n': return KEY_CTRL_ENTER;
    case '\t': return KEY_TAB;
    case ESC: return KEY_ESC;
    default: break;
    }
    if (b == erase) return KEY_BACKSPACE;
    if (b == 0x7F || b == '\b') return KEY_CTRL_BACKSPACE;
    // The control byte of @, A..Z, backslash, ], ^ and _.
    if (b < 0x20) return key_ctrl(static_cast<unsigned char>(b | 0x40));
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
        if (!release) set_key(ev, (b & 1) ? KEY_DOWN : KEY_UP);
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

// CSI: ESC [ parameters intermediates final, the n bytes at b. Returns bytes
// used or 0.
int decode_csi(KeyDecoder* d, const unsigned char* b, int n, KeyEvent* ev) {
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
    case '^': case '@':  // rxvt Ctrl and Ctrl+Shift with editing and function keys
        set_key(ev, special_code(tilde_key(val(p, 0, 0)), MOD_CTRL));
        break;
    default:
        set_key(ev, special_code(letter_key(fin), mods));
        break;
    }
    return used;
}

// SS3: ESC O [modifier] final, the n bytes at b.
int decode_ss3(KeyDecoder* d, const unsigned char* b, int n, KeyEvent* ev) {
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

int decode_utf8(const unsigned char* b, int n, bool meta_high, KeyEvent* ev) {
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
    uint16_t code = char_code(cp, 0);
    if (code == 0 && meta_high && cp >= 0x80 && cp <= 0xFF)
        code = alt_code(static_cast<unsigned char>(cp & 0x7F));
    set_key(ev, code);
    return need;
}

// rxvt's Shift with editing and function keys: ESC [ number $. Read as CSI,
// the $ would be an intermediate byte waiting for a final that never comes.
// Bytes used, or -1 when b is not that.
int decode_rxvt_shift(const unsigned char* b, int n, KeyEvent* ev) {
    int i = 2, number = 0;
    while (i < n && i < 5 && b[i] >= '0' && b[i] <= '9') number = number * 10 + (b[i++] - '0');
    if (i == 2 || i >= n || b[i] != '$') return -1;
    set_key(ev, special_code(tilde_key(number), MOD_SHIFT));
    return i + 1;
}

// The terminal's own key strings at b: bytes used, 0 none, -1 a longer one
// may come.
int match_strings(const KeyDecoder* d, const unsigned char* b, int n, KeyEvent* ev) {
    bool partial = false;
    for (int i = 0; i < d->nstrings; ++i) {
        const KeyString& k = d->strings[i];
        int len = static_cast<int>(std::strlen(k.seq));
        if (n >= len) {
            if (std::memcmp(b, k.seq, static_cast<size_t>(len)) == 0) {
                set_key(ev, k.code);
                return len;
            }
        } else if (std::memcmp(b, k.seq, static_cast<size_t>(n)) == 0) {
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

// A key sequence at b (one of the terminal's strings, CSI or SS3): bytes
// used, 0 while it may still grow, -1 when b starts none.
int decode_sequence(KeyDecoder* d, const unsigned char* b, int n, KeyEvent* ev) {
    int m = match_strings(d, b, n, ev);
    if (m > 0) return m;
    if (m < 0) return 0;
    if (b[0] != ESC) return -1;
    if (n == 1) return 0;
    if (b[1] == '[') {
        int r = decode_rxvt_shift(b, n, ev);
        return r > 0 ? r : decode_csi(d, b, n, ev);
    }
    if (b[1] == 'O') return decode_ss3(d, b, n, ev);
    return -1;
}

// The Alt form of a key read without Alt.
uint16_t alt_of(uint16_t code) {
    for (const SpecialRow& r : kSpecial)
        if (code == r.plain || code == r.shift || code == r.ctrl || code == r.alt) return r.alt;
    return alt_code(static_cast<unsigned char>(code & 0xFF));
}

// Esc, then a whole key sequence in the same breath: Alt with that key, as
// rxvt sends Alt-F4 or Alt-Up. Anything else after the Esc (a mouse report,
// a letter, an unknown sequence) leaves the Esc a key of its own.
int decode_esc_prefixed(KeyDecoder* d, KeyEvent* ev) {
    const unsigned char* rest = d->buf + 1;
    int n = d->len - 1;
    bool mouse = n >= 3 && rest[1] == '[' && (rest[2] == '<' || rest[2] == 'M');
    KeyEvent key;
    int used = mouse ? -1 : decode_sequence(d, rest, n, &key);
    if (used == 0) return 0;  // the rest may still come; the timeout decides
    if (used < 0 || key.kind != KEYEV_KEY) {
        set_key(ev, KEY_ESC);
        return 1;
    }
    set_key(ev, alt_of(key.code));
    return used + 1;
}

constexpr char PASTE_START[] = "\x1b[200~";
constexpr char PASTE_END[] = "\x1b[201~";
constexpr int PASTE_MARK_LEN = sizeof PASTE_START - 1;

// How much of marker the buffer's start holds: the whole marker, -1 for a
// start of it that more bytes may finish, 0 for none.
int marker_at(const KeyDecoder* d, const char* marker) {
    int n = std::min(d->len, PASTE_MARK_LEN);
    if (std::memcmp(d->buf, marker, static_cast<size_t>(n)) != 0) return 0;
    return n == PASTE_MARK_LEN ? n : -1;
}

// Inside a paste: the end marker, or text. A pasted line end or Esc must not
// act, so control bytes give nothing.
int decode_pasted(KeyDecoder* d, KeyEvent* ev) {
    int end = marker_at(d, PASTE_END);
    if (end > 0) d->in_paste = false;
    if (end != 0) return end < 0 ? 0 : end;
    unsigned char b = d->buf[0];
    int used = 1;
    // Pasted text is never read as Alt keys.
    if (b >= 0x80)
        used = decode_utf8(d->buf, d->len, false, ev);
    else if (b >= 0x20 && b < 0x7F)
        set_key(ev, keydec_ascii_code(b));
    ev->pasted = ev->kind == KEYEV_KEY;
    return used;
}

int decode_one(KeyDecoder* d, KeyEvent* ev) {
    if (d->in_paste) return decode_pasted(d, ev);
    int start = marker_at(d, PASTE_START);
    if (start > 0) {
        d->skip = SKIP_NONE;
        d->in_paste = true;
        return start;
    }
    if (d->skip) {
        int dropped = skip_rest(d);
        if (dropped > 0) return dropped;
    }
    const unsigned char* b = d->buf;
    int used = decode_sequence(d, b, d->len, ev);
    if (used >= 0) return used;
    if (b[0] != ESC) {
        if (b[0] < 0x80) {
            set_key(ev, byte_code(b[0], d->erase));
            return 1;
        }
        return decode_utf8(b, d->len, d->meta_high, ev);
    }
    unsigned char c = b[1];
    if (c == ESC) return decode_esc_prefixed(d, ev);
    if (c >= 0x20 && c < 0x7F) {
        set_key(ev, alt_code(c));
        return 2;
    }
    uint16_t alt = 0;
    if (c == 0x7F || c == '\b') alt = special_code(SK_BKSP, MOD_ALT);
    if (c == '\r') alt = special_code(SK_ENTER, MOD_ALT);
    if (c == '\t') alt = special_code(SK_TAB, MOD_ALT);
    if (alt) {
        set_key(ev, alt);
        return 2;
    }
    set_key(ev, KEY_ESC);  // Esc, then whatever follows on its own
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
        set_key(ev, KEY_ESC);
        return 1;
    }
    if (b[0] < 0x80) set_key(ev, byte_code(b[0], d->erase));
    return 1;
}

}  // namespace

uint16_t keydec_ascii_code(unsigned char c) {
    if (c < 0x20 || c > 0x7E) return 0;
    return key_char(c);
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
            // Incomplete. In a paste only more bytes decide (its text may
            // come slowly, and must never be taken as keys); elsewhere a
            // full buffer cannot grow, so it counts as timed out.
            if (d->in_paste || (!timed_out && d->len < KEYDEC_BUF)) return false;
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

bool keydec_pending(const KeyDecoder* d) {
    // What a paste leaves undecided waits for bytes, not for time.
    if (d->in_paste) return false;
    return d->len > 0 || d->skip != SKIP_NONE;
}
