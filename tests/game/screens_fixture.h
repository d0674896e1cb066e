// Shared set-up of the tests that need the real game layer: a fresh director on the
// headless backend at the design resolution, the shipped assets, and a scratch folder
// holding the settings store, removed afterwards.
#pragma once

#include "HeadlessGame.h"
#include "ScratchDir.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "backend/headless/HeadlessBackend.h"
#include "game/TitleMain.h"
#include "ox/ox.h"

namespace screenstest {

using ScratchDir = oxtest::ScratchDir;

class GameLayerTest : public ::testing::Test {
  protected:
    void SetUp() override { oxtest::setUpHeadlessEngine(backend_, scratch_.path()); }

    void TearDown() override {
        layer_ = nullptr;
        ox::Director::reset();
    }

    // A newly built game layer (construction and creation-time set-up), replacing the last.
    TitleMain& makeLayer() {
        layer_ = nullptr;
        layer_ = TitleMain::create();
        return *layer_;
    }

    // The store as a later run reads it: written to disk and loaded again.
    void reopenStore() {
        ox::Settings::getInstance()->flush();
        ox::Settings::getInstance()->open(scratch_.path());
    }

    ox::HeadlessBackend backend_{ox::Size(809.f, 1439.f)};
    ScratchDir scratch_;
    ox::RefPtr<TitleMain> layer_;
};

}  // namespace screenstest
