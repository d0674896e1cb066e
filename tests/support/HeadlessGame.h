// The engine set up as the launcher's headless mode does it, for tests that build the
// real game layer: a fresh director on the given headless backend at the design
// resolution, the repository's assets, and the writable folder and settings store in a
// scratch folder.
#pragma once

#include <string>

#include "backend/headless/HeadlessBackend.h"
#include "ox/ox.h"

namespace oxtest {

inline void setUpHeadlessEngine(ox::HeadlessBackend& backend, const std::string& scratch,
                                const char* viewName = "Tolvane") {
    ox::Director::reset();
    ox::Director* director = ox::Director::getInstance();
    director->setBackend(&backend);
    ox::GLView* view = ox::GLView::create(viewName);
    view->setDesignResolutionSize(809.f, 1439.f, ox::ResolutionPolicy::FIXED_HEIGHT);
    director->setOpenGLView(view);
    ox::FileUtils* files = ox::FileUtils::getInstance();
    files->setSearchPaths({});
    files->setAssetsRoot(OX_SOURCE_DIR "/assets");
    files->setWritablePath(scratch + "/writable/");
    ox::Settings::getInstance()->open(scratch);
}

}  // namespace oxtest
