// quillet --check: walks a run's steps without taking them and reports each.
#include "generator/check.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>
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

// A run's steps that can fail, in the order it takes them.
enum RunStep { STEP_SETTINGS, STEP_TAG_LINES, STEP_ANSI, STEP_PLAIN, STEP_NONE };

struct Report {
    FILE* out = nullptr;
    std::string settings_path;      // as resolved, for messages
    RunStep failed = STEP_NONE;     // the first step a run would fail at
    std::vector<std::string> problems;  // told after the values, one a line
    std::string tag_path;           // the tag line file as the settings name it
    std::string bulletin_file[2];   // which file each bulletin would be, for comparing
};

// Prints one line of the report, its control bytes made visible.
void say(const Report* rep, const std::string& line) {
    std::string shown = gen_visible(line) + "\n";
    std::fputs(shown.c_str(), rep->out);
}

std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* fmt, ...) {
    char buf[1024];
    va_list ap;
    va_start(ap, fmt);
    int n = std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    if (n < 0) return std::string();
    if (static_cast<size_t>(n) < sizeof buf) return std::string(buf, static_cast<size_t>(n));
    std::string big(static_cast<size_t>(n) + 1, '\0');
    va_start(ap, fmt);
    std::vsnprintf(big.data(), big.size(), fmt, ap);
    va_end(ap);
    big.resize(static_cast<size_t>(n));
    return big;
}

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
    // In the words of the run's own detail line.
    return ok ? "" : "cannot be read: " + gen_read_failure(path.c_str(), err);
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
    say(rep, format("%-16s%s", label, text.c_str()));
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

// Which file a bulletin would be: the file itself where there is one, else
// its name in its directory, however the path spells either.
std::string file_identity(const TextWritePlan& plan, const std::string& path) {
    auto id = [](dev_t dev, ino_t ino) { return std::to_string(dev) + ":" + std::to_string(ino); };
    if (plan.exists) return id(plan.dev, plan.ino);
    std::string target = plan.target.empty() ? path : plan.target;
    size_t slash = target.rfind('/');
    std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
    dev_t dev;
    ino_t ino;
    if (!text_file_id(dir.c_str(), &dev, &ino)) return std::string();
    return id(dev, ino) + "/" + target.substr(slash == std::string::npos ? 0 : slash + 1);
}

void check_bulletin(Report* rep, int which, const char* label, int line, const char* path, const char* what,
                    RunStep step) {
    std::string full = resolved(path);
    if (full.empty()) {
        say(rep, format("%-16s(none)", label));
        problem(rep, line_of_settings(rep, line), std::string("no ") + what + " is named", step);
        return;
    }
    // The writer's own plan, so that the verdict is the run's.
    TextWritePlan plan;
    text_plan_write(&plan, path);
    text_plan_close(&plan);
    if (plan.error != 0) {
        say(rep, format("%-16s%s (cannot be written: %s)", label, full.c_str(), std::strerror(plan.error)));
        problem(rep, full, std::string("cannot be written: ") + std::strerror(plan.error), step);
        return;
    }
    rep->bulletin_file[which] = file_identity(plan, path);
    if (plan.way == TEXT_WRITE_IN_PLACE) {
        say(rep, format("%-16s%s (can be written in place: %s)", label, full.c_str(), plan.in_place_why));
    } else {
        say(rep, format("%-16s%s (can be written)", label, full.c_str()));
    }
    const char* input = gen_input_overwritten(plan, rep->settings_path.c_str(), rep->tag_path.c_str());
    if (input != nullptr) {
        const char* kind = resolved(input) == rep->settings_path ? "the settings file" : "the tag line file";
        problem(rep, full,
                std::string("is ") + kind + " " + resolved(input) + ": a run refuses to write the " + what +
                    " over it",
                step);
    }
}

