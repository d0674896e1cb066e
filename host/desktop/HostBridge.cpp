#include "HostBridge.h"

#include <cstdarg>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>
#include <utility>

#include "InstallPaths.h"
#include "JavaVm.h"
#include "platform/CafeSdk.h"
#include "platform/JniCall.h"

// The game library's native entry points that the host calls.
extern "C" {
JNIEXPORT void JNICALL Java_com_tolvane_oxbow_BlocksActivity_ViewJewel(JNIEnv* env, jclass cls);
JNIEXPORT void JNICALL Java_com_tolvane_oxbow_BlocksActivity_reviewJewel(JNIEnv* env, jclass cls);
JNIEXPORT void JNICALL Java_com_naver_cafe_CafeSdk_nativeOnWidgetScreenshotClick(JNIEnv* env, jclass cls);
JNIEXPORT void JNICALL Java_com_naver_cafe_CafeSdk_nativeOnRecordFinished(JNIEnv* env, jclass cls,
                                                                          jstring uri);
}

namespace launcher {

bool HostBridge::startJava(const std::string& language, const std::string& country, bool scripted) {
    std::string why;
    const CreateJavaVm createVm = loadJavaVm(javaVmCandidates(std::getenv("JAVA_HOME")), why);
    if (!createVm) {
        std::cerr
            << "blocks: " << why
            << "; install default-jre-headless, set JAVA_HOME to a Java 17 or later, or run with --no-host\n";
        return false;
    }
    std::string classPath = "-Djava.class.path=" + installPaths().hostClassPath;
    std::string checkJni = "-Xcheck:jni";
    // The VM takes no SIGINT, SIGTERM or SIGHUP of its own: the launcher ends the run on
    // them, on its main thread (StopSignals.h).
    std::string ownSignals = "-Xrs";
    // The activity loads the game library itself, as on a phone; newer VMs warn about
    // that unless native access is granted.
    std::string nativeAccess = "--enable-native-access=ALL-UNNAMED";
    // A VM at rest wakes no thread of its own: no statistics sampled every 50 ms (no
    // performance data file either), and the serial collector, whose heap of a few small
    // stand-ins needs no service threads.
    std::string noSampling = "-XX:-UsePerfData";
    std::string serialGc = "-XX:+UseSerialGC";
    std::vector<JavaVMOption> vmOptions;
    vmOptions.push_back({classPath.data(), nullptr});
    vmOptions.push_back({ownSignals.data(), nullptr});
    vmOptions.push_back({noSampling.data(), nullptr});
    vmOptions.push_back({serialGc.data(), nullptr});
    vmOptions.push_back({nativeAccess.data(), nullptr});
    if (std::getenv("OX_CHECK_JNI")) vmOptions.push_back({checkJni.data(), nullptr});

    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_8;
    args.nOptions = static_cast<jint>(vmOptions.size());
    args.options = vmOptions.data();
    args.ignoreUnrecognized = JNI_FALSE;
    JavaVM* vm = nullptr;
    JNIEnv* env = nullptr;
    if (createVm(&vm, reinterpret_cast<void**>(&env), &args) != JNI_OK) {
        std::cerr << "blocks: the Java VM could not be started (run with --no-host to play without it)\n";
        return false;
    }
    env_ = env;
    if (!findClass(AppActivityClassName, activity_) || !findClass(cafe::CafeSdkClassName.c_str(), cafe_))
        return false;

    jstring lang = stdStringToJavaString(env_, language);
    jstring ctry = stdStringToJavaString(env_, country);
    const bool configured = callVoid(activity_, "configure", "(Ljava/lang/String;Ljava/lang/String;Z)V", lang,
                                     ctry, static_cast<jboolean>(scripted));
    env_->DeleteLocalRef(lang);
    env_->DeleteLocalRef(ctry);
    return configured;
}

bool HostBridge::startLibrary() {
    if (!hasJava()) {
        JNI_OnLoad(nullptr, nullptr);
        return true;
    }
    jstring path = env_->NewStringUTF(installPaths().gameLibrary.c_str());
    const bool started = callVoid(activity_, "start", "(Ljava/lang/String;)V", path);
    env_->DeleteLocalRef(path);
    return started;
}

bool HostBridge::findClass(const char* path, jclass& out) {
    jclass local = env_->FindClass(path);
    if (!local || env_->ExceptionCheck()) {
        env_->ExceptionClear();
        std::cerr << "blocks: the host class " << path << " is missing from " << installPaths().hostClassPath
                  << " (build the host_java target, or run with --no-host)\n";
        return false;
    }
    out = static_cast<jclass>(env_->NewGlobalRef(local));
    env_->DeleteLocalRef(local);
    return true;
}

jmethodID HostBridge::staticMethod(jclass cls, const char* name, const char* signature) {
    // Looked up once: the window asks some of them every frame. A method id stays valid
    // while its class is loaded, which the global reference to it ensures.
    for (const KnownMethod& known : methods_) {
        if (known.cls == cls && known.name == name && known.signature == signature) return known.id;
    }
    jmethodID method = env_->GetStaticMethodID(cls, name, signature);
    if (!method) {
        env_->ExceptionClear();
        std::cerr << "blocks: the host stand-in has no method " << name << signature << "\n";
    }
    methods_.push_back({cls, name, signature, method});
    return method;
}

bool HostBridge::checkException(const char* what) {
    if (!env_->ExceptionCheck()) return true;
    std::cerr << "blocks: the host's " << what << " threw:\n";
    env_->ExceptionDescribe();
    env_->ExceptionClear();
    return false;
}

bool HostBridge::callVoid(jclass cls, const char* name, const char* signature, ...) {
    jmethodID method = staticMethod(cls, name, signature);
    if (!method) return false;
    va_list args;
    va_start(args, signature);
    env_->CallStaticVoidMethodV(cls, method, args);
    va_end(args);
    return checkException(name);
}

JavaVM* HostBridge::javaVm() const {
    JavaVM* vm = nullptr;
    if (env_ && env_->GetJavaVM(&vm) != JNI_OK) vm = nullptr;
    return vm;
}

int HostBridge::pendingAnswers() {
    if (!hasJava()) return 0;
    jmethodID method = staticMethod(activity_, "pendingAnswers", "()I");
    if (!method) return 0;
    const jint pending = env_->CallStaticIntMethod(activity_, method);
    return checkException("pendingAnswers") ? pending : 0;
}

bool HostBridge::activityFlag(KnownFlag& flag) {
    if (!flag.looked) {
        flag.looked = true;
        flag.id = env_->GetStaticFieldID(activity_, flag.name, "Z");
        if (!flag.id) {
            env_->ExceptionClear();
            std::cerr << "blocks: the host stand-in has no field " << flag.name << "\n";
        }
    }
    return flag.id && env_->GetStaticBooleanField(activity_, flag.id) == JNI_TRUE;
}

bool HostBridge::gameOverRequested() {
    return hasJava() && activityFlag(gameOverAsked_);
}

void HostBridge::runQueued() {
    if (hasJava()) {
        // Asked every frame: a field read, and a call only when something is queued.
        if (activityFlag(callsQueued_)) callVoid(activity_, "runQueued", "()V");
        return;
    }
    // Taken first: a native may queue another call for the next frame.
    const auto natives = std::exchange(queued_, {});
    for (ActivityNative native : natives) native(nullptr, nullptr);
}

void HostBridge::queueViewJewel() {
    if (hasJava())
        callVoid(activity_, "queueViewJewel", "()V");
    else
        queued_.push_back(&Java_com_tolvane_oxbow_BlocksActivity_ViewJewel);
}

void HostBridge::queueReviewJewel() {
    if (hasJava())
        callVoid(activity_, "queueReviewJewel", "()V");
    else
        queued_.push_back(&Java_com_tolvane_oxbow_BlocksActivity_reviewJewel);
}

void HostBridge::setVideoReady(bool ready) {
    if (hasJava()) callVoid(activity_, "setVideoReady", "(Z)V", static_cast<jboolean>(ready));
}

void HostBridge::setFrontAdReady(bool ready) {
    if (hasJava()) callVoid(activity_, "setFrontAdReady", "(Z)V", static_cast<jboolean>(ready));
}

void HostBridge::simulateScreenshotClick() {
    if (hasJava()) {
        callVoid(cafe_, "simulateScreenshotClick", "()V");
        return;
    }
    // As the SDK would: from a thread of its own. Without a VM there is no Java string,
    // so the callbacks get no environment.
    std::thread([] { Java_com_naver_cafe_CafeSdk_nativeOnWidgetScreenshotClick(nullptr, nullptr); }).join();
}

void HostBridge::simulateRecordFinished(const std::string& path) {
    if (hasJava()) {
        jstring uri = stdStringToJavaString(env_, path);
        callVoid(cafe_, "simulateRecordFinished", "(Ljava/lang/String;)V", uri);
        env_->DeleteLocalRef(uri);
        return;
    }
    std::thread([] { Java_com_naver_cafe_CafeSdk_nativeOnRecordFinished(nullptr, nullptr, nullptr); }).join();
}

}  // namespace launcher
