// The JNI helper over the Java VM the library was loaded into.
#include "ox/JniHelper.h"

#include <atomic>

namespace ox {

namespace {

// Atomic because any thread may read it in getEnv() while another stores it. Null until
// setJavaVM() runs, and lookups fail until then.
std::atomic<JavaVM*> g_vm{nullptr};

// Detaches a thread that the helper attached, when that thread ends.
struct AttachedThread {
    JavaVM* vm = nullptr;
    ~AttachedThread() {
        // Stays null on a thread getEnv() found already attached, so only attachments made here
        // are undone.
        if (vm) vm->DetachCurrentThread();
    }
};

thread_local AttachedThread t_attached;

}  // namespace

void JniHelper::setJavaVM(JavaVM* vm) {
    g_vm = vm;
}

JavaVM* JniHelper::getJavaVM() {
    return g_vm;
}

JNIEnv* JniHelper::getEnv() {
    JavaVM* vm = g_vm;
    if (!vm) return nullptr;
    void* env = nullptr;
    const jint status = vm->GetEnv(&env, JNI_VERSION_1_6);
    if (status == JNI_OK) return static_cast<JNIEnv*>(env);
    if (status != JNI_EDETACHED) return nullptr;
    JNIEnv* attached = nullptr;
    if (vm->AttachCurrentThread(reinterpret_cast<void**>(&attached), nullptr) != JNI_OK) return nullptr;
    // Arms the detach at thread end; later calls on this thread get JNI_OK above and return early.
    t_attached.vm = vm;
    return attached;
}

bool JniHelper::getStaticMethodInfo(JniMethodInfo& info, const char* classPath, const char* methodName,
                                    const char* signature) {
    if (!g_vm || !classPath || !methodName || !signature) return false;
    JNIEnv* env = getEnv();
    if (!env) return false;
    // On a natively attached thread this searches the system class loader, which may not know the
    // application's classes.
    jclass cls = env->FindClass(classPath);
    if (!cls) {
        clearException(env);
        return false;
    }
    jmethodID method = env->GetStaticMethodID(cls, methodName, signature);
    if (!method) {
        // The failed lookup left a Java exception pending, which would make most further JNI calls
        // invalid.
        clearException(env);
        env->DeleteLocalRef(cls);
        return false;
    }
    // Filled only on success; the caller now owns the local reference in classID.
    info.env = env;
    info.classID = cls;
    info.methodID = method;
    return true;
}

bool JniHelper::clearException(JNIEnv* env) {
    if (!env || !env->ExceptionCheck()) return false;
    env->ExceptionClear();
    return true;
}

}  // namespace ox
