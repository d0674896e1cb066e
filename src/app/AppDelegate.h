// AppDelegate: the application object the engine drives through its life cycle.
#pragma once

#include "ox/Application.h"

class AppDelegate : public ox::Application {
  public:
    void initGLContextAttrs() override;              // RGBA 8888, depth 24, stencil 8
    bool applicationDidFinishLaunching() override;   // Render set-up, then the splash
    void applicationDidEnterBackground() override;   // Stops the frame loop
    void applicationWillEnterForeground() override;  // Starts it again
};
