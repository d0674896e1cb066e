/*
 * Takes the application singleton through its start-up calls in order, giving up before them if it
 * is null.
 */
#include "AppLaunch.h"

#include <iostream>

#include "ox/Application.h"

namespace launcher {

bool launchApplication() {
    ox::Application* app = ox::Application::getInstance();
    if (!app) {
        std::cerr << "blocks: the game library created no application object\n";
        return false;
    }
    // No result is checked here; only the next call decides success.
    app->initGLContextAttrs();
    if (!app->applicationDidFinishLaunching()) {
        std::cerr << "blocks: the game's launch failed\n";
        return false;
    }
    return true;
}

}  // namespace launcher
