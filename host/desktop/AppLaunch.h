// The application's launch, once the game library is loaded: shared by the desktop
// launcher and the browser's entry point.
#pragma once

namespace launcher {

// Runs the application object's launch as a phone does. False, with one line on stderr,
// when the library created no application object or its launch failed.
bool launchApplication();

}  // namespace launcher
