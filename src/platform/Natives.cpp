// The native methods of the host activity and bridge classes. Host answers may come on
// any host thread: they copy their arguments and post the work to the main thread. The
// two jewel awards come on the main thread and go at once to the game's registered handler.
#include <jni.h>

#include <string>

#include "ox/MainThread.h"
#include "platform/Ads.h"
#include "platform/Device.h"
#include "platform/JniCall.h"
#include "platform/Rewards.h"

extern "C" {

JNIEXPORT void JNICALL Java_com_tolvane_oxbow_BlocksActivity_checkFrontAdCallback(JNIEnv*, jclass,
                                                                                  jboolean available) {
    const bool isAvailable = available != JNI_FALSE;
    ox::MainThread::post([isAvailable] { callFrontAdCheckCallback(isAvailable); });
}

JNIEXPORT void JNICALL Java_com_tolvane_oxbow_BlocksActivity_onInterstitialCallback(JNIEnv* env, jclass,
                                                                                    jint code,
                                                                                    jstring message) {
    const int codeCopy = code;
    std::string messageCopy = javaStringToStdString(env, message);
    ox::MainThread::post(
        [codeCopy, messageCopy = std::move(messageCopy)] { callFrontAdCallback(codeCopy, messageCopy); });
}

JNIEXPORT void JNICALL Java_com_tolvane_oxbow_BlocksActivity_ViewJewel(JNIEnv*, jclass) {
    grantJewelReward(JewelReward::Video);
}

JNIEXPORT void JNICALL Java_com_tolvane_oxbow_BlocksActivity_reviewJewel(JNIEnv*, jclass) {
    grantJewelReward(JewelReward::Review);
}

JNIEXPORT void JNICALL Java_com_tolvane_oxbow_BlocksActivity_returnLang(JNIEnv*, jclass) {}

JNIEXPORT void JNICALL Java_kalvio_VLUnityAd_nativeOnVideoCompleted(JNIEnv* env, jclass, jstring placement,
                                                                    jboolean completed) {
    std::string placementCopy = javaStringToStdString(env, placement);
    if (placement != nullptr) env->DeleteLocalRef(placement);
    const bool isCompleted = completed != JNI_FALSE;
    ox::MainThread::post([placementCopy = std::move(placementCopy), isCompleted] {
        callVideoCallback(placementCopy, isCompleted);
    });
}

JNIEXPORT void JNICALL Java_kalvio_Platform_onSaveAlbumCallback(JNIEnv*, jclass, jboolean success) {
    const bool saved = success != JNI_FALSE;
    ox::MainThread::post([saved] { callSaveAlbumCallback(saved); });
}

}  // extern "C"
