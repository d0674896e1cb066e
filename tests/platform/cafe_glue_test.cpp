// The community SDK glue against the stand-in of com/naver/cafe/CafeSdk: every operation
// reaches its SDK method (and is journaled), and every callback reaches its listener
// directly, on the thread that calls it.
#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host_vm.h"
#include "platform/CafeSdk.h"

namespace {

// Checks the glue in both directions. Operations are called from C++ and compared with the one
// host call each should journal. Callbacks are called on the Java class, as the SDK would, and
// compared with the text a recording listener notes. Both directions are driven by tables, so a
// new operation or callback needs a row there. The glue holds plain listener pointers, which the
// callback fixture sets before each test and clears before its listener is destroyed.
const std::string& Cafe = cafe::CafeSdkClassName;

// One operation: the C++ call to make and the single journal entry it must leave, with class,
// method, JNI signature and arguments.
struct OperationCase {
    const char* label;
    std::function<void()> call;
    HostCall expected;
};

// Lets GoogleTest print the label instead of the bytes of the struct.
void PrintTo(const OperationCase& c, std::ostream* os) {
    *os << c.label;
}

// Journaled arguments are compared as text: the int 12 as "12", true as "true", the double 1.5 as
// "1.5". Listeners never appear among them: login and getProfile take one in C++, but their Java
// methods have the signature ()V. The isLogin row also checks the returned value inside its call.
const OperationCase operationCases[] = {
    {"initGlobal",
     [] { cafe::CafeSdk::initGlobal("client", 28290000); },
     {Cafe, "initGlobal", "(Ljava/lang/String;I)V", {"client", "28290000"}}},
    {"startHome", [] { cafe::CafeSdk::startHome(); }, {Cafe, "startHome", "()V", {}}},
    {"startNotice", [] { cafe::CafeSdk::startNotice(); }, {Cafe, "startNotice", "()V", {}}},
    {"startEvent", [] { cafe::CafeSdk::startEvent(); }, {Cafe, "startEvent", "()V", {}}},
    {"startMenu", [] { cafe::CafeSdk::startMenu(); }, {Cafe, "startMenu", "()V", {}}},
    {"startProfile", [] { cafe::CafeSdk::startProfile(); }, {Cafe, "startProfile", "()V", {}}},
    {"startWrite", [] { cafe::CafeSdk::startWrite(); }, {Cafe, "startWrite", "()V", {}}},
    {"startArticle", [] { cafe::CafeSdk::startArticle(12); }, {Cafe, "startArticle", "(I)V", {"12"}}},
    {"startImageWrite",
     [] { cafe::CafeSdk::startImageWrite("/data/shot.png"); },
     {Cafe, "startImageWrite", "(Ljava/lang/String;)V", {"/data/shot.png"}}},
    {"startVideoWrite",
     [] { cafe::CafeSdk::startVideoWrite("/data/rec.mp4"); },
     {Cafe, "startVideoWrite", "(Ljava/lang/String;)V", {"/data/rec.mp4"}}},
    {"setUseVideoRecord",
     [] { cafe::CafeSdk::setUseVideoRecord(true); },
     {Cafe, "setUseVideoRecord", "(Z)V", {"true"}}},
    {"setUseScreenShot",
     [] { cafe::CafeSdk::setUseScreenShot(false); },
     {Cafe, "setUseScreenshot", "(Z)V", {"false"}}},
    {"login", [] { cafe::NaverIdLogin::login(nullptr); }, {Cafe, "login", "()V", {}}},
    {"logout", [] { cafe::NaverIdLogin::logout(); }, {Cafe, "logout", "()V", {}}},
    {"isLogin", [] { EXPECT_FALSE(cafe::NaverIdLogin::isLogin()); }, {Cafe, "isLogin", "()Z", {}}},
    {"getProfile", [] { cafe::NaverIdLogin::getProfile(nullptr); }, {Cafe, "getProfile", "()V", {}}},
    {"sendNewUser",
     [] { cafe::Statistics::sendNewUser("f", "20"); },
     {Cafe, "sendNewUser", "(Ljava/lang/String;Ljava/lang/String;)V", {"f", "20"}}},
    {"sendPayUser",
     [] { cafe::Statistics::sendPayUser("jewels", 1.5, "KRW", "m", "30"); },
     {Cafe,
      "sendPayUser",
      "(Ljava/lang/String;DLjava/lang/String;Ljava/lang/String;Ljava/lang/String;)V",
      {"jewels", "1.5", "KRW", "m", "30"}}},
};

class OperationTest : public hosttest::HostTest, public ::testing::WithParamInterface<OperationCase> {};

// A listener of every kind that notes what it was told and on which thread.
class RecordingListener : public cafe::CafeListener,
                          public cafe::NaverIdLoginListener,
                          public cafe::NaverIdLoginGetProfileListener,
                          public cafe::RecordListener {
  public:
    void onCafeSdkStarted() override { note("started"); }
    void onCafeSdkStopped() override { note("stopped"); }
    void onCafeSdkClickAppSchemeBanner(const std::string& appScheme) override { note("banner " + appScheme); }
    void onCafeSdkJoined() override { note("joined"); }
    void onCafeSdkPostedArticle(int menuId, int imageCount, int videoCount) override {
        // The matching table row uses 3, 2 and 1, so swapped arguments would change the text.
        note("article " + std::to_string(menuId) + " " + std::to_string(imageCount) + " " +
             std::to_string(videoCount));
    }
    void onCafeSdkPostedComment(int articleId) override { note("comment " + std::to_string(articleId)); }
    void onCafeSdkDidVote(int articleId) override { note("vote " + std::to_string(articleId)); }
    void onCafeSdkWidgetScreenshotClick() override { note("screenshot"); }
    void onCafeSdkOnRecordFinished(const std::string& fileUri) override { note("recorded " + fileUri); }
    void onNaverIdLoggedIn(bool success) override { note(success ? "logged in" : "not logged in"); }
    void onNaverIdProfileResult(std::string jsonString) override { note("profile " + jsonString); }
    void onSDKRecordStart() override { note("record start"); }
    // The quotes keep an empty message visible: nativeOnError has no arguments, and the listener
    // is expected to get ''.
    void onSDKRecordError(const std::string& errorMsg) override { note("record error '" + errorMsg + "'"); }
    void onSDKRecordFinish(const std::string& uri) override { note("record finish " + uri); }
    void onSDKRecordFinishWithPreview() override { note("record preview"); }

    // Hands over the events so far and leaves the list empty, so each check sees only what came
    // since the last one. The lock is needed because callbacks may arrive on an SDK thread.
    std::vector<std::string> take() {
        std::lock_guard<std::mutex> lock(mutex);
        return std::exchange(events, {});
    }
    // Grows by one entry per event and is not emptied by take(), so it covers the whole test.
    // Tests read it without the mutex, so the callbacks must be over by then.
    std::vector<std::thread::id> threads;

  private:
    // Every callback ends up here. Text and thread id are added under one lock, which keeps the
    // two lists in the same order when several threads report.
    void note(const std::string& event) {
        std::lock_guard<std::mutex> lock(mutex);
        events.push_back(event);
        threads.push_back(std::this_thread::get_id());
    }
    std::mutex mutex;
    std::vector<std::string> events;
};

// Stores the listener of every kind for the test and removes them after it.
class CallbackTest : public hosttest::HostTest {
  protected:
    void SetUp() override {
        hosttest::HostTest::SetUp();
        storeListeners(&listener);
        // login() and getProfile() both store a listener and call the host, so their journal
        // entries are discarded here.
        takeCalls();
    }
    void TearDown() override {
        hosttest::HostTest::TearDown();
        // The listener is a member of the fixture and dies with it; a pointer left in the glue
        // would dangle in later tests.
        storeListeners(nullptr);
    }
    // Sets the four listener slots to the same object, or clears them with null. The two login
    // listeners are set by starting the operation itself, so each use of this function also makes
    // host calls.
    static void storeListeners(RecordingListener* l) {
        cafe::CafeSdk::setCafeListener(l);
        cafe::CafeSdk::setRecordListener(l);
        cafe::NaverIdLogin::login(l);
        cafe::NaverIdLogin::getProfile(l);
    }

