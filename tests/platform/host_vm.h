// The Java VM of the host tests: one per process, made on first use with -Xcheck:jni,
// the host stand-ins and the test doubles on its class path, and the game library
// loaded through it as the activity loads it (JNI_OnLoad runs, the natives bind).
// Everything the VM itself prints (the checker's warnings) is captured.
#pragma once

#include <gtest/gtest.h>
#include <jni.h>

#include <cctype>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "platform/HostJournal.h"

bool operator==(const HostCall& a, const HostCall& b);
void PrintTo(const HostCall& call, std::ostream* os);

namespace hosttest {

inline constexpr const char* kActivity = "com/tolvane/oxbow/BlocksActivity";
inline constexpr const char* kDouble = "oxtest/HostDouble";

JNIEnv* vmEnv();             // The environment of the thread that made the VM (the test's main thread)
std::string takeVmOutput();  // What the VM printed since the last take
void expectVmSilent();       // Fails the test when the VM printed anything since the last take

// Direct JNI calls of static methods, outside the host call family (so not journaled).
// A Java exception fails the test.
void staticVoid(const char* classPath, const char* method, const char* signature,
                const std::vector<jvalue>& args);
int staticInt(const char* classPath, const char* method);
bool staticBool(const char* classPath, const char* method);
std::string staticString(const char* classPath, const char* method);

// A test name from the label of a table's case.
template <class Case>
std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    std::string name = info.param.label;
    for (char& ch : name) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return name;
}

// A Java string that deletes its local reference.
class JavaString {
  public:
    explicit JavaString(const std::string& text);
    ~JavaString();
    JavaString(const JavaString&) = delete;
    JavaString& operator=(const JavaString&) = delete;
    operator jvalue() const;  // NOLINT: an argument of staticVoid
  private:
    jstring ref_;
};

// Each host test: the VM, this thread as the main thread, a scripted host with a video
// and a front ad ready, and a journal of the host calls made. At the end, every host
// answer is delivered and the VM must have printed nothing.
class HostTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    std::vector<HostCall> takeCalls();  // The host calls made since the last take
    static void waitForHostAnswers();   // Until every host answer has been made (at most 5 s)
    static void deliverHostAnswers();   // Waits for the host's answers, then runs what they posted
    static void configureHost(const char* language, const char* country);  // Scripted

    JNIEnv* env = nullptr;

  private:
    std::mutex mutex_;
    std::vector<HostCall> calls_;
};

}  // namespace hosttest
