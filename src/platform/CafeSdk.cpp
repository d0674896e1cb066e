// The community SDK glue: the operations call com/naver/cafe/CafeSdk through the host
// call family; the listeners they store receive the SDK's native callbacks
// (CafeNatives.cpp) on the SDK's thread.
#include "platform/CafeSdk.h"

#include <jni.h>

#include <atomic>

#include "platform/CafeRelay.h"
#include "platform/JniCall.h"

namespace {

// Set on the main thread, read on the SDK's thread.
std::atomic<cafe::CafeListener*> cafeListener{nullptr};
// The slots hold plain pointers and own nothing: whoever stores a listener must keep it alive
// until it is replaced and no event is still running on it.
std::atomic<cafe::NaverIdLoginListener*> loginListener{nullptr};
std::atomic<cafe::NaverIdLoginGetProfileListener*> profileListener{nullptr};
std::atomic<cafe::RecordListener*> recordListener{nullptr};

// Calls event on the stored listener of a kind; nothing when none is stored.
template <class Listener, class Event>
void relay(const std::atomic<Listener*>& slot, Event&& event) {
    // The slot is read once, so the null test and the call use the same pointer even if the main
    // thread stores another in between. An event that has already begun finishes on the old
    // listener.
    if (Listener* listener = slot.load()) event(*listener);
}

}  // namespace

namespace cafe {

// A namespace-level const is normally private to its source file; the extern declaration in
// CafeSdk.h, included above, is what lets other files link to it.
const std::string CafeSdkClassName = "com/naver/cafe/CafeSdk";

// [SECTION] CafeSdk

void CafeSdk::initGlobal(const std::string& clientId, int communityId) {
    callJniVoidMethod(CafeSdkClassName, "initGlobal", clientId, communityId);
}

void CafeSdk::setCafeListener(CafeListener* listener) {
    cafeListener = listener;
}

CafeListener* CafeSdk::getCafeListener() {
    return cafeListener;
}

void CafeSdk::setRecordListener(RecordListener* listener) {
    recordListener = listener;
}

void CafeSdk::startHome() {
    callJniVoidMethod(CafeSdkClassName, "startHome");
}

void CafeSdk::startNotice() {
    callJniVoidMethod(CafeSdkClassName, "startNotice");
}

void CafeSdk::startEvent() {
    callJniVoidMethod(CafeSdkClassName, "startEvent");
}

void CafeSdk::startMenu() {
    callJniVoidMethod(CafeSdkClassName, "startMenu");
}

void CafeSdk::startProfile() {
    callJniVoidMethod(CafeSdkClassName, "startProfile");
}

void CafeSdk::startWrite() {
    callJniVoidMethod(CafeSdkClassName, "startWrite");
}

void CafeSdk::startArticle(int articleId) {
    callJniVoidMethod(CafeSdkClassName, "startArticle", articleId);
}

void CafeSdk::startImageWrite(const std::string& imageUri) {
    callJniVoidMethod(CafeSdkClassName, "startImageWrite", imageUri);
}

void CafeSdk::startVideoWrite(const std::string& videoUri) {
    callJniVoidMethod(CafeSdkClassName, "startVideoWrite", videoUri);
}

void CafeSdk::setUseVideoRecord(bool use) {
    callJniVoidMethod(CafeSdkClassName, "setUseVideoRecord", use);
}

void CafeSdk::setUseScreenShot(bool use) {
    // The Java name has a lower-case s in Screenshot, unlike this method, so the two spellings
    // must not be unified here alone.
    callJniVoidMethod(CafeSdkClassName, "setUseScreenshot", use);
}

// [SECTION] NaverIdLogin

void NaverIdLogin::login(NaverIdLoginListener* listener) {
    // Stored before the call, since the answer arrives on another thread and could come before a
    // later store. A second login replaces the first listener, and with a null one the answer is
    // dropped.
    loginListener = listener;
    callJniVoidMethod(CafeSdkClassName, "login");
}

void NaverIdLogin::logout() {
    callJniVoidMethod(CafeSdkClassName, "logout");
}

bool NaverIdLogin::isLogin() {
    return callJniBoolMethod(CafeSdkClassName, "isLogin");
}

void NaverIdLogin::getProfile(NaverIdLoginGetProfileListener* listener) {
    // Same order as in login, for the same reason; the slot is separate, so a profile request
    // leaves the login listener in place.
    profileListener = listener;
    callJniVoidMethod(CafeSdkClassName, "getProfile");
}

// [SECTION] Statistics

void Statistics::sendNewUser(const std::string& gender, const std::string& age) {
    callJniVoidMethod(CafeSdkClassName, "sendNewUser", gender, age);
}

void Statistics::sendPayUser(const std::string& productCode, double fee, const std::string& currency,
                             const std::string& gender, const std::string& age) {
    // The general call takes the five mixed arguments as one list, and the Void kind says that no
    // result is expected.
    callJniStaticMethod(CafeSdkClassName, "sendPayUser", JniResultKind::Void,
                        {productCode, fee, currency, gender, age});
}

}  // namespace cafe

// [SECTION] Relays to the stored listeners

namespace cafe::detail {

void relayToCafeListener(const std::function<void(CafeListener&)>& event) {
    // Runs the event on the calling thread and returns only when the listener has, which the
    // by-reference captures in CafeNatives.cpp rely on.
    relay(cafeListener, event);
}
void relayToLoginListener(const std::function<void(NaverIdLoginListener&)>& event) {
    relay(loginListener, event);
}
void relayToProfileListener(const std::function<void(NaverIdLoginGetProfileListener&)>& event) {
    relay(profileListener, event);
}
void relayToRecordListener(const std::function<void(RecordListener&)>& event) {
    relay(recordListener, event);
}

}  // namespace cafe::detail