    RecordingListener listener;
};

// One callback: the native method to call, its arguments split by kind, and the text the listener
// should note. The lists must hold as many values as the signature asks for, since callFromJava()
// does not check their length.
struct CallbackCase {
    const char* native;
    const char* signature;
    std::vector<std::string> strings;  // The string arguments, in order
    std::vector<jint> ints;            // The int (or boolean) arguments, in order
    const char* event;                 // What the listener is told
};

// Arguments in signature order: strings and ints are taken from their lists in turn.
const CallbackCase callbackCases[] = {
    {"nativeOnSdkStarted", "()V", {}, {}, "started"},
    {"nativeOnSdkStopped", "()V", {}, {}, "stopped"},
    {"nativeOnClickAppSchemeBanner", "(Ljava/lang/String;)V", {"oxbow://shop"}, {}, "banner oxbow://shop"},
    {"nativeOnJoined", "()V", {}, {}, "joined"},
    {"nativeOnPostedArticle", "(III)V", {}, {3, 2, 1}, "article 3 2 1"},
    {"nativeOnPostedComment", "(I)V", {}, {77}, "comment 77"},
    {"nativeOnVoted", "(I)V", {}, {78}, "vote 78"},
    {"nativeOnWidgetScreenshotClick", "()V", {}, {}, "screenshot"},
    {"nativeOnRecordFinished", "(Ljava/lang/String;)V", {"/sdcard/rec.mp4"}, {}, "recorded /sdcard/rec.mp4"},
    {"nativeOnLoggedIn", "(Z)V", {}, {1}, "logged in"},
    {"nativeOnGetProfileResult", "(Ljava/lang/String;)V", {"{\"id\":\"x\"}"}, {}, "profile {\"id\":\"x\"}"},
    {"nativeOnStartRecord", "()V", {}, {}, "record start"},
    {"nativeOnError", "()V", {}, {}, "record error ''"},
    {"nativeOnFinishRecord",
     "(Ljava/lang/String;)V",
     {"/sdcard/rec2.mp4"},
     {},
     "record finish /sdcard/rec2.mp4"},
};

// Calls a callback native the way the SDK does, from Java.
void callFromJava(const CallbackCase& c) {
    // Owns the Java strings until the call at the end, because args holds only references to them.
    // The pointers keep each JavaString in place while the vector grows.
    std::vector<std::unique_ptr<hosttest::JavaString>> strings;
    std::vector<jvalue> args;
    size_t nextString = 0;
    size_t nextInt = 0;
    // Walks the signature from just after "(" to ")", adding one argument per type. "(III)V" with
    // the ints 3, 2, 1 gives three int arguments in that order; "()V" gives none.
    for (const char* p = c.signature + 1; *p != ')'; ++p) {
        jvalue value;
        // An object type runs from L to its semicolon. It takes the next string, and the inner
        // loop then skips the class name so that its letters are not read as types.
        if (*p == 'L') {
            strings.push_back(std::make_unique<hosttest::JavaString>(c.strings[nextString++]));
            value = *strings.back();
            while (*p != ';') ++p;
        } else if (*p == 'Z') {
            value.z = c.ints[nextInt++] != 0 ? JNI_TRUE : JNI_FALSE;
        } else {
            // Any other letter is treated as an int, so a signature with a long, a double or an
            // array would need a branch of its own.
            value.i = c.ints[nextInt++];
        }
        args.push_back(value);
    }
    hosttest::staticVoid(cafe::CafeSdkClassName.c_str(), c.native, c.signature, args);
}

}  // namespace

