// The key decoder's parser: bytes as they come, into key and mouse events.
// Its divisions, in order: control sequence parameters; mouse reports; CSI
// and SS3 sequences; UTF-8 characters; the terminal's own key strings and Esc
// as Alt; bracketed paste; the entry points of platform/keydecode.h. Which
// key each number or final byte names is in platform/keymap.cpp.
#include "platform/keydecode.h"

#include <algorithm>
#include <cstring>

#include "platform/internal/keymap.h"
#include "platform/keycodes.h"

namespace {

// Longer CSI and SS3 sequences (counted from the Esc) are noise, not keys.
constexpr int CSI_MAX = 64, SS3_MAX = 16;
enum Skip { SKIP_NONE, SKIP_CSI, SKIP_SS3 };

// Esc and [ (CSI) or O (SS3): where a sequence's own bytes start.
constexpr int INTRO_LEN = 2;

// A control sequence's bytes by their range: parameters 0x30-0x3F (0x3C-0x3F
// open a terminal's private ones), intermediates 0x20-0x2F, final 0x40-0x7E.
constexpr unsigned char INTERMEDIATE_FIRST = 0x20, PARAM_FIRST = 0x30, PRIVATE_FIRST = 0x3C,
                        PARAM_LAST = 0x3F, FINAL_FIRST = 0x40, FINAL_LAST = 0x7E;

bool is_final(unsigned char c) { return c >= FINAL_FIRST && c <= FINAL_LAST; }

// CSI 27 ; mods ; code ~ is xterm's modifyOtherKeys naming a key by number.
constexpr int MODIFY_OTHER_KEYS = 27;
// kitty's event type (CSI code ; mods : type u) of a key's release.
constexpr int KITTY_RELEASE = 3;

// The button byte of a mouse report: its low bits name the button (3: none
// held, X10's release), and flags mark motion, the wheel and buttons past the
// third. The X10 report adds 32 to each of its bytes to keep them printable.
constexpr int MOUSE_BUTTON = 3, MOUSE_NO_BUTTON = 3, MOUSE_MOTION = 32, MOUSE_WHEEL = 64,
              MOUSE_EXTRA = 128;
constexpr int X10_OFFSET = 32;
constexpr int X10_LEN = INTRO_LEN + 4;  // M and the three bytes

// rxvt's key numbers (CSI number $) run to two digits; three are read.
constexpr int RXVT_DIGITS = 3;

// Parameters past these counts are not kept, and a number stops growing once
// it reaches PARAM_CAP: no key needs more, and one more digit cannot overflow.
constexpr int PARAMS_MAX = 8, PARTS_MAX = 4, PARAM_CAP = 100000000;

struct Params {
    int n;
    int v[PARAMS_MAX][PARTS_MAX];  // colon-separated parts of each parameter; -1 absent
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
            if (pi < PARAMS_MAX && si < PARTS_MAX) {
                int& x = out->v[pi][si];
                if (x < 0) x = 0;
                if (x < PARAM_CAP) x = x * 10 + (c - '0');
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
    out->n = any ? (pi < PARAMS_MAX ? pi + 1 : PARAMS_MAX) : 0;
}

int val(const Params& p, int i, int part) { return (i < PARAMS_MAX && part < PARTS_MAX) ? p.v[i][part] : -1; }

void set_key(KeyEvent* ev, uint16_t code) {
    if (code == 0) return;
    ev->kind = KEYEV_KEY;
    ev->code = code;
}

int button_bit(int b) {
    switch (b & MOUSE_BUTTON) {
    case 0: return 1;  // left
    case 1: return 4;  // middle
    case 2: return 2;  // right
    default: return 0;
    }
}

void mouse_event(KeyDecoder* d, int b, int x, int y, bool release, bool x10, KeyEvent* ev) {
    if (b < 0 || x < 1 || y < 1) return;  // a field missing: no report
    if (b & MOUSE_WHEEL) {  // wheel: scrolls like the arrow keys
        if (!release) set_key(ev, (b & 1) ? KEY_DOWN : KEY_UP);
        return;
    }
    if (b & MOUSE_EXTRA) return;  // buttons beyond the third
    bool motion = (b & MOUSE_MOTION) != 0;
    int bit = button_bit(b);
    if ((b & MOUSE_BUTTON) == MOUSE_NO_BUTTON && (x10 || motion)) {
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
    int i = INTRO_LEN;
    while (i < n && i < CSI_MAX && b[i] >= INTERMEDIATE_FIRST && b[i] <= PARAM_LAST) ++i;
    if (i == CSI_MAX) {  // too long: drop it all, whatever the reads bring next
        d->skip = SKIP_CSI;
        return i;
    }
    if (i == n) return 0;
    unsigned char fin = b[i];
    if (!is_final(fin)) return i;  // cut short by another byte
    int used = i + 1;
    if (fin == 'M' && i == INTRO_LEN) {  // X10 mouse: three raw bytes follow
        if (n < X10_LEN) return 0;
        const unsigned char* r = b + i + 1;
        mouse_event(d, r[0] - X10_OFFSET, r[1] - X10_OFFSET, r[2] - X10_OFFSET, false, true, ev);
        return X10_LEN;
    }
    unsigned char marker = 0;
    int s = INTRO_LEN;
    if (b[s] >= PRIVATE_FIRST && b[s] <= PARAM_LAST) {
        marker = b[s];
        s = INTRO_LEN + 1;
    }
    Params p;
    parse_params(b + s, i - s, &p);
    if (marker == '<') {
        if (fin == 'M' || fin == 'm')
            mouse_event(d, val(p, 0, 0), val(p, 1, 0), val(p, 2, 0), fin == 'm', false, ev);
        return used;
    }
    if (marker) return used;  // replies of the terminal
    int mods = keymap_mods(val(p, 1, 0));
    switch (fin) {
    case '~':
        if (val(p, 0, 0) == MODIFY_OTHER_KEYS)
            set_key(ev, keymap_numbered(val(p, 2, 0), mods));
        else
            set_key(ev, keymap_special(keymap_tilde(val(p, 0, 0)), mods));
        break;
    case 'u':
        if (val(p, 1, 1) != KITTY_RELEASE) set_key(ev, keymap_numbered(val(p, 0, 0), mods));
        break;
    case 'Z':
        set_key(ev, keymap_special(SK_TAB, mods | MOD_SHIFT));
        break;
    case 'a': case 'b': case 'c': case 'd':  // rxvt Shift-arrows
        set_key(ev, keymap_special(keymap_letter(static_cast<unsigned char>(fin - 'a' + 'A')), MOD_SHIFT));
        break;
    case '^': case '@':  // rxvt Ctrl and Ctrl+Shift with editing and function keys
        set_key(ev, keymap_special(keymap_tilde(val(p, 0, 0)), MOD_CTRL));
        break;
    default:
        set_key(ev, keymap_special(keymap_letter(fin), mods));
        break;
    }
    return used;
}

// SS3: ESC O [modifier] final, the n bytes at b.
int decode_ss3(KeyDecoder* d, const unsigned char* b, int n, KeyEvent* ev) {
    int i = INTRO_LEN;
    while (i < n && i < SS3_MAX && b[i] >= PARAM_FIRST && b[i] <= PARAM_LAST) ++i;
    if (i == SS3_MAX) {
        d->skip = SKIP_SS3;
        return i;
    }
    if (i == n) return 0;
    unsigned char fin = b[i];
    if (!is_final(fin)) return i;
    Params p;
    parse_params(b + INTRO_LEN, i - INTRO_LEN, &p);
    int mods = keymap_mods(p.n >= 2 ? val(p, 1, 0) : val(p, 0, 0));
    int sk = keymap_letter(fin);
    if (sk == SK_NONE) sk = keymap_keypad(fin);
    if (fin >= 'a' && fin <= 'd') {  // rxvt Ctrl-arrows
        sk = keymap_letter(static_cast<unsigned char>(fin - 'a' + 'A'));
        mods |= MOD_CTRL;
    }
    set_key(ev, keymap_special(sk, mods));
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
    uint16_t code = keymap_char(cp, 0);
    if (code == 0 && meta_high && cp >= 0x80 && cp <= 0xFF)
        code = keymap_alt(static_cast<unsigned char>(cp & 0x7F));
    set_key(ev, code);
    return need;
}

// rxvt's Shift with editing and function keys: ESC [ number $. Read as CSI,
// the $ would be an intermediate byte waiting for a final that never comes.
// Bytes used, or -1 when b is not that.
int decode_rxvt_shift(const unsigned char* b, int n, KeyEvent* ev) {
    int i = INTRO_LEN, number = 0;
    while (i < n && i < INTRO_LEN + RXVT_DIGITS && b[i] >= '0' && b[i] <= '9')
        number = number * 10 + (b[i++] - '0');
    if (i == INTRO_LEN || i >= n || b[i] != '$') return -1;
    set_key(ev, keymap_special(keymap_tilde(number), MOD_SHIFT));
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
    unsigned char lo = d->skip == SKIP_CSI ? INTERMEDIATE_FIRST : PARAM_FIRST;
    int i = 0;
    while (i < d->len && d->buf[i] >= lo && d->buf[i] <= PARAM_LAST) ++i;
    if (i == d->len) return i;
    d->skip = SKIP_NONE;
    return is_final(d->buf[i]) ? i + 1 : i;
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
    set_key(ev, keymap_alt_of(key.code));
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
            set_key(ev, keymap_byte(b[0], d->erase));
            return 1;
        }
        return decode_utf8(b, d->len, d->meta_high, ev);
    }
    unsigned char c = b[1];
    if (c == ESC) return decode_esc_prefixed(d, ev);
    if (c >= 0x20 && c < 0x7F) {
        set_key(ev, keymap_alt(c));
        return 2;
    }
    uint16_t alt = 0;
    if (c == DEL || c == '\b') alt = keymap_special(SK_BKSP, MOD_ALT);
    if (c == '\r') alt = keymap_special(SK_ENTER, MOD_ALT);
    if (c == '\t') alt = keymap_special(SK_TAB, MOD_ALT);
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
            set_key(ev, keymap_alt(b[1]));
            return 2;
        }
        set_key(ev, KEY_ESC);
        return 1;
    }
    if (b[0] < 0x80) set_key(ev, keymap_byte(b[0], d->erase));
    return 1;
}

}  // namespace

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
