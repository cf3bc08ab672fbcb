// Fuzz target: arbitrary masks and key streams into a form on the headless
// PC, with the checks of the storm test (tests/support/form_drive.h).
//
// Input: byte 0 chooses start mode, field type, validator and window width;
// byte 1 the field's column; then the mask up to a NUL, where each newline
// begins another field (four at most); the rest is keys, one byte each: below
// 0x5F a printable character, below 0x80 a key of the form's table, else
// this byte and the next as a raw key code.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support/form_drive.h"

namespace {

constexpr char TYPES[] = {0, FIELD_NUMERIC, FIELD_HIDDEN, FIELD_UPPER,
                          FIELD_LOWER, FIELD_MIXED, 'Z', 0};

DriveSetup decode(const uint8_t* data, size_t size) {
    DriveSetup s;
    uint8_t control = size > 0 ? data[0] : 0;
    int16_t col = static_cast<int16_t>(size > 1 ? data[1] % 80 : 0);
    s.window_right = static_cast<int16_t>(control & 0x80 ? 20 : 70);
    size_t i = 2;
    std::string mask;
    auto add_field = [&] {
        if (s.fields.size() >= 4) return;
        DriveField f;
        f.mask = mask;
        f.col = col;
        f.mode = static_cast<int16_t>((control & 3) == 3 ? START_KEEP : control & 3);
        f.type = TYPES[(control >> 2) & 7];
        f.validator = (control >> 5) & 3;
        f.text = "ab 12.5 xy";
        s.fields.push_back(f);
        mask.clear();
    };
    for (; i < size && data[i] != 0; ++i) {
        if (data[i] == '\n') add_field();
        else mask += static_cast<char>(data[i]);
    }
    add_field();
    for (++i; i < size; ++i) {
        uint8_t b = data[i];
        if (b < 0x5F) {
            s.keys.push_back(key_char(static_cast<unsigned char>(0x20 + b)));
        } else if (b < 0x80) {
            s.keys.push_back(FORM_DRIVE_KEYS[(b - 0x5F) % FORM_DRIVE_KEY_COUNT]);
        } else if (i + 1 < size) {
            s.keys.push_back(static_cast<uint16_t>(b << 8 | data[i + 1]));
            ++i;
        }
    }
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string broken = form_drive(decode(data, size));
    if (!broken.empty()) {
        std::fprintf(stderr, "form rule broken: %s\n", broken.c_str());
        std::abort();
    }
    return 0;
}
