// Composes both bulletins line by line, and writes each to its file.
#include "generator/bulletin.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <string>

#include "generator/frames.h"
#include "generator/run.h"
#include "textfile/textfile.h"
#include "version.h"

namespace {

constexpr const char* kReset = "\x1b[0m";
constexpr const char* kYellow = "\x1b[0;1;33m";
constexpr const char* kMagenta = "\x1b[0;1;35m";
constexpr const char* kRed = "\x1b[0;1;31m";
constexpr const char* kGreen = "\x1b[0;1;32m";
constexpr const char* kCyan = "\x1b[0;1;36m";

// What sets each part's colour. The plain bulletin has none, and starts with
// a blank line where the coloured one resets the colours.
struct Palette {
    const char* start;
    const char* title;
    const char* sysop_label;
    const char* sysop_name;
    const char* text;  // header and footer
    const char* frame;
    const char* end;
};

constexpr Palette kAnsi = {kReset, kYellow, kMagenta, kRed, kGreen, kCyan, kReset};
constexpr Palette kPlain = {"\n", "", "", "", "", "", ""};

// Ends the run with the write error, naming the bulletin and why.
[[noreturn]] void write_failed(const char* path, int err) {
    gen_fail(GEN_WRITE_ERROR, path, std::strerror(err != 0 ? err : EIO));
}

// A bulletin never takes the place of the run's own settings or tag lines,
// also when its path reaches them through a link. `line` is its line in the
// settings file, named when the path is empty.
void open_or_fail(TextWriter* w, const char* path, int line, const RunRec& run) {
    if (*path == '\0') {
        gen_fail(GEN_WRITE_ERROR, gen_settings_line(run.settings_path, line), "no bulletin file is named");
    }
    if (!text_open_write(w, path)) write_failed(path, errno);
    const char* input = gen_input_overwritten(w->plan, run.settings_path.c_str(), run.settings.tag_line_path);
    if (input != nullptr) {
        text_abandon_write(w);
        const char* kind = input == run.settings_path ? "the settings file" : "the tag line file";
        gen_fail(GEN_WRITE_ERROR, path, std::string("is ") + kind + " " + input + ", which a bulletin never replaces");
    }
}

void close_or_fail(TextWriter* w) {
    if (!text_close_write(w)) write_failed(w->path.c_str(), errno);
}

void write_bulletin(const RunRec& run, const char* path, int line, bool ansi) {
    TextWriter w;
    open_or_fail(&w, path, line, run);
    gen_compose_bulletin(run, ansi, &w);
    close_or_fail(&w);
}

}  // namespace

void gen_compose_bulletin(const RunRec& run, bool ansi, TextWriter* w) {
    const Settings& settings = run.settings;
    const Palette& p = ansi ? kAnsi : kPlain;
    Settings trimmed = settings;
    if (ansi && gen_wants_clear_screen(&trimmed)) text_printf(w, "\x1b[2J");
    text_printf(w, "%s", p.start);
    text_printf(w, "%s %s\n", p.title, QUILLET_TITLE);
    text_printf(w, "%s%s%s%s\n\n", p.sysop_label, GEN_SYSOP_LABEL, p.sysop_name, settings.sysop_name);
    text_printf(w, "%s %s\n", p.text, settings.header_line);
    text_printf(w, "%s %s\n", p.frame, gen_frame_line(run.frame_style, FRAME_TOP));
    text_printf(w, "%s %s\n", p.frame, gen_frame_line(run.frame_style, FRAME_SIDE));
    text_printf(w, "%s %s\n", p.frame, gen_tag_row(run.frame_style, run.tag_line));
    text_printf(w, "%s %s\n", p.frame, gen_frame_line(run.frame_style, FRAME_SIDE));
    text_printf(w, "%s %s\n\n", p.frame, gen_frame_line(run.frame_style, FRAME_BOTTOM));
    text_printf(w, "%s %s%s\n", p.text, settings.footer_line, p.end);
}

std::string gen_bulletin_bytes(const RunRec& run, bool ansi) {
    // A writer never opened only gathers the text.
    TextWriter w;
    gen_compose_bulletin(run, ansi, &w);
    return w.text;
}

bool gen_wants_clear_screen(Settings* settings) {
    char* value = text_rtrim(settings->clear_screen);
    for (char* p = value; *p != '\0'; ++p) {
        *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
    }
    return std::strcmp(value, "YES") == 0;
}

void gen_write_ansi(RunRec* run) {
    gen_wants_clear_screen(&run->settings);
    write_bulletin(*run, text_rtrim(run->settings.ansi_file), 4, true);
}

void gen_write_plain(RunRec* run) {
    write_bulletin(*run, text_rtrim(run->settings.ascii_file), 5, false);
}
