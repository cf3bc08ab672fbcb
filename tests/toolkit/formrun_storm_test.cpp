// Seeded random masks, fields and key streams run on the headless PC; the
// rules checked after each run are in tests/support/form_drive.h. A failure names its
// seed and round, so it can be replayed alone.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "tests/support/form_drive.h"

namespace {

constexpr char MASK_CHARACTERS[] = "*?AULMXP#%9DHTYFW";

class Storm {
public:
    explicit Storm(uint32_t seed) : rng_(seed) {}

    DriveSetup setup() {
        DriveSetup s;
        s.window_right = static_cast<int16_t>(pick(0, 3) ? 70 : pick(8, 79));
        int fields = pick(0, 4);
        for (int i = 0; i < fields; ++i) s.fields.push_back(field());
        int keys = pick(0, 200);
        for (int i = 0; i < keys; ++i) s.keys.push_back(key());
        return s;
    }

private:
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    char any_of(const char* s) { return s[pick(0, static_cast<int>(std::strlen(s)) - 1)]; }

    std::string mask() {
        // Now and then one long run of a single class, as the editor's
        // 80-position dialogs use.
        if (pick(0, 5) == 0) return std::string(static_cast<size_t>(pick(1, 120)), any_of("*FX9#"));
        std::string m;
        int elements = pick(0, 12);
        for (int i = 0; i < elements; ++i) {
            switch (pick(0, 9)) {
            case 0: m += pick(0, 1) ? "<" + text(0, 4) + ">" : "[" + text(0, 4) + "]"; break;
            case 1: m += "'" + text(0, 3) + "'"; break;
            case 2: m += '.'; break;
            case 3: m += ' '; break;
            case 4: m += static_cast<char>(pick(1, 255)); break;  // mostly invalid
            default: m += any_of(MASK_CHARACTERS); break;
            }
        }
        return m;
    }

    // Printable text without the quote and bracket characters that would
    // end the element early.
    std::string text(int lo, int hi) {
        std::string t;
        int n = pick(lo, hi);
        for (int i = 0; i < n; ++i) {
            char c = static_cast<char>(pick(32, 126));
            t += (c == '\'' || c == '>' || c == ']') ? 'q' : c;
        }
        return t;
    }

    DriveField field() {
        DriveField f;
        f.mask = mask();
        f.col = static_cast<int16_t>(pick(0, 10) ? pick(0, 60) : pick(-3, 90));
        f.type = pick(0, 2) ? 0 : any_of("9PULMZ");
        f.mode = static_cast<int16_t>(pick(0, 2));
        f.text = text(0, 100);
        // Texts the validators refuse.
        if (!f.text.empty() && pick(0, 4) == 0) f.text[0] = pick(0, 1) ? 'x' : 'y';
        f.validator = pick(0, 3) == 0 ? pick(1, 2) : 0;
        return f;
    }

    uint16_t key() {
        switch (pick(0, 9)) {
        case 0: return static_cast<uint16_t>(pick(0, 0xFFFF));
        case 1:
        case 2:
        case 3: return FORM_DRIVE_KEYS[pick(1, FORM_DRIVE_KEY_COUNT - 1)];
        case 4: return pick(0, 30) ? FORM_DRIVE_KEYS[pick(1, FORM_DRIVE_KEY_COUNT - 1)] : KEY_ESC;
        default: return key_char(static_cast<unsigned char>(pick(32, 126)));
        }
    }

    std::mt19937 rng_;
};

TEST(FormStorm, RandomFormsAndKeysKeepEveryRule) {
    for (uint32_t seed : {1u, 2u, 3u, 20261212u}) {
        Storm storm(seed);
        for (int round = 0; round < 600; ++round) {
            DriveSetup s = storm.setup();
            std::string broken = form_drive(s);
            ASSERT_EQ(broken, "") << "seed " << seed << " round " << round;
        }
    }
}

}  // namespace
