/*
 * Drives tmux for terminal tests. Each TmuxPane gets a private server socket named after the test
 * and this process, holding one detached session called main that runs a shell command. Every
 * helper is a tmux command run through run_program, and the wait helpers poll a capture every 20
 * ms until a condition holds or time runs out. tmux_start must come first, and tmux_kill, also run
 * by the destructor, ends the server once. Captures with escapes are parsed into per-cell styles,
 * which PaneSnap maps back to attribute bytes through pane_colours.
 */
#include "tests/e2e/support/tmux.h"

#include <dirent.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "tests/e2e/support/process.h"

namespace {

void sleep_ms(int ms) {
    // e.g. 1500 ms becomes 1 s and 500000000 ns; a wake by a signal only shortens the sleep.
    struct timespec ts {ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&ts, nullptr);
}

long long now_ms() {
    struct timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // The monotonic clock keeps deadlines unaffected by changes to the wall clock.
    return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// The client runs in a UTF-8 locale, so the server and the pane do too.
RunOptions tmux_env() {
    RunOptions o;
    o.set_env = {"LANG=C.UTF-8", "LC_ALL=C.UTF-8"};
    return o;
}

template <typename Pred>
bool poll_until(Pred pred, int timeout_ms) {
    // The predicate is tried before the deadline test, so even a zero timeout gives one try; with
    // 100 ms there are about six tries.
    long long end = now_ms() + timeout_ms;
    for (;;) {
        if (pred()) return true;
        if (now_ms() >= end) return false;
        sleep_ms(20);
    }
}

}  // namespace

TmuxPane::~TmuxPane() { tmux_kill(this); }

std::string tmux_cmd(const TmuxPane& p, const std::vector<std::string>& args, int* status) {
    // -L gives the server its own socket apart from any other tmux server, -f /dev/null keeps out
    // user configuration, and -u makes tmux treat the terminal as UTF-8.
    std::vector<std::string> argv = {"tmux", "-u", "-L", p.socket, "-f", "/dev/null"};
    argv.insert(argv.end(), args.begin(), args.end());
    RunResult r = run_program(argv, tmux_env());
    // Only standard output comes back; status, when asked for, is tmux's exit status.
    if (status) *status = r.status;
    return r.out;
}

bool tmux_start(TmuxPane* p, const std::string& name, int cols, int rows,
                const std::string& command) {
    // The pid in the socket name keeps concurrent test processes running the same test on separate
    // servers.
    p->socket = "quillet-" + name + "-" + std::to_string(getpid());
    int status = -1;
    tmux_cmd(*p,
             {"new-session", "-d", "-s", "main", "-x", std::to_string(cols), "-y",
              std::to_string(rows), "sh", "-c", command},
             &status);
    if (status != 0) return false;
    p->started = true;
    // remain-on-exit keeps the pane and its last screen after the command ends, so the final
    // output can still be captured.
    tmux_cmd(*p, {"set-option", "-t", "main", "remain-on-exit", "on"});
    return true;
}

void tmux_send_keys(const TmuxPane& p, const std::vector<std::string>& keys) {
    std::vector<std::string> args = {"send-keys", "-t", "main"};
    args.insert(args.end(), keys.begin(), keys.end());
    tmux_cmd(p, args);
}

void tmux_send_bytes(const TmuxPane& p, const std::string& bytes) {
    // -H sends each byte by its hex value, so control bytes and bytes that are not UTF-8 reach the
    // pane unchanged; e.g. ESC goes as 1b.
    std::vector<std::string> args = {"send-keys", "-t", "main", "-H"};
    for (unsigned char c : bytes) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02x", c);
        args.emplace_back(hex);
    }
    tmux_cmd(p, args);
}

std::string tmux_capture(const TmuxPane& p, bool escapes) {
    std::vector<std::string> args = {"capture-pane", "-p", "-t", "main"};
    // -e keeps colour and attribute escapes in the capture.
    if (escapes) args.emplace_back("-e");
    return tmux_cmd(p, args);
}

