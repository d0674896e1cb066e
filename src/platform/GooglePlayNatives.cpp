// The Play Games hooks the host's kalvio/GooglePlay class calls: activity created (the
// services object and its sign-in handlers) and activity result.
#include <jni.h>

#include "platform/GooglePlayManager.h"
#include "platform/SystemLog.h"

#define LOGI(...) systemLog(LOG_PRIORITY_INFO, GooglePlayManager::kLogTag, __VA_ARGS__)

namespace {

// After a successful sign-in, ask for the player and keep the id.
void onAuthFinished(gpg::AuthOperation operation, gpg::AuthStatus status) {
    if (operation != gpg::AuthOperation::SIGN_IN) return;
    LOGI("gpg::AuthOperation::SIGN_IN");
    if (status != gpg::AuthStatus::VALID) return;
    LOGI("start get player");
    gpg::GameServices* services = GooglePlayManager::GetGameServices();
    if (services == nullptr) return;  // Dropped meanwhile (shutdown)
    services->Players().FetchSelf([](const gpg::PlayerManager::FetchSelfResponse& response) {
        LOGI("FetchSelf end");
        if (response.status != gpg::ResponseStatus::VALID) return;
        LOGI("SUCCESS ALL GOOGLE PLAY");
        GooglePlayManager::setPlayerId(response.data.Id());
    });
}

}  // namespace

extern "C" JNIEXPORT void JNICALL Java_kalvio_GooglePlay_nativeOnActivityCreated(JNIEnv* env, jclass,
                                                                                 jobject activity,
                                                                                 jobject savedState) {
    gpg::AndroidSupport::OnActivityCreated(env, activity, savedState);
    gpg::AndroidPlatformConfiguration config;
    config.SetActivity(activity);
    GooglePlayManager::InitServices(
        config, [](gpg::AuthOperation) {}, onAuthFinished);
}

extern "C" JNIEXPORT void JNICALL Java_kalvio_GooglePlay_nativeOnActivityResult(
    JNIEnv* env, jclass, jobject activity, jint requestCode, jint resultCode, jobject data) {
    gpg::AndroidSupport::OnActivityResult(env, activity, requestCode, resultCode, data);
}
