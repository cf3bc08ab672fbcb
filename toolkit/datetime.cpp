// Date and time texts and the string helpers of toolkit/datetime.h.
#include "toolkit/datetime.h"

#include <cstdio>

#include "platform/pc.h"

namespace {

const char* const month_names[13] = {
    "",     "January", "February", "March",     "April",   "May",      "June",
    "July", "August",  "September", "October", "November", "December"};

char date_buf[20];
char time_buf[16];

bool is_space(char c) {
    return c == ' ' || (c >= 0x09 && c <= 0x0D);
}

bool is_word_break(char c) {
    return c == ' ' || c == ',' || c == '-' || c == '.' || c == '/' || c == '_';
}

}  // namespace

const char* date_string(int16_t format) {
    PcRegs r = pc_call(pc_int21, 0x2A00);
    unsigned year = r.cx, month = pc_hi(r.dx), day = pc_lo(r.dx);
    char year4[8];
    std::snprintf(year4, sizeof year4, "%u", year);
    // The two-digit year is the decimal text from its third character on; a
    // year of fewer than three digits has none.
    const char* year2 = year4;
    for (int i = 0; i < 2 && *year2; ++i) ++year2;
    // A month outside 1..12 cannot come from the clock; an empty name keeps
    // the table read in bounds if it ever did.
    const char* name = month <= 12 ? month_names[month] : "";

    switch (format) {
    case 0: std::snprintf(date_buf, sizeof date_buf, "%s %u, %s", name, day, year4); break;
    case 1: std::snprintf(date_buf, sizeof date_buf, "%u %.3s %s", day, name, year2); break;
    case 2: std::snprintf(date_buf, sizeof date_buf, "%u-%u-%s", month, day, year2); break;
    case 3: std::snprintf(date_buf, sizeof date_buf, "%u/%u/%s", month, day, year2); break;
    case 4: std::snprintf(date_buf, sizeof date_buf, "%u/%u/%s", day, month, year2); break;
    default: std::snprintf(date_buf, sizeof date_buf, "%02u/%02u/%s", month, day, year2); break;
    }
    return date_buf;
}

const char* time_string(int16_t format) {
    PcRegs r = pc_call(pc_int21, 0x2C00);
    unsigned hour = pc_hi(r.cx), minute = pc_lo(r.cx), second = pc_hi(r.dx),
             hundredths = pc_lo(r.dx);
    // Afternoon is decided before the hour is folded to 12-hour form.
    bool pm = hour > 11;
    unsigned h12 = hour;
    if (h12 == 0) h12 = 12;
    else if (h12 > 12) h12 -= 12;

    switch (format) {
    case 0:
        std::snprintf(time_buf, sizeof time_buf, "%02u:%02u:%02u.%02u", hour, minute, second,
                      hundredths);
        break;
    case 1: std::snprintf(time_buf, sizeof time_buf, "%02u:%02u:%02u", hour, minute, second); break;
    case 2: std::snprintf(time_buf, sizeof time_buf, "%u:%02u %cM", h12, minute, pm ? 'P' : 'A'); break;
    case 3: std::snprintf(time_buf, sizeof time_buf, "%u:%02u%c", h12, minute, pm ? 'p' : 'a'); break;
    case 4: std::snprintf(time_buf, sizeof time_buf, "%u:%02u", h12, minute); break;
    default: std::snprintf(time_buf, sizeof time_buf, "%02u:%02u", hour, minute); break;
    }
    return time_buf;
}

uint32_t time_ms_to_next_minute() {
    PcRegs r = pc_call(pc_int21, 0x2C00);
    uint32_t second = pc_hi(r.dx), hundredths = pc_lo(r.dx);
    return 60000 - second * 1000 - hundredths * 10;
}

int16_t text_is_blank(const char* s) {
    for (; *s; ++s)
        if (!is_space(*s)) return 0;
    return 1;
}

char* text_pad(char* s, int16_t n) {
    if (n < 0) n = 0;
    int16_t len = 0;
    while (len < n && s[len]) ++len;
    while (len < n) s[len++] = ' ';
    s[n] = '\0';
    return s;
}

char* text_shift_left(char* s, int16_t n) {
    if (!*s) return s;
    size_t len = 0;
    while (s[len]) ++len;
    for (int16_t k = 0; k < n; ++k) {
        for (size_t i = 0; i + 1 < len; ++i) s[i] = s[i + 1];
        s[len - 1] = ' ';
    }
    return s;
}

char* text_shift_right(char* s, int16_t n) {
    if (!*s) return s;
    size_t len = 0;
    while (s[len]) ++len;
    for (int16_t k = 0; k < n; ++k) {
        for (size_t i = len - 1; i > 0; --i) s[i] = s[i - 1];
        s[0] = ' ';
    }
    return s;
}

int16_t text_next_multiple(int16_t v, int16_t step) {
    // A step of 0 has no multiples; leave the value where it is rather than
    // divide by zero.
    if (step == 0) return v;
    int sum = v + step;
    return static_cast<int16_t>(sum - sum % step);
}

char text_mixed_case(const char* start, const char* pos, char c) {
    bool upper = pos == start || is_word_break(pos[-1]);
    if (upper && c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
    if (!upper && c >= 'A' && c <= 'Z') return static_cast<char>(c - 'A' + 'a');
    return c;
}
