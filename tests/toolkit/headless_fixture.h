// A fresh headless PC and toolkit for every test, and whatever a test left
// behind (windows, forms, explosion records, menus, hot keys, queued keys)
// taken away afterwards, so that cases never see each other's state.
#pragma once

#include <gtest/gtest.h>

#include "platform/pc.h"
#include "toolkit/keys.h"
#include "toolkit/release.h"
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
    void TearDown() override { tk_release_all(); }
};
