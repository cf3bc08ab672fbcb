#include "platform/keydecode.h"
#include "platform/keycodes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iomanip>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

// Events compare and print field by field (ADL finds these for KeyEvent).
bool operator==(const KeyEvent& a, const KeyEvent& b) {
    return a.kind == b.kind && a.code == b.code && a.row == b.row && a.col == b.col &&
           a.buttons == b.buttons && a.motion == b.motion;
}

void PrintTo(const KeyEvent& e, std::ostream* os) {
    if (e.kind == KEYEV_KEY) {
        *os << "key 0x" << std::hex << std::uppercase << std::setw(4) << std::setfill('0')
            << e.code << std::dec << std::setfill(' ');
    } else if (e.kind == KEYEV_MOUSE) {
        *os << "mouse row " << e.row << " col " << e.col << " buttons " << e.buttons
            << (e.motion ? " moving" : "");
    } else {
        *os << "nothing";
    }
}

namespace {

// Feeds bytes, then collects every event; timed_out as the caller would pass
// it once the input has gone quiet.
std::vector<KeyEvent> decode(KeyDecoder* d, const std::string& bytes, bool timed_out = true) {
    keydec_feed(d, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    std::vector<KeyEvent> out;
    KeyEvent ev;
    while (keydec_next(d, &ev, timed_out)) out.push_back(ev);
    return out;
}

std::vector<uint16_t> keys(const std::string& bytes, unsigned char erase = 0x7F) {
    KeyDecoder d;
    keydec_init(&d, erase);
    std::vector<uint16_t> codes;
    for (const KeyEvent& e : decode(&d, bytes)) {
        EXPECT_EQ(e.kind, KEYEV_KEY);
        codes.push_back(e.code);
    }
    EXPECT_FALSE(keydec_pending(&d));
    return codes;
}

KeyEvent click(int row, int col) {
    return KeyEvent{.kind = KEYEV_MOUSE, .row = row, .col = col, .buttons = 1};
}

KeyEvent key(uint16_t code) { return KeyEvent{.kind = KEYEV_KEY, .code = code}; }

// Bytes as a C string literal would write them, for readable test output.
std::string escaped(const std::string& bytes) {
    std::ostringstream out;
    for (unsigned char c : bytes) {
        if (c >= 0x20 && c < 0x7F && c != '\\')
            out << c;
        else
            out << "\\x" << std::hex << std::setw(2) << std::setfill('0') << int{c};
    }
    return out.str();
}

struct Case {
    const char* what;
    std::string bytes;
    uint16_t code;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.what << " \"" << escaped(c.bytes) << '"'; }

// One key each: the byte string a terminal sends and the BIOS code it means.
const Case kCases[] = {
    {"a", "a", key_char('a')},
    {"A", "A", key_char('A')},
    {"dot", ".", key_char('.')},
    {"space", " ", KEY_SPACE},
    {"digit 1", "1", key_char('1')},
    {"tilde", "~", key_char('~')},
    {"Enter", "\r", KEY_ENTER},
    {"Ctrl-J", "\n", KEY_CTRL_ENTER},
    {"Tab", "\t", KEY_TAB},
    {"Ctrl-R", "\x12", KEY_CTRL_R},
    {"Ctrl-A", "\x01", KEY_CTRL_A},
    {"Ctrl-Z", "\x1a", KEY_CTRL_Z},
    {"Ctrl-backslash", "\x1c", key_ctrl('\\')},
    {"erase DEL", "\x7f", KEY_BACKSPACE},
    {"other BS", "\x08", KEY_CTRL_BACKSPACE},
    {"back-tab", "\x1b[Z", KEY_SHIFT_TAB},
    {"up CSI", "\x1b[A", KEY_UP},
    {"down SS3", "\x1bOB", KEY_DOWN},
    {"left", "\x1b[D", KEY_LEFT},
    {"right SS3", "\x1bOC", KEY_RIGHT},
    {"home H", "\x1b[H", KEY_HOME},
    {"home 1~", "\x1b[1~", KEY_HOME},
    {"home 7~", "\x1b[7~", KEY_HOME},
    {"end F", "\x1bOF", KEY_END},
    {"end 4~", "\x1b[4~", KEY_END},
    {"page up", "\x1b[5~", KEY_PGUP},
    {"page down", "\x1b[6~", KEY_PGDN},
    {"insert", "\x1b[2~", KEY_INS},
    {"delete", "\x1b[3~", KEY_DEL},
    {"Ctrl-Left", "\x1b[1;5D", KEY_CTRL_LEFT},
    {"Ctrl-Right", "\x1b[1;5C", KEY_CTRL_RIGHT},
    {"Ctrl-End", "\x1b[1;5F", KEY_CTRL_END},
    {"Ctrl-Home", "\x1b[1;5H", KEY_CTRL_HOME},
    {"Ctrl-Home 1~", "\x1b[1;5~", KEY_CTRL_HOME},
    {"rxvt Ctrl-Left", "\x1bOd", KEY_CTRL_LEFT},
    {"Alt-Up", "\x1b[1;3A", KEY_ALT_UP},
    {"Shift-Up", "\x1b[1;2A", KEY_UP},
    {"F1", "\x1bOP", KEY_F1},
    {"F2 CSI", "\x1b[Q", KEY_F2},
    {"F4", "\x1bOS", KEY_F4},
    {"F1 vt220", "\x1b[11~", KEY_F1},
    {"F5", "\x1b[15~", KEY_F5},
    {"F6", "\x1b[17~", KEY_F6},
    {"F10", "\x1b[21~", KEY_F10},
    {"F11", "\x1b[23~", KEY_F11},
    {"F12", "\x1b[24~", KEY_F12},
    {"Shift-F1", "\x1b[1;2P", key_shift_fn(1)},
    {"Ctrl-F10", "\x1b[21;5~", key_ctrl_fn(10)},
    {"Alt-F12", "\x1b[24;3~", key_alt_fn(12)},
    {"keypad dot", "\x1bOn", KEY_KP_DOT},
    {"keypad enter", "\x1bOM", KEY_ENTER},
    {"keypad 7", "\x1bOw", (KEY_HOME | '7')},
    {"keypad plus", "\x1bOk", KEY_KP_PLUS},
    {"keypad star", "\x1bOj", KEY_KP_STAR},
    {"keypad minus", "\x1bOm", KEY_KP_MINUS},
    {"keypad slash", "\x1bOo", KEY_KP_SLASH},
    {"keypad centre", "\x1b[E", KEY_KP_5},
    {"Alt-x", "\x1bx", KEY_ALT_X},
    {"Alt-X", "\x1bX", KEY_ALT_X},
    {"Alt-1", "\x1b" "1", key_alt('1')},
    {"Alt-0", "\x1b" "0", key_alt('0')},
    {"Alt-Backspace", "\x1b\x7f", KEY_ALT_BACKSPACE},
    {"Alt-Enter", "\x1b\r", KEY_ALT_ENTER},
    {"Ctrl-Enter modifyOtherKeys", "\x1b[27;5;13~", KEY_CTRL_ENTER},
    {"Ctrl-Enter kitty", "\x1b[13;5u", KEY_CTRL_ENTER},
    {"Ctrl-J kitty", "\x1b[106;5u", KEY_CTRL_ENTER},
    {"Ctrl-J modifyOtherKeys", "\x1b[27;5;106~", KEY_CTRL_ENTER},
    {"Ctrl-Backspace modifyOtherKeys", "\x1b[27;5;127~", KEY_CTRL_BACKSPACE},
    {"Ctrl-Backspace kitty", "\x1b[127;5u", KEY_CTRL_BACKSPACE},
    {"Ctrl-a modifyOtherKeys", "\x1b[27;5;97~", KEY_CTRL_A},
    {"Alt-x modifyOtherKeys", "\x1b[27;3;120~", KEY_ALT_X},
    {"Shift-a kitty", "\x1b[97;2u", key_char('A')},
    {"Shift-1 kitty", "\x1b[49;2u", key_char('!')},
    {"Ctrl-r kitty", "\x1b[114;5u", KEY_CTRL_R},
    {"Alt-x kitty", "\x1b[120;3u", KEY_ALT_X},
    {"Ctrl-Alt-x takes Alt", "\x1b[120;7u", KEY_ALT_X},
    {"Esc kitty", "\x1b[27u", KEY_ESC},
    {"Enter kitty", "\x1b[13u", KEY_ENTER},
    {"Tab kitty shifted", "\x1b[9;2u", KEY_SHIFT_TAB},
    {"kitty repeat counts", "\x1b[97;1:2u", key_char('a')},
    {"kitty caps lock ignored", "\x1b[97;65u", key_char('a')},
    {"kitty alternate key ignored", "\x1b[97:65;2u", key_char('A')},
    {"kitty keypad dot", "\x1b[57409u", KEY_KP_DOT},
    // Ctrl with the other keys that have a control byte: as the BIOS gives
    // them, the byte with the key's scan code (Ctrl-[ is Esc's 0x1B).
    {"Ctrl-[ kitty", "\x1b[91;5u", key_ctrl('[')},
    {"Ctrl-[ modifyOtherKeys", "\x1b[27;5;91~", key_ctrl('[')},
    {"Ctrl-] kitty", "\x1b[93;5u", key_ctrl(']')},
    {"Ctrl-] modifyOtherKeys", "\x1b[27;5;93~", key_ctrl(']')},
    {"Ctrl-backslash kitty", "\x1b[92;5u", key_ctrl('\\')},
    {"Ctrl-backslash modifyOtherKeys", "\x1b[27;5;92~", key_ctrl('\\')},
    {"Ctrl-@ kitty", "\x1b[64;5u", key_ctrl('@')},
    {"Ctrl-@ modifyOtherKeys", "\x1b[27;5;64~", key_ctrl('@')},
    {"Ctrl-^ kitty", "\x1b[94;5u", key_ctrl('^')},
    {"Ctrl-^ modifyOtherKeys", "\x1b[27;5;94~", key_ctrl('^')},
    {"Ctrl-_ kitty", "\x1b[95;5u", key_ctrl('_')},
    {"Ctrl-_ modifyOtherKeys", "\x1b[27;5;95~", key_ctrl('_')},
    {"Ctrl-Space kitty", "\x1b[32;5u", KEY_SPACE},
    {"Ctrl-Space modifyOtherKeys", "\x1b[27;5;32~", KEY_SPACE},
    {"kitty keypad up", "\x1b[57419u", KEY_UP},
    {"e acute", "\xc3\xa9", 0x0082},
    {"pound sign", "\xc2\xa3", 0x009C},
    {"box line typed", "\xe2\x94\x80", 0x00C4},
    {"rxvt Alt-F4", "\x1b\x1b[14~", key_alt_fn(4)},
    {"rxvt Alt-Up", "\x1b\x1b[A", KEY_ALT_UP},
    {"rxvt Alt-Ctrl-Left", "\x1b\x1bOd", KEY_ALT_LEFT},
    {"Esc before xterm Alt-Up stays Alt-Up", "\x1b\x1b[1;3A", KEY_ALT_UP},
    {"rxvt Ctrl-F1", "\x1b[11^", key_ctrl_fn(1)},
    {"rxvt Ctrl-Shift-F12", "\x1b[24@", key_ctrl_fn(12)},
    {"rxvt Ctrl-Del", "\x1b[3^", KEY_CTRL_DEL},
    {"rxvt Shift-F11", "\x1b[23$", key_shift_fn(11)},
    {"rxvt Shift-Home", "\x1b[7$", KEY_HOME},
    {"wheel up", "\x1b[<64;5;5M", KEY_UP},
    {"wheel down", "\x1b[<65;5;5M", KEY_DOWN},
};

TEST(KeyDecode, EveryKeyGivesItsCode) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::PrintToString(c));
        std::vector<uint16_t> got = keys(c.bytes);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0], c.code) << std::hex << got[0];
    }
}

