// The terminfo side of the terminal front end. term.h defines many short
// macros, so it stays inside this file; curses.h is not needed and its KEY_*
// macros would clash with the PC's key names.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/internal/terminal_internal.h"
#include "platform/keycodes.h"

// Last: it defines macros such as `buttons` and `lines`.
#include <term.h>

namespace {

// A string capability without its $<..> padding (a terminal emulator needs
// no delays); empty when the terminal has none.
std::string cap(const char* name) {
    char* v = tigetstr(name);
    if (v == nullptr || v == reinterpret_cast<char*>(-1)) return {};
    std::string r;
    for (const char* p = v; *p; ++p) {
        if (p[0] == '$' && p[1] == '<') {
            const char* e = std::strchr(p, '>');
            if (e) {
                p = e;
                continue;
            }
        }
        r += *p;
    }
    return r;
}

std::string param(const std::string& fmt, int a, int b) {
    if (fmt.empty()) return {};
    char* r = tiparm(fmt.c_str(), a, b);
    return r ? std::string(r) : std::string();
}

bool flag(const char* name) { return tigetflag(name) > 0; }

// rxvt-unicode takes DECSCUSR (since 9.21) though its description does not
// say so.
constexpr const char* kDecscusr = "\x1b[%p1%d q";
bool takes_decscusr_unsaid(const char* term_name) {
    return std::strncmp(term_name, "rxvt-unicode", 12) == 0;
}

// Function keys past F12 in a description are F1..F12 with modifiers, laid
// out one of two ways. xterm's, which st, kitty and tmux follow, gives each
// modifier twelve: kf13-24 Shift, kf25-36 Ctrl, kf37-48 Ctrl+Shift, kf49-60
// Alt, kf61-63 Alt+Shift. rxvt's and the Linux console's start at Shift-F3,
// since their Shift-F1 and Shift-F2 send F11 and F12: kf13-22 Shift-F3..F12,
// kf23-34 Ctrl-F1..F12, kf35-44 Ctrl+Shift-F3..F12. The BIOS has no
// Ctrl+Shift or Alt+Shift codes: Ctrl and Alt win, as in the decoder.
uint16_t modified_fn(int n, bool xterm_layout) {
    if (xterm_layout) {
        int f = (n - 13) % 12 + 1;
        switch ((n - 13) / 12) {
        case 0: return key_shift_fn(f);
        case 1: case 2: return key_ctrl_fn(f);
        default: return key_alt_fn(f);
        }
    }
    if (n <= 22) return key_shift_fn(n - 10);
    if (n <= 34) return key_ctrl_fn(n - 22);
    if (n <= 44) return key_ctrl_fn(n - 32);
    return 0;
}

}  // namespace

bool term_load_strings(const char* prog) {
    int err = 0;
    const char* name = std::getenv("TERM");
    if (name == nullptr || *name == 0) {
        std::fprintf(stderr, "%s: TERM is not set, so the terminal type is unknown\n", prog);
        return false;
    }
    // setupterm loads a new description beside any earlier one and forgets
    // that: give back the one an earlier open (or failed open) loaded.
    if (cur_term != nullptr) del_curterm(cur_term);
    if (setupterm(nullptr, 1, &err) != 0) {  // curses.h calls 0 OK
        std::fprintf(stderr, "%s: terminal type '%s' is not known here\n", prog, name);
        return false;
    }
    TermStrings& s = term.s;
    s.cup = cap("cup");
    if (s.cup.empty()) {
        std::fprintf(stderr, "%s: terminal type '%s' cannot place the cursor\n", prog, name);
        return false;
    }
    s.home = cap("home");
    s.smcup = cap("smcup");
    s.rmcup = cap("rmcup");
    s.smkx = cap("smkx");
    s.rmkx = cap("rmkx");
    s.civis = cap("civis");
    s.cnorm = cap("cnorm");
    s.cvvis = cap("cvvis");
    s.clear = cap("clear");
    s.sgr0 = cap("sgr0");
    s.bold = cap("bold");
    s.blink = cap("blink");
    s.rev = cap("rev");
    s.smul = cap("smul");
    s.smacs = cap("smacs");
    s.rmacs = cap("rmacs");
    s.enacs = cap("enacs");
    s.acsc = cap("acsc");
    s.ss = cap("Ss");
    if (s.ss.empty() && takes_decscusr_unsaid(name)) s.ss = kDecscusr;
    s.se = cap("Se");
    s.setaf = cap("setaf");
    s.setab = cap("setab");
    s.auto_wrap_glitch = flag("am") && !flag("xenl");
    return true;
}

