// AppDelegate: the render set-up at launch and the background and foreground hooks.
#include "app/AppDelegate.h"

#include <algorithm>

#include "app/Logo.h"
#include "ox/ox.h"

void AppDelegate::initGLContextAttrs() {
    ox::GLContextAttrs attrs;
    attrs.redBits = 8;
    attrs.greenBits = 8;
    attrs.blueBits = 8;
    attrs.alphaBits = 8;
    attrs.depthBits = 24;
    attrs.stencilBits = 8;
    ox::GLView::setGLContextAttrs(attrs);
}

bool AppDelegate::applicationDidFinishLaunching() {
    // A view of our own only when the platform has not installed one
    ox::Director* director = ox::Director::getInstance();
    if (director->getOpenGLView() == nullptr) director->setOpenGLView(ox::GLView::create("Tolvane"));
    ox::GLView* view = director->getOpenGLView();

    // The design height fills the screen; a screen narrower than the design's aspect (a tall
    // phone) is filled by the design width instead, so the whole board stays on it. Every
    // layout is computed from the visible size.
    view->setDesignResolutionSize(809.f, 1439.f, ox::ResolutionPolicy::FIXED_HEIGHT_FIT_WIDTH);
    director->setContentScaleFactor(1.f);
    director->setDisplayStats(false);
    director->setAnimationInterval(0.016666668f);

    // The splash shrinks the further the screen's aspect is from the design's
    ox::Scene* splash = Logo::createScene();
    const ox::Size frame = view->getFrameSize();
    const float a = frame.width / 809.f;
    const float b = frame.height / 1439.f;
    const float larger = std::max(a, b);
    splash->setScale(larger > 0.f ? std::min(a, b) / larger : 1.f);

    // The first scene
    director->runWithScene(splash);
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    ox::Director::getInstance()->stopAnimation();
}

void AppDelegate::applicationWillEnterForeground() {
    ox::Director::getInstance()->startAnimation();
}