// The modifier bits of kitty's and xterm's reports: meta (32) and super (8)
// count as Alt, like Alt itself (2); caps lock (64) and num lock (128) do not
// count at all.
TEST(KeyDecode, ModifierBitsOfKeyReports) {
    const Case cases[] = {
        {"kitty meta-x", "\x1b[120;33u", KEY_ALT_X},
        {"kitty super-x", "\x1b[120;9u", KEY_ALT_X},
        {"kitty alt-x with num lock", "\x1b[120;131u", KEY_ALT_X},
        {"modifyOtherKeys meta-x", "\x1b[27;33;120~", KEY_ALT_X},
        {"modifyOtherKeys super-x", "\x1b[27;9;120~", KEY_ALT_X},
        {"meta-Up", "\x1b[1;33A", KEY_ALT_UP},
        {"kitty ctrl-r with caps and num lock", "\x1b[114;197u", KEY_CTRL_R},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c));
        EXPECT_EQ(keys(c.bytes), std::vector<uint16_t>{c.code});
    }
}

// Every letter, as each way of typing it arrives: Ctrl as its control byte
// and as kitty and modifyOtherKeys name it, Alt as Esc + letter and as kitty
// names it. The control bytes of H, I, J and M are Backspace, Tab, Ctrl-Enter
// and Enter.
TEST(KeyDecode, CtrlAndAltOfEveryLetter) {
    const char* scans = "\x1e\x30\x2e\x20\x12\x21\x22\x23\x17\x24\x25\x26\x32"
                        "\x31\x18\x19\x10\x13\x1f\x14\x16\x2f\x11\x2d\x15\x2c";
    for (char letter = 'a'; letter <= 'z'; ++letter) {
        SCOPED_TRACE(letter);
        int i = letter - 'a';
        auto scan = static_cast<uint16_t>(static_cast<unsigned char>(scans[i]) << 8);
        auto ctrl = static_cast<uint16_t>(scan | (letter & 0x1F));
        if (letter == 'j') ctrl = KEY_CTRL_ENTER;
        std::string cbyte(1, static_cast<char>(letter & 0x1F));
        uint16_t from_byte = letter == 'h' ? KEY_CTRL_BACKSPACE : letter == 'i' ? KEY_TAB
                           : letter == 'm' ? KEY_ENTER : ctrl;
        EXPECT_EQ(keys(cbyte), std::vector<uint16_t>{from_byte});
        std::string code = std::to_string(static_cast<int>(letter));
        EXPECT_EQ(keys("\x1b[" + code + ";5u"), std::vector<uint16_t>{ctrl});
        EXPECT_EQ(keys("\x1b[27;5;" + code + "~"), std::vector<uint16_t>{ctrl});
        EXPECT_EQ(keys(std::string("\x1b") + letter), std::vector<uint16_t>{scan});
        EXPECT_EQ(keys(std::string("\x1b") + static_cast<char>(letter - 32)),
                  std::vector<uint16_t>{scan});
        EXPECT_EQ(keys("\x1b[" + code + ";3u"), std::vector<uint16_t>{scan});
    }
}

