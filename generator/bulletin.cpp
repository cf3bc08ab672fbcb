#include "generator/bulletin.h"

#include <cctype>
#include <cstring>

#include "generator/frames.h"
#include "generator/run.h"
#include "textfile/textfile.h"

namespace {

constexpr const char* kReset = "\x1b[0m";
constexpr const char* kYellow = "\x1b[0;1;33m";
constexpr const char* kMagenta = "\x1b[0;1;35m";
constexpr const char* kRed = "\x1b[0;1;31m";
constexpr const char* kGreen = "\x1b[0;1;32m";
constexpr const char* kCyan = "\x1b[0;1;36m";

void open_or_fail(TextWriter* w, const char* path) {
    if (!text_open_write(w, path)) gen_fail(GEN_WRITE_ERROR);
}

void close_or_fail(TextWriter* w) {
    if (!text_close_write(w)) gen_fail(GEN_WRITE_ERROR);
}

}  // namespace

bool gen_wants_clear_screen(Settings* settings) {
    char* value = text_rtrim(settings->clear_screen);
    for (char* p = value; *p != '\0'; ++p) {
        *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
    }
    return std::strcmp(value, "YES") == 0;
}

void gen_write_ansi(RunRec* run) {
    Settings& settings = run->settings;
    bool clear = gen_wants_clear_screen(&settings);
    TextWriter w;
    open_or_fail(&w, text_rtrim(settings.ansi_file));
    if (clear) text_printf(&w, "\x1b[2J");
    text_printf(&w, "%s", kReset);
    text_printf(&w, "%s %s version %s, %s\n", kYellow, GEN_PRODUCT, GEN_VERSION, GEN_SLOGAN);
    text_printf(&w, "%s          Sysop: %s%s\n\n", kMagenta, kRed, settings.sysop_name);
    text_printf(&w, "%s %s\n", kGreen, settings.header_line);
    text_printf(&w, "%s %s\n", kCyan, gen_frame_line(run->frame_style, FRAME_TOP));
    text_printf(&w, "%s %s\n", kCyan, gen_frame_line(run->frame_style, FRAME_SIDE));
    text_printf(&w, "%s %s\n", kCyan, gen_tag_row(run->frame_style, run->tag_line));
    text_printf(&w, "%s %s\n", kCyan, gen_frame_line(run->frame_style, FRAME_SIDE));
    text_printf(&w, "%s %s\n\n", kCyan, gen_frame_line(run->frame_style, FRAME_BOTTOM));
    text_printf(&w, "%s %s%s\n", kGreen, settings.footer_line, kReset);
    close_or_fail(&w);
}

void gen_write_plain(RunRec* run) {
    Settings& settings = run->settings;
    TextWriter w;
    open_or_fail(&w, text_rtrim(settings.ascii_file));
    text_printf(&w, "\n");
    text_printf(&w, " %s version %s, %s\n", GEN_PRODUCT, GEN_VERSION, GEN_SLOGAN);
    text_printf(&w, "          Sysop: %s\n\n", settings.sysop_name);
    text_printf(&w, " %s\n", settings.header_line);
    text_printf(&w, " %s\n", gen_frame_line(run->frame_style, FRAME_TOP));
    text_printf(&w, " %s\n", gen_frame_line(run->frame_style, FRAME_SIDE));
    text_printf(&w, " %s\n", gen_tag_row(run->frame_style, run->tag_line));
    text_printf(&w, " %s\n", gen_frame_line(run->frame_style, FRAME_SIDE));
    text_printf(&w, " %s\n\n", gen_frame_line(run->frame_style, FRAME_BOTTOM));
    text_printf(&w, " %s\n", settings.footer_line);
    close_or_fail(&w);
}
