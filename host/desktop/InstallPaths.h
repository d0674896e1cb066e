// Where the launcher finds what it needs: the assets, the host classes and the game
// library. An installed launcher (bin/oxbow-blocks) finds them beside its own executable
// (share/oxbow-blocks/ and lib/oxbow-blocks/ under the same prefix), so a moved prefix
// keeps working; a launcher run from its build folder uses the build's own files.
#pragma once

#include <string>

namespace launcher {

struct InstallPaths {
    std::string assetsDir;      // The default of --assets
    std::string hostClassPath;  // The Java VM's class path of the host stand-ins
    std::string gameLibrary;    // libblocks.so, as the host loads it
    std::string iconFile;       // The window's icon, from the hicolor set
};

// The paths for the running executable (read from /proc/self/exe).
const InstallPaths& installPaths();

// The paths for an executable at exePath: the installed layout when its files are there,
// else the build folder's.
InstallPaths installPathsFor(const std::string& exePath);

}  // namespace launcher