TEST(KeyDecode, EveryFunctionKey) {
    const char* ss3 = "PQRS";
    const int tilde[12] = {11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 23, 24};
    for (int f = 0; f < 12; ++f) {
        SCOPED_TRACE(f + 1);
        EXPECT_EQ(keys("\x1b[" + std::to_string(tilde[f]) + "~"), std::vector<uint16_t>{key_fn(f + 1)});
        if (f < 4) {
            EXPECT_EQ(keys(std::string("\x1bO") + ss3[f]), std::vector<uint16_t>{key_fn(f + 1)});
        }
    }
}

TEST(KeyDecode, EraseByteDecidesWhichBackspaceIsCtrl) {
    EXPECT_EQ(keys("\x08\x7f", 0x08), (std::vector<uint16_t>{KEY_BACKSPACE, KEY_CTRL_BACKSPACE}));
    EXPECT_EQ(keys("\x08\x7f", 0x7F), (std::vector<uint16_t>{KEY_CTRL_BACKSPACE, KEY_BACKSPACE}));
}

TEST(KeyDecode, KeysInOneReadStayInOrder) {
    EXPECT_EQ(keys("ab\x1b[A\r\x1bx\x1b[1;5D."),
              (std::vector<uint16_t>{key_char('a'), key_char('b'), KEY_UP, KEY_ENTER, KEY_ALT_X, KEY_CTRL_LEFT, key_char('.')}));
}

