// The benchmarks' director: fresh, on the given headless backend, at the game's design size.
#pragma once

#include "backend/headless/HeadlessBackend.h"
#include "ox/ox.h"

namespace oxbench {

inline void setUpDirector(ox::HeadlessBackend& backend) {
    ox::Director::reset();
    ox::Director* director = ox::Director::getInstance();
    director->setBackend(&backend);
    ox::GLView* view = ox::GLView::create("bench");
    view->setDesignResolutionSize(809.f, 1439.f, ox::ResolutionPolicy::FIXED_HEIGHT);
    director->setOpenGLView(view);
}

}  // namespace oxbench
