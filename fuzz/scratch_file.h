// The file a fuzzer's input is written to for readers that take a path: one
// per process, in memory when /dev/shm is there, removed at exit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

inline const char* fuzz_scratch_path() {
    static std::string path;
    if (path.empty()) {
        for (const char* dir : {"/dev/shm", "/tmp"}) {
            std::string tmpl = std::string(dir) + "/quillet-fuzz-XXXXXX";
            int fd = mkstemp(tmpl.data());
            if (fd < 0) continue;
            close(fd);
            path = tmpl;
            std::atexit([] { unlink(path.c_str()); });
            break;
        }
        if (path.empty()) std::abort();
    }
    return path.c_str();
}

// Replaces the scratch file's contents with the input.
inline void fuzz_scratch_put(const uint8_t* data, size_t size) {
    FILE* f = std::fopen(fuzz_scratch_path(), "wb");
    if (f == nullptr || std::fwrite(data, 1, size, f) != size || std::fclose(f) != 0) std::abort();
}