TEST(KeyDecode, UnknownSequencesAndRepliesAreDropped) {
    // Unknown final, a device reply, a kitty release and a focus report.
    EXPECT_EQ(keys("\x1b[99z" "a" "\x1b[?1u" "b" "\x1b[97;1:3u" "\x1b[I" "c"),
              (std::vector<uint16_t>{key_char('a'), key_char('b'), key_char('c')}));
    // Characters code page 437 lacks are dropped, invalid UTF-8 too.
    EXPECT_EQ(keys("\xe2\x82\xac" "a" "\xff" "\xc3" "b"), (std::vector<uint16_t>{key_char('a'), key_char('b')}));
}

// A meta key that sets the eighth bit: xterm sends Alt-x as U+00F8. Read as
// Alt only where code page 437 has no such character.
TEST(KeyDecode, EighthBitMetaGivesAlt) {
    const struct {
        const char* what;
        std::string bytes;
        uint16_t meta, plain;  // the code with meta_high set, and without
    } cases[] = {
        {"Alt-x", "\xc3\xb8", KEY_ALT_X, 0},
        {"Alt-X", "\xc3\x98", KEY_ALT_X, 0},
        {"Alt-]", "\xc3\x9d", key_alt(']'), 0},
        {"a in code page 437", "\xc3\xa1", 0xA0, 0xA0},
        {"a C1 control", "\xc2\x85", 0, 0},
        {"beyond U+00FF", "\xc5\x93", 0, 0},
    };
    for (const auto& c : cases) {
        for (bool meta : {true, false}) {
            KeyDecoder d;
            keydec_init(&d, 0x7F);
            d.meta_high = meta;
            std::vector<KeyEvent> got = decode(&d, c.bytes);
            uint16_t want = meta ? c.meta : c.plain;
            std::vector<KeyEvent> expected;
            if (want) expected.push_back(key(want));
            EXPECT_EQ(got, expected) << c.what << (meta ? " with" : " without") << " meta";
        }
    }
}

