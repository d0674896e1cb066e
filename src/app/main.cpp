// The native entry point: the engine's glue calls it when the library is loaded.
#include <string>

#include "app/AppDelegate.h"
#include "gpg/gpg.h"
#include "ox/JniHelper.h"
#include "ox/Log.h"
#include "platform/SystemLog.h"

// Also called with a null VM when the launcher runs without a Java host.
extern "C" JNIEXPORT jint JNI_OnLoad(JavaVM* vm, void*) {
    systemLog(LOG_PRIORITY_DEBUG, "main", "JNI_OnLoad");
    // What the engine cannot do (a picture missing or unreadable) is said in the system log
    ox::setWarningHandler(
        [](const std::string& line) { systemLog(LOG_PRIORITY_WARN, "engine", "%s", line.c_str()); });
    // The application registers itself with the engine and lives until the process ends
    if (ox::Application::getInstance() == nullptr) new AppDelegate();
    gpg::AndroidInitialization::JNI_OnLoad(vm);
    ox::JniHelper::setJavaVM(vm);
    return JNI_VERSION_1_6;
}
