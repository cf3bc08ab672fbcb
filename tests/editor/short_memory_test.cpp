// A text dialog whose form cannot be built for want of memory: it shows
// nothing, changes nothing, and the keys typed ahead for it do not act as
// menu letters behind it.
#include <gtest/gtest.h>

#include <cstddef>
#include <new>
#include <ostream>
#include <string>

#include "tests/editor/editor_fixture.h"
#include "toolkit/forms.h"
#include "toolkit/windows.h"

namespace {

// A nothrow allocation of this many bytes fails, once fail_skip more of
// that size have been made; 0: none does.
std::size_t fail_size = 0;
int fail_skip = 0;

void* allocate(std::size_t n, void* (*get)(std::size_t)) noexcept {
    if (fail_size != 0 && n == fail_size && fail_skip-- == 0) {
        fail_size = 0;
        return nullptr;
    }
    try {
        return get(n);
    } catch (...) {
        return nullptr;
    }
}

}  // namespace

// The toolkit allocates its records with nothrow new; the throwing forms it
// falls back on keep the sanitizer's bookkeeping of new and delete intact.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    return allocate(n, [](std::size_t m) { return ::operator new(m); });
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    return allocate(n, [](std::size_t m) { return ::operator new[](m); });
}

namespace {

struct ShortOf {
    const char* what;
    std::size_t size;
    int skip;  // allocations of that size made first (a window is as big as a form)
};

void PrintTo(const ShortOf& s, std::ostream* os) { *os << s.what; }

ShortOf armed;
void arm() {
    fail_size = armed.size;
    fail_skip = armed.skip;
}

class ShortMemory : public EditorTest, public ::testing::WithParamInterface<ShortOf> {};

TEST_P(ShortMemory, DialogThatCannotBeBuiltDoesNothing) {
    // Unix line ends: any write would turn them into DOS ones.
    const std::string original = "Ada Quill\nWelcome\nCall again!\n/srv/bbs/a.ans\n/srv/bbs/a.txt\n"
                                 "/srv/bbs/tags.txt\nYES\n";
    put_file("QUILLET.CFG", original);
    armed = GetParam();
    key_hotkey_set(KEY_F11, arm, 0);
    key(KEY_F11);
    int opened = key(key_char('n'));
    // Typed ahead, arriving with the N: "ew Name" would write and open
    // another dialog were it read by the menu.
    for (char c : std::string("ew Name")) pc_type_key_after(pc_key_code(c), opened);
    int after = key(KEY_ALT_X);
    key(key_char('y'));
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(fail_size, 0u) << "no allocation of that size was made";
    // Back in the menu, no dialog left on the screen.
    EXPECT_EQ(waiting_for(after).text(19, 0, 80).find("Enter the name"), std::string::npos);
    EXPECT_EQ(file("QUILLET.CFG"), original);
    EXPECT_STREQ(editor_values().ansi_file, "/srv/bbs/a.ans\n");
    EXPECT_EQ(others({"QUILLET.CFG"}), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Records, ShortMemory,
                         ::testing::Values(ShortOf{"form", sizeof(FormRec), sizeof(FormRec) == sizeof(WindowRec)},
                                           ShortOf{"field", sizeof(FieldRec), 0},
                                           ShortOf{"field_text", SETTINGS_VALUE_CHARS + 1, 0}),
                         [](const auto& p) { return std::string(p.param.what); });

}  // namespace