TEST(KeyDecode, LoneEscWaitsForTheTimeout) {
    KeyDecoder d;
    keydec_init(&d, 0x7F);
    EXPECT_TRUE(decode(&d, "\x1b", false).empty());
    EXPECT_TRUE(keydec_pending(&d));
    std::vector<KeyEvent> ev = decode(&d, "", true);
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].code, KEY_ESC);
    EXPECT_FALSE(keydec_pending(&d));
}

TEST(KeyDecode, EscThenLetterInTimeIsAlt) {
    KeyDecoder d;
    keydec_init(&d, 0x7F);
    EXPECT_TRUE(decode(&d, "\x1b", false).empty());
    std::vector<KeyEvent> ev = decode(&d, "x", false);
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].code, KEY_ALT_X);
}

// Esc and a whole key sequence read together are Alt with that key (rxvt's
// Alt-F4); the timeout keeps a typed Esc apart from the key after it.
TEST(KeyDecode, EscBeforeASequence) {
    KeyDecoder d;
    keydec_init(&d, 0x7F);
    EXPECT_TRUE(decode(&d, "\x1b", false).empty());
    EXPECT_TRUE(decode(&d, "\x1b[1", false).empty());
    std::vector<KeyEvent> ev = decode(&d, "4~", false);
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].code, key_alt_fn(4));

    EXPECT_TRUE(decode(&d, "\x1b", false).empty());
    ev = decode(&d, "", true);  // nothing came in time: Esc
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].code, KEY_ESC);
    ev = decode(&d, "\x1b[A", false);
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].code, KEY_UP);

    // Esc, then what is no key sequence: Esc and the rest on its own.
    EXPECT_EQ(keys("\x1b\x1bx"), (std::vector<uint16_t>{KEY_ESC, KEY_ALT_X}));
    EXPECT_EQ(keys("\x1b\x1b[99z" "a"), (std::vector<uint16_t>{KEY_ESC, key_char('a')}));
    ev = decode(&d, "\x1b\x1b[<0;11;4M", false);
    ASSERT_EQ(ev.size(), 2u);
    EXPECT_EQ(ev[0].code, KEY_ESC);
    EXPECT_EQ(ev[1].kind, KEYEV_MOUSE);
    EXPECT_EQ(ev[1].buttons, 1);
}

// rxvt's $ (Shift) reads like a CSI intermediate byte; it must end the key,
// also when it comes in a read of its own.
TEST(KeyDecode, RxvtShiftSplitAcrossReads) {
    KeyDecoder d;
    keydec_init(&d, 0x7F);
    EXPECT_TRUE(decode(&d, "\x1b[23", false).empty());
    std::vector<KeyEvent> ev = decode(&d, "$a", false);
    ASSERT_EQ(ev.size(), 2u);
    EXPECT_EQ(ev[0].code, key_shift_fn(11));
    EXPECT_EQ(ev[1].code, key_char('a'));
}

TEST(KeyDecode, SequenceSplitAcrossReads) {
    KeyDecoder d;
    keydec_init(&d, 0x7F);
    const std::string parts[] = {"\x1b", "[", "1;", "5", "C"};
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(decode(&d, parts[i], false).empty()) << i;
    std::vector<KeyEvent> ev = decode(&d, parts[4], false);
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].code, KEY_CTRL_RIGHT);
    // A UTF-8 character split the same way.
    EXPECT_TRUE(decode(&d, "\xc3", false).empty());
    ev = decode(&d, "\xa9", false);
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].code, 0x0082);
}

TEST(KeyDecode, CutOffSequenceBecomesKeysAfterTimeout) {
    // Alt-[ and Alt-O look like the start of sequences until time runs out.
    EXPECT_EQ(keys("\x1b["), (std::vector<uint16_t>{key_alt('[')}));
    EXPECT_EQ(keys("\x1bO"), (std::vector<uint16_t>{key_alt('O')}));
    // Two Esc presses in a row are two Esc keys.
    EXPECT_EQ(keys("\x1b\x1b"), (std::vector<uint16_t>{KEY_ESC, KEY_ESC}));
}

