// Where the launcher finds what it needs: the assets, the host classes and the game
// library. The installed launcher (oxbow-blocks) finds them under its own prefix, beside
// its executable (share/oxbow-blocks/ and lib/oxbow-blocks/), so a moved prefix keeps
// working; it never looks in the folder it was built in. The launcher of the build
// folder (build/blocks) uses only the build's own files. Which of the two an executable
// is, is fixed when it is linked: this file's source is compiled once for each layout.
#pragma once

#include <optional>
#include <string>

namespace launcher {

struct InstallPaths {
    std::string assetsDir;      // The default of --assets
    std::string hostClassPath;  // The Java VM's class path of the host stand-ins
    std::string gameLibrary;    // libblocks.so, as the host loads it
    std::string iconFile;       // The window's icon, from the hicolor set
};

// The paths for the running executable.
const InstallPaths& installPaths();

// The first of the files a run needs that is not there, by its path: the default assets
// folder unless assetsDir names another, the host classes unless the run has no host,
// and the game library. nullopt when all are there.
std::optional<std::string> missingInstalledFile(const std::string& assetsDir, bool withHost);

}  // namespace launcher
