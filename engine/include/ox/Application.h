// The application object: the engine drives it through its life cycle.
#pragma once

#include <functional>
#include <string>

namespace ox {

class Application {
  public:
    Application();  // Registers itself as the running application
    virtual ~Application();
    [[nodiscard]] static Application* getInstance();

    virtual void initGLContextAttrs() {}               // Before the surface is created
    virtual bool applicationDidFinishLaunching() = 0;  // Launch finished
    virtual void applicationDidEnterBackground() {}
    virtual void applicationWillEnterForeground() {}

    // Open a link with the platform's opener (the backend's, or the hook below).
    bool openURL(const std::string& url);
    // Replaces how links are opened (the launcher's scripted mode records them instead).
    static void setURLOpener(std::function<void(const std::string&)> opener);
};

}  // namespace ox
