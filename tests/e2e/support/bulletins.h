// What quillet is expected to write, and running it with the clock frozen.
// Header only: the program's path comes from the test executable's build.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/support/process.h"

inline std::string settings_text(const std::string& ansi, const std::string& ascii, const std::string& tags,
                          const std::string& clear = "YES") {
    return settings_file({"Ada Quill", "The Inkwell BBS", "Call again!", ansi, ascii, tags, clear});
}

// Runs quillet in dir with the clock standing at `when` (UTC), under the
// commands in `prefix` (setpriv, prlimit) when given, and ends it after
// timeout_ms.
#ifndef LIBFAKETIME
#error "libfaketime.so.1 was not found: install Debian's faketime package"
#endif

// How quillet is run in dir: with its own limit, no QUILLET from outside
// unless env sets one, and the sanitizer runtime content not to be loaded first.
inline RunOptions quillet_run_options(const std::string& dir, int timeout_ms = 60000,
                                      std::vector<std::string> env = {}) {
    RunOptions o;
    o.cwd = dir;
    o.timeout_ms = timeout_ms;
    o.set_env = std::move(env);
    // The sanitizer runtime must otherwise come first among the libraries.
    o.set_env.push_back("ASAN_OPTIONS=verify_asan_link_order=0");
    bool has_quillet = false;
    for (const auto& e : o.set_env) has_quillet = has_quillet || e.rfind("QUILLET=", 0) == 0;
    if (!has_quillet) o.unset_env.push_back("QUILLET");
    return o;
}

inline RunResult quillet_under(const std::vector<std::string>& prefix, const std::string& dir,
                               const std::string& when, std::vector<std::string> env = {},
                               int timeout_ms = 60000, const std::vector<std::string>& args = {}) {
    RunOptions o = quillet_run_options(dir, timeout_ms, std::move(env));
    o.set_env.push_back("TZ=UTC");
    // Preloaded into quillet alone, after any prefix has changed user or
    // limits; a FAKETIME without '@' makes the clock stand still at `when`.
    std::vector<std::string> argv = prefix;
    for (const char* a : {"env", "LD_PRELOAD=" LIBFAKETIME}) argv.push_back(a);
    argv.push_back("FAKETIME=" + when);
    argv.push_back(QUILLET_BIN);
    argv.insert(argv.end(), args.begin(), args.end());
    return run_program(argv, o);
}

inline RunResult quillet_at(const std::string& dir, const std::string& when, std::vector<std::string> env = {}) {
    return quillet_under({}, dir, when, std::move(env));
}

// What a failed run writes to standard error: its message, the bell, and a
// line naming the file (or the settings line) and the reason.
inline std::string failure_text(const std::string& message, const std::string& where, const std::string& reason) {
    return message + "\n\aquillet: " + where + ": " + reason + "\n";
}

struct Frame {
    unsigned char tl, h, tr, v, bl, br;
};
inline const Frame kFrames[9] = {
    {0xDA, 0xC4, 0xBF, 0xB3, 0xC0, 0xD9}, {0xC9, 0xCD, 0xBB, 0xBA, 0xC8, 0xBC},
    {0xD6, 0xC4, 0xB7, 0xBA, 0xD3, 0xBD}, {0xD5, 0xCD, 0xB8, 0xB3, 0xD4, 0xBE},
    {0xB0, 0xB0, 0xB0, 0xB0, 0xB0, 0xB0}, {0xB1, 0xB1, 0xB1, 0xB1, 0xB1, 0xB1},
    {0xB2, 0xB2, 0xB2, 0xB2, 0xB2, 0xB2}, {0xDB, 0xDB, 0xDB, 0xDB, 0xDB, 0xDB},
    {0xDB, 0xDF, 0xDB, 0xDB, 0xDF, 0xDF},
};

inline std::string row(unsigned char a, unsigned char fill, unsigned char b) {
    return std::string(1, static_cast<char>(a)) + std::string(76, static_cast<char>(fill)) +
           std::string(1, static_cast<char>(b));
}

inline std::string centred(const Frame& f, const std::string& text) {
    std::string shown = text.substr(0, 76);
    size_t free_cols = 76 - shown.size();
    return std::string(1, static_cast<char>(f.v)) + std::string(free_cols - free_cols / 2, ' ') + shown +
           std::string(free_cols / 2, ' ') + std::string(1, static_cast<char>(f.v));
}

inline std::string expected_plain(int style, const std::string& tag) {
    const Frame& f = kFrames[style];
    return dos("\n Quillet version 1.21, 'The Rar Ozod Odavuvara'\n          Sysop: Ada Quill\n\n\n"
               " The Inkwell BBS\n\n"
               " " + row(f.tl, f.h, f.tr) + "\n " + row(f.v, ' ', f.v) + "\n " + centred(f, tag) +
               "\n " + row(f.v, ' ', f.v) + "\n " + row(f.bl, f.h, f.br) + "\n\n Call again!\n\n");
}

inline std::string expected_ansi(int style, const std::string& tag, bool clear) {
    const Frame& f = kFrames[style];
    const std::string cyan = "\x1b[0;1;36m ";
    return dos(std::string(clear ? "\x1b[2J" : "") +
               "\x1b[0m\x1b[0;1;33m Quillet version 1.21, 'The Rar Ozod Odavuvara'\n"
               "\x1b[0;1;35m          Sysop: \x1b[0;1;31mAda Quill\n\n\n"
               "\x1b[0;1;32m The Inkwell BBS\n\n" +
               cyan + row(f.tl, f.h, f.tr) + "\n" + cyan + row(f.v, ' ', f.v) + "\n" + cyan +
               centred(f, tag) + "\n" + cyan + row(f.v, ' ', f.v) + "\n" + cyan + row(f.bl, f.h, f.br) +
               "\n\n\x1b[0;1;32m Call again!\n\x1b[0m\n");
}

