#include "app/LibraryLoad.h"

#include "app/AppDelegate.h"
#include "gpg/gpg.h"
#include "ox/JniHelper.h"
#include "platform/JniCall.h"
#include "platform/SystemLog.h"

jint onLibraryLoad(JavaVM* vm) {
    systemLog(LOG_PRIORITY_DEBUG, "main", "JNI_OnLoad");
    // The application lives until the process ends
    if (ox::Application::getInstance() == nullptr) new AppDelegate();
    gpg::AndroidInitialization::JNI_OnLoad(vm);
    ox::JniHelper::setJavaVM(vm);
    holdHostClasses(vm);
    return JNI_VERSION_1_6;
}
