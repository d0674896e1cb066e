// The application object and how links are opened.
#include "ox/Application.h"

#include "Internal.h"
#include "ox/Backend.h"
#include "ox/Director.h"

namespace ox {

namespace {
Application* g_application = nullptr;

// Held in a function-local static, so it is constructed on first use, whenever that comes.
std::function<void(const std::string&)>& urlOpener() {
    static std::function<void(const std::string&)> opener;
    return opener;
}
}  // namespace

Application::Application() {
    g_application = this;
}

Application::~Application() {
    // A newer application object may have taken the place; its registration must survive this
    // one's end.
    if (g_application == this) g_application = nullptr;
}

Application* Application::getInstance() {
    return g_application;
}

// An installed opener takes precedence over the backend. True means the link was handed over, not
// that it opened.
bool Application::openURL(const std::string& url) {
    if (url.empty()) return false;
    if (const auto& opener = urlOpener()) {
        opener(url);
        return true;
    }
    Director* director = detail::directorIfAny();
    Backend* backend = director ? director->getBackend() : nullptr;
    if (!backend) return false;
    backend->openURL(url);
    return true;
}

void Application::setURLOpener(std::function<void(const std::string&)> opener) {
    urlOpener() = std::move(opener);
}

}  // namespace ox