// Both bulletins in one file: the plain one, written second, replaces the
// ANSI one.
void check_bulletins_apart(Report* rep, const std::string& ansi, const std::string& plain) {
    if (rep->bulletin_file[0].empty() || rep->bulletin_file[0] != rep->bulletin_file[1]) return;
    warning(rep, resolved(plain),
            "is the same file as the ANSI bulletin " + resolved(ansi) +
                ": the plain bulletin, written second, replaces the ANSI one");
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
        say(rep, format("%-16s%s (%s)", "Tag line file:", full.empty() ? "(none)" : full.c_str(), why.c_str()));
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
    say(rep, format("%-16s%s (%s, %s)", "Tag line file:", full.c_str(), plural(look.lines, "line", "lines").c_str(),
                    plural(pieces, "piece", "pieces").c_str()));
    look_at_tag_lines(rep, full, look, pieces);
}

// The settings file as written, line by line: what its reader cuts off or
// leaves out, and values that a run takes otherwise than they look.
void look_at_settings_lines(Report* rep, const char* path) {
    TextReader* r = new TextReader;
    if (!text_open_read(r, path)) {
        delete r;
        return;
    }
    std::string kept[7];   // what the reader keeps of each line, without its newline
    int64_t length = 0;    // of the line being read
    int line = 1;
    auto end_line = [&] {
        if (line <= 7 && length > SETTINGS_VALUE_CHARS) {
            warning(rep, line_of_settings(rep, line),
                    "has " + std::to_string(length) + " characters; only the first " +
                        std::to_string(SETTINGS_VALUE_CHARS) + " are read, and the last " +
                        plural(length - SETTINGS_VALUE_CHARS, "is", "are") + " cut off");
        }
        length = 0;
        ++line;
    };
    char piece[1024];
    size_t n;
    while ((n = text_read_piece(r, piece, sizeof piece - 1)) > 0) {
        bool ends = piece[n - 1] == '\n';
        size_t text = ends ? n - 1 : n;
        if (line <= 7 && kept[line - 1].size() < SETTINGS_VALUE_CHARS) {
            kept[line - 1].append(piece, std::min(text, SETTINGS_VALUE_CHARS - kept[line - 1].size()));
        }
        length += static_cast<int64_t>(text);
        if (ends) end_line();
    }
    if (length > 0) end_line();  // a last line without a newline
    text_close(r);
    delete r;

    for (int i = 3; i < 6; ++i) {
        const std::string& value = kept[i];
        size_t last = value.find_last_not_of(" \t\v\f\r");
        if (last == std::string::npos) continue;  // no path: told elsewhere
        if (value[0] == ' ' || value[0] == '\t') {
            warning(rep, line_of_settings(rep, i + 1),
                    "the path \"" + value + "\" begins with a blank, which is part of the file's name");
        }
        if (last + 1 < value.size()) {
            warning(rep, line_of_settings(rep, i + 1),
                    "the path \"" + value + "\" ends with blanks, which a run ignores");
        }
    }
    std::string clear = kept[6];
    size_t last = clear.find_last_not_of(" \t\v\f\r");
    clear.resize(last == std::string::npos ? 0 : last + 1);
    std::string upper = clear;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (!clear.empty() && upper != "YES" && upper != "NO") {
        warning(rep, line_of_settings(rep, 7),
                "\"" + clear + "\" is neither YES nor NO (in any letter case): the screen is not cleared");
    }
    int64_t after = line - 8;
    if (after > 0) {
        warning(rep, rep->settings_path,
                plural(after, "line", "lines") + " after the seventh " + (after == 1 ? "is" : "are") +
                    " ignored, and a quilcfg save drops " + (after == 1 ? "it" : "them"));
    }
}

