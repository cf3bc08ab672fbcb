#include "settings/settings.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "textfile/textfile.h"

namespace {

// The fields in file order.
char* field(Settings* s, int index) {
    char* fields[] = {s->sysop_name, s->header_line, s->footer_line, s->ansi_file,
                      s->ascii_file, s->tag_line_path, s->clear_screen};
    return fields[index];
}

std::string join(const std::string& dir, const char* name) {
    if (dir.empty() || dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

std::string current_directory() {
    std::string buf(256, '\0');
    for (;;) {
        if (getcwd(buf.data(), buf.size()) != nullptr) return buf.c_str();
        if (errno != ERANGE) return std::string();
        buf.resize(buf.size() * 2);
    }
}

// Of a line longer than a field this much at most is passed over to find
// its end. A longer run without a line end is no settings file (a device
// such as /dev/zero never ends one), and reading stops there.
constexpr size_t MAX_PASSED_OVER = size_t{1} << 20;

// One line into out (SETTINGS_FIELD_SIZE bytes): at most the field's width
// of characters, and its newline when it had one; the rest of a longer line
// is dropped, so that it can never spill into the next setting. False at the
// end of the file or where reading stops.
bool read_value(TextReader* r, char* out) {
    size_t n = text_read_piece(r, out, SETTINGS_VALUE_CHARS + 1);
    if (n == 0) return false;
    if (n <= SETTINGS_VALUE_CHARS || out[n - 1] == '\n') return true;
    out[SETTINGS_VALUE_CHARS] = '\0';
    char rest[256];
    for (size_t passed = 1; passed <= MAX_PASSED_OVER;) {
        size_t m = text_read_piece(r, rest, sizeof rest - 1);
        if (m == 0) return false;
        if (rest[m - 1] == '\n') {
            out[SETTINGS_VALUE_CHARS] = '\n';
            out[SETTINGS_VALUE_CHARS + 1] = '\0';
            return true;
        }
        passed += m;
    }
    return false;
}

void read_lines(TextReader* r, Settings* s, bool editor) {
    for (int i = 0; i < 7; ++i) {
        if (editor && i == 6) {
            text_read_piece(r, s->clear_screen, SETTINGS_CLEAR_SCREEN_SIZE - 1);
            break;
        }
        if (!read_value(r, field(s, i))) break;
    }
}

}  // namespace

int file_readable(const char* path) { return text_file_readable(path); }

std::string settings_find() {
    std::string cwd = current_directory();
    if (!cwd.empty()) {
        std::string here = join(cwd, SETTINGS_FILE_NAME);
        if (file_readable(here.c_str())) return here;
    }
    if (const char* dir = std::getenv("QUILLET")) return join(dir, SETTINGS_FILE_NAME);
    return SETTINGS_FILE_NAME;
}

void settings_read(const char* path, Settings* s) {
    TextReader* r = new TextReader;
    if (!text_open_read(r, path)) {
        delete r;
        std::fputs("Error reading the config file.\n\a", stderr);
        std::exit(0);
    }
    read_lines(r, s, false);
    text_close(r);
    delete r;
}

void settings_load(const char* path, Settings* s) {
    TextReader* r = new TextReader;
    if (text_open_read(r, path)) {
        read_lines(r, s, true);
        text_close(r);
    }
    delete r;
}

bool settings_write(Settings* s) {
    TextWriter w;
    if (!text_open_write(&w, SETTINGS_FILE_NAME)) return false;
    // The operator's settings must survive a power cut right after a save.
    w.durable = true;
    for (int i = 0; i < 7; ++i) {
        text_write(&w, text_rtrim(field(s, i)));
        text_write(&w, "\n");
    }
    return text_close_write(&w);
}

char* text_rtrim(char* s) {
    size_t n = std::strlen(s);
    while (n > 0) {
        unsigned char c = static_cast<unsigned char>(s[n - 1]);
        if (c != ' ' && (c < 0x09 || c > 0x0D)) break;
        --n;
    }
    s[n] = '\0';
    return s;
}
