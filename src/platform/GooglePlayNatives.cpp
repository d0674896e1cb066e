// The Play Games hooks the host's kalvio/GooglePlay class calls: activity created (the
// services object and its sign-in handlers) and activity result. Each forwards to the
// wrapper, so that this JNI glue holds no state of its own.
#include <jni.h>

#include "platform/GooglePlayManager.h"

extern "C" JNIEXPORT void JNICALL Java_kalvio_GooglePlay_nativeOnActivityCreated(JNIEnv* env, jclass,
                                                                                 jobject activity,
                                                                                 jobject savedState) {
    GooglePlayManager::onActivityCreated(env, activity, savedState);
}

extern "C" JNIEXPORT void JNICALL Java_kalvio_GooglePlay_nativeOnActivityResult(
    JNIEnv* env, jclass, jobject activity, jint requestCode, jint resultCode, jobject data) {
    GooglePlayManager::onActivityResult(env, activity, requestCode, resultCode, data);
}
