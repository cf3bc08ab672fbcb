// termcheck: shows what the terminal front end makes of this terminal. All
// 256 characters of code page 437, the 16 x 8 colour attributes, a blinking
// sample, a line on the terminal (version, TERM, locale, size, colours) and
// two live lines: the BIOS code and name of the last key read and the mouse
// driver's position and buttons. F10 ends it; --help says so.
//
// It runs on the same virtual PC, toolkit video layer and idle wait as the
// editor, so what shows here is what the editor will show.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/keycodes.h"
#include "platform/keynames.h"
#include "platform/pc.h"
#include "toolkit/video.h"
#include "version.h"

namespace {

constexpr int16_t TEXT = 0x07;
constexpr int16_t HEAD = 0x0F;

// The name it is installed by, which its messages and screen give.
constexpr const char* PROGRAM = QUILLET_PROGRAM;

void print_help() {
    std::printf("Usage: %s [--help | --version]\n"
                "Shows what this terminal makes of Quillet's screen, keys and mouse: all 256\n"
                "characters, the colours, blinking text, the code and name of each key typed,\n"
                "the mouse's cell and buttons, and a line with the version, TERM, the locale,\n"
                "the terminal's size and colours. F10 ends it. Run it when a key or a\n"
                "character looks wrong and send us what it shows.\n"
                "\n"
                "  -h, --help     show this help\n"
                "  --version      show the version\n"
                "\n"
                "See %s(1).\n",
                PROGRAM, PROGRAM);
}

void put(int row, int col, int16_t attr, const char* s) {
    video_put_string(static_cast<int16_t>(row), static_cast<int16_t>(col), attr, s);
}

void draw_static() {
    video_fill(0, 0, 24, 79, ' ', TEXT);
    char title[80];
    std::snprintf(title, sizeof title, "%s - what this terminal shows and sends", PROGRAM);
    put(0, 0, HEAD, title);
    put(0, 66, TEXT, "F10 ends");

    // Code page 437: 8 rows of 32, each character after a blank.
    put(1, 0, HEAD, "Characters 00-FF");
    for (int code = 0; code < 256; ++code) {
        int row = 2 + code / 32, col = 4 + (code % 32) * 2;
        if (code % 32 == 0) {
            char label[8];
            std::snprintf(label, sizeof label, "%02X", code);
            put(row, 0, TEXT, label);
        }
        video_put_cell(static_cast<int16_t>(row), static_cast<int16_t>(col), TEXT,
                       static_cast<int16_t>(code));
    }

    // Attributes: background down, foreground across, each shown by its value.
    put(11, 0, HEAD, "Attributes (background 0-7 down, foreground 0-F across)");
    for (int bg = 0; bg < 8; ++bg) {
        for (int fg = 0; fg < 16; ++fg) {
            int attr = bg << 4 | fg;
            char cell[8];
            std::snprintf(cell, sizeof cell, " %02X ", attr);
            put(12 + bg, 4 + fg * 4, static_cast<int16_t>(attr), cell);
        }
    }
    put(20, 0, TEXT, "Blink:");
    put(20, 7, static_cast<int16_t>(0x8E), " blinking yellow ");
    put(20, 25, static_cast<int16_t>(0xF1), " blinking blue on grey ");

    put(24, 0, TEXT, "Type keys to see their codes and names, click or move the mouse. F10 ends.");
}

// The locale as the screen uses it, said to be no UTF-8 one where it is not;
// one that is not installed by the name the environment asks for (the first
// of these set wins, as for the C library).
std::string locale_text(const PcTerminalInfo& t) {
    if (*t.locale) return std::string(t.locale) + (t.utf8 ? "" : " (not UTF-8)");
    for (const char* var : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* v = std::getenv(var);
        if (v && *v) return std::string(v) + " missing";
    }
    return "missing";
}

// TERM last: the line is cut at the screen's edge, and of what it tells
// only a rare terminal type's name is that long.
void draw_info() {
    PcTerminalInfo t;
    if (!pc_terminal_info(&t)) return;
    char colours[40];
    if (t.colors >= 8)
        std::snprintf(colours, sizeof colours, "%d colours", t.colors);
    else if (t.colors > 0)
        std::snprintf(colours, sizeof colours, "%d colours, monochrome", t.colors);
    else
        std::snprintf(colours, sizeof colours, "no colours, monochrome");
    const char* term = std::getenv("TERM");
    char line[81];
    std::snprintf(line, sizeof line, "Version %s, %dx%d, %s, locale %s, TERM=%s", QUILLET_VERSION,
                  t.cols, t.rows, colours, locale_text(t).c_str(), term ? term : "");
    video_fill(21, 0, 21, 79, ' ', TEXT);
    put(21, 0, TEXT, line);
}

void draw_live(uint16_t last_key, bool any_key, bool mouse) {
    char line[81];
    if (any_key)
        std::snprintf(line, sizeof line, "KEY 0x%04X %s", last_key, key_name(last_key).c_str());
    else
        std::snprintf(line, sizeof line, "KEY none");
    video_fill(22, 0, 22, 79, ' ', TEXT);
    put(22, 0, HEAD, line);

    video_fill(23, 0, 23, 79, ' ', TEXT);
    if (mouse) {
        int16_t buttons = 0, row = 0, col = 0;
        mouse_get_state(&buttons, &row, &col);
        std::snprintf(line, sizeof line, "MOUSE ROW %d COL %d BUTTONS %d", row, col, buttons);
        put(23, 31, TEXT, "(rows and columns count from 0, like the cells)");
    } else {
        std::snprintf(line, sizeof line, "MOUSE none");
    }
    put(23, 0, HEAD, line);
    draw_info();
}

// The next key code in the keyboard buffer, taken; 0 when none waits.
uint16_t take_key() {
    if (pc_call(pc_int16, 0x0100).ax == 0) return 0;
    return pc_call(pc_int16, 0x0000).ax;
}

bool is(const char* arg, const char* option) { return std::strcmp(arg, option) == 0; }

bool is_help(const char* arg) { return is(arg, "--help") || is(arg, "-h"); }

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) {
        if (argc == 2 && is_help(argv[1])) {
            print_help();
            return 0;
        }
        if (argc == 2 && is(argv[1], "--version")) {
            std::printf("%s version %s\n", PROGRAM, QUILLET_VERSION);
            return 0;
        }
        // Named: the first argument that is not an option given alone.
        bool option = is_help(argv[1]) || is(argv[1], "--version");
        const char* wrong = option ? argv[2] : argv[1];
        std::fprintf(stderr, "%s: unknown argument '%s'; see %s --help\n", PROGRAM, wrong, PROGRAM);
        return 2;
    }
    if (!pc_start_terminal(PROGRAM)) return 1;
    video_init();
    bool mouse = mouse_init() != 0;
    if (mouse) mouse_show();
    video_cursor_hide();
    draw_static();

    uint16_t last = 0;
    bool any = false;
    for (;;) {
        uint16_t key;
        while ((key = take_key()) != 0) {
            last = key;
            any = true;
            if (key == KEY_F10) break;
        }
        if (any && last == KEY_F10) break;
        if (mouse) mouse_hide();  // the pointer must not hide the line it sits on
        draw_live(last, any, mouse);
        if (mouse) mouse_show();
        // Only input or a resize changes what is shown.
        pc_idle_wait(PC_REST_UNTIL_INPUT);
    }
    if (mouse) mouse_hide();
    pc_stop_terminal();
    return 0;
}
