// The JNI helper: static method lookup over the Java VM the library was loaded into.
// With no Java VM every lookup fails cleanly, so every host call takes its default.
#pragma once

#include <jni.h>

#include <string>

namespace ox {

struct JniMethodInfo {
    JNIEnv* env = nullptr;
    jclass classID = nullptr;  // A local reference: delete it after the call
    jmethodID methodID = nullptr;
};

class JniHelper {
  public:
    static void setJavaVM(JavaVM* vm);
    [[nodiscard]] static JavaVM* getJavaVM();
    // The calling thread's environment, attaching the thread when needed (a thread
    // attached here is detached when it ends); null without a VM.
    [[nodiscard]] static JNIEnv* getEnv();
    // Finds a static method; false (and any pending Java exception cleared) when the
    // class or method is missing or there is no VM.
    static bool getStaticMethodInfo(JniMethodInfo& info, const char* classPath, const char* methodName,
                                    const char* signature);
    // Clears and reports (true) a pending Java exception.
    static bool clearException(JNIEnv* env);
};

}  // namespace ox
