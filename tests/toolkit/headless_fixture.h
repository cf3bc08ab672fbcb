// A fresh headless PC and toolkit for every test, and whatever a test left
// behind (windows, explosion records, hot keys, queued keys) taken away
// afterwards, so that cases never see each other's state.
#pragma once

#include <gtest/gtest.h>

#include "platform/pc.h"
#include "toolkit/keys.h"
#include "toolkit/state.h"
#include "toolkit/video.h"
#include "toolkit/windows.h"

class HeadlessToolkit : public ::testing::Test {
protected:
    void SetUp() override {
        pc_reset();
        tk_reset();
        video_init();
    }
    void TearDown() override {
        while (tk.window_count) win_close();
        while (tk.explode_count) {
            ExplodeRec* e = tk.explode_top;
            tk.explode_top = e->older;
            delete e;
            --tk.explode_count;
        }
        while (tk.hot_keys) key_hotkey_set(tk.hot_keys->key, nullptr, 0);
        while (tk.key_queue) key_get();
    }
};
