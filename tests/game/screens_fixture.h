// Shared set-up of the tests that need the real game layer: a fresh director on the
// headless backend at the design resolution, the shipped assets, and a scratch folder
// holding the settings store, removed afterwards.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "backend/headless/HeadlessBackend.h"
#include "game/TitleMain.h"
#include "ox/ox.h"

namespace screenstest {

// A folder under the system's temporary folder, removed with the object.
class ScratchDir {
  public:
    ScratchDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "oxbow-screens-XXXXXX").string();
        path_ = mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
    }
    ~ScratchDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    [[nodiscard]] const std::string& path() const { return path_; }
    // Writes a file under the folder, creating the folders on the way.
    void write(const std::string& relative, const std::string& bytes) const {
        const std::filesystem::path full = std::filesystem::path(path_) / relative;
        std::filesystem::create_directories(full.parent_path());
        std::ofstream(full, std::ios::binary) << bytes;
    }

  private:
    std::string path_;
};

class GameLayerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ox::Director::reset();
        ox::Director* director = ox::Director::getInstance();
        director->setBackend(&backend_);
        ox::GLView* view = ox::GLView::create("test");
        view->setDesignResolutionSize(809.f, 1439.f, ox::ResolutionPolicy::FIXED_HEIGHT);
        director->setOpenGLView(view);
        ox::FileUtils* files = ox::FileUtils::getInstance();
        files->setAssetsRoot(OX_SOURCE_DIR "/assets");
        files->setSearchPaths({});
        files->setWritablePath(scratch_.path() + "/writable");
        ox::Settings::getInstance()->open(scratch_.path());
    }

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
