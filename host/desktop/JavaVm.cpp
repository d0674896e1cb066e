#include "JavaVm.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

namespace launcher {

namespace fs = std::filesystem;

namespace {

// Where a Java 9 or later runtime keeps its VM, below its home.
constexpr const char* kVmBelowHome = "lib/server/libjvm.so";
// Debian's default Java (default-jre-headless), and the java the alternatives system picks.
constexpr const char* kDefaultJavaHome = "/usr/lib/jvm/default-java";
constexpr const char* kAlternativesJava = "/etc/alternatives/java";

}  // namespace

std::vector<std::string> javaVmCandidates(const char* javaHome) {
    if (javaHome && *javaHome) return {(fs::path(javaHome) / kVmBelowHome).string()};
    std::vector<std::string> candidates{(fs::path(kDefaultJavaHome) / kVmBelowHome).string()};
    // .../bin/java -> the home two levels up.
    std::error_code error;
    const fs::path java = fs::canonical(kAlternativesJava, error);
    if (!error) candidates.push_back((java.parent_path().parent_path() / kVmBelowHome).string());
    return candidates;
}

CreateJavaVm loadJavaVm(const std::vector<std::string>& candidates, std::string& why) {
    std::string tried;
    for (const auto& path : candidates) {
        tried += (tried.empty() ? "" : ", ") + path;
        std::error_code error;
        if (!fs::is_regular_file(path, error)) continue;
        // Kept loaded for the rest of the process: the VM cannot be unloaded.
        void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            const char* message = dlerror();
            why = "cannot load the Java VM " + path + ": " + (message ? message : "unknown error");
            return nullptr;
        }
        if (void* create = dlsym(library, "JNI_CreateJavaVM")) return reinterpret_cast<CreateJavaVm>(create);
        why = path + " is not a Java VM (it has no JNI_CreateJavaVM)";
        return nullptr;
    }
    why = "no Java VM found (looked for " + (tried.empty() ? std::string("nothing") : tried) + ")";
    return nullptr;
}

}  // namespace launcher
