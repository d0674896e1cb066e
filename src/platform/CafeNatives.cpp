// The community SDK's native callbacks, on the SDK's thread: each relays to the listener
// the game stored (none stored: nothing happens).
#include <jni.h>

#include <string>

#include "platform/CafeRelay.h"
#include "platform/JniCall.h"

using namespace cafe::detail;

extern "C" {

// The Java runtime looks these functions up by their exported names, which spell out package,
// class and method, so renaming one on either side alone breaks the link. The jclass parameter
// marks each as a static native method.
JNIEXPORT void JNICALL Java_com_naver_cafe_CafeSdk_nativeOnSdkStarted(JNIEnv*, jclass) {
    relayToCafeListener([](cafe::CafeListener& l) { l.onCafeSdkStarted(); });
}

JNIEXPORT void JNICALL Java_com_naver_cafe_CafeSdk_nativeOnSdkStopped(JNIEnv*, jclass) {
    relayToCafeListener([](cafe::CafeListener& l) { l.onCafeSdkStopped(); });
}

JNIEXPORT void JNICALL Java_com_naver_cafe_CafeSdk_nativeOnClickAppSchemeBanner(JNIEnv* env, jclass,
                                                                                jstring appScheme) {
    // The Java string is converted before the relay, whether or not a listener is stored. The
    // listener gets a reference to this local, so it must copy the text to keep it after
    // returning.
    const std::string scheme = javaStringToStdString(env, appScheme);
    relayToCafeListener([&](cafe::CafeListener& l) { l.onCafeSdkClickAppSchemeBanner(scheme); });
}

JNIEXPORT void JNICALL Java_com_naver_cafe_CafeSdk_nativeOnJoined(JNIEnv*, jclass) {
    relayToCafeListener([](cafe::CafeListener& l) { l.onCafeSdkJoined(); });
}

JNIEXPORT void JNICALL Java_com_naver_cafe_CafeSdk_nativeOnPostedArticle(JNIEnv*, jclass, jint menuId,
                                                                         jint imageCount, jint videoCount) {
    // Capturing the arguments by reference works because the relay runs the lambda before it
    // returns; an event queued for later would need copies.
    relayToCafeListener(
        [&](cafe::CafeListener& l) { l.onCafeSdkPostedArticle(menuId, imageCount, videoCount); });
}

JNIEXPORT void JNICALL Java_com_naver_cafe_CafeSdk_nativeOnPostedComment(JNIEnv*, jclass, jint articleId) {
    relayToCafeListener([&](cafe::CafeListener& l) { l.onCafeSdkPostedComment(articleId); });
}

JNIEXPORT void JNICALL Java_com_naver_cafe_CafeSdk_nativeOnVoted(JNIEnv*, jclass, jint articleId) {
    relayToCafeListener([&](cafe::CafeListener& l) { l.onCafeSdkDidVote(articleId); });
}

JNIEXPORT void JNICALL Java_com_naver_cafe_CafeSdk_nativeOnWidgetScreenshotClick(JNIEnv*, jclass) {
    relayToCafeListener([](cafe::CafeListener& l) { l.onCafeSdkWidgetScreenshotClick(); });
}

JNIEXPORT void JNICALL Java_com_naver_cafe_CafeSdk_nativeOnRecordFinished(JNIEnv* env, jclass,
                                                                          jstring fileUri) {
    const std::string uri = javaStringToStdString(env, fileUri);
    // This goes to the general listener, while nativeOnFinishRecord hands its uri to the record
    // listener; the two are set separately.
    relayToCafeListener([&](cafe::CafeListener& l) { l.onCafeSdkOnRecordFinished(uri); });
}

JNIEXPORT void JNICALL Java_com_naver_cafe_CafeSdk_nativeOnLoggedIn(JNIEnv*, jclass, jboolean success) {
    // Reaches the listener last given to NaverIdLogin::login. jboolean is an 8-bit integer, so the
    // comparison turns 0 into false and any other value into true.
    relayToLoginListener([&](cafe::NaverIdLoginListener& l) { l.onNaverIdLoggedIn(success != JNI_FALSE); });
}

JNIEXPORT void JNICALL Java_com_naver_cafe_CafeSdk_nativeOnGetProfileResult(JNIEnv* env, jclass,
                                                                            jstring jsonString) {
    std::string json = javaStringToStdString(env, jsonString);
    // The listener takes the text by value, so it gets its own copy and may keep or change it.
    relayToProfileListener([&](cafe::NaverIdLoginGetProfileListener& l) { l.onNaverIdProfileResult(json); });
}

JNIEXPORT void JNICALL Java_com_naver_cafe_CafeSdk_nativeOnStartRecord(JNIEnv*, jclass) {
    relayToRecordListener([](cafe::RecordListener& l) { l.onSDKRecordStart(); });
}

// The SDK reports a recording error without a message.
JNIEXPORT void JNICALL Java_com_naver_cafe_CafeSdk_nativeOnError(JNIEnv*, jclass) {
    // The literal becomes a temporary std::string that lives until the listener returns.
    relayToRecordListener([](cafe::RecordListener& l) { l.onSDKRecordError(""); });
}

JNIEXPORT void JNICALL Java_com_naver_cafe_CafeSdk_nativeOnFinishRecord(JNIEnv* env, jclass,
                                                                        jstring fileUri) {
    const std::string uri = javaStringToStdString(env, fileUri);
    relayToRecordListener([&](cafe::RecordListener& l) { l.onSDKRecordFinish(uri); });
}

}  // extern "C"
