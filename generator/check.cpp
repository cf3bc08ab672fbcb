#include "generator/check.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "generator/bulletin.h"
#include "generator/frames.h"
#include "generator/run.h"
#include "settings/settings.h"
#include "textfile/textfile.h"

namespace {

// A bulletin line starts with one blank; a line reaching the 80th column
// makes a caller's terminal wrap, so 79 columns are safe.
constexpr int kSafeColumns = 79;
constexpr int kTagColumns = FRAME_WIDTH - 2;
// What the bulletins put before the sysop's name.
constexpr const char* kSysopLabel = "          Sysop: ";

// A run's steps that can fail, in the order it takes them.
enum RunStep { STEP_SETTINGS, STEP_TAG_LINES, STEP_ANSI, STEP_PLAIN, STEP_NONE };

struct Report {
    FILE* out = nullptr;
    std::string settings_path;      // as resolved, for messages
    RunStep failed = STEP_NONE;     // the first step a run would fail at
    std::vector<std::string> problems;  // told after the values, one a line
};

// The message, ending in a newline and a bell, that a run stops with.
const char* run_message(RunStep step) {
    switch (step) {
    case STEP_SETTINGS: return SETTINGS_READ_ERROR;
    case STEP_TAG_LINES: return GEN_TAGS_OPEN_ERROR;
    case STEP_ANSI:
    case STEP_PLAIN: return GEN_WRITE_ERROR;
    case STEP_NONE: break;
    }
    return "";
}

void problem(Report* rep, const std::string& file, const std::string& reason, RunStep step) {
    rep->problems.push_back("error: " + file + ": " + reason);
    if (step < rep->failed) rep->failed = step;
}

void warning(Report* rep, const std::string& file, const std::string& reason) {
    rep->problems.push_back("warning: " + file + ": " + reason);
}

std::string line_of_settings(const Report* rep, int line) {
    return rep->settings_path + " line " + std::to_string(line);
}

// The path as a run opens it: relative paths start at the current directory.
std::string resolved(const std::string& path) {
    if (path.empty() || path[0] == '/') return path;
    char* cwd = getcwd(nullptr, 0);
    if (cwd == nullptr) return path;
    std::string dir = cwd;
    std::free(cwd);
    return (dir == "/" ? dir : dir + "/") + path;
}

std::string quoted(const std::string& s) {
    if (s.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_./+-") ==
        std::string::npos) {
        return s;
    }
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

std::string convert_hint(const std::string& path) {
    return "convert it with: iconv -f UTF-8 -t CP437//TRANSLIT " + quoted(path) + " > " + quoted(path + ".cp437");
}

std::string plural(int64_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Empty when path can be read as a text file, else the reason it cannot.
std::string unreadable_reason(const std::string& path) {
    if (path.empty()) return "no file is named";
    TextReader* r = new TextReader;
    errno = 0;
    bool ok = text_open_read(r, path.c_str());
    int err = errno;
    if (ok) text_close(r);
    delete r;
    if (ok) return "";
    struct stat st {};
    if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        if (S_ISDIR(st.st_mode)) err = EISDIR;
        else return "cannot be read: not a plain file (a pipe or a device)";
    }
    return std::string("cannot be read: ") + std::strerror(err != 0 ? err : EINVAL);
}

const char* source_text(SettingsSource source) {
    switch (source) {
    case SETTINGS_FROM_CURRENT_DIR: return "found in the current directory";
    case SETTINGS_FROM_QUILLET: return "named by QUILLET, as the current directory has no readable QUILLET.CFG";
    case SETTINGS_BARE_NAME: break;
    }
    return "the bare name, as the current directory has no readable QUILLET.CFG and QUILLET is not set";
}

// A value of lines 1 to 3 as the bulletins show it: one blank or the Sysop
// label before it, the newline of its line after it.
void show_text_value(Report* rep, const char* label, int line, const char* value, const char* what,
                     int width) {
    std::string text = value;
    if (!text.empty() && text.back() == '\n') text.pop_back();
    std::fprintf(rep->out, "%-16s%s\n", label, text.c_str());
    TextLook look;
    gen_look_start(&look, width);
    gen_look_feed(&look, text.data(), text.size());
    gen_look_end(&look);
    if (look.wide_lines > 0) {
        warning(rep, line_of_settings(rep, line),
                std::string(what) + " has " + std::to_string(text.size()) + " characters; more than " +
                    std::to_string(width) + " wrap on an 80-column screen");
    }
    // Only the first line can begin the file with a byte-order mark.
    if (look.byte_order_mark && line == 1) {
        warning(rep, rep->settings_path,
                "begins with a UTF-8 byte-order mark, which shows as code page 437 graphics; " +
                    convert_hint(rep->settings_path));
    }
    if (look.utf8_lines > 0 || (look.byte_order_mark && line != 1)) {
        warning(rep, line_of_settings(rep, line),
                std::string(what) + " looks like UTF-8 and will show as code page 437 graphics; " +
                    convert_hint(rep->settings_path));
    }
}

void check_bulletin(Report* rep, const char* label, int line, const char* path, const char* what, RunStep step) {
    std::string full = resolved(path);
    if (full.empty()) {
        std::fprintf(rep->out, "%-16s(none)\n", label);
        problem(rep, line_of_settings(rep, line), std::string("no ") + what + " is named", step);
        return;
    }
    int err = gen_probe_write(path);
    if (err == 0) {
        std::fprintf(rep->out, "%-16s%s (can be written)\n", label, full.c_str());
        return;
    }
    std::fprintf(rep->out, "%-16s%s (cannot be written: %s)\n", label, full.c_str(), std::strerror(err));
    problem(rep, full, std::string("cannot be written: ") + std::strerror(err), step);
}

void look_at_tag_lines(Report* rep, const std::string& full, const TextLook& look, int64_t pieces) {
    if (pieces == 0) warning(rep, full, "holds no tag lines: the frame will be empty");
    if (look.wide_lines > 0) {
        warning(rep, full,
                plural(look.wide_lines, "line is", "lines are") + " longer than the frame's " +
                    std::to_string(kTagColumns) + " characters, which is all it shows (the first: line " +
                    std::to_string(look.first_wide) + ", " + std::to_string(look.first_wide_length) +
                    " characters)");
    }
    if (look.tab_lines > 0) {
        warning(rep, full,
                plural(look.tab_lines, "line holds", "lines hold") +
                    " tabs, which break the frame (the first: line " + std::to_string(look.first_tab) + ")");
    }
    if (look.byte_order_mark) {
        warning(rep, full,
                "begins with a UTF-8 byte-order mark, which shows as code page 437 graphics; " +
                    convert_hint(full));
    }
    if (look.utf8_lines > 0) {
        warning(rep, full,
                plural(look.utf8_lines, "line looks", "lines look") +
                    " like UTF-8 and will show as code page 437 graphics (the first: line " +
                    std::to_string(look.first_utf8) + "); " + convert_hint(full));
    }
}

void check_tag_file(Report* rep, const char* path) {
    std::string full = resolved(path);
    std::string why = unreadable_reason(path);
    if (!why.empty()) {
        std::fprintf(rep->out, "%-16s%s (%s)\n", "Tag line file:", full.empty() ? "(none)" : full.c_str(),
                     why.c_str());
        problem(rep, full.empty() ? line_of_settings(rep, 6) : full, why, STEP_TAG_LINES);
        return;
    }
    TextLook look;
    gen_look_start(&look, kTagColumns);
    TextReader* r = new TextReader;
    if (text_open_read(r, path)) {
        char piece[GEN_PIECE_MAX + 1];
        size_t n;
        while ((n = text_read_piece(r, piece, GEN_PIECE_MAX)) > 0) gen_look_feed(&look, piece, n);
        text_close(r);
    }
    delete r;
    gen_look_end(&look);
    int32_t pieces = gen_count_lines(path);
    std::fprintf(rep->out, "%-16s%s (%s, %s)\n", "Tag line file:", full.c_str(),
                 plural(look.lines, "line", "lines").c_str(), plural(pieces, "piece", "pieces").c_str());
    look_at_tag_lines(rep, full, look, pieces);
}

}  // namespace

int gen_check(FILE* out) {
    Report rep;
    rep.out = out;
    SettingsSource source;
    std::string path = settings_find(&source);
    rep.settings_path = resolved(path);
    std::fprintf(out, "%-16s%s (%s)\n", "Settings file:", rep.settings_path.c_str(), source_text(source));
    std::string why = unreadable_reason(path);
    if (!why.empty()) {
        problem(&rep, rep.settings_path, why, STEP_SETTINGS);
    } else {
        Settings s;
        settings_read(path.c_str(), &s);
        show_text_value(&rep, "Sysop name:", 1, s.sysop_name, "the sysop's name",
                        kSafeColumns - static_cast<int>(std::strlen(kSysopLabel)));
        show_text_value(&rep, "Header line:", 2, s.header_line, "the header line", kSafeColumns - 1);
        show_text_value(&rep, "Footer line:", 3, s.footer_line, "the footer line", kSafeColumns - 1);
        check_bulletin(&rep, "ANSI bulletin:", 4, text_rtrim(s.ansi_file), "ANSI bulletin", STEP_ANSI);
        check_bulletin(&rep, "Plain bulletin:", 5, text_rtrim(s.ascii_file), "plain bulletin", STEP_PLAIN);
        check_tag_file(&rep, text_rtrim(s.tag_line_path));
        std::string shown = text_rtrim(s.clear_screen);
        bool clear = gen_wants_clear_screen(&s);
        std::fprintf(out, "%-16s%s (%s)\n", "Clear screen:", shown.empty() ? "(empty)" : shown.c_str(),
                     clear ? "the ANSI bulletin clears the caller's screen first" : "the screen is not cleared");
    }
    for (const std::string& p : rep.problems) std::fprintf(out, "%s\n", p.c_str());
    if (rep.failed != STEP_NONE) {
        // The message without the newline and bell that end it.
        std::string message = run_message(rep.failed);
        message.resize(message.size() - 2);
        std::fprintf(out, "A run would stop with \"%s\"\n", message.c_str());
        return 1;
    }
    std::fprintf(out, "A run would write both bulletins.\n");
    return 0;
}
