/*
 * Chooses between two layouts with one test: an assets folder at the configured offset from the
 * executable means installed, otherwise the paths fixed at build time are returned.
 */
#include "InstallPaths.h"

#include <filesystem>
#include <system_error>

namespace launcher {

namespace fs = std::filesystem;

InstallPaths installPathsFor(const std::string& exePath) {
    std::error_code error;
    const fs::path bin = fs::path(exePath).parent_path();
    const fs::path share = (bin / OX_INSTALL_DATA_FROM_BIN).lexically_normal();
    // Passing the error_code makes a missing or unreadable folder count as not installed instead
    // of throwing.
    if (fs::is_directory(share / "assets", error)) {
        const fs::path lib = (bin / OX_INSTALL_LIB_FROM_BIN).lexically_normal();
        return {(share / "assets").string(), (share / OX_HOST_JAR_NAME).string(),
                (lib / "libblocks.so").string(),
                (bin / OX_INSTALL_ICON_FROM_BIN).lexically_normal().string()};
    }
    return {OX_BUILD_ASSETS, OX_BUILD_HOST_CLASSPATH, OX_BUILD_LIBBLOCKS, OX_BUILD_ICON};
}

const InstallPaths& installPaths() {
    // Worked out on the first call and kept for the process.
    static const InstallPaths paths = [] {
        std::error_code error;
        const fs::path self = fs::read_symlink("/proc/self/exe", error);
        return installPathsFor(error ? std::string() : self.string());
    }();
    return paths;
}

}  // namespace launcher
