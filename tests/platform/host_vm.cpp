// The Java VM of the host tests and the fixture around it.
#include "host_vm.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <thread>
#include <utility>

#include "ox/JniHelper.h"
#include "ox/MainThread.h"

// Declared outside hosttest, beside HostCall itself, so that googletest and the comparison of
// vectors find this operator and PrintTo by argument-dependent lookup.
bool operator==(const HostCall& a, const HostCall& b) {
    return a.classPath == b.classPath && a.method == b.method && a.signature == b.signature &&
           a.arguments == b.arguments;
}

// Shows a record in failure messages as, for example, Host.v(Ljava/lang/String;I)V ["a", "3"]. The
// quotes keep empty arguments and spaces visible.
void PrintTo(const HostCall& call, std::ostream* os) {
    *os << call.classPath << "." << call.method << call.signature << " [";
    for (size_t i = 0; i < call.arguments.size(); ++i)
        *os << (i ? ", " : "") << '"' << call.arguments[i] << '"';
    *os << "]";
}

namespace hosttest {

namespace {

// The VM may print from any of its threads, so the text is touched only under this lock.
std::mutex outputMutex;
std::string vmOutput;

// Takes the place of vfprintf inside the VM. The stream is ignored, so whatever the VM prints
// through the hook is collected in one string.
jint JNICALL captureVmOutput(FILE*, const char* format, va_list args) {
    char buffer[4096];
    // A message longer than the buffer is cut to 4095 characters but stays terminated. The
    // returned length is the uncut one, as vfprintf would report it.
    const int length = std::vsnprintf(buffer, sizeof buffer, format, args);
    std::lock_guard<std::mutex> lock(outputMutex);
    vmOutput += buffer;
    return length;
}

// Fails the test when the last JNI call left a Java exception.
void expectNoException(JNIEnv* env, const char* what) {
    if (!env->ExceptionCheck()) return;
    env->ExceptionDescribe();
    env->ExceptionClear();
    ADD_FAILURE() << what << " threw a Java exception";
}

// Creates the VM, then loads the game library through a Java class so that it belongs to the
// application's class loader. Either failure aborts the process, since no host test can run
// without both.
JNIEnv* makeVm() {
    std::string classPath = std::string("-Djava.class.path=") + OX_HOST_CLASSES + ":" + OX_TEST_CLASSES;
    // The option strings are named locals because JavaVMOption only points at them; they must live
    // until JNI_CreateJavaVM returns.
    std::string checkJni = "-Xcheck:jni";
    std::string hook = "vfprintf";
    JavaVMOption options[] = {{checkJni.data(), nullptr},
                              {classPath.data(), nullptr},
                              {hook.data(), reinterpret_cast<void*>(&captureVmOutput)}};
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_8;
    args.nOptions = 3;
    args.options = options;
    // An option the VM does not know makes the creation fail, instead of letting the tests run
    // without the JNI checks.
    args.ignoreUnrecognized = JNI_FALSE;
    JavaVM* vm = nullptr;
    JNIEnv* env = nullptr;
    if (JNI_CreateJavaVM(&vm, reinterpret_cast<void**>(&env), &args) != JNI_OK) {
        std::fprintf(stderr, "the Java VM could not be created\n");
        std::abort();
    }
    // Load the game library from the application's class loader, as the activity does
    jclass loader = env->FindClass("oxtest/LibraryLoader");
    jmethodID load =
        loader != nullptr ? env->GetStaticMethodID(loader, "load", "(Ljava/lang/String;)V") : nullptr;
    jstring path = env->NewStringUTF(OX_LIBBLOCKS);
    if (load != nullptr) env->CallStaticVoidMethod(loader, load, path);
    if (load == nullptr || env->ExceptionCheck()) {
        env->ExceptionDescribe();
        std::fprintf(stderr, "%s could not be loaded into the Java VM\n", OX_LIBBLOCKS);
        std::abort();
    }
    env->DeleteLocalRef(path);
    env->DeleteLocalRef(loader);
    ox::JniHelper::setJavaVM(vm);
    return env;
}

// Returns a local reference that the caller deletes. For a missing class the test fails and the
// result is null, with the exception already cleared.
jclass findClass(JNIEnv* env, const char* classPath) {
    jclass cls = env->FindClass(classPath);
    expectNoException(env, classPath);
    return cls;
}

}  // namespace

JNIEnv* vmEnv() {
    // The VM starts on the first call and is kept for the whole process. A JNIEnv is valid only on
    // its own thread, so the helpers here must be called from the thread that came first.
    static JNIEnv* env = makeVm();
    return env;
}

std::string takeVmOutput() {
    std::lock_guard<std::mutex> lock(outputMutex);
    // Reading and emptying happen under one lock, so no message is lost between them or reported
    // twice.
    return std::exchange(vmOutput, {});
}

void expectVmSilent() {
    const std::string output = takeVmOutput();
    EXPECT_TRUE(output.empty()) << "the Java VM reported a fault in the JNI use:\n" << output.substr(0, 400);
}

void staticVoid(const char* classPath, const char* method, const char* signature,
                const std::vector<jvalue>& args) {
    JNIEnv* env = vmEnv();
    jclass cls = findClass(env, classPath);
    // A fatal assertion returns from the function, which googletest allows only where the return
    // type is void.
    ASSERT_NE(cls, nullptr) << classPath;
    jmethodID id = env->GetStaticMethodID(cls, method, signature);
    expectNoException(env, method);
    if (id != nullptr) {
        env->CallStaticVoidMethodA(cls, id, args.data());
        expectNoException(env, method);
    }
    env->DeleteLocalRef(cls);
}

int staticInt(const char* classPath, const char* method) {
    JNIEnv* env = vmEnv();
    jclass cls = findClass(env, classPath);
    jmethodID id = env->GetStaticMethodID(cls, method, "()I");
    expectNoException(env, method);
    const int value = id != nullptr ? env->CallStaticIntMethod(cls, id) : 0;
    expectNoException(env, method);
    env->DeleteLocalRef(cls);
    return value;
}

bool staticBool(const char* classPath, const char* method) {
    JNIEnv* env = vmEnv();
    jclass cls = findClass(env, classPath);
    jmethodID id = env->GetStaticMethodID(cls, method, "()Z");
    expectNoException(env, method);
    const bool value = id != nullptr && env->CallStaticBooleanMethod(cls, id) != JNI_FALSE;
    expectNoException(env, method);
    env->DeleteLocalRef(cls);
    return value;
}

// Gives the empty string for a Java null as well as for a missing method, though the latter also
// fails the test. The bytes are copied as JNI delivers them, in modified UTF-8.
std::string staticString(const char* classPath, const char* method) {
    JNIEnv* env = vmEnv();
    jclass cls = findClass(env, classPath);
    jmethodID id = env->GetStaticMethodID(cls, method, "()Ljava/lang/String;");
    expectNoException(env, method);
    auto text = static_cast<jstring>(id != nullptr ? env->CallStaticObjectMethod(cls, id) : nullptr);
    expectNoException(env, method);
    std::string result;
    if (text != nullptr) {
        const char* chars = env->GetStringUTFChars(text, nullptr);
        result = chars;
        env->ReleaseStringUTFChars(text, chars);
        env->DeleteLocalRef(text);
    }
    env->DeleteLocalRef(cls);
    return result;
}

JavaString::JavaString(const std::string& text) : ref_(vmEnv()->NewStringUTF(text.c_str())) {}

JavaString::~JavaString() {
    vmEnv()->DeleteLocalRef(ref_);
}

// The jvalue borrows the reference, so the JavaString must outlive the call it is passed to.
JavaString::operator jvalue() const {
    jvalue value;
    value.l = ref_;
    return value;
}

void HostTest::SetUp() {
    env = vmEnv();
    ox::MainThread::markCurrentThread();
    configureHost(nullptr, nullptr);
    jvalue ready;
    ready.z = JNI_TRUE;
    staticVoid(kActivity, "setVideoReady", "(Z)V", {ready});
    staticVoid(kActivity, "setFrontAdReady", "(Z)V", {ready});
    // Drops what the VM printed before this point, so that TearDown judges only the test itself.
    takeVmOutput();
    // Installed last, which keeps the set-up's own calls out of the journal. The lock is needed
    // because calls may arrive from other threads.
    setHostCallObserver([this](const HostCall& call) {
        std::lock_guard<std::mutex> lock(mutex_);
        calls_.push_back(call);
    });
}

void HostTest::TearDown() {
    // Outstanding answers are run while the observer is still in place. It holds this fixture's
    // address and must be gone before the fixture is destroyed.
    deliverHostAnswers();
    setHostCallObserver(nullptr);
    expectVmSilent();
}

std::vector<HostCall> HostTest::takeCalls() {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::exchange(calls_, {});
}

// Waits only until the host has no answers pending and runs none of the work they queued, so a
// test can check the state in between. After 5 seconds the test fails but goes on.
void HostTest::waitForHostAnswers() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (staticInt(kActivity, "pendingAnswers") > 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "the host's answers did not arrive within 5 s";
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void HostTest::deliverHostAnswers() {
    waitForHostAnswers();
    // Draining comes after the wait: an answer arriving later would leave its work in the queue
    // for the next test.
    ox::MainThread::drain();
}

void HostTest::configureHost(const char* language, const char* country) {
    JNIEnv* vm = vmEnv();
    jvalue args[3];
    args[0].l = language != nullptr ? vm->NewStringUTF(language) : nullptr;
    args[1].l = country != nullptr ? vm->NewStringUTF(country) : nullptr;
    args[2].z = JNI_TRUE;
    staticVoid(kActivity, "configure", "(Ljava/lang/String;Ljava/lang/String;Z)V",
               {args[0], args[1], args[2]});
    // No Java method returns here to free local references, so both strings are deleted by hand.
    if (args[0].l != nullptr) vm->DeleteLocalRef(args[0].l);
    if (args[1].l != nullptr) vm->DeleteLocalRef(args[1].l);
}

}  // namespace hosttest