std::vector<std::string> tmux_capture_lines(const TmuxPane& p, bool escapes) {
    std::vector<std::string> lines;
    std::istringstream in(tmux_capture(p, escapes));
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

std::string tmux_format(const TmuxPane& p, const std::string& format) {
    std::string out = tmux_cmd(p, {"display-message", "-p", "-t", "main", format});
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

bool tmux_wait_text(const TmuxPane& p, const std::string& text, int timeout_ms) {
    return poll_until([&] { return tmux_capture(p).find(text) != std::string::npos; }, timeout_ms);
}

bool tmux_wait_line(const TmuxPane& p, int row, const std::string& text, int timeout_ms) {
    return poll_until(
        [&] {
            std::vector<std::string> lines = tmux_capture_lines(p);
            // A row past the captured lines counts as not there yet; trailing blanks are trimmed
            // so that text need not include them.
            if (row >= static_cast<int>(lines.size())) return false;
            std::string line = lines[static_cast<size_t>(row)];
            while (!line.empty() && line.back() == ' ') line.pop_back();
            return line == text;
        },
        timeout_ms);
}

bool tmux_wait_gone(const TmuxPane& p, const std::string& text, int timeout_ms) {
    return poll_until([&] { return tmux_capture(p).find(text) == std::string::npos; }, timeout_ms);
}

bool tmux_wait_format(const TmuxPane& p, const std::string& format, const std::string& want,
                      int timeout_ms) {
    return poll_until([&] { return tmux_format(p, format) == want; }, timeout_ms);
}

// Compares each mode flag with what a plain shell pane shows and lists those that differ as
// name=value, separated by blanks; e.g. an alternate screen left on gives alternate_on=1, and an
// empty result means every flag matches.
std::string tmux_modes_left_on(const TmuxPane& p) {
    const struct {
        const char* flag;
        const char* shell;  // what a shell's pane shows
    } modes[] = {{"alternate_on", "0"},          {"mouse_any_flag", "0"}, {"mouse_button_flag", "0"},
                 {"mouse_standard_flag", "0"},   {"mouse_sgr_flag", "0"}, {"keypad_flag", "0"},
                 {"cursor_flag", "1"}};
    std::string left;
    for (const auto& m : modes) {
        std::string value = tmux_format(p, std::string("#{") + m.flag + "}");
        if (value != m.shell) left += (left.empty() ? "" : " ") + std::string(m.flag) + "=" + value;
    }
    return left;
}

void tmux_resize(const TmuxPane& p, int cols, int rows) {
    tmux_cmd(p, {"resize-window", "-t", "main", "-x", std::to_string(cols), "-y",
                 std::to_string(rows)});
}

int tmux_child_pid(const TmuxPane& p, const std::string& comm) {
    // atoi yields 0 for an empty or unreadable reply, which ends the search.
    int root = std::atoi(tmux_format(p, "#{pane_pid}").c_str());
    if (root <= 0) return -1;
    struct Proc {
        int pid, ppid;
        std::string name;
    };
    std::vector<Proc> procs;
    DIR* d = opendir("/proc");
    if (!d) return -1;
    while (dirent* e = readdir(d)) {
        // Only numeric entries in /proc are processes; the rest give 0 and are skipped.
        int pid = std::atoi(e->d_name);
        if (pid <= 0) continue;
        // Read with plain calls: a process that ends meanwhile makes the
        // read fail, which a stream would throw for.
        std::string all;
        int fd = ::open(("/proc/" + std::string(e->d_name) + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        char buf[512];
        ssize_t n = ::read(fd, buf, sizeof buf);
        ::close(fd);
        if (n <= 0) continue;
        all.assign(buf, static_cast<size_t>(n));
        // pid (comm) state ppid ...
        size_t open = all.find('('), close = all.rfind(')');
        if (open == std::string::npos || close == std::string::npos) continue;
        int ppid = 0;
        char state = 0;
        if (std::sscanf(all.c_str() + close + 1, " %c %d", &state, &ppid) != 2) continue;
        procs.push_back({pid, ppid, all.substr(open + 1, close - open - 1)});
    }
    closedir(d);
    // Breadth first through the pane's descendants.
    std::vector<int> level = {root};
    while (!level.empty()) {
        std::vector<int> next;
        for (const Proc& pr : procs) {
            for (int parent : level) {
                if (pr.ppid != parent) continue;
                if (pr.name == comm.substr(0, 15)) return pr.pid;
                next.push_back(pr.pid);
            }
        }
        level = next;
    }
    return -1;
}

void tmux_kill(TmuxPane* p) {
    // Clearing started makes later calls, such as the destructor after an explicit kill, do
    // nothing.
    if (!p->started) return;
    p->started = false;
    tmux_cmd(*p, {"kill-server"});
}

// Walks a captured line, applies SGR sequences to the running style and gives each UTF-8 character
// a cell in the style then in force. carry supplies the starting style and receives the final one.
std::vector<TmuxCellStyle> tmux_parse_styled_line(const std::string& line, TmuxCellStyle* carry) {
    std::vector<TmuxCellStyle> cells;
    TmuxCellStyle cur = carry ? *carry : TmuxCellStyle{};
    // Only the style carries over, not the text of the previous cell.
    cur.text.clear();
    size_t i = 0;
    while (i < line.size()) {
        unsigned char c = static_cast<unsigned char>(line[i]);
        if (c == 0x1B && i + 1 < line.size() && line[i + 1] == '[') {
            size_t j = i + 2;
            while (j < line.size() && !(line[j] >= 0x40 && line[j] <= 0x7E)) ++j;
            if (j >= line.size()) break;
            if (line[j] == 'm') {
                std::vector<int> ps;
                std::string params = line.substr(i + 2, j - i - 2);
                // ESC[m has no parameters and gets a single 0, a reset; an empty field between
                // semicolons also counts as 0.
                if (params.empty()) ps.push_back(0);
                std::istringstream in(params);
                std::string tok;
                while (std::getline(in, tok, ';')) ps.push_back(tok.empty() ? 0 : std::atoi(tok.c_str()));
                for (size_t k = 0; k < ps.size(); ++k) {
                    int v = ps[k];
                    if (v == 0) {
                        cur = TmuxCellStyle{};
                    } else if (v == 1) cur.bold = true;
                    else if (v == 4) cur.underline = true;
                    else if (v == 5) cur.blink = true;
                    else if (v == 7) cur.reverse = true;
                    else if (v == 22) cur.bold = false;
                    else if (v == 24) cur.underline = false;
                    else if (v == 25) cur.blink = false;
                    else if (v == 27) cur.reverse = false;
                    else if (v >= 30 && v <= 37) cur.fg = v - 30;
                    else if (v == 39) cur.fg = -1;
                    else if (v >= 40 && v <= 47) cur.bg = v - 40;
                    else if (v == 49) cur.bg = -1;
                    else if (v >= 90 && v <= 97) cur.fg = v - 90 + 8;
                    else if (v >= 100 && v <= 107) cur.bg = v - 100 + 8;
                    else if ((v == 38 || v == 48) && k + 2 < ps.size() && ps[k + 1] == 5) {
                        (v == 38 ? cur.fg : cur.bg) = ps[k + 2];
                        // 38;5;n and 48;5;n set a 256-colour index and use up the two numbers
                        // after; e.g. 38;5;208 sets fg to 208.
                        k += 2;
                    }
                }
            }
            i = j + 1;
            continue;
        }
        if (c == 0x1B) {  // a charset switch or other short escape
            // The escape and the byte after it are dropped and add no cell.
            i += 2;
            continue;
        }
        // The UTF-8 length comes from the lead byte, e.g. 0xE2 starts three bytes, so one cell
        // holds one whole character.
        size_t len = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
        TmuxCellStyle cell = cur;
        cell.text = line.substr(i, len);
        cells.push_back(cell);
        i += len;
    }
    if (carry) *carry = cur;
    return cells;
}

// Bits 0 to 2 pick the foreground through the table and bit 3 adds 8; bits 4 to 6 pick the
// background. E.g. 0x1E gives fg ansi[6] + 8 = 11 and bg ansi[1] = 4.
PaneColours pane_colours(uint8_t attr) {
    static const int ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return {ansi[attr & 7] + ((attr & 8) ? 8 : 0), ansi[(attr >> 4) & 7]};
}

std::string PaneSnap::text(int row, int col, int n) const {
    std::vector<TmuxCellStyle> cells = this->row(row);
    std::string out;
    for (int c = col; c < col + n; ++c)
        out += c >= 0 && c < static_cast<int>(cells.size()) ? cells[static_cast<size_t>(c)].text : " ";
    return out;
}

int PaneSnap::attr(int row, int col) const {
    if (row < 0 || row >= static_cast<int>(rows.size())) return -1;
    const std::vector<TmuxCellStyle>& cells = rows[static_cast<size_t>(row)];
    if (col < 0 || col >= static_cast<int>(cells.size())) return -1;
    const TmuxCellStyle& s = cells[static_cast<size_t>(col)];
    // Tries bytes 0 to 0x7F in order and returns the first whose colours match, so the lowest
    // matching byte wins. Default colours of -1 match none and give -1.
    for (int a = 0; a < 0x80; ++a) {
        PaneColours want = pane_colours(static_cast<uint8_t>(a));
        if (s.fg == want.fg && s.bg == want.bg) return a;
    }
    return -1;
}

int PaneSnap::width(const std::string& text) {
    int n = 0;
    // Counts every byte that is not a UTF-8 continuation byte, so a three-byte box character
    // counts as one.
    for (unsigned char c : text) n += (c & 0xC0) != 0x80;
    return n;
}

std::vector<TmuxCellStyle> PaneSnap::row(int r) const {
    if (r < 0 || r >= static_cast<int>(rows.size())) return {};
    return rows[static_cast<size_t>(r)];
}

PaneSnap tmux_snapshot(const TmuxPane& p) {
    PaneSnap snap;
    // The colours of one line stay in force into the next unless said again.
    TmuxCellStyle carry;
    // -N keeps trailing spaces, so each row holds every column the pane shows.
    std::istringstream in(tmux_cmd(p, {"capture-pane", "-p", "-e", "-N", "-t", "main"}));
    for (std::string line; std::getline(in, line);) snap.rows.push_back(tmux_parse_styled_line(line, &carry));
    return snap;
}

std::string tmux_reporting_command(const std::string& run) {
    // Wraps a command so the pane shows a marker before it and its exit status after it. It then
    // reports modes-raw if stty lists -icanon or -echo as a whole word, else modes-cooked, and
    // sleeps so the pane stays up. ulimit -c 0 keeps a crash from writing a core file.
    return "printf 'before-marker\\n'; ulimit -c 0; " + run +
           "; echo \"exit-status $?\"; "
           "if stty -a | tr ' ;' '\\n\\n' | grep -qx -e -icanon -e -echo; "
           "then echo modes-raw; else echo modes-cooked; fi; exec sleep 600";
}
