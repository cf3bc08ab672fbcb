// How fast quillet counts and fetches on a big tag line file, next to `wc -l`
// on the same file, and how much memory it needs.
//
//   quillet_speed_bench [path-to-quillet] [lines]
//
// Builds a tag line file of `lines` lines (1,000,000 by default, about 55 MB)
// in a scratch directory, then runs quillet and wc -l on it alternately and
// prints the median times, their ratio and quillet's peak resident memory.
// Goals: ratio at most 1.5, peak memory under 4 MB.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct Sample {
    double seconds;
    long peak_kb;
};

Sample run(const std::vector<std::string>& argv, const std::string& cwd) {
    timespec t0{}, t1{};
    clock_gettime(CLOCK_MONOTONIC, &t0);
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(cwd.c_str()) != 0) _exit(126);
        if (std::freopen("/dev/null", "w", stdout) == nullptr) _exit(126);
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    rusage ru{};
    wait4(pid, &status, 0, &ru);
    clock_gettime(CLOCK_MONOTONIC, &t1);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed\n", argv[0].c_str());
        std::exit(1);
    }
    return {static_cast<double>(t1.tv_sec - t0.tv_sec) + static_cast<double>(t1.tv_nsec - t0.tv_nsec) / 1e9,
            ru.ru_maxrss};
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    char resolved[PATH_MAX];
    if (realpath(argc > 1 ? argv[1] : "./generator/quillet", resolved) == nullptr) {
        std::fprintf(stderr, "quillet not found; give its path as the first argument\n");
        return 1;
    }
    std::string quillet = resolved;
    long lines = argc > 2 ? std::atol(argv[2]) : 1000000;
    char tmpl[] = "/tmp/quillet-bench-XXXXXX";
    std::string dir = mkdtemp(tmpl);

    std::FILE* tags = std::fopen((dir + "/tags.txt").c_str(), "wb");
    for (long i = 0; i < lines; ++i) {
        std::fprintf(tags, "Tag line number %07ld: a modem turns money into noise.\r\n", i);
    }
    std::fclose(tags);
    std::FILE* cfg = std::fopen((dir + "/QUILLET.CFG").c_str(), "wb");
    std::fputs("Sysop\r\nHeader\r\nFooter\r\nb.ans\r\nb.txt\r\ntags.txt\r\nYES\r\n", cfg);
    std::fclose(cfg);

    // One warm-up run each puts the file in the page cache.
    run({quillet}, dir);
    run({"wc", "-l", "tags.txt"}, dir);
    std::vector<double> q, w;
    long peak = 0;
    for (int i = 0; i < 11; ++i) {
        Sample s = run({quillet}, dir);
        q.push_back(s.seconds);
        peak = std::max(peak, s.peak_kb);
        w.push_back(run({"wc", "-l", "tags.txt"}, dir).seconds);
    }
    double mq = median(q), mw = median(w);
    std::printf("tag line file: %ld lines\n", lines);
    std::printf("quillet median: %.2f ms\n", mq * 1e3);
    std::printf("wc -l median:   %.2f ms\n", mw * 1e3);
    std::printf("ratio quillet / wc -l: %.2f (goal at most 1.5)\n", mq / mw);
    std::printf("quillet peak memory: %.2f MB (goal under 4 MB)\n", static_cast<double>(peak) / 1024.0);
    std::system(("rm -rf '" + dir + "'").c_str());
    return 0;
}
