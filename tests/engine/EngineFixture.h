// Shared set-up of the engine tests: a fresh director on the headless backend, the
// game's design resolution, and a scratch folder removed afterwards.
#pragma once

#include "ScratchDir.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "backend/headless/HeadlessBackend.h"
#include "ox/ox.h"

namespace oxtest {

// Writes a solid-colour PNG of the given size.
inline bool writePng(const std::string& path, int width, int height, ox::Color4B color = {255, 0, 0, 255}) {
    ox::Image image;
    image.width = width;
    image.height = height;
    image.rgba.resize(size_t(width) * size_t(height) * 4);
    for (size_t i = 0; i < image.rgba.size(); i += 4) {
        image.rgba[i] = color.r;
        image.rgba[i + 1] = color.g;
        image.rgba[i + 2] = color.b;
        image.rgba[i + 3] = color.a;
    }
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    return ox::savePng(path, image, true);
}

// A new object of a class without a factory, owned by the returned pointer alone.
template <class T>
ox::RefPtr<T> adoptNew() {
    ox::RefPtr<T> p(new T());
    p->release();
    return p;
}

class EngineTest : public ::testing::Test {
  protected:
    static constexpr float kDt = 1.f / 60.f;

    void SetUp() override {
        ox::Director::reset();
        director()->setBackend(&backend_);
        ox::GLView* view = ox::GLView::create("test");
        view->setDesignResolutionSize(809.f, 1439.f, ox::ResolutionPolicy::FIXED_HEIGHT);
        director()->setOpenGLView(view);
        ox::FileUtils::getInstance()->setAssetsRoot(scratch_.path());
        ox::FileUtils::getInstance()->setSearchPaths({});
        ox::FileUtils::getInstance()->setWritablePath(scratch_.file("writable"));
    }

    void TearDown() override { ox::Director::reset(); }

    static ox::Director* director() { return ox::Director::getInstance(); }

    // A running scene of the visible size.
    ox::Scene* runScene() {
        ox::Scene* scene = ox::Scene::create();
        director()->runWithScene(scene);
        return scene;
    }

    void frames(int n, float dt = kDt) {
        for (int i = 0; i < n; ++i) director()->mainLoop(dt);
    }

    ScratchDir scratch_;
    ox::HeadlessBackend backend_{ox::Size(1080.f, 1920.f)};
};

}  // namespace oxtest