// Tag lines that the run's bounded reads cut into pieces of GEN_PIECE_MAX:
// each piece is drawn on its own, so a draw can show a line's tail alone, or
// an empty frame when the line's newline is a piece of its own.
void look_at_split_tag_lines(Report* rep, const char* path) {
    TextReader* r = new TextReader;
    if (!text_open_read(r, path)) {
        delete r;
        return;
    }
    int64_t line = 1, split = 0, first = 0, first_length = 0, tails = 0, empties = 0;
    int64_t pieces = 0, length = 0;  // of the line being read
    char piece[GEN_PIECE_MAX + 1];
    size_t n;
    auto end_line = [&] {
        if (pieces > 1 && split++ == 0) {
            first = line;
            first_length = length;
        }
        length = pieces = 0;
        ++line;
    };
    while ((n = text_read_piece(r, piece, GEN_PIECE_MAX)) > 0) {
        bool ends = piece[n - 1] == '\n';
        if (++pieces > 1) {
            if (n == 1 && ends) {
                ++empties;
            } else {
                ++tails;
            }
        }
        length += static_cast<int64_t>(ends ? n - 1 : n);
        if (ends) end_line();
    }
    if (pieces > 0) end_line();
    text_close(r);
    delete r;
    if (split == 0) return;
    std::string shows = tails > 0 && empties > 0 ? "a line's tail without its start, or an empty frame"
                        : tails > 0               ? "a line's tail without its start"
                                                  : "an empty frame";
    warning(rep, resolved(path),
            plural(split, "line has", "lines have") + " " + std::to_string(GEN_PIECE_MAX) +
                " characters or more and " + (split == 1 ? "is" : "are") + " cut into pieces of " +
                std::to_string(GEN_PIECE_MAX) + " that a run draws on their own; " +
                plural(tails + empties, "piece shows", "pieces show") + " " + shows + " (the first: line " +
                std::to_string(first) + ", " + std::to_string(first_length) + " characters)");
}

}  // namespace

int gen_check(FILE* out) {
    Report rep;
    rep.out = out;
    SettingsSource source;
    std::string path = settings_find(&source);
    rep.settings_path = resolved(path);
    say(&rep, format("%-16s%s (%s)", "Settings file:", rep.settings_path.c_str(), source_text(source)));
    std::string why = unreadable_reason(path);
    if (!why.empty()) {
        problem(&rep, rep.settings_path, why, STEP_SETTINGS);
    } else {
        Settings s;
        settings_read(path.c_str(), &s);
        look_at_settings_lines(&rep, path.c_str());
        rep.tag_path = text_rtrim(s.tag_line_path);
        show_text_value(&rep, "Sysop name:", 1, s.sysop_name, "the sysop's name",
                        kSafeColumns - static_cast<int>(std::strlen(GEN_SYSOP_LABEL)));
        show_text_value(&rep, "Header line:", 2, s.header_line, "the header line", kSafeColumns - 1);
        show_text_value(&rep, "Footer line:", 3, s.footer_line, "the footer line", kSafeColumns - 1);
        const char* ansi = text_rtrim(s.ansi_file);
        const char* plain = text_rtrim(s.ascii_file);
        check_bulletin(&rep, 0, "ANSI bulletin:", 4, ansi, "ANSI bulletin", STEP_ANSI);
        check_bulletin(&rep, 1, "Plain bulletin:", 5, plain, "plain bulletin", STEP_PLAIN);
        check_bulletins_apart(&rep, ansi, plain);
        check_tag_file(&rep, s.tag_line_path);
        look_at_split_tag_lines(&rep, s.tag_line_path);
        std::string shown = text_rtrim(s.clear_screen);
        bool clear = gen_wants_clear_screen(&s);
        say(&rep, format("%-16s%s (%s)", "Clear screen:", shown.empty() ? "(empty)" : shown.c_str(),
                         clear ? "the ANSI bulletin clears the caller's screen first" : "the screen is not cleared"));
    }
    for (const std::string& p : rep.problems) say(&rep, p);
    if (rep.failed != STEP_NONE) {
        // The message without the newline and bell that end it.
        std::string message = run_message(rep.failed);
        message.resize(message.size() - 2);
        say(&rep, "A run would stop with \"" + message + "\"");
        return 1;
    }
    say(&rep, "A run would write both bulletins.");
    return 0;
}

std::string gen_visible(const std::string& text) {
    std::string shown;
    shown.reserve(text.size());
    for (char c : text) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) {
            shown += '^';
            shown += static_cast<char>(u ^ 0x40);
        } else {
            shown += c;
        }
    }
    return shown;
}