TEST(KeyDecode, EndlessSequenceDoesNotStallTheDecoder) {
    KeyDecoder d;
    keydec_init(&d, 0x7F);
    std::string junk = "\x1b[" + std::string(600, '1');
    size_t taken = 0;
    std::vector<KeyEvent> all;
    // Fed in pieces as a reader would, with no timeout in between.
    while (taken < junk.size()) {
        size_t n = keydec_feed(&d, reinterpret_cast<const unsigned char*>(junk.data()) + taken,
                               junk.size() - taken);
        ASSERT_GT(n, 0u) << "decoder full and stuck at " << taken;
        taken += n;
        KeyEvent ev;
        while (keydec_next(&d, &ev, false)) all.push_back(ev);
    }
    std::vector<KeyEvent> ev = decode(&d, "\x1b[A", true);
    ASSERT_FALSE(ev.empty());
    EXPECT_EQ(ev.back().code, KEY_UP);
}

// A random stream of pieces a terminal sends (sequence starts, parameters,
// finals, UTF-8 bytes, control bytes, long runs of parameters) and of whole
// keys and mouse reports. The same seed gives the same stream.
std::string random_stream(uint32_t seed, size_t length) {
    static const char* const kPieces[] = {
        "\x1b", "\x1b", "\x1b[", "\x1bO", "[", "O", "<", "?", ">", ";", ":", " ",
        "0", "1", "2", "5", "9", "27", "13", "120", "A", "C", "M", "m", "u", "~",
        "P", "x", "a", "Z", "\r", "\t", "\x7f", "\x08", "\x01", "\xc3", "\xa9", "\xe2",
        "\x94", "\x80", "\xff", "\x1b[[A", "\x1bOx", "\x1b[1;5C", "\x1b[<0;11;4M",
        "\x1b[<35;40;12M", "\x1b[M !!", "\x1b[97;1:3u", "\x1b[27;5;13~"};
    std::mt19937 rng(seed);
    std::string s;
    while (s.size() < length) {
        auto r = static_cast<uint32_t>(rng());
        if (r % 16 == 0) {  // a run of parameters near or beyond the length limits
            s += r % 32 == 0 ? "\x1bO" : "\x1b[";
            s += std::string(8 + rng() % 80, "0123456789;:"[rng() % 12]);
        } else {
            s += kPieces[r / 16 % (sizeof kPieces / sizeof kPieces[0])];
        }
    }
    return s;
}

// Feeds bytes in the pieces given (sizes, repeated), as reads would bring
// them, decoding after each; then the input goes quiet.
std::vector<KeyEvent> decode_in_pieces(const std::string& bytes, const std::vector<size_t>& sizes) {
    KeyDecoder d;
    keydec_init(&d, 0x7F);
    keydec_add_string(&d, "\x1b[[A", KEY_F1);
    keydec_add_string(&d, "\x1bOx", KEY_F10);
    std::vector<KeyEvent> out;
    KeyEvent ev;
    size_t at = 0;
    for (size_t i = 0; at < bytes.size(); ++i) {
        size_t n = std::min(sizes[i % sizes.size()], bytes.size() - at);
        n = keydec_feed(&d, reinterpret_cast<const unsigned char*>(bytes.data()) + at, n);
        at += n;
        while (keydec_next(&d, &ev, false)) out.push_back(ev);
    }
    while (keydec_next(&d, &ev, true)) out.push_back(ev);
    EXPECT_FALSE(keydec_pending(&d));
    return out;
}

// The first event where two lists differ (the lists are long).
void expect_same_events(const std::vector<KeyEvent>& got, const std::vector<KeyEvent>& want,
                        const char* how) {
    auto [g, w] = std::mismatch(got.begin(), got.end(), want.begin(), want.end());
    if (g == got.end() && w == want.end()) return;
    ADD_FAILURE() << how << ": event " << (w - want.begin()) << " is "
                  << (g == got.end() ? "missing" : testing::PrintToString(*g)) << ", whole gives "
                  << (w == want.end() ? "nothing" : testing::PrintToString(*w));
}

TEST(KeyDecode, OverlongSequenceIsDroppedUpToItsFinal) {
    const std::string runs[] = {"\x1b[" + std::string(80, '1') + "A", "\x1bO" + std::string(30, '5') + "P"};
    for (const std::string& run : runs) {
        SCOPED_TRACE(run.substr(0, 2));
        for (size_t piece : {run.size() + 1, size_t{1}, size_t{5}}) {
            SCOPED_TRACE(piece);
            std::vector<KeyEvent> got = decode_in_pieces(run + "b", {piece});
            EXPECT_EQ(got, std::vector<KeyEvent>{key(key_char('b'))});
        }
    }
    // Cut off, then quiet: what is typed next is keys again.
    KeyDecoder d;
    keydec_init(&d, 0x7F);
    EXPECT_TRUE(decode(&d, "\x1b[" + std::string(70, '1'), false).empty());
    EXPECT_TRUE(keydec_pending(&d));
    EXPECT_TRUE(decode(&d, "", true).empty());
    EXPECT_FALSE(keydec_pending(&d));
    EXPECT_EQ(decode(&d, "5", false), std::vector<KeyEvent>{key(key_char('5'))});
}

