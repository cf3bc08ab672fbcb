// Both settings readers on arbitrary file contents, checked against a plain
// model of the file: CR bytes dropped, a Ctrl-Z ends it, each of the seven
// lines kept up to 80 characters plus its newline (the editor's seventh line
// up to nine bytes).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/scratch_file.h"
#include "settings/settings.h"

namespace {

// The text as a DOS reader sees it.
std::string dos_text(const uint8_t* data, size_t size) {
    std::string text;
    for (size_t i = 0; i < size && data[i] != 0x1A; ++i) {
        if (data[i] != '\r') text += static_cast<char>(data[i]);
    }
    return text;
}

// Line `index` of the model: up to `keep` characters and its newline.
std::string model_line(const std::string& text, size_t* at, size_t keep) {
    std::string line;
    while (*at < text.size()) {
        char c = text[(*at)++];
        if (c == '\n') return line + "\n";
        if (line.size() < keep) line += c;
    }
    return line;
}

// The editor's seventh line: one bounded read of at most nine bytes.
std::string model_piece(const std::string& text, size_t at, size_t max) {
    std::string piece;
    while (at < text.size() && piece.size() < max) {
        piece += text[at];
        if (text[at++] == '\n') break;
    }
    return piece;
}

void check(Settings* s, const std::string& text, bool editor) {
    char* fields[] = {s->sysop_name, s->header_line, s->footer_line, s->ansi_file,
                      s->ascii_file, s->tag_line_path, s->clear_screen};
    size_t at = 0;
    for (int i = 0; i < 7; ++i) {
        // A NUL inside a line ends the value as the reader stores it.
        std::string want = editor && i == 6 ? model_piece(text, at, SETTINGS_CLEAR_SCREEN_SIZE - 1)
                                            : model_line(text, &at, SETTINGS_VALUE_CHARS);
        want = want.c_str();
        if (std::strlen(fields[i]) >= SETTINGS_FIELD_SIZE || want != fields[i]) std::abort();
        size_t n = std::strlen(fields[i]);
        text_rtrim(fields[i]);
        size_t m = std::strlen(fields[i]);
        if (m > n || (m > 0 && (fields[i][m - 1] == ' ' || (fields[i][m - 1] >= 0x09 && fields[i][m - 1] <= 0x0D)))) {
            std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_scratch_put(data, size);
    std::string text = dos_text(data, size);
    Settings editor, generator;
    settings_load(fuzz_scratch_path(), &editor);
    check(&editor, text, true);
    settings_read(fuzz_scratch_path(), &generator);
    check(&generator, text, false);
    return 0;
}
