// The community SDK glue: the operations call com/naver/cafe/CafeSdk through the host
// call family; its native callbacks relay to the stored listeners on the SDK's thread.
#include "platform/CafeSdk.h"

#include <jni.h>

#include <atomic>

#include "platform/JniCall.h"

namespace {

// Set on the main thread, read on the SDK's thread.
std::atomic<cafe::CafeListener*> cafeListener{nullptr};
std::atomic<cafe::NaverIdLoginListener*> loginListener{nullptr};
std::atomic<cafe::NaverIdLoginGetProfileListener*> profileListener{nullptr};
std::atomic<cafe::RecordListener*> recordListener{nullptr};

// Calls event on the stored listener of a kind; nothing when none is stored.
template <class Listener, class Event>
void relay(const std::atomic<Listener*>& slot, Event&& event) {
    if (Listener* listener = slot.load()) event(*listener);
}

}  // namespace

namespace cafe {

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
    callJniVoidMethod(CafeSdkClassName, "setUseScreenshot", use);
}

// [SECTION] NaverIdLogin

void NaverIdLogin::login(NaverIdLoginListener* listener) {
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
    profileListener = listener;
    callJniVoidMethod(CafeSdkClassName, "getProfile");
}

// [SECTION] Statistics

void Statistics::sendNewUser(const std::string& gender, const std::string& age) {
    callJniVoidMethod(CafeSdkClassName, "sendNewUser", gender, age);
}

void Statistics::sendPayUser(const std::string& productCode, double fee, const std::string& currency,
                             const std::string& gender, const std::string& age) {
    callJniStaticMethod(CafeSdkClassName, "sendPayUser", JniResultKind::Void,
                        {productCode, fee, currency, gender, age});
}

}  // namespace cafe

// [SECTION] Callbacks of the SDK, on its thread

extern "C" {

JNIEXPORT void JNICALL Java_com_naver_cafe_CafeSdk_nativeOnSdkStarted(JNIEnv*, jclass) {
    relay(cafeListener, [](cafe::CafeListener& l) { l.onCafeSdkStarted(); });
}

JNIEXPORT void JNICALL Java_com_naver_cafe_CafeSdk_nativeOnSdkStopped(JNIEnv*, jclass) {
    relay(cafeListener, [](cafe::CafeListener& l) { l.onCafeSdkStopped(); });
}

JNIEXPORT void JNICALL Java_com_naver_cafe_CafeSdk_nativeOnClickAppSchemeBanner(JNIEnv* env, jclass,
                                                                                jstring appScheme) {
    const std::string scheme = javaStringToStdString(env, appScheme);
    relay(cafeListener, [&](cafe::CafeListener& l) { l.onCafeSdkClickAppSchemeBanner(scheme); });
}

JNIEXPORT void JNICALL Java_com_naver_cafe_CafeSdk_nativeOnJoined(JNIEnv*, jclass) {
    relay(cafeListener, [](cafe::CafeListener& l) { l.onCafeSdkJoined(); });
}

JNIEXPORT void JNICALL Java_com_naver_cafe_CafeSdk_nativeOnPostedArticle(JNIEnv*, jclass, jint menuId,
                                                                         jint imageCount, jint videoCount) {
    relay(cafeListener,
          [&](cafe::CafeListener& l) { l.onCafeSdkPostedArticle(menuId, imageCount, videoCount); });
}

JNIEXPORT void JNICALL Java_com_naver_cafe_CafeSdk_nativeOnPostedComment(JNIEnv*, jclass, jint articleId) {
    relay(cafeListener, [&](cafe::CafeListener& l) { l.onCafeSdkPostedComment(articleId); });
}

JNIEXPORT void JNICALL Java_com_naver_cafe_CafeSdk_nativeOnVoted(JNIEnv*, jclass, jint articleId) {
    relay(cafeListener, [&](cafe::CafeListener& l) { l.onCafeSdkDidVote(articleId); });
}

JNIEXPORT void JNICALL Java_com_naver_cafe_CafeSdk_nativeOnWidgetScreenshotClick(JNIEnv*, jclass) {
    relay(cafeListener, [](cafe::CafeListener& l) { l.onCafeSdkWidgetScreenshotClick(); });
}

JNIEXPORT void JNICALL Java_com_naver_cafe_CafeSdk_nativeOnRecordFinished(JNIEnv* env, jclass,
                                                                          jstring fileUri) {
    const std::string uri = javaStringToStdString(env, fileUri);
    relay(cafeListener, [&](cafe::CafeListener& l) { l.onCafeSdkOnRecordFinished(uri); });
}

JNIEXPORT void JNICALL Java_com_naver_cafe_CafeSdk_nativeOnLoggedIn(JNIEnv*, jclass, jboolean success) {
    relay(loginListener, [&](cafe::NaverIdLoginListener& l) { l.onNaverIdLoggedIn(success != JNI_FALSE); });
}

JNIEXPORT void JNICALL Java_com_naver_cafe_CafeSdk_nativeOnGetProfileResult(JNIEnv* env, jclass,
                                                                            jstring jsonString) {
    std::string json = javaStringToStdString(env, jsonString);
    relay(profileListener, [&](cafe::NaverIdLoginGetProfileListener& l) { l.onNaverIdProfileResult(json); });
}

JNIEXPORT void JNICALL Java_com_naver_cafe_CafeSdk_nativeOnStartRecord(JNIEnv*, jclass) {
    relay(recordListener, [](cafe::RecordListener& l) { l.onSDKRecordStart(); });
}

// The SDK reports a recording error without a message.
JNIEXPORT void JNICALL Java_com_naver_cafe_CafeSdk_nativeOnError(JNIEnv*, jclass) {
    relay(recordListener, [](cafe::RecordListener& l) { l.onSDKRecordError(""); });
}

JNIEXPORT void JNICALL Java_com_naver_cafe_CafeSdk_nativeOnFinishRecord(JNIEnv* env, jclass,
                                                                        jstring fileUri) {
    const std::string uri = javaStringToStdString(env, fileUri);
    relay(recordListener, [&](cafe::RecordListener& l) { l.onSDKRecordFinish(uri); });
}

}  // extern "C"