// How a stream decodes must not depend on where the terminal's reads split it.
TEST(KeyDecode, SplitsDoNotChangeTheKeys) {
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        std::string stream = random_stream(seed, 3000);
        std::vector<KeyEvent> whole = decode_in_pieces(stream, {stream.size()});
        ASSERT_FALSE(whole.empty());
        expect_same_events(decode_in_pieces(stream, {1}), whole, "byte by byte");
        expect_same_events(decode_in_pieces(stream, {3, 7, 1, 64, 2, 13}), whole, "uneven pieces");
    }
}

TEST(KeyDecode, TerminalKeyStringsWinAndMayWait) {
    KeyDecoder d;
    keydec_init(&d, 0x7F);
    // The Linux console's F1 would otherwise end at its second '['.
    ASSERT_TRUE(keydec_add_string(&d, "\x1b[[A", KEY_F1));
    ASSERT_TRUE(keydec_add_string(&d, "\x1bOx", KEY_F10));  // vt100's F10
    EXPECT_TRUE(decode(&d, "\x1b[[", false).empty());
    std::vector<KeyEvent> ev = decode(&d, "A\x1bOx\x1b[A", false);
    ASSERT_EQ(ev.size(), 3u);
    EXPECT_EQ(ev[0].code, KEY_F1);
    EXPECT_EQ(ev[1].code, KEY_F10);
    EXPECT_EQ(ev[2].code, KEY_UP);
    EXPECT_FALSE(keydec_add_string(&d, "\x7f", KEY_BACKSPACE));  // single bytes are not strings
    EXPECT_FALSE(keydec_add_string(&d, "", KEY_BACKSPACE));
}

TEST(KeyDecode, SgrMouseClicksDragsAndMotion) {
    KeyDecoder d;
    keydec_init(&d, 0x7F);
    std::vector<KeyEvent> ev = decode(&d,
                                      "\x1b[<0;11;4M"     // left down at column 10, row 3
                                      "\x1b[<32;12;4M"    // drag with left held
                                      "\x1b[<0;12;4m"     // left up
                                      "\x1b[<2;1;1M"      // right down at 0,0
                                      "\x1b[<1;80;25M"    // middle down too
                                      "\x1b[<2;80;25m"    // right up
                                      "\x1b[<1;80;25m"    // middle up
                                      "\x1b[<35;40;12M",  // motion, nothing held
                                      false);
    ASSERT_EQ(ev.size(), 8u);
    struct Want {
        int row, col, buttons;
        bool motion;
    } want[] = {{3, 10, 1, false}, {3, 11, 1, true},   {3, 11, 0, false}, {0, 0, 2, false},
                {24, 79, 6, false}, {24, 79, 4, false}, {24, 79, 0, false}, {11, 39, 0, true}};
    for (size_t i = 0; i < ev.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ev[i].kind, KEYEV_MOUSE);
        EXPECT_EQ(ev[i].row, want[i].row);
        EXPECT_EQ(ev[i].col, want[i].col);
        EXPECT_EQ(ev[i].buttons, want[i].buttons);
        EXPECT_EQ(ev[i].motion, want[i].motion);
    }
}

// Mouse reports at the limits: what comes out, if anything.
struct MouseCase {
    const char* what;
    std::string bytes;
    std::vector<KeyEvent> want;
};

void PrintTo(const MouseCase& c, std::ostream* os) {
    *os << c.what << " \"" << escaped(c.bytes) << '"';
}

TEST(KeyDecode, MouseReportsAtTheLimits) {
    const int edge = KEYDEC_CELL_MAX - 1;
    const MouseCase cases[] = {
        {"column beyond any terminal", "\x1b[<0;999999999;5M", {click(4, edge)}},
        {"row beyond any terminal", "\x1b[<0;5;70000M", {click(edge, 4)}},
        {"largest terminal cell", "\x1b[<0;65535;65535M", {click(edge, edge)}},
        {"wheel far off", "\x1b[<64;999999999;999999999M", {key(KEY_UP)}},
        {"column 0 is no cell", "\x1b[<0;0;5M", {}},
        {"empty button field", "\x1b[<;5;5M", {}},
        {"empty button field, release", "\x1b[<;5;5m", {}},
        {"empty row field", "\x1b[<0;5;M", {}},
    };
    for (const MouseCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c));
        KeyDecoder d;
        keydec_init(&d, 0x7F);
        EXPECT_EQ(decode(&d, c.bytes), c.want);
        EXPECT_FALSE(keydec_pending(&d));
    }
}

