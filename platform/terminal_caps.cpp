// The terminfo side of the terminal front end. The curses headers define many
// short macros, so they stay inside this file.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/terminal_internal.h"

// Last: these define macros such as `buttons` and `lines`.
#include <curses.h>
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
    if (setupterm(nullptr, 1, &err) != OK) {
        std::fprintf(stderr, "%s: terminal type '%s' is not known here\n", prog, name);
        return false;
    }
    TermStrings& s = term.s;
    s.cup = cap("cup");
    if (s.cup.empty()) {
        std::fprintf(stderr, "%s: terminal type '%s' cannot place the cursor\n", prog, name);
        return false;
    }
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

std::string term_color(bool fg, int ansi) { return param(fg ? term.s.setaf : term.s.setab, ansi, 0); }

void term_load_keys(KeyDecoder* d) {
    struct Named {
        const char* name;
        uint16_t code;
    };
    static const Named keys[] = {
        {"kcuu1", 0x4800}, {"kcud1", 0x5000}, {"kcub1", 0x4B00}, {"kcuf1", 0x4D00},
        {"khome", 0x4700}, {"kend", 0x4F00},  {"kpp", 0x4900},   {"knp", 0x5100},
        {"kich1", 0x5200}, {"kdch1", 0x5300}, {"kcbt", 0x0F00},  {"kent", 0x1C0D},
        {"kb2", 0x4C00},   {"kf1", 0x3B00},   {"kf2", 0x3C00},   {"kf3", 0x3D00},
        {"kf4", 0x3E00},   {"kf5", 0x3F00},   {"kf6", 0x4000},   {"kf7", 0x4100},
        {"kf8", 0x4200},   {"kf9", 0x4300},   {"kf10", 0x4400},  {"kf11", 0x8500},
        {"kf12", 0x8600},  {"kUP5", 0x8D00},  {"kDN5", 0x9100},  {"kLFT5", 0x7300},
        {"kRIT5", 0x7400}, {"kHOM5", 0x7700}, {"kEND5", 0x7500}, {"kPRV5", 0x8400},
        {"kNXT5", 0x7600},
    };
    for (const Named& k : keys) {
        std::string v = cap(k.name);
        if (v.size() >= 2) keydec_add_string(d, v.c_str(), k.code);
    }
}
