#include "app/LibraryLoad.h"

#include <string>

#include "app/AppDelegate.h"
#include "gpg/gpg.h"
#include "ox/JniHelper.h"
#include "ox/Log.h"
#include "platform/Device.h"
#include "platform/JniCall.h"
#include "platform/SystemLog.h"

jint onLibraryLoad(JavaVM* vm) {
    systemLog(LOG_PRIORITY_DEBUG, "main", "JNI_OnLoad");
    // What the engine cannot do (a picture missing or unreadable) is said in the system log
    ox::setWarningHandler(
        [](const std::string& line) { systemLog(LOG_PRIORITY_WARN, "engine", "%s", line.c_str()); });
    // The application lives until the process ends
    if (ox::Application::getInstance() == nullptr) new AppDelegate();
    gpg::AndroidInitialization::JNI_OnLoad(vm);
    ox::JniHelper::setJavaVM(vm);
    holdHostClasses(vm);
    useDeviceLocaleForLookups();
    return JNI_VERSION_1_6;
}