TEST_P(OperationTest, ReachesTheSdkMethod) {
    GetParam().call();
    // Comparing the whole journal also catches a second, unexpected host call.
    EXPECT_EQ(takeCalls(), std::vector<HostCall>{GetParam().expected});
}

INSTANTIATE_TEST_SUITE_P(EveryOperation, OperationTest, ::testing::ValuesIn(operationCases),
                         hosttest::caseName<OperationCase>);

TEST_F(CallbackTest, EachCallbackReachesItsListenerOnTheCallingThread) {
    for (const CallbackCase& c : callbackCases) {
        callFromJava(c);
        // Expects exactly one event, so a callback that also reached another listener method would
        // fail. Taking it here keeps it out of the next case.
        EXPECT_EQ(listener.take(), std::vector<std::string>{c.event}) << c.native;
    }
    // Covers the threads of all cases at once; the calls are made directly, with no queue to drain
    // first.
    for (const std::thread::id& thread : listener.threads) EXPECT_EQ(thread, std::this_thread::get_id());
}

TEST_F(CallbackTest, WithoutListenersCallbacksDoNothing) {
    // Undoes the fixture's SetUp, so each native now finds a null listener and has to return
    // without using it.
    storeListeners(nullptr);
    for (const CallbackCase& c : callbackCases) callFromJava(c);
    EXPECT_TRUE(listener.take().empty());
}

// The stand-in's simulated callbacks come from a thread of the SDK, not the caller's.
TEST_F(CallbackTest, SimulatedCallbacksComeFromAnSdkThread) {
    hosttest::staticVoid(Cafe.c_str(), "simulateScreenshotClick", "()V", {});
    hosttest::JavaString path("/tmp/record.mp4");
    hosttest::staticVoid(Cafe.c_str(), "simulateRecordFinished", "(Ljava/lang/String;)V", {path});
    // The callbacks run on another thread, so the events may be read only after this wait. Unlike
    // answers posted to the main thread, they need no drain.
    waitForHostAnswers();

    std::vector<std::string> events = listener.take();
    // The two callbacks may arrive in either order. Sorting puts "recorded ..." before
    // "screenshot".
    std::sort(events.begin(), events.end());
    EXPECT_EQ(events, (std::vector<std::string>{"recorded /tmp/record.mp4", "screenshot"}));
    // Without this count, the loop below would pass on an empty list.
    ASSERT_EQ(listener.threads.size(), 2u);
    for (const std::thread::id& thread : listener.threads) EXPECT_NE(thread, std::this_thread::get_id());
}
