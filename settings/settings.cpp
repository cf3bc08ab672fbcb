// Finding QUILLET.CFG, reading its seven lines, and writing them back.
#include "settings/settings.h"

#include <cerrno>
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

// Each line arrives whole but keeps at most the editor's field width; what
// lies beyond is dropped so that it can never spill into the next setting.
// The readers open regular files only, so a line always ends.
void read_lines(TextReader* r, Settings* s, bool editor) {
    for (int i = 0; i < 7; ++i) {
        if (editor && i == 6) {
            text_read_piece(r, s->clear_screen, SETTINGS_CLEAR_SCREEN_SIZE - 1);
            break;
        }
        if (text_read_line_capped(r, field(s, i), SETTINGS_VALUE_CHARS) == 0) break;
    }
}

}  // namespace

int file_readable(const char* path) { return text_file_readable(path); }

std::string settings_find(SettingsSource* source) {
    SettingsSource ignored;
    SettingsSource& from = source != nullptr ? *source : ignored;
    std::string cwd = current_directory();
    if (!cwd.empty()) {
        std::string here = join(cwd, SETTINGS_FILE_NAME);
        from = SETTINGS_FROM_CURRENT_DIR;
        if (file_readable(here.c_str())) return here;
    }
    if (const char* dir = std::getenv("QUILLET")) {
        from = SETTINGS_FROM_QUILLET;
        return join(dir, SETTINGS_FILE_NAME);
    }
    from = SETTINGS_BARE_NAME;
    return SETTINGS_FILE_NAME;
}

bool settings_read(const char* path, Settings* s) {
    TextReader* r = new TextReader;
    bool opened = text_open_read(r, path);
    if (opened) {
        read_lines(r, s, false);
        text_close(r);
    }
    int err = errno;
    delete r;
    errno = err;
    return opened;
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

void settings_as_written(const Settings& edited, Settings* read_back) {
    *read_back = edited;
    for (int i = 0; i < 7; ++i) {
        char* value = text_rtrim(field(read_back, i));
        size_t n = std::strlen(value);
        if (n + 1 < SETTINGS_FIELD_SIZE) {
            value[n] = '\n';
            value[n + 1] = '\0';
        }
    }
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
