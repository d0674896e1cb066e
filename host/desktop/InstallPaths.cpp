// Compiled once for each layout: with OX_INSTALLED_LAUNCHER and the prefix's folders
// relative to the executable's for the installed launcher, with the build folder's files
// for build/blocks and the launcher's tests.
#include "InstallPaths.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

namespace launcher {

namespace fs = std::filesystem;

namespace {

InstallPaths layout() {
#ifdef OX_INSTALLED_LAUNCHER
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    const fs::path bin = error ? fs::path() : self.parent_path();
    const fs::path share = (bin / OX_INSTALL_DATA_FROM_BIN).lexically_normal();
    const fs::path lib = (bin / OX_INSTALL_LIB_FROM_BIN).lexically_normal();
    return {(share / "assets").string(), (share / OX_HOST_JAR_NAME).string(), (lib / "libblocks.so").string(),
            (bin / OX_INSTALL_ICON_FROM_BIN).lexically_normal().string()};
#else
    return {OX_BUILD_ASSETS, OX_BUILD_HOST_CLASSPATH, OX_BUILD_LIBBLOCKS, OX_BUILD_ICON};
#endif
}

bool isFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

const InstallPaths& installPaths() {
    static const InstallPaths paths = layout();
    return paths;
}

std::optional<std::string> missingInstalledFile(const std::string& assetsDir, bool withHost) {
    const InstallPaths& paths = installPaths();
    if (assetsDir == paths.assetsDir && !isFolder(paths.assetsDir)) return paths.assetsDir;
    if (withHost && !isFile(paths.hostClassPath)) return paths.hostClassPath;
    if (!isFile(paths.gameLibrary)) return paths.gameLibrary;
    return std::nullopt;
}

}  // namespace launcher
