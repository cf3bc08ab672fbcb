/*
 * Checks the toolkit's window stack against a model of what the screen should show. snap copies
 * the emulated 25 by 80 screen. render repaints a base snapshot with each modelled window's
 * recorded face and shadow, in stack order. open_model opens a real window and records its face,
 * so each step can compare the live screen with render's result, and bring_to_top mirrors
 * win_activate in the model. Further cases cover error codes and messages, exploding and imploding
 * windows with their tones and ticks, fatal stops run as death tests or on a pseudo-terminal, and
 * the help stack.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>
#include <unistd.h>

#include "platform/pc.h"
#include "tests/support/pty_run.h"
#include "tests/toolkit/headless_fixture.h"
#include "toolkit/borders.h"
#include "toolkit/video.h"
#include "toolkit/windows.h"

namespace {

using Screen = std::vector<uint16_t>;

// Copies the emulated screen row by row, so index r*80+c holds cell r,c.
Screen snap() {
    Screen s;
    for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 80; ++c) s.push_back(pc_cell(r, c));
    return s;
}

// The cells where two screens differ, for a readable failure.
std::string diff(const Screen& got, const Screen& want) {
    // Lists at most the first eight differing cells as (row,col) got want, in hex; shown counts
    // only mismatches, and both screens are assumed to be the same size.
    std::string out;
    int shown = 0;
    for (size_t i = 0; i < got.size(); ++i)
        if (got[i] != want[i] && shown++ < 8) {
            char buf[64];
            std::snprintf(buf, sizeof buf, " (%zu,%zu) %04X want %04X", i / 80, i % 80, got[i],
                          want[i]);
            out += buf;
        }
    return out;
}

// Both arguments are copied once into locals, so an expression such as snap() runs only once, and
// the differing cells are listed on failure; do-while(0) lets the macro take a trailing semicolon
// inside if-else.
#define EXPECT_SCREEN(got, want)                  \
    do {                                          \
        Screen g_ = (got), w_ = (want);           \
        EXPECT_TRUE(g_ == w_) << diff(g_, w_);    \
    } while (0)
// The same comparison, but fatal, with a label streamed before the cell list so a loop stops at
// its first bad step.
#define ASSERT_SCREEN(got, want, what)                      \
    do {                                                    \
        Screen g_ = (got), w_ = (want);                     \
        ASSERT_TRUE(g_ == w_) << what << diff(g_, w_);      \
    } while (0)

// A background that tells every cell apart, some of it blinking.
void paint_background() {
    // Each cell gets attribute (r*7+c) mod 0x7F, plus the blink bit 0x80 where r+c is a multiple
    // of 5: cell (0,5) gets 0x85 and character 'F'.
    for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 80; ++c) {
            int attr = ((r * 7 + c) % 0x7F) | (((r + c) % 5 == 0) ? 0x80 : 0);
            video_put_cell(static_cast<int16_t>(r), static_cast<int16_t>(c),
                           static_cast<int16_t>(attr), static_cast<int16_t>('A' + (r + c) % 26));
        }
}

class Windows : public HeadlessToolkit {};

TEST_F(Windows, MessagesFollowTheCode) {
    // Each error code must map to its message text.
    const struct { int16_t code; const char* text; } cases[] = {
        {TKERR_OK, "No error"},
        {TKERR_ESCAPE, "Escape key was pressed"},
        {TKERR_NO_MEMORY, "Memory allocation error"},
        {TKERR_NOT_FOUND, "Record not found"},
        {TKERR_NO_ACTIVE_WINDOW, "No active window"},
        {TKERR_BAD_BOX, "Invalid box type"},
        {TKERR_NO_SELECTABLE, "No selectable menu items"},
        {TKERR_HELP_UNDERFLOW, "Help stack underflow"},
        {TKERR_BAD_TAG, "Invalid tag identifier"},
        {TKERR_BAD_PATH, "Path invalid or not found"},
    };
    for (const auto& c : cases) {
        tk.tk_error = c.code;
        EXPECT_STREQ(tk_error_message(), c.text) << c.code;
        // Asking for the message must leave tk_error unchanged.
        EXPECT_EQ(tk.tk_error, c.code);
    }
}

TEST_F(Windows, OpenRejectsBadBoxAndCoordinatesWithoutDrawing) {
    Screen before = snap();
    // Boxes 8 and -1 are refused; a bordered window needs bottom greater than top and right
    // greater than left, and no window may have bottom less than top. Each must return handle 0,
    // set its code and draw nothing.
    const struct { int16_t top, left, bottom, right, box; int16_t err; } bad[] = {
        {2, 2, 10, 20, 8, TKERR_BAD_BOX},
        {2, 2, 10, 20, -1, TKERR_BAD_BOX},
        {5, 2, 5, 20, BOX_SINGLE, TKERR_BAD_COORDS},   // bordered, bottom = top
        {5, 9, 8, 9, BOX_DOUBLE, TKERR_BAD_COORDS},    // bordered, right = left
        {5, 9, 4, 12, BOX_NONE, TKERR_BAD_COORDS},     // bottom above top
    };
    for (const auto& b : bad) {
        tk.tk_error = 0;
        EXPECT_EQ(win_open(b.top, b.left, b.bottom, b.right, b.box, 0x1F, 0x1E), 0);
        EXPECT_EQ(tk.tk_error, b.err);
    }
    EXPECT_EQ(tk.window_count, 0);
    EXPECT_SCREEN(snap(), before);

    // The smallest windows that are allowed.
    EXPECT_NE(win_open(5, 2, 6, 20, BOX_SINGLE, 0x1F, 0x1E), 0);  // no interior rows
    // A bordered window two rows high is accepted even with no interior, and a borderless one may
    // be a single cell, filled with its window attribute.
    EXPECT_EQ(pc_cell(5, 2), 0x1FDA);
    EXPECT_EQ(pc_cell(6, 2), 0x1FC0);
    EXPECT_NE(win_open(9, 9, 9, 9, BOX_NONE, 0x1F, 0x4E), 0);
    EXPECT_EQ(pc_cell(9, 9), 0x4E20);
    // A borderless window's border field reads 0, and the successful open leaves tk_error at
    // TKERR_OK.
    EXPECT_EQ(tk.active->border, 0);
    EXPECT_EQ(tk.tk_error, TKERR_OK);
}

TEST_F(Windows, OpenDrawsFrameFillsInteriorAndPlacesCursor) {
    // fill_char sets the interior's character, so interior cells read 0x2EB0.
    tk.fill_char = 0xB0;
    int16_t h = win_open(3, 10, 7, 20, BOX_DOUBLE, 0x1F, 0x2E);
    // The first handle issued is 1; the frame takes the border attribute 0x1F, rows 4 to 6 and
    // columns 11 to 19 take the window attribute, and the cursor starts on the first interior
    // cell, 4,11.
    ASSERT_EQ(h, 1);
    EXPECT_EQ(pc_cell(3, 10), 0x1FC9);
    EXPECT_EQ(pc_cell(3, 15), 0x1FCD);
    EXPECT_EQ(pc_cell(7, 20), 0x1FBC);
    EXPECT_EQ(pc_cell(5, 10), 0x1FBA);
    for (int r = 4; r <= 6; ++r)
        for (int c = 11; c <= 19; ++c) EXPECT_EQ(pc_cell(r, c), 0x2EB0);
    int row, col;
    pc_cursor(&row, &col, nullptr, nullptr);
    EXPECT_EQ(row, 4);
    EXPECT_EQ(col, 11);
    const WindowRec* w = tk.active;
    EXPECT_EQ(w->text_attr, 0x2E);
    // A new window has neither a shadow buffer nor a title.
    EXPECT_EQ(w->shadow_buf, nullptr);
    EXPECT_EQ(w->title, nullptr);
}

TEST_F(Windows, MonochromeScreenMapsWindowAndShadowAttributes) {
    // On the mode 7 screen attributes are mapped when the window opens and are stored mapped: the
    // border 0x1E becomes 0x0F, the window and text attribute 0x2F becomes 0x70, and a shadow of
    // 0x08 is stored as 0x07.
    pc_set_video_mode(7);
    video_init();
    ASSERT_EQ(tk.video.map_mono, 1);
    win_open(2, 2, 6, 20, BOX_SINGLE, 0x1E, 0x2F);
    EXPECT_EQ(tk.active->border_attr, 0x0F);
    EXPECT_EQ(tk.active->win_attr, 0x70);
    EXPECT_EQ(tk.active->text_attr, 0x70);
    EXPECT_EQ(pc_cell(2, 2), 0x0FDA);
    EXPECT_EQ(pc_cell(3, 3), 0x7020);
    win_shadow(0x08);
    EXPECT_EQ(tk.active->shadow_attr, 0x07);
}

TEST_F(Windows, HandlesCountUpAndAreNeverReused) {
    // Handles rise by one per open; closing window 3 does not free its number, so the next open
    // gets 4 and a lookup of 3 finds nothing.
    EXPECT_EQ(win_open(1, 1, 5, 10, 0, 7, 7), 1);
    EXPECT_EQ(win_open(2, 2, 6, 11, 0, 7, 7), 2);
    EXPECT_EQ(win_open(3, 3, 7, 12, 0, 7, 7), 3);
    EXPECT_EQ(win_close(), TKERR_OK);
    EXPECT_EQ(win_open(3, 3, 7, 12, 0, 7, 7), 4);
    EXPECT_EQ(win_handle(), 4);
    EXPECT_EQ(win_find(2)->handle, 2);
    EXPECT_EQ(win_find(3), nullptr);
}

TEST_F(Windows, CloseWithoutWindowFailsAndCloseRestoresTheBelow) {
    Screen before = snap();
    // Closing with nothing open reports TKERR_NO_ACTIVE_WINDOW, sets tk_error and leaves the
    // screen alone; win_handle reads 0 with no window.
    EXPECT_EQ(win_close(), TKERR_NO_ACTIVE_WINDOW);
    EXPECT_STREQ(tk_error_message(), "No active window");
    EXPECT_EQ(win_handle(), 0);
    EXPECT_EQ(tk.tk_error, TKERR_NO_ACTIVE_WINDOW);
    EXPECT_SCREEN(snap(), before);

    win_open(2, 2, 12, 40, BOX_SINGLE, 0x1F, 0x17);
    tk.active->help_id = 77;
    tk.active->cur_row = 5;
    tk.active->cur_col = 9;
    win_open(4, 4, 8, 30, BOX_SINGLE, 0x4F, 0x47);
    tk.current_help_id = 3;
    // Closing the upper window hands control back to the one below: the help id becomes its 77 and
    // the cursor returns to its saved 5,9. Nothing is left above it, and closing it too gives back
    // the original screen.
    EXPECT_EQ(win_close(), TKERR_OK);
    EXPECT_EQ(tk.current_help_id, 77);
    int row, col;
    pc_cursor(&row, &col, nullptr, nullptr);
    EXPECT_EQ(row, 5);
    EXPECT_EQ(col, 9);
    EXPECT_EQ(tk.active->above, nullptr);
    win_close();
    EXPECT_SCREEN(snap(), before);
}

// What the screen must show for a stack of windows: each window's own face
// over what lies below, its shadow darkening whatever is beneath it.
struct ModelWindow {
    // The handle win_open returned; top to right are the outer bounds, frame included.
    int16_t handle;
    int top, left, bottom, right;
    Screen face;  // the rectangle's cells when the window was drawn
    int shadow_attr;  // -1 without a shadow
};

// Copies each window's face over the screen in vector order, then shades its shadow: two columns
// right of it, from the row below its top down to its bottom, and the row below it, from two
// columns in to two past its right edge. A window at 2,2 to 8,20 thus shades 3,21 and 9,4 but not
// 2,21 or 9,3.
Screen render(const Screen& base, const std::vector<ModelWindow>& stack) {
    Screen s = base;
    for (const ModelWindow& w : stack) {
        int i = 0;
        for (int r = w.top; r <= w.bottom; ++r)
            for (int c = w.left; c <= w.right; ++c) s[r * 80 + c] = w.face[i++];
        if (w.shadow_attr < 0) continue;
        // A shaded cell keeps its character and the blink bit of whatever lies under it and takes
        // the shadow attribute for the rest: over 0x9E78, shadow 0x07 gives 0x8778.
        auto shade = [&](int r, int c) {
            uint16_t under = s[r * 80 + c];
            int attr = w.shadow_attr | ((under & 0x8000) ? 0x80 : 0);
            s[r * 80 + c] = static_cast<uint16_t>((attr << 8) | (under & 0xFF));
        };
        for (int r = w.top + 1; r <= w.bottom; ++r) {
            shade(r, w.right + 1);
            shade(r, w.right + 2);
        }
        // Shadows are applied window by window, so a later face hides earlier shadows and a later
        // shadow darkens earlier windows beneath it.
        for (int c = w.left + 2; c <= w.right + 2; ++c) shade(w.bottom + 1, c);
    }
    return s;
}

ModelWindow open_model(int top, int left, int bottom, int right, int box, int battr, int wattr,
                       int shadow) {
    // Value-initialised, so face starts empty.
    ModelWindow m{};
    m.handle = win_open(static_cast<int16_t>(top), static_cast<int16_t>(left),
                        static_cast<int16_t>(bottom), static_cast<int16_t>(right),
                        static_cast<int16_t>(box), static_cast<int16_t>(battr),
                        static_cast<int16_t>(wattr));
    m.top = top;
    m.left = left;
    m.bottom = bottom;
    m.right = right;
    // Write something recognisable inside, so faces differ cell by cell.
    for (int r = top + 1; r < bottom; ++r)
        for (int c = left + 1; c < right; ++c)
            if ((r + c) % 3 == 0)
                video_put_cell(static_cast<int16_t>(r), static_cast<int16_t>(c),
                               static_cast<int16_t>(wattr ^ 0x80),
                               static_cast<int16_t>('0' + (r * 3 + c) % 10));
    // The face is taken after the interior is written but before the shadow, as render copies the
    // face before shading.
    Screen s = snap();
    for (int r = top; r <= bottom; ++r)
        for (int c = left; c <= right; ++c) m.face.push_back(s[r * 80 + c]);
    m.shadow_attr = -1;
    // A negative shadow means none, which leaves shadow_attr at -1 for render to skip.
    if (shadow >= 0) {
        win_shadow(static_cast<int16_t>(shadow));
        m.shadow_attr = shadow;
    }
    return m;
}

// Moves the entry with this handle to the end of the vector, which render draws last; a handle not
// in the stack leaves the vector as it is.
void bring_to_top(std::vector<ModelWindow>* stack, int16_t handle) {
    for (size_t i = 0; i < stack->size(); ++i)
        if ((*stack)[i].handle == handle) {
            ModelWindow m = (*stack)[i];
            stack->erase(stack->begin() + static_cast<long>(i));
            stack->push_back(m);
            return;
        }
}

TEST_F(Windows, ActivateTwoOverlappingWindowsThenCloseRestoresScreen) {
    paint_background();
    Screen base = snap();
    std::vector<ModelWindow> stack;
    // The second window overlaps the first and shades it; activating the first must bring its
    // whole face above the second and its shadow, and each close must give back exactly what
    // render predicts for the shorter stack.
    stack.push_back(open_model(2, 5, 12, 40, BOX_SINGLE, 0x1F, 0x17, 0x07));
    stack.push_back(open_model(6, 20, 16, 60, BOX_DOUBLE, 0x4F, 0x47, 0x08));
    EXPECT_SCREEN(snap(), render(base, stack));
    ASSERT_EQ(win_activate(stack[0].handle), TKERR_OK);
    bring_to_top(&stack, stack[0].handle);
    EXPECT_SCREEN(snap(), render(base, stack));
    EXPECT_EQ(win_handle(), 1);
    win_close();
    // The closed window is the active one, which after bring_to_top is the vector's last entry.
    stack.pop_back();
    EXPECT_SCREEN(snap(), render(base, stack));
    win_close();
    EXPECT_SCREEN(snap(), base);
}

// Two shadows of different attributes over the same cells of a buried
// window, one of them partly under a further window: bringing the buried one
// up must leave the upper shadow darkening the lower one in every buffer.
TEST_F(Windows, ActivateUnderStackedShadowsOfDifferentAttributes) {
    paint_background();
    Screen base = snap();
    std::vector<ModelWindow> stack;
    // The second and third windows both shade the first, with attributes 0x07 and 0x30, and the
    // fourth covers part of them; after the first comes up, every close must still match render.
    stack.push_back(open_model(2, 2, 14, 50, BOX_SINGLE, 0x1F, 0x17, -1));
    stack.push_back(open_model(3, 10, 8, 20, BOX_DOUBLE, 0x2F, 0x27, 0x07));
    stack.push_back(open_model(4, 14, 8, 19, BOX_SINGLE, 0x4F, 0x47, 0x30));
    stack.push_back(open_model(8, 18, 11, 30, BOX_SINGLE, 0x5F, 0x57, -1));
    ASSERT_SCREEN(snap(), render(base, stack), "opened");
    ASSERT_EQ(win_activate(stack[0].handle), TKERR_OK);
    bring_to_top(&stack, stack[0].handle);
    ASSERT_SCREEN(snap(), render(base, stack), "activated");
    while (!stack.empty()) {
        win_close();
        stack.pop_back();
        ASSERT_SCREEN(snap(), render(base, stack), "closing, " << stack.size() << " left");
    }
}

// Several windows with shadows, brought to the top in many orders; after
// every step the screen is what the stack should show, and closing them all
// gives back the screen exactly.
TEST_F(Windows, SaveUnderRuleHoldsThroughActivationOrders) {
    // The fixed seed makes every round's windows and activation order repeat from run to run.
    std::mt19937 rng(1234);
    for (int round = 0; round < 60; ++round) {
        pc_reset();
        tk_reset();
        video_init();
        // Every access path keeps the rule.
        tk.video.use_bios = round % 3 == 1;
        tk.video.snow_check = round % 3 == 2;
        paint_background();
        Screen base = snap();
        std::vector<ModelWindow> stack;
        // Each round opens two to five windows.
        int n = 2 + round % 4;
        for (int i = 0; i < n; ++i) {
            // These bounds keep every shadow on screen: top is at most 13 and bottom at most
            // top+9, so the shadow row is at most 23; left is at most 49 and right at most
            // left+26, so the shadow reaches column 77 at most.
            int top = static_cast<int>(rng() % 14), left = static_cast<int>(rng() % 50);
            int bottom = top + 2 + static_cast<int>(rng() % 8);
            int right = left + 2 + static_cast<int>(rng() % 25);
            // Box types are drawn from 0 to 7, below the 8 that win_open refuses; the border
            // attribute is the window attribute with its low four bits flipped.
            int box = static_cast<int>(rng() % 8);
            int wattr = static_cast<int>(rng() % 256);
            // About a third of windows get no shadow; the rest get 0x07 or 0x08.
            int shadow = (rng() % 3 == 0) ? -1 : static_cast<int>((rng() % 2) ? 0x07 : 0x08);
            stack.push_back(open_model(top, left, bottom, right, box, wattr ^ 0x0F, wattr, shadow));
            ASSERT_SCREEN(snap(), render(base, stack), "round " << round << " open " << i);
        }
        for (int step = 0; step < 8; ++step) {
            // Any window may be picked, including the one already on top, in which case the screen
            // must stay as it is.
            int16_t h = stack[rng() % stack.size()].handle;
            ASSERT_EQ(win_activate(h), TKERR_OK);
            bring_to_top(&stack, h);
            ASSERT_SCREEN(snap(), render(base, stack), "round " << round << " step " << step);
        }
        while (!stack.empty()) {
            // Before each close the active handle must be the model's top entry.
            ASSERT_EQ(win_handle(), stack.back().handle);
            win_close();
            stack.pop_back();
            ASSERT_SCREEN(snap(), render(base, stack), "round " << round << " closing");
        }
        EXPECT_SCREEN(snap(), base);
    }
}

TEST_F(Windows, ActivateErrors) {
    // Activating with no window open reports TKERR_NO_ACTIVE_WINDOW; activating the window already
    // on top succeeds without redrawing, and an unknown handle reports TKERR_NOT_FOUND while
    // window 2 stays active.
    EXPECT_EQ(win_activate(1), TKERR_NO_ACTIVE_WINDOW);
    win_open(2, 2, 8, 20, 0, 7, 7);
    win_open(4, 4, 10, 30, 0, 7, 7);
    Screen before = snap();
    EXPECT_EQ(win_activate(2), TKERR_OK);
    EXPECT_SCREEN(snap(), before);
    EXPECT_EQ(win_activate(9), TKERR_NOT_FOUND);
    EXPECT_STREQ(tk_error_message(), "Record not found");
    EXPECT_EQ(win_handle(), 2);
}

TEST_F(Windows, ActivateMovesCursorAndHelpId) {
    win_open(2, 2, 8, 20, 0, 7, 7);
    tk.active->help_id = 12;
    win_open(4, 4, 10, 30, 0, 7, 7);
    // Activating window 1 makes its help id current and puts the cursor at its 3,3; the list stays
    // doubly linked, with window 2 now below it and nothing below window 2.
    EXPECT_EQ(win_activate(1), TKERR_OK);
    EXPECT_EQ(tk.current_help_id, 12);
    int row, col;
    pc_cursor(&row, &col, nullptr, nullptr);
    EXPECT_EQ(row, 3);
    EXPECT_EQ(col, 3);
    EXPECT_EQ(tk.active->below->handle, 2);
    EXPECT_EQ(tk.active->below->above, tk.active);
    EXPECT_EQ(tk.active->below->below, nullptr);
}

TEST_F(Windows, ShadowDarkensKeepsBlinkAndIsSetOnce) {
    video_fill(0, 0, 24, 79, 'x', 0x9E);  // blinking
    // Every shaded cell but 5,21 blinks, so both treatments of bit 7 can be seen.
    video_put_cell(5, 21, 0x1E, 'y');     // not blinking
    win_open(2, 2, 8, 20, BOX_SINGLE, 0x1F, 0x1F);
    EXPECT_EQ(win_shadow(0x07), TKERR_OK);
    // Shadow 0x07 keeps the blink under it, 0x9E78 becoming 0x8778, while the plain 0x1E79 becomes
    // 0x0779.
    EXPECT_EQ(pc_cell(3, 21), 0x8778);
    EXPECT_EQ(pc_cell(5, 21), 0x0779);
    EXPECT_EQ(pc_cell(9, 4), 0x8778);
    EXPECT_EQ(pc_cell(9, 3), 0x9E78);   // bottom strip starts two right
    EXPECT_EQ(pc_cell(2, 21), 0x9E78);  // right strip starts one down
    // A second shadow call succeeds but keeps the first attribute, and cells already shaded are
    // not shaded again.
    EXPECT_EQ(win_shadow(0x70), TKERR_OK);
    EXPECT_EQ(tk.active->shadow_attr, 0x07);
    EXPECT_EQ(pc_cell(3, 22), 0x8778);
    // Removing sets shadow_attr to 0xFF and puts back the cells beneath, blink and all; removing
    // again still succeeds, and with no window both calls report TKERR_NO_ACTIVE_WINDOW.
    EXPECT_EQ(win_shadow_remove(), TKERR_OK);
    EXPECT_EQ(tk.active->shadow_attr, 0xFF);
    EXPECT_EQ(pc_cell(3, 21), 0x9E78);
    EXPECT_EQ(pc_cell(5, 21), 0x1E79);
    EXPECT_EQ(win_shadow_remove(), TKERR_OK);
    win_close();
    EXPECT_EQ(win_shadow(7), TKERR_NO_ACTIVE_WINDOW);
    EXPECT_EQ(win_shadow_remove(), TKERR_NO_ACTIVE_WINDOW);
}

TEST_F(Windows, ExplodeGrowsWithOneTonePerStepAndImplodes) {
    paint_background();
    Screen base = snap();
    uint32_t t0 = pc_ticks();
    int16_t h = win_explode(5, 10, 9, 43, BOX_DOUBLE, 0x1F, 0x17);  // 4 high, 34 wide
    EXPECT_EQ(h, 2);
    EXPECT_EQ(tk.window_count, 2);
    // The single intermediate window sits one row and eight columns inside the final one on each
    // side.
    const WindowRec* inner = tk.active->below;
    EXPECT_EQ(inner->top, 6);
    EXPECT_EQ(inner->left, 18);
    EXPECT_EQ(inner->bottom, 8);
    EXPECT_EQ(inner->right, 35);
    // The explosion record holds 2 windows and the last divisor, 600; two tones sound and two
    // ticks pass, one for each window opened.
    ASSERT_NE(tk.explode_top, nullptr);
    EXPECT_EQ(tk.explode_top->count, 2);
    EXPECT_EQ(tk.explode_top->divisor, 600);
    // explode_count counts explosions, not windows: one explosion here, whose record holds two
    // windows.
    EXPECT_EQ(tk.explode_count, 1);
    EXPECT_EQ(pc_tone_count(), 2);
    EXPECT_EQ(pc_tone_divisor(), 600);
    EXPECT_EQ(pc_ticks() - t0, 2u);

    // Implode closes both windows with a tone and a tick each, ending at 500, and gives back the
    // painted screen exactly.
    EXPECT_EQ(win_implode(), 0);
    EXPECT_EQ(tk.window_count, 0);
    EXPECT_EQ(tk.explode_count, 0);
    EXPECT_EQ(tk.explode_top, nullptr);
    EXPECT_EQ(pc_tone_count(), 4);
    EXPECT_EQ(pc_tone_divisor(), 500);  // 600, then 500: rising
    EXPECT_EQ(pc_ticks() - t0, 4u);     // one tick per closing too
    EXPECT_SCREEN(snap(), base);
}

TEST_F(Windows, ExplodeTallWindowStepsDown) {
    // 10 rows high: half 5, four intermediate windows, divisors 600..900.
    win_explode(2, 10, 12, 70, BOX_SINGLE, 0x1F, 0x17);
    EXPECT_EQ(tk.window_count, 5);
    EXPECT_EQ(tk.explode_top->count, 5);
    EXPECT_EQ(tk.explode_top->divisor, 900);
    EXPECT_EQ(pc_tone_count(), 5);
    // The window below the final one sits one row and six columns inside it: top 3 against 2, left
    // 16 against 10, right 64 against 70.
    const WindowRec* w = tk.active->below;  // n = 1
    EXPECT_EQ(w->top, 3);
    EXPECT_EQ(w->left, 16);
    EXPECT_EQ(w->right, 64);
    win_implode();
    EXPECT_EQ(pc_tone_divisor(), 500);
}

TEST_F(Windows, ExplodeOfLowWindowOpensAtOnceWithOneTone) {
    // A window whose bottom is at most two rows below its top opens at once, with a single tone at
    // 500 and one tick; imploding it closes that one window with one more tick.
    for (int height : {0, 1, 2}) {
        SCOPED_TRACE(height);
        int tones = pc_tone_count();
        uint32_t t0 = pc_ticks();
        int16_t h = win_explode(5, 10, static_cast<int16_t>(5 + height), 30, BOX_NONE, 7, 0x70);
        EXPECT_NE(h, 0);
        EXPECT_EQ(tk.window_count, 1);
        EXPECT_EQ(pc_tone_count(), tones + 1);
        EXPECT_EQ(pc_tone_divisor(), 500);
        EXPECT_EQ(pc_ticks() - t0, 1u);
        EXPECT_EQ(win_implode(), 0);
        EXPECT_EQ(tk.window_count, 0);
        EXPECT_EQ(pc_ticks() - t0, 2u);
    }
}

TEST_F(Windows, ImplodeWithNothingExplodedLeavesErrorAlone) {
    tk.tk_error = TKERR_BAD_BOX;
    // With no explosion recorded, win_implode returns 4 and leaves the earlier tk_error as it was.
    EXPECT_EQ(win_implode(), 4);
    EXPECT_EQ(tk.tk_error, TKERR_BAD_BOX);
}

std::string read_file(const char* path) {
    // Reads the whole file into a string.
    std::ifstream f(path);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// A file for a death test's standard output, outside the build tree, which
// the user running the tests need not own.
std::string stdout_file(const char* name) {
    // Uses TMPDIR when it is set and non-empty, /tmp otherwise, and appends the process id so
    // parallel runs do not share a file.
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/" + name + "." +
           std::to_string(::getpid());
}

TEST_F(Windows, FatalStopPrintsMessageAndExitsOne) {
    const std::string out = stdout_file("tk_fatal_out");
    const char* path = out.c_str();
    // A file left over from an earlier run is removed first, so only this run's output is read.
    std::remove(path);
    // The block runs in a child; stdout is redirected to the file there, and a failed redirect
    // aborts so it cannot pass as exit code 1.
    EXPECT_EXIT(
        {
            if (!std::freopen(path, "w", stdout)) std::abort();
            tk.tk_error = TKERR_NO_MEMORY;
            tk_fatal(0);
            tk_fatal(1);
        },
        ::testing::ExitedWithCode(1), "");
    // The file must hold tk_error's message once, after a leading newline.
    EXPECT_EQ(read_file(path), "\nMemory allocation error\n");
    std::remove(path);
}

// In a terminal the message comes after the terminal is given back: printed
// inside the alternate screen, the restore would erase it unread.
TEST_F(Windows, FatalStopInATerminalPrintsAfterTheRestore) {
    // Runs the block in a child on a pseudo-terminal and collects its output and status; exit code
    // 2 marks a terminal that would not start, apart from the 1 expected.
    PtyRun r = run_on_pty([] {
        if (!pc_start_terminal()) _exit(2);
        tk.tk_error = TKERR_NO_MEMORY;
        tk_fatal(1);
    });
    // WEXITSTATUS has meaning only after a normal exit, so that is asserted first.
    ASSERT_TRUE(WIFEXITED(r.status));
    EXPECT_EQ(WEXITSTATUS(r.status), 1);
    // rfind takes the last occurrence of each; the message must come after the last sequence that
    // leaves the alternate screen.
    size_t leave = r.out.rfind("\x1b[?1049l");
    size_t message = r.out.rfind("Memory allocation error");
    ASSERT_NE(leave, std::string::npos) << r.out;
    ASSERT_NE(message, std::string::npos) << r.out;
    EXPECT_GT(message, leave);
}

TEST_F(Windows, ExplodeThatCannotOpenStopsTheProgram) {
    const std::string out = stdout_file("tk_explode_out");
    const char* path = out.c_str();
    std::remove(path);
    // Box 9 cannot be opened, so the explode must stop the program with status 1 and print the
    // invalid-box message.
    EXPECT_EXIT(
        {
            if (!std::freopen(path, "w", stdout)) std::abort();
            win_explode(2, 2, 10, 20, 9, 7, 7);
        },
        ::testing::ExitedWithCode(1), "");
    EXPECT_EQ(read_file(path), "\nInvalid box type\n");
    std::remove(path);
}

TEST_F(Windows, HelpStackLimits) {
    // With no help record every call reports TKERR_NO_HELP.
    EXPECT_EQ(help_push(5), TKERR_NO_HELP);
    EXPECT_EQ(help_push_current(), TKERR_NO_HELP);
    EXPECT_EQ(help_pop(), TKERR_NO_HELP);
    EXPECT_STREQ(tk_error_message(), "No help record defined");

    HelpRec help{};
    // top_index -1 marks an empty stack, so popping it reports underflow.
    help.top_index = -1;
    tk.help_rec = &help;
    EXPECT_EQ(help_pop(), TKERR_HELP_UNDERFLOW);
    // The stack holds 20 ids; the 21st push fails with overflow and leaves top_index at 19.
    for (uint16_t i = 1; i <= 20; ++i) ASSERT_EQ(help_push(i), TKERR_OK);
    EXPECT_EQ(help_push(21), TKERR_HELP_OVERFLOW);
    EXPECT_STREQ(tk_error_message(), "Help stack overflow");
    EXPECT_EQ(help.top_index, 19);
    // A pop makes the popped id current: the last push, 20, comes off first, and after 19 more
    // pops 1 is current; one more pop underflows.
    EXPECT_EQ(help_pop(), TKERR_OK);
    EXPECT_EQ(tk.current_help_id, 20);
    for (int i = 0; i < 19; ++i) help_pop();
    EXPECT_EQ(tk.current_help_id, 1);
    EXPECT_EQ(help_pop(), TKERR_HELP_UNDERFLOW);
    EXPECT_STREQ(tk_error_message(), "Help stack underflow");

    tk.current_help_id = 42;
    // help_push_current pushes tk.current_help_id, so a pop after clearing it brings back 42.
    EXPECT_EQ(help_push_current(), TKERR_OK);
    tk.current_help_id = 0;
    help_pop();
    EXPECT_EQ(tk.current_help_id, 42);
    // The record points at a local, so it is cleared before the local goes out of scope.
    tk.help_rec = nullptr;
}

}  // namespace
