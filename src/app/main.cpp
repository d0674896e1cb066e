// The native entry point the host's Java VM calls when it loads the library. Like every
// JNI entry point of libblocks.so it only forwards to the game library.
#include <jni.h>

#include "app/LibraryLoad.h"

// Also called with a null VM when the launcher runs without a Java host.
extern "C" JNIEXPORT jint JNI_OnLoad(JavaVM* vm, void*) {
    return onLibraryLoad(vm);
}
