// The launcher's side of the host: starts the Java VM with the desktop stand-ins of the
// host classes, loads the game library through the activity class as a phone does, and
// drives the stand-ins' control methods. Without Java (--no-host) it calls the library's
// entry points directly and every host call takes its default.
#pragma once

#include <jni.h>

#include <string>
#include <vector>

namespace launcher {

class HostBridge {
  public:
    HostBridge() = default;
    HostBridge(const HostBridge&) = delete;
    HostBridge& operator=(const HostBridge&) = delete;

    // Loads the Java VM's library (JavaVm.h), creates the VM in this process (this thread
    // stays attached to it) and tells the activity what to report. False, with one line
    // on stderr, when it cannot.
    bool startJava(const std::string& language, const std::string& country, bool scripted);
    // Loads the game library: BlocksActivity.start with Java, JNI_OnLoad(null) without.
    bool startLibrary();
    [[nodiscard]] bool hasJava() const { return env_ != nullptr; }
    [[nodiscard]] JavaVM* javaVm() const;  // The VM, or null without Java

    // [SECTION] Control of the host stand-ins (each does nothing without Java)
    [[nodiscard]] int pendingAnswers();  // Host answers started and not yet delivered
    void runQueued();                    // Main thread, start of every frame: queued host calls
    void queueViewJewel();               // The host's call of the native ViewJewel
    void queueReviewJewel();             // The host's call of the native reviewJewel
    void setVideoReady(bool ready);
    void setFrontAdReady(bool ready);
    [[nodiscard]] bool gameOverRequested();
    // The community SDK's callbacks, from an SDK thread.
    void simulateScreenshotClick();
    void simulateRecordFinished(const std::string& path);

  private:
    using ActivityNative = void (*)(JNIEnv*, jclass);

    bool findClass(const char* path, jclass& out);
    jmethodID staticMethod(jclass cls, const char* name, const char* signature);
    bool callVoid(jclass cls, const char* name, const char* signature, ...);
    // A static boolean field of the activity, read without calling into the VM.
    struct KnownFlag {
        const char* name;
        jfieldID id = nullptr;
        bool looked = false;  // Looked up once; a missing field is said once and reads false
    };
    bool activityFlag(KnownFlag& flag);
    bool checkException(const char* what);

    struct KnownMethod {
        jclass cls;
        std::string name;
        std::string signature;
        jmethodID id;  // Null: there is no such method (said once)
    };
    std::vector<KnownMethod> methods_;
    JNIEnv* env_ = nullptr;  // The main thread's environment
    jclass activity_ = nullptr;
    jclass cafe_ = nullptr;
    KnownFlag callsQueued_{"callsQueued"};
    KnownFlag gameOverAsked_{"gameOverAsked"};
    std::vector<ActivityNative> queued_;  // Without Java: the natives to run at the next frame
};

}  // namespace launcher
