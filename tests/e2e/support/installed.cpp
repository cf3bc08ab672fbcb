/*
 * Helpers for tests of an installed program, each built on run_program: finding a program on PATH,
 * running one under a time limit in seconds, listing a binary's unstripped ELF sections from
 * readelf output, and running quillet on the shipped example, which yields an empty string or a
 * message.
 */
#include "tests/e2e/support/installed.h"

#include <sstream>

bool have_program(const std::string& program) {
    // The name is passed as $0 rather than pasted into the command, so blanks or shell characters
    // in it are not interpreted.
    return run_program({"sh", "-c", "command -v \"$0\" >/dev/null", program}).status == 0;
}

RunResult run_bounded(int seconds, const std::vector<std::string>& argv, const RunOptions& opts) {
    RunOptions limited = opts;
    // The caller's own timeout is replaced; e.g. 60 seconds becomes 60000 ms.
    limited.timeout_ms = seconds * 1000;
    return run_program(argv, limited);
}

std::vector<std::string> unstripped_sections(const std::string& program) {
    RunResult r = run_program({"readelf", "-S", "-W", program});
    std::vector<std::string> found;
    // A readelf failure returns a one-entry list, so the result is non-empty and carries the
    // message.
    if (r.status != 0) return {"(readelf failed: " + r.err + ")"};
    std::istringstream lines(r.out);
    std::string line;
    while (std::getline(lines, line)) {
        for (const char* name : {".symtab", ".debug_info", ".debug_line"}) {
            // The trailing blank keeps .debug_line from also matching a longer name such as
            // .debug_line_str.
            if (line.find(std::string(name) + " ") != std::string::npos) found.push_back(name);
        }
    }
    return found;
}

std::string run_on_example(const std::string& quillet, const std::string& examples, const std::string& dir) {
    for (const char* name : {"QUILLET.CFG", "taglines.txt"}) {
        std::string bytes = read_file(examples + "/" + name);
        // An empty read counts as missing, so an empty example file is reported the same way.
        if (bytes.empty()) return "no example " + std::string(name) + " in " + examples;
        write_file(dir + "/" + name, bytes);
    }
    RunOptions o;
    o.cwd = dir;
    o.unset_env.push_back("QUILLET");
    RunResult r = run_bounded(60, {quillet}, o);
    // Any output at all is a failure, even with status 0.
    if (r.status != 0 || !r.out.empty() || !r.err.empty()) {
        return "status " + std::to_string(r.status) + ", out [" + r.out + "], err [" + r.err + "]";
    }
    // The example's bulletins: its sysop and header in both, colour in one.
    std::string plain = read_file(dir + "/bulletin.txt");
    std::string ansi = read_file(dir + "/bulletin.ans");
    // rfind at position 0 is a prefix test: the plain bulletin must open with CR LF and the
    // version line.
    if (plain.rfind("\r\n Quillet version 1.21", 0) != 0 || plain.find("Sysop: Ada Quill\r\n") == std::string::npos) {
        return "unexpected plain bulletin: " + plain;
    }
    if (ansi.find("\x1b[0;1;31mAda Quill\r\n") == std::string::npos) return "unexpected ANSI bulletin: " + ansi;
    return "";
}
