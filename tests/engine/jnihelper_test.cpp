// The JNI helper against a real Java VM (started here with -Xcheck:jni), and without one.
#include <dlfcn.h>

#include <thread>

#include <gtest/gtest.h>

#include "ox/JniHelper.h"

namespace {

using namespace ox;

// The one VM of this process, loaded on first use; null when it cannot be started.
JavaVM* testVM() {
    // The lambda runs once, on the first call, so a failed start is remembered too: later calls
    // return the same null without trying again.
    static JavaVM* vm = []() -> JavaVM* {
        // The handle is never closed, so the library stays loaded for as long as the VM may be
        // used.
        void* jvm = dlopen(OX_JVM_LIBRARY, RTLD_NOW | RTLD_GLOBAL);
        if (!jvm) return nullptr;
        using CreateVM = jint (*)(JavaVM**, void**, void*);
        auto create = reinterpret_cast<CreateVM>(dlsym(jvm, "JNI_CreateJavaVM"));
        if (!create) return nullptr;
        // JavaVMOption takes a pointer to non-const char, which a string literal does not convert
        // to.
        static char checkJni[] = "-Xcheck:jni";
        JavaVMOption options[] = {{checkJni, nullptr}};
        JavaVMInitArgs args{};
        args.version = JNI_VERSION_1_6;
        args.nOptions = 1;
        args.options = options;
        JavaVM* created = nullptr;
        JNIEnv* env = nullptr;
        // Creating the VM also attaches the calling thread. Its env is dropped here because the
        // tests ask JniHelper::getEnv for theirs.
        return create(&created, reinterpret_cast<void**>(&env), &args) == JNI_OK ? created : nullptr;
    }();
    return vm;
}

// Asks Java itself, through Thread.activeCount, which counts the caller's thread group and its
// subgroups. Returns -1 when the lookup fails, a value no real count can equal.
int activeJavaThreads(JNIEnv* env) {
    JniMethodInfo info;
    if (!JniHelper::getStaticMethodInfo(info, "java/lang/Thread", "activeCount", "()I")) return -1;
    const int count = env->CallStaticIntMethod(info.classID, info.methodID);
    JniHelper::clearException(env);
    // A thread attached from native code has no Java frame whose return would free local
    // references, so the class reference is dropped by hand.
    env->DeleteLocalRef(info.classID);
    return count;
}

class JniHelperTest : public ::testing::Test {
  protected:
    // The helper's VM pointer outlives a test, so it is reset here. The VM itself keeps running
    // and testVM hands it out again.
    void TearDown() override { JniHelper::setJavaVM(nullptr); }
};

TEST_F(JniHelperTest, WithoutAVirtualMachineEveryLookupFails) {
    JniHelper::setJavaVM(nullptr);
    EXPECT_EQ(JniHelper::getEnv(), nullptr);
    JniMethodInfo info;
    EXPECT_FALSE(JniHelper::getStaticMethodInfo(info, "java/lang/System", "currentTimeMillis", "()J"));
    EXPECT_EQ(info.env, nullptr);
    EXPECT_EQ(info.classID, nullptr);
}

TEST_F(JniHelperTest, FindsStaticMethodsAndFailsCleanlyOnMissingOnes) {
    JavaVM* vm = testVM();
    ASSERT_NE(vm, nullptr) << "no Java VM could be started";
    JniHelper::setJavaVM(vm);
    JNIEnv* env = JniHelper::getEnv();
    ASSERT_NE(env, nullptr);

    JniMethodInfo info;
    ASSERT_TRUE(JniHelper::getStaticMethodInfo(info, "java/lang/System", "currentTimeMillis", "()J"));
    EXPECT_EQ(info.env, env);
    EXPECT_GT(env->CallStaticLongMethod(info.classID, info.methodID), 0);
    EXPECT_FALSE(JniHelper::clearException(env));
    env->DeleteLocalRef(info.classID);

    struct Case {
        const char* classPath;
        const char* method;
        const char* signature;
    };
    // One case for each way a lookup can fail: the class, the method name, and the return type of
    // a method that does exist.
    const Case missing[] = {
        {"com/tolvane/oxbow/NoSuchActivity", "gameOver", "()V"},
        {"java/lang/System", "noSuchMethod", "()V"},
        {"java/lang/System", "currentTimeMillis", "()I"},  // Wrong signature
    };
    for (const Case& c : missing) {
        SCOPED_TRACE(std::string(c.classPath) + "." + c.method + c.signature);
        JniMethodInfo none;
        EXPECT_FALSE(JniHelper::getStaticMethodInfo(none, c.classPath, c.method, c.signature));
        // The VM leaves an exception pending after a failed lookup, and most JNI calls must not be
        // made until it is cleared.
        EXPECT_FALSE(env->ExceptionCheck()) << "the Java exception is cleared";
    }
}

TEST_F(JniHelperTest, OtherThreadsAreAttachedAndDetachedWhenTheyEnd) {
    JavaVM* vm = testVM();
    ASSERT_NE(vm, nullptr);
    JniHelper::setJavaVM(vm);
    JNIEnv* env = JniHelper::getEnv();
    const int before = activeJavaThreads(env);
    ASSERT_GT(before, 0);

    // Stays -1 if the thread gets no env, so the count check below fails as well.
    int during = -1;
    bool sameEnvTwice = false;
    std::thread([&] {
        JNIEnv* threadEnv = JniHelper::getEnv();
        sameEnvTwice = threadEnv && threadEnv == JniHelper::getEnv();
        if (threadEnv) during = activeJavaThreads(threadEnv);
    }).join();
    EXPECT_TRUE(sameEnvTwice);
    EXPECT_EQ(during, before + 1);
    // The detach has to be finished by the time join returns: with 1 thread before, the counts run
    // 1, 2, 1.
    EXPECT_EQ(activeJavaThreads(env), before) << "the ended thread left the VM";
}

}  // namespace
