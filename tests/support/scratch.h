// What tests that touch files share: a scratch directory that is removed
// afterwards, whole-file reads and writes, DOS text, the settings file as the
// programs write it, a sorted directory listing, and a stay in a directory
// with QUILLET unset that puts both back.
#pragma once

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

inline std::string read_file(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

inline void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Anything at path, a dangling link included.
inline bool file_exists(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

// DOS text: every newline as CR LF.
inline std::string dos(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// The seven lines of a settings file as the editor writes them.
inline std::string settings_file(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += l + "\r\n";
    return out;
}

// The names in path, sorted, without "." and "..".
inline std::vector<std::string> list_dir(const std::string& path) {
    std::vector<std::string> names;
    DIR* d = opendir(path.c_str());
    while (dirent* e = d != nullptr ? readdir(d) : nullptr) {
        std::string n = e->d_name;
        if (n != "." && n != "..") names.push_back(n);
    }
    if (d != nullptr) closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

// A fresh directory under TMPDIR (or /tmp), removed with everything in it at
// the end.
struct ScratchDir {
    std::string path;

    explicit ScratchDir(const std::string& name = "quillet-test") {
        const char* base = std::getenv("TMPDIR");
        std::string tmpl = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/" + name + "-XXXXXX";
        if (mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed for " + tmpl);
        path = tmpl;
    }
    ~ScratchDir() {
        int ignored = std::system(("rm -rf '" + path + "'").c_str());
        (void)ignored;
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    std::string operator/(const std::string& name) const { return path + "/" + name; }
    // Writes name with bytes; returns its path.
    std::string file(const std::string& name, const std::string& bytes) const {
        write_file(*this / name, bytes);
        return *this / name;
    }
    std::vector<std::string> entries() const { return list_dir(path); }
};

// The current directory and QUILLET as a test found them, put back when it
// leaves: the programs look for their settings in both.
struct CwdGuard {
    std::string old_cwd;
    std::optional<std::string> old_quillet;
    bool inside = false;

    // Goes into dir with QUILLET unset; false when dir cannot be entered.
    bool enter(const std::string& dir) {
        char buf[4096];
        if (getcwd(buf, sizeof buf) == nullptr) return false;
        old_cwd = buf;
        const char* q = std::getenv("QUILLET");
        old_quillet = q != nullptr ? std::optional<std::string>(q) : std::nullopt;
        if (chdir(dir.c_str()) != 0) return false;
        inside = true;
        unsetenv("QUILLET");
        return true;
    }
    // Back where it started, QUILLET as it was; false when that cannot be.
    bool leave() {
        if (!inside) return true;
        inside = false;
        if (old_quillet) {
            setenv("QUILLET", old_quillet->c_str(), 1);
        } else {
            unsetenv("QUILLET");
        }
        return chdir(old_cwd.c_str()) == 0;
    }
    CwdGuard() = default;
    ~CwdGuard() { leave(); }
    CwdGuard(const CwdGuard&) = delete;
    CwdGuard& operator=(const CwdGuard&) = delete;
};
