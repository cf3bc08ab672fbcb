/*
 * Runs a program as a child with pipes on its three standard streams, an environment built from
 * the test's own plus the options, and a deadline. The parent writes all the input first, then
 * polls standard output and error until both reach end of file. Once the deadline passes it kills
 * the child's process group. Finally it reaps the child and turns the wait status into
 * RunResult.status.
 */
#include "tests/e2e/support/process.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// Keeps each inherited entry unless its name is unset or set by the options, then appends set_env
// in order; e.g. PATH=/x in set_env removes the inherited PATH and adds PATH=/x at the end.
std::vector<std::string> child_environment(const RunOptions& opts) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        std::string entry = *e;
        std::string name = entry.substr(0, entry.find('='));
        bool drop = false;
        for (const auto& u : opts.unset_env) drop = drop || u == name;
        for (const auto& s : opts.set_env) drop = drop || s.substr(0, s.find('=')) == name;
        if (!drop) env.push_back(entry);
    }
    for (const auto& s : opts.set_env) env.push_back(s);
    return env;
}

}  // namespace

RunResult run_program(const std::vector<std::string>& argv, const RunOptions& opts) {
    // A child that ends before reading its input must not take the test
    // down with it: the write then just fails.
    signal(SIGPIPE, SIG_IGN);
    int in[2], out[2], err[2];
    // O_CLOEXEC keeps pipe ends out of the exec'd child; the dup2 copies on 0, 1 and 2 do not
    // carry the flag, so only those survive.
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    std::vector<std::string> env = child_environment(opts);
    std::vector<char*> cargv, cenv;
    for (const auto& a : argv) cargv.push_back(const_cast<char*>(a.c_str()));
    cargv.push_back(nullptr);
    for (const auto& e : env) cenv.push_back(const_cast<char*>(e.c_str()));
    cenv.push_back(nullptr);

    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        // An ignored signal stays ignored across exec, so the child's default is restored first.
        signal(SIGPIPE, SIG_DFL);
        // A group of its own, so that the time limit ends everything it started.
        setpgid(0, 0);
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        // Distinct statuses, 126 for a bad directory and 127 for a failed exec, reach the caller
        // as ordinary results.
        if (!opts.cwd.empty() && chdir(opts.cwd.c_str()) != 0) _exit(126);
        execvpe(cargv[0], cargv.data(), cenv.data());
        _exit(127);
    }
    // The parent drops its copies of the child's ends, so end of file on out and err comes only
    // once the child and everything it started have closed them.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    if (!opts.input.empty()) {
        ssize_t ignored = write(in[1], opts.input.data(), opts.input.size());
        (void)ignored;
    }
    // Closing the write end gives the child end of file on its input.
    close(in[1]);

    RunResult result;
    struct pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    int open_count = 2;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(opts.timeout_ms);
    while (open_count > 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // The whole group is killed, then the child itself in case its setpgid had not yet run;
        // after that, poll waits without limit for the pipes to close.
        if (left.count() <= 0 && !result.timed_out) {
            result.timed_out = true;
            kill(-pid, SIGKILL);
            kill(pid, SIGKILL);
        }
        int wait_ms = result.timed_out ? -1 : static_cast<int>(left.count());
        if (poll(fds, 2, wait_ms) < 0 && errno != EINTR) break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buf[4096];
            // A read of zero or an error closes that stream, and the negative fd makes poll skip
            // its entry.
            ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n > 0) {
                sinks[i]->append(buf, static_cast<size_t>(n));
            } else {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open_count;
            }
        }
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child ended by a signal reports 128 plus its number, e.g. 137 after the SIGKILL of the
    // time limit.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}
