/*
 * Tests the form layer: defining fields from masks, which characters each mask character accepts,
 * start modes and drawing, number formatting, validation, hook calls and horizontal scrolling.
 * Every test starts from the FormTest fixture plus an open form with FIELD_ATTR and EDIT_ATTR. A
 * field added to a form goes to the head of that form's list and becomes current. Table-driven
 * tests therefore free the form and begin a new one after each case, so the next case sees only
 * its own field. Results are read from return codes, tk.tk_error, the field record and the screen
 * through shown() and attr_at().
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/toolkit/form_fixture.h"
#include "toolkit/forms.h"
#include "toolkit/video.h"
#include "toolkit/windows.h"

namespace {

// Expected shape of a field built from mask. width counts screen columns including literals,
// length counts input positions, and point_pos is the positions before the point plus one. For
// example, "999.99" gives 6, 5 and 4, and "999" with no point gives point_pos 4.
struct MaskCase {
    const char* mask;
    char type;
    int width, length, point_pos;  // width -1: refused
};
// Lets SCOPED_TRACE label a case readably; a zero type is printed as '0' so no NUL character
// reaches the stream.
void PrintTo(const MaskCase& c, std::ostream* os) {
    *os << "mask \"" << c.mask << "\" type " << (c.type ? c.type : '0');
}

class Forms : public FormTest {
protected:
    void SetUp() override {
        FormTest::SetUp();
        // ASSERT here stops the test before its body if the form cannot be opened.
        ASSERT_EQ(form_begin(FIELD_ATTR, EDIT_ATTR), TKERR_OK);
    }
    // Defines a field at (1, 1) holding text, kept for the whole form.
    int16_t add(const char* mask, const char* text, char type = 0, int16_t mode = START_KEEP,
                FieldValidate validate = nullptr) {
        // buf starts zeroed and strncpy copies at most 299 bytes, so the final byte stays the
        // terminator; strncpy also zero-pads, which clears any longer text left by an earlier
        // case.
        std::strncpy(buf, text, sizeof buf - 1);
        return form_add_field(1, 1, buf, mask, type, mode, validate, 0);
    }
    // The newest field added is current, so after add() this is that field.
    FieldRec* field() { return form()->current; }
    std::string work() { return field()->work; }
    // Large enough for the 254-position mask case and its terminator.
    char buf[300] = {};
};

TEST_F(Forms, MaskShapesAndRefusals) {
    const std::string hashes254(254, '#'), hashes255(255, '#');
    const MaskCase cases[] = {
        {"999.99", 0, 6, 5, 4},
        {"#\"abc\"#", 0, 5, 2, 3},
        {"#'a\"b'#", 0, 5, 2, 3},
        {"# # #", 0, 3, 3, 4},
        {"<abc>[xyz]", 0, 2, 2, 3},
        {"<>", 0, 1, 1, 2},
        {".99", 0, 3, 2, 1},
        {"9.", FIELD_NUMERIC, 2, 1, 2},
        {"999", FIELD_NUMERIC, 3, 3, 4},
        {hashes254.c_str(), 0, 254, 254, 255},
        {"Z", 0, -1, 0, 0},
        {"a", 0, -1, 0, 0},
        {"9.9.9", 0, -1, 0, 0},
        {"#\"abc", 0, -1, 0, 0},
        {"#'abc", 0, -1, 0, 0},
        {"<abc", 0, -1, 0, 0},
        {"[abc", 0, -1, 0, 0},
        {"'lit'", 0, -1, 0, 0},
        {"", 0, -1, 0, 0},
        {"   ", 0, -1, 0, 0},
        {".", 0, -1, 0, 0},
        // No input position before the point: nothing to hold the integer.
        {".99", FIELD_NUMERIC, -1, 0, 0},
        {"'$'.99", FIELD_NUMERIC, -1, 0, 0},
        // Too many positions for the 8-bit point position.
        {hashes255.c_str(), 0, -1, 0, 0},
    };
    for (const MaskCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c));
        // The list head is kept so a refused mask can be shown to add no field.
        FieldRec* before = form()->fields;
        // A refused mask must leave the caller's buffer exactly as it was.
        std::strcpy(buf, "keep me");
        int16_t err = form_add_field(0, 0, buf, c.mask, c.type, START_KEEP, nullptr, 0);
        if (c.width < 0) {
            EXPECT_EQ(err, TKERR_BAD_FORMAT);
            EXPECT_EQ(tk.tk_error, TKERR_BAD_FORMAT);
            EXPECT_EQ(form()->fields, before);
            EXPECT_STREQ(buf, "keep me");
            continue;
        }
        ASSERT_EQ(err, TKERR_OK);
        FieldRec* f = form()->fields;
        EXPECT_EQ(f->width, c.width);
        EXPECT_EQ(f->length, c.length);
        EXPECT_EQ(f->point_pos, c.point_pos);
        // mask_len counts every mask character, including quotes, brackets and spaces that take no
        // input.
        EXPECT_EQ(f->mask_len, static_cast<int16_t>(std::strlen(c.mask)));
        // The work copy holds exactly one character per input position.
        EXPECT_EQ(std::strlen(f->work), static_cast<size_t>(c.length));
        form_free(form());
        ASSERT_EQ(form_begin(FIELD_ATTR, EDIT_ATTR), TKERR_OK);
    }
}

TEST_F(Forms, FieldMustEndByColumn255) {
    // Interior column 68 plus 188 columns ends on 255; one more is refused.
    EXPECT_EQ(form_add_field(0, 68, buf, std::string(188, 'X').c_str(), 0, 0, nullptr, 0),
              TKERR_OK);
    // With 189 columns the field would end on column 256.
    EXPECT_EQ(form_add_field(0, 68, buf, std::string(189, 'X').c_str(), 0, 0, nullptr, 0),
              TKERR_BAD_FORMAT);
}

TEST_F(Forms, ElementsTooLongToMeasureAreRefused) {
    // An element's extent is a 16-bit count: a longer literal or set would
    // wrap negative and send the mask walk before the start of the mask.
    const std::string inner(40000, 'a');
    for (const std::string& mask : {"#'" + inner + "'", "#\"" + inner + "\"", "#<" + inner + ">",
                                    "#[" + inner + "]"}) {
        SCOPED_TRACE(mask.substr(0, 3));
        // The element is parsed from just after the '#', so it starts at the quote or bracket.
        EXPECT_EQ(static_cast<int>(form_mask_element(mask.c_str() + 1).kind), MASK_BAD);
        EXPECT_EQ(form_add_field(0, 0, buf, mask.c_str(), 0, START_KEEP, nullptr, 0),
                  TKERR_BAD_FORMAT);
    }
}

TEST_F(Forms, DefiningNeedsWindowFormAndPlace) {
    // Row 9, column 69 and row -1 all lie outside the window interior.
    EXPECT_EQ(form_add_field(9, 0, buf, "##", 0, 0, nullptr, 0), TKERR_BAD_COORDS);
    EXPECT_EQ(form_add_field(0, 69, buf, "##", 0, 0, nullptr, 0), TKERR_BAD_COORDS);
    EXPECT_EQ(form_add_field(-1, 0, buf, "##", 0, 0, nullptr, 0), TKERR_BAD_COORDS);
    // A null mask or a null buffer is a format error, and neither adds a field.
    EXPECT_EQ(form_add_field(0, 0, buf, nullptr, 0, 0, nullptr, 0), TKERR_BAD_FORMAT);
    EXPECT_EQ(form_add_field(0, 0, nullptr, "##", 0, 0, nullptr, 0), TKERR_BAD_FORMAT);
    EXPECT_EQ(form()->fields, nullptr);
    form_free(form());
    // Once the only form is freed, no form is open.
    EXPECT_EQ(form_add_field(0, 0, buf, "##", 0, 0, nullptr, 0), TKERR_NO_FORM_BEGIN);
    // Without a window, both opening a form and adding a field report the missing window.
    win_close();
    EXPECT_EQ(form_begin(FIELD_ATTR, EDIT_ATTR), TKERR_NO_ACTIVE_WINDOW);
    EXPECT_EQ(form_add_field(0, 0, buf, "##", 0, 0, nullptr, 0), TKERR_NO_ACTIVE_WINDOW);
}

// form_char_fits returns 1 when the mask character takes the input, 0 when it refuses it, and -1
// when the character is not a mask character.
TEST_F(Forms, WhichCharactersEachMaskCharacterTakes) {
    struct Case {
        char m;
        const char* takes;
        const char* refuses;
    } cases[] = {
        {'*', " ~aZ0!", "\x1f\x7f\x80"},
        {'?', " \x01\x7f\x80\xff", ""},
        {'A', "aZ ", "0-_\xe9"},
        {'U', "aZ ", "0-"},
        {'L', "aZ ", "0-"},
        {'M', "aZ ", "0-"},
        {'X', "aZ09 ", "-_."},
        {'P', "aZ09 ", "-_."},
        {'#', "09", " a+-."},
        {'%', "09 ", "a+"},
        {'9', "09+-.", " a,"},
        {'D', "09-/", " .a"},
        {'H', "09afAF", "gG x"},
        {'T', "09 ()-", "a+/"},
        {'Y', "YNyn", "esx "},
        // '/' is this system's path separator.
        {'F', "\\:. a/~", "*?;,=+<>|[]\""},
        {'W', "\\:. a/*?", ";,=+<>|[]\""},
    };
    for (const Case& c : cases) {
        // Masking with 0xFF prints high bytes held in a signed char as one byte.
        for (const char* p = c.takes; *p; ++p)
            EXPECT_EQ(form_char_fits(*p, c.m), 1) << c.m << " should take 0x" << std::hex
                                                  << (*p & 0xFF);
        for (const char* p = c.refuses; *p; ++p)
            EXPECT_EQ(form_char_fits(*p, c.m), 0) << c.m << " should refuse 0x" << std::hex
                                                  << (*p & 0xFF);
    }
    for (char m : {'Z', 'a', '.', '<', ' ', '\0'}) EXPECT_EQ(form_char_fits('a', m), -1) << m;
}

TEST_F(Forms, SetsTakeTheirListAndNeverTheNul) {
    // A set's list ends at its closing bracket and never includes the string's terminating NUL. So
    // the accept set refuses NUL, and the reject set, lacking it, takes it.
    MaskElement accept = form_mask_element("<ab>");
    MaskElement reject = form_mask_element("[ab]");
    ASSERT_EQ(accept.kind, MASK_ACCEPT);
    ASSERT_EQ(reject.kind, MASK_REJECT);
    EXPECT_EQ(form_element_takes(accept, 'a'), 1);
    EXPECT_EQ(form_element_takes(accept, 'c'), 0);
    EXPECT_EQ(form_element_takes(accept, '>'), 0);
    EXPECT_EQ(form_element_takes(accept, '\0'), 0);
    EXPECT_EQ(form_element_takes(reject, 'b'), 0);
    EXPECT_EQ(form_element_takes(reject, 'c'), 1);
    EXPECT_EQ(form_element_takes(reject, '\0'), 1);
}

// The mask "*'-'****" has 5 input positions and 6 columns, with the literal after the first
// position.
TEST_F(Forms, StartModesAndWhatTheFieldShows) {
    struct Case {
        int16_t mode;
        const char* text;
        const char* buffer_after;
    } cases[] = {
        {START_BLANK, "old text", "     "},
        {START_KEEP, "ab", "ab   "},
        {START_KEEP, "abcdefgh", "abcde"},
        {START_REPLACE, "abc", "abc  "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_EQ(add("*'-'****", c.text, 0, c.mode), TKERR_OK);
        // The caller's buffer is rewritten to the padded or truncated text: "abcdefgh" keeps its
        // first 5 characters.
        EXPECT_STREQ(buf, c.buffer_after);
        EXPECT_EQ(work(), c.buffer_after);
        // The expected screen puts the literal '-' between the first position and the rest.
        std::string expect = std::string(1, c.buffer_after[0]) + "-" + (c.buffer_after + 1);
        EXPECT_EQ(shown(1, 1, 6), expect);
        EXPECT_EQ(attr_at(1, 1), FIELD_ATTR);
        EXPECT_EQ(attr_at(1, 6), FIELD_ATTR);
        // Column 7 is past the field's 6 columns and keeps 0x17, so drawing stops at the field's
        // width.
        EXPECT_EQ(attr_at(1, 7), 0x17);
        EXPECT_EQ(form()->current, form()->fields);
    }
}

TEST_F(Forms, FieldsListNewestFirstAndStackPerWindow) {
    char a[4], b[4];
    ASSERT_EQ(form_add_field(0, 0, a, "###", 0, 0, nullptr, 0), TKERR_OK);
    ASSERT_EQ(form_add_field(1, 0, b, "###", 0, 0, nullptr, 0), TKERR_OK);
    FormRec* outer = form();
    ASSERT_NE(outer->fields, nullptr);
    EXPECT_EQ(outer->fields->dest, b);
    EXPECT_EQ(outer->fields->older->dest, a);
    // Fields are linked both ways, with newest at the head and older pointing back toward the
    // first added.
    EXPECT_EQ(outer->fields->older->newer, outer->fields);
    EXPECT_EQ(outer->fields->older->older, nullptr);

    // A second form_begin on the same window stacks a new, empty form above the first.
    ASSERT_EQ(form_begin(FIELD_ATTR, EDIT_ATTR), TKERR_OK);
    FormRec* inner = form();
    EXPECT_NE(inner, outer);
    EXPECT_EQ(inner->older, outer);
    EXPECT_EQ(outer->newer, inner);
    EXPECT_EQ(inner->fields, nullptr);
    EXPECT_EQ(inner->insert_mode, 0);
    // Freeing the inner form pops back to the outer one, clears its newer link and leaves its
    // fields untouched.
    form_free(inner);
    EXPECT_EQ(form(), outer);
    EXPECT_EQ(outer->newer, nullptr);
    EXPECT_EQ(outer->fields->dest, b);
}

TEST_F(Forms, MonochromeFieldsShowTheReverseOfTheEditedOne) {
    form_free(form());
    tk.video.map_mono = 1;
    // Under mono mapping, the 0x12 passed for fields is not what the form keeps. The field
    // attribute becomes the reverse of the mapped edit attribute.
    ASSERT_EQ(form_begin(0x12, 0x70), TKERR_OK);
    EXPECT_EQ(form()->edit_attr, video_map_attr(0x70));
    EXPECT_EQ(form()->field_attr, video_reverse_attr(video_map_attr(0x70)));
}

TEST_F(Forms, HiddenAndPPositionsShowBlanks) {
    // Hidden fields show blanks for every input position but still draw literals such as '-' and
    // '.'.
    ASSERT_EQ(add("XX'-'<ab>.[c]", "ab1a2", FIELD_HIDDEN), TKERR_OK);
    EXPECT_EQ(shown(1, 1, 6), "  - . ");
    form_free(form());
    ASSERT_EQ(form_begin(FIELD_ATTR, EDIT_ATTR), TKERR_OK);
    // A 'P' position shows a blank while 'X' and set positions show their text.
    ASSERT_EQ(add("XP<ab>", "abb"), TKERR_OK);
    EXPECT_EQ(shown(1, 1, 3), "a b");
}

TEST_F(Forms, ShowFromAPositionDrawsOnlyFromThere) {
    ASSERT_EQ(add("##'/'##", "1234"), TKERR_OK);
    std::memcpy(field()->work, "5678", 4);
    // Redraws from the third input position only, so "12" stays on screen while "78" comes from
    // the changed work copy. The redrawn columns take EDIT_ATTR.
    form_show_field(form(), field()->work + 2, 1);
    EXPECT_EQ(shown(1, 1, 5), "12/78");
    EXPECT_EQ(attr_at(1, 2), FIELD_ATTR);
    // The literal sits before the third position, so it is drawn with it.
    EXPECT_EQ(attr_at(1, 3), EDIT_ATTR);
    EXPECT_EQ(attr_at(1, 5), EDIT_ATTR);
}

TEST_F(Forms, NumberFormatting) {
    struct Case {
        const char* mask;
        const char* before;
        // Picks form_justify_integer when true, else form_format_number; s is passed to either
        // unchanged.
        bool justify;  // else format
        int16_t s;
        const char* after;
    } cases[] = {
        {"999.99", "     ", false, 6, "  000"},
        {"999.99", "12   ", true, 3, " 12  "},
        {"999.99", "12345", true, 3, " 1245"},
        {"999.99", " 125 ", false, 5, " 1250"},
        {"999.99", "0 7 5", false, 6, "  750"},
        {"999.99", "00   ", false, 6, "  000"},
        {"999.99", "-05 1", false, 6, "-0510"},
        {"999.99", "98765", false, 1, "  000"},
        {"999", "1 2", false, 4, " 12"},
        {"999", "001", true, 4, "  1"},
        {"999", "000", true, 4, "  0"},
        {"9'x'9.9", "123", false, 4, "123"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mask) + " \"" + c.before + "\"");
        ASSERT_EQ(add(c.mask, c.before, FIELD_NUMERIC), TKERR_OK);
        // The text is put straight into work so each case starts from exactly the listed
        // characters.
        std::memcpy(field()->work, c.before, std::strlen(c.before));
        if (c.justify) form_justify_integer(form(), c.s);
        else form_format_number(form(), c.s);
        EXPECT_EQ(work(), c.after);
        form_free(form());
        ASSERT_EQ(form_begin(FIELD_ATTR, EDIT_ATTR), TKERR_OK);
    }
}

TEST_F(Forms, BlankNumericFieldShowsZeroPointZeroZero) {
    ASSERT_EQ(add("999.99", "", FIELD_NUMERIC, START_BLANK), TKERR_OK);
    // Work holds only input positions, so a zero value is "  000": integer "  0" and decimals
    // "00", drawn with the point as "  0.00". The caller's buffer stays blank.
    EXPECT_EQ(shown(1, 1, 6), "  0.00");
    EXPECT_STREQ(buf, "     ");
}

// Validators that return fixed positions, to show how form_validate_field treats what a validator
// reports.
int16_t reject_at_2(const char*) { return 2; }
int16_t reject_at_0(const char*) { return 0; }
int16_t reject_far(const char*) { return 99; }
int16_t reject_negative(const char*) { return -3; }
// Counts calls to count_calls, so a test can tell whether the validator ran.
int validator_calls;
int16_t count_calls(const char*) {
    ++validator_calls;
    return 0;
}

// form_validate_field returns 0 when the field passes, else the 1-based input position at fault.
// Literals are not counted: in "##'-'##" with "12a4", the 'a' is position 3. A validator result of
// 99 or -3 is outside the field and is reported as position 1.
TEST_F(Forms, ValidationReportsThePositionAtFault) {
    struct Case {
        const char* mask;
        char type;
        const char* text;
        FieldValidate fn;
        int16_t expect;
    } cases[] = {
        {"####", 0, "12 4", nullptr, 3},
        {"####", 0, "    ", nullptr, 0},
        {"####", 0, "1234", nullptr, 0},
        {"##'-'##", 0, "12a4", nullptr, 3},
        {"AAA", 0, "a b", nullptr, 0},
        {"<xy><xy>", 0, "xz", nullptr, 2},
        {"[xy][xy]", 0, "ay", nullptr, 2},
        {"<xy>#", 0, " 1", nullptr, 1},
        {"YY", 0, "Yq", nullptr, 2},
        {"HHHH", 0, "0fG1", nullptr, 3},
        // A numeric field passes blanks by its mask characters, not its sets.
        {"999", FIELD_NUMERIC, " 1 ", nullptr, 0},
        {"<12>99", FIELD_NUMERIC, "   ", nullptr, 1},
        {"##", 0, "12", reject_at_2, 2},
        {"##", 0, "12", reject_at_0, 0},
        {"##", 0, "12", reject_far, 1},
        {"##", 0, "12", reject_negative, 1},
        {"##", 0, "1a", reject_at_2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mask) + " \"" + c.text + "\"");
        ASSERT_EQ(add(c.mask, c.text, c.type, START_KEEP, c.fn), TKERR_OK);
        std::memcpy(field()->work, c.text, std::strlen(c.text));
        // Any write to tk_error during validation would overwrite 77.
        tk.tk_error = 77;
        EXPECT_EQ(form_validate_field(form()), c.expect);
        EXPECT_EQ(tk.tk_error, 77);  // validation sets no error code
        form_free(form());
        ASSERT_EQ(form_begin(FIELD_ATTR, EDIT_ATTR), TKERR_OK);
    }
}

TEST_F(Forms, ValidatorRunsOnlyWhenTheMaskPasses) {
    validator_calls = 0;
    ASSERT_EQ(add("##", "1x", 0, START_KEEP, count_calls), TKERR_OK);
    // The mask fails at position 2, so the validator is never reached.
    EXPECT_EQ(form_validate_field(form()), 2);
    EXPECT_EQ(validator_calls, 0);
    field()->work[1] = '2';
    EXPECT_EQ(form_validate_field(form()), 0);
    EXPECT_EQ(validator_calls, 1);
}

// Set by each test before the hook runs; the hook writes into this field.
FieldRec* marked_field;
// Stands in for a hook that changes a field's text and marks it for redraw. It also changes the
// help id, which form_call_hook must restore.
void mark_for_redraw() {
    std::memcpy(marked_field->work, "zz", 2);
    marked_field->redraw = 1;
    tk.current_help_id = 99;
}

// form_call_hook restores current_help_id after the hook, sets the help record's top_index to -1,
// and redraws fields marked for redraw, clearing their flag. The current field stays current.
TEST_F(Forms, HookCallRedrawsMarkedFieldsAndKeepsTheHelpId) {
    char a[3], b[3];
    ASSERT_EQ(form_add_field(0, 0, a, "XX", 0, 0, nullptr, 0), TKERR_OK);
    ASSERT_EQ(form_add_field(1, 0, b, "XX", 0, 0, nullptr, 0), TKERR_OK);
    marked_field = form()->fields->older;
    HelpRec help;
    tk.help_rec = &help;
    tk.current_help_id = 5;
    form_call_hook(mark_for_redraw);
    EXPECT_EQ(tk.current_help_id, 5);
    EXPECT_EQ(help.top_index, -1);
    EXPECT_EQ(shown(0, 0, 2), "zz");
    // The marked field is the older one, not current, so it is redrawn in FIELD_ATTR.
    EXPECT_EQ(attr_at(0, 0), FIELD_ATTR);
    EXPECT_EQ(marked_field->redraw, 0);
    EXPECT_EQ(form()->current, form()->fields);
    tk.help_rec = nullptr;
    // Without a help record the hook still runs.
    marked_field = form()->fields;
    form_call_hook(mark_for_redraw);
    EXPECT_EQ(shown(1, 0, 2), "zz");
    EXPECT_EQ(attr_at(1, 0), EDIT_ATTR);  // the current field
    // A null hook must return without faulting.
    form_call_hook(nullptr);
}

TEST_F(Forms, WideFieldShowsOnlyWhatFitsTheWindow) {
    // 80 positions from column 1 of a 69-column interior: positions 1 to 68.
    std::string text;
    for (int i = 0; i < 80; ++i) text += static_cast<char>('A' + i % 26);
    ASSERT_EQ(add(std::string(80, '*').c_str(), text.c_str()), TKERR_OK);
    // Only the first 68 positions fit; the rest stay in work without being drawn.
    EXPECT_EQ(shown(1, 1, 68), text.substr(0, 68));
    EXPECT_EQ(pc_cell(TOP + 2, RIGHT) & 0xFF, 0xB3);  // the border stays
    EXPECT_EQ(work(), text);
}

// From column 1 the window shows 68 positions, and the view steps by half that, 34, capped at the
// field's end. For 200 positions, cursor 69 gives view 34 and cursor 103 gives 68. Cursor 200
// gives 132, which is 200 less 68. For 80 positions the cap is 12, so even cursor 69 gives 12.
TEST_F(Forms, ViewScrollsByHalfTheSpaceAndNoFurtherThanTheEnd) {
    char wide[81];
    ASSERT_EQ(form_add_field(0, 1, wide, std::string(80, '*').c_str(), 0, 0, nullptr, 0),
              TKERR_OK);
    char longer[201];
    ASSERT_EQ(form_add_field(1, 1, longer, std::string(200, '*').c_str(), 0, 0, nullptr, 0),
              TKERR_OK);
    struct Case {
        bool longer;
        int cursor, view;
    } cases[] = {{false, 1, 0},   {false, 68, 0},   {false, 69, 12},  {false, 80, 12},
                 {true, 68, 0},   {true, 69, 34},   {true, 102, 34},  {true, 103, 68},
                 {true, 200, 132}};
    for (const Case& c : cases) {
        // The 200-position field was added last, so it heads the list.
        const FieldRec* f = c.longer ? form()->fields : form()->fields->older;
        EXPECT_EQ(form_view_for(f, static_cast<int16_t>(c.cursor)), c.view)
            << (c.longer ? "200" : "80") << " positions, cursor " << c.cursor;
    }
}

}  // namespace
