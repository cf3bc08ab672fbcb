// quillet --preview: composes the ANSI bulletin and writes it for this terminal.
#include "generator/preview.h"

#include "generator/bulletin.h"
#include "generator/run.h"
#include "platform/cp437.h"

int gen_preview(FILE* out, FILE* err) {
    RunRec run;
    GenFailure failure;
    // With a null `at`, gen_prepare reads the clock before each draw, as a real run does, so the
    // preview shows what a run at this moment would pick.
    if (!gen_read_settings(&run, &failure) || !gen_prepare(&run, nullptr, &failure)) {
        gen_say_failure(failure, err);
        return 1;
    }
    std::string shown = gen_terminal_text(gen_bulletin_bytes(run, true), cp437_locale_utf8());
    std::fwrite(shown.data(), 1, shown.size(), out);
    return std::fflush(out) == 0 ? 0 : 1;
}

std::string gen_terminal_text(const std::string& bytes, bool utf8) {
    std::string shown;
    shown.reserve(bytes.size() * 2);
    for (char ch : bytes) {
        uint8_t c = static_cast<uint8_t>(ch);
        // These four pass through unchanged so ANSI colour sequences and line breaks still act on
        // the terminal; every other byte, other controls included, is shown as a character.
        if (c == 0x1B || c == '\r' || c == '\n' || c == '\t') {
            shown += ch;
        } else if (utf8) {
            char buf[4];
            shown.append(buf, static_cast<size_t>(cp437_utf8(c, buf)));
        } else {
            shown += cp437_ascii(c);
        }
    }
    return shown;
}