TEST(KeyDecode, X10MouseReport) {
    KeyDecoder d;
    keydec_init(&d, 0x7F);
    // Press left at column 4, row 2 (both + 33), then the release (button 3).
    std::vector<KeyEvent> ev = decode(&d, std::string("\x1b[M") + char(32) + char(37) + char(35) +
                                              "\x1b[M" + char(35) + char(37) + char(35), false);
    ASSERT_EQ(ev.size(), 2u);
    EXPECT_EQ(ev[0].kind, KEYEV_MOUSE);
    EXPECT_EQ(ev[0].row, 2);
    EXPECT_EQ(ev[0].col, 4);
    EXPECT_EQ(ev[0].buttons, 1);
    EXPECT_EQ(ev[1].buttons, 0);
}

TEST(KeyDecode, AsciiCodes) {
    EXPECT_EQ(keydec_ascii_code('a'), key_char('a'));
    EXPECT_EQ(keydec_ascii_code('Z'), key_char('Z'));
    EXPECT_EQ(keydec_ascii_code('?'), key_char('?'));
    EXPECT_EQ(keydec_ascii_code('\n'), 0);
    EXPECT_EQ(keydec_ascii_code(0x80), 0);
}

}  // namespace

namespace {

// What a stretch of input gives: keys as "K" + code, pasted characters as
// "P" + character, each split of the bytes into two reads alike.
struct PasteCase {
    const char* what;
    std::string bytes;
    std::vector<std::string> events;
};

std::string describe(const KeyEvent& e) {
    if (e.kind != KEYEV_KEY) return "mouse";
    if (e.pasted) return std::string("P") + static_cast<char>(e.code & 0xFF);
    std::ostringstream os;
    os << "K" << std::hex << e.code;
    return os.str();
}

std::string hexkey(uint16_t code) {
    std::ostringstream os;
    os << "K" << std::hex << code;
    return os.str();
}

TEST(KeyDecode, BracketedPasteIsTextNeverKeys) {
    const PasteCase cases[] = {
        {"line end and letters", "\x1b[200~a.ans\rq\nw\x1b[201~",
         {"Pa", "P.", "Pa", "Pn", "Ps", "Pq", "Pw"}},
        {"Esc, Tab and DEL act as nothing", "\x1b[200~x\x1b\t\x7f\x03y\x1b[201~", {"Px", "Py"}},
        {"keys after the paste are keys again", "\x1b[200~q\x1b[201~q\r",
         {"Pq", hexkey(key_char('q')), hexkey(KEY_ENTER)}},
        {"a key sequence inside is text", "\x1b[200~\x1b[A\x1b[201~\x1b[A", {"P[", "PA", hexkey(KEY_UP)}},
        {"code page 437 letters from UTF-8", "\x1b[200~\xc3\xa9\x1b[201~", {"P\x82"}},
        {"an empty paste", "\x1b[200~\x1b[201~x", {hexkey(key_char('x'))}},
    };
    for (const PasteCase& c : cases) {
        for (size_t cut = 0; cut <= c.bytes.size(); ++cut) {
            KeyDecoder d;
            keydec_init(&d, 0x7F);
            std::vector<std::string> got;
            // Once the paste has begun, a pause (the input quiet) after the
            // first read still gives no keys; the start marker itself comes
            // in one breath, as terminals send it.
            bool quiet = cut >= 6 && cut < c.bytes.find("\x1b[201~") + 6;
            for (const KeyEvent& e : decode(&d, c.bytes.substr(0, cut), quiet)) got.push_back(describe(e));
            for (const KeyEvent& e : decode(&d, c.bytes.substr(cut))) got.push_back(describe(e));
            EXPECT_EQ(got, c.events) << c.what << ", split at " << cut;
            EXPECT_FALSE(keydec_pending(&d)) << c.what;
        }
    }
}

// Half an end marker waits for the rest however long it takes: it is
// nothing time can decide, so the caller need not wake for it.
TEST(KeyDecode, PasteEndMarkerWaitsForItsRest) {
    KeyDecoder d;
    keydec_init(&d, 0x7F);
    EXPECT_EQ(decode(&d, "\x1b[200~ab\x1b[20").size(), 2u);
    EXPECT_FALSE(keydec_pending(&d));
    EXPECT_TRUE(decode(&d, "", true).empty());
    std::vector<KeyEvent> rest = decode(&d, "1~q");
    ASSERT_EQ(rest.size(), 1u);
    EXPECT_FALSE(rest[0].pasted);
    EXPECT_EQ(rest[0].code, key_char('q'));
}

}  // namespace
