// A small driver of tmux for end-to-end tests of full-screen programs: a
// detached session of a given size on a server of its own, keys sent in, the
// pane's text (and colours) read back, its modes queried. Every wait polls
// with a bounded timeout.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TmuxPane {
    std::string socket;   // tmux -L name: a server of this test's own
    bool started = false;

    TmuxPane() = default;
    ~TmuxPane();          // kills the server
    TmuxPane(const TmuxPane&) = delete;
    TmuxPane& operator=(const TmuxPane&) = delete;
};

// Starts a server named after name (made unique per process) with one
// session of cols x rows running `sh -c command`. The pane stays when the
// command ends. False when tmux cannot start.
bool tmux_start(TmuxPane* p, const std::string& name, int cols, int rows,
                const std::string& command);

// tmux -L socket args...; returns its standard output.
std::string tmux_cmd(const TmuxPane& p, const std::vector<std::string>& args,
                     int* status = nullptr);

// send-keys with tmux key names ("a", "C-Left", "F1", "Escape").
void tmux_send_keys(const TmuxPane& p, const std::vector<std::string>& keys);
// send-keys -H: the bytes as they are, e.g. a whole escape sequence.
void tmux_send_bytes(const TmuxPane& p, const std::string& bytes);

// capture-pane; with escapes (-e) the text carries its colour sequences.
std::string tmux_capture(const TmuxPane& p, bool escapes = false);
// Lines of a capture.
std::vector<std::string> tmux_capture_lines(const TmuxPane& p, bool escapes = false);

// display -p format, e.g. "#{alternate_on}".
std::string tmux_format(const TmuxPane& p, const std::string& format);

// Polls every 20 ms until the capture holds text (true) or timeout_ms passes.
bool tmux_wait_text(const TmuxPane& p, const std::string& text, int timeout_ms = 5000);
// The same until line row (from 0) of the capture is text, trailing blanks aside.
bool tmux_wait_line(const TmuxPane& p, int row, const std::string& text, int timeout_ms = 5000);
// The same until the capture no longer holds text.
bool tmux_wait_gone(const TmuxPane& p, const std::string& text, int timeout_ms = 5000);
// The same until the format gives want.
bool tmux_wait_format(const TmuxPane& p, const std::string& format, const std::string& want,
                      int timeout_ms = 5000);

// The pane's modes that a program left other than a shell expects them
// (alternate screen, mouse reporting, keypad mode, hidden cursor), as
// "name=value" words; empty when it put every one back.
std::string tmux_modes_left_on(const TmuxPane& p);

// resize-window to cols x rows.
void tmux_resize(const TmuxPane& p, int cols, int rows);

// The pid of the process named comm among the descendants of the pane's
// process, or -1 when none (yet).
int tmux_child_pid(const TmuxPane& p, const std::string& comm);

void tmux_kill(TmuxPane* p);

// Per-column attributes of one line captured with escapes: what the colour
// sequences in force say for each character cell.
struct TmuxCellStyle {
    std::string text;     // the character (UTF-8)
    int fg = -1;          // -1 default, 0-7 normal, 8-15 bright, 16+ 256-colour
    int bg = -1;
    bool bold = false, blink = false, reverse = false, underline = false;
};
// tmux leaves the colours of one line in force into the next without saying
// them again: to read a line of a whole capture, pass the same carry to every
// line from the first; it holds what is in force at the end of each.
std::vector<TmuxCellStyle> tmux_parse_styled_line(const std::string& line,
                                                  TmuxCellStyle* carry = nullptr);

// The colours tmux reports for a PC attribute. The PC counts its colours
// blue, green, cyan, red; the terminal red, green, yellow, blue.
struct PaneColours {
    int fg, bg;
};
PaneColours pane_colours(uint8_t attr);

// The whole pane at one moment, cell by cell with its colours, trailing
// blanks included: one capture, read as often as a check needs.
struct PaneSnap {
    std::vector<std::vector<TmuxCellStyle>> rows;

    // The text of n cells from (row, col); cells past the captured line are blanks.
    std::string text(int row, int col, int n) const;
    // The PC attribute whose colours the cell shows, or -1 when they are
    // none a PC attribute gives (the terminal's default, say) or there is
    // no such cell.
    int attr(int row, int col) const;
    // Cells an expected text takes: one a character in UTF-8.
    static int width(const std::string& text);
    // The cells of one row; none past the last.
    std::vector<TmuxCellStyle> row(int r) const;
};
PaneSnap tmux_snapshot(const TmuxPane& p);

// The pane's command around a program's run: a line before it, then how it
// ended ("exit-status N") and whether the terminal came back in cooked mode
// with echo ("modes-cooked" or "modes-raw"); the pane then stays.
std::string tmux_reporting_command(const std::string& run);
