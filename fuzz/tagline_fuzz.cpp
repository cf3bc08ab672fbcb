// Counting and fetching tag lines on arbitrary file contents, checked against
// a plain model: CR bytes dropped, a Ctrl-Z ends the file, pieces of at most
// 79 bytes that end after a newline. The fetch gives a piece without its
// final newline.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/scratch_file.h"
#include "generator/run.h"

namespace {

std::vector<std::string> model_pieces(const uint8_t* data, size_t size) {
    std::vector<std::string> pieces;
    std::string piece;
    for (size_t i = 0; i < size && data[i] != 0x1A; ++i) {
        if (data[i] == '\r') continue;
        piece += static_cast<char>(data[i]);
        if (data[i] == '\n' || piece.size() == GEN_PIECE_MAX) {
            pieces.push_back(piece);
            piece.clear();
        }
    }
    if (!piece.empty()) pieces.push_back(piece);
    return pieces;
}

void check_fetch(const std::vector<std::string>& pieces, int32_t n) {
    std::string want = pieces[static_cast<size_t>(n - 1)];
    if (!want.empty() && want.back() == '\n') want.pop_back();
    // The result is a C string: a NUL inside the piece ends it.
    if (std::string(gen_fetch_line(fuzz_scratch_path(), n)) != want.c_str()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_scratch_put(data, size);
    std::vector<std::string> pieces = model_pieces(data, size);
    int32_t count = gen_count_lines(fuzz_scratch_path());
    if (count != static_cast<int32_t>(pieces.size())) std::abort();
    if (count == 0) return 0;
    check_fetch(pieces, 1);
    check_fetch(pieces, count);
    // One more from the middle, chosen by the input.
    check_fetch(pieces, 1 + static_cast<int32_t>(data[0] % static_cast<unsigned>(count)));
    return 0;
}
