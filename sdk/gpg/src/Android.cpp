// Status helpers, the platform configuration and the Android hooks.
#include "StandinState.h"
#include "gpg/gpg.h"

namespace gpg {

bool IsSuccess(AuthStatus status) {
    return status == AuthStatus::VALID;
}
bool IsSuccess(UIStatus status) {
    return status == UIStatus::VALID;
}
bool IsSuccess(ResponseStatus status) {
    return status == ResponseStatus::VALID || status == ResponseStatus::VALID_BUT_STALE;
}

AndroidPlatformConfiguration& AndroidPlatformConfiguration::SetActivity(jobject activity) {
    activity_ = activity;
    return *this;
}

void AndroidInitialization::JNI_OnLoad(JavaVM* vm) {
    auto& state = detail::standinState();
    std::lock_guard lock(state.mutex);
    state.vm = vm;
}

// The stand-in's sign-in runs on its own thread and never goes through an activity, so
// the activity's life cycle and results carry nothing it needs. Both hooks accept a null
// environment and activity (the desktop may have none).
void AndroidSupport::OnActivityCreated(JNIEnv* env, jobject activity, jobject savedInstanceState) {}

void AndroidSupport::OnActivityResult(JNIEnv* env, jobject activity, jint requestCode, jint resultCode,
                                      jobject data) {}

}  // namespace gpg