int term_colors() {
    int n = tigetnum("colors");
    return n > 0 ? n : 0;
}

std::string term_cup(int row, int col) { return param(term.s.cup, row, col); }

std::string term_cursor_style(int style) { return param(term.s.ss, style, 0); }

// Not Se first: xterm's and tmux's descriptions make it a steady block,
// which would replace a bar or blinking cursor the user chose.
std::string term_cursor_style_reset() { return term.s.ss.empty() ? term.s.se : term_cursor_style(DECSCUSR_DEFAULT); }

std::string term_color(bool fg, int ansi) { return param(fg ? term.s.setaf : term.s.setab, ansi, 0); }

void term_load_keys(KeyDecoder* d) {
    struct Named {
        const char* name;
        uint16_t code;
    };
    static const Named keys[] = {
        {"kcuu1", KEY_UP},         {"kcud1", KEY_DOWN},         {"kcub1", KEY_LEFT},
        {"kcuf1", KEY_RIGHT},      {"khome", KEY_HOME},         {"kend", KEY_END},
        {"kpp", KEY_PGUP},         {"knp", KEY_PGDN},           {"kich1", KEY_INS},
        {"kdch1", KEY_DEL},        {"kcbt", KEY_SHIFT_TAB},     {"kent", KEY_ENTER},
        {"kb2", KEY_KP_5},         {"kf1", KEY_F1},             {"kf2", KEY_F2},
        {"kf3", KEY_F3},           {"kf4", KEY_F4},             {"kf5", KEY_F5},
        {"kf6", KEY_F6},           {"kf7", KEY_F7},             {"kf8", KEY_F8},
        {"kf9", KEY_F9},           {"kf10", KEY_F10},           {"kf11", KEY_F11},
        {"kf12", KEY_F12},         {"kUP5", KEY_CTRL_UP},       {"kDN5", KEY_CTRL_DOWN},
        {"kLFT5", KEY_CTRL_LEFT},  {"kRIT5", KEY_CTRL_RIGHT},   {"kHOM5", KEY_CTRL_HOME},
        {"kEND5", KEY_CTRL_END},   {"kPRV5", KEY_CTRL_PGUP},    {"kNXT5", KEY_CTRL_PGDN},
    };
    d->meta_high = flag("km");
    for (const Named& k : keys) {
        std::string v = cap(k.name);
        if (v.size() >= 2) keydec_add_string(d, v.c_str(), k.code);
    }
    // xterm's layout is the one whose strings carry a modifier (CSI 1;2P).
    bool xterm_layout = cap("kf13").find(';') != std::string::npos;
    for (int n = 13; n <= 63; ++n) {
        char name[8];
        std::snprintf(name, sizeof name, "kf%d", n);
        std::string v = cap(name);
        uint16_t code = modified_fn(n, xterm_layout);
        if (v.size() >= 2 && code != 0) keydec_add_string(d, v.c_str(), code);
    }
}

bool term_load_keys_of(const char* name, KeyDecoder* d) {
    TERMINAL* in_use = cur_term;
    int err = 0;
    bool known = setupterm(name, 1, &err) == 0;
    if (known) {
        term_load_keys(d);
        del_curterm(cur_term);
    }
    set_curterm(in_use);
    return known;
}
