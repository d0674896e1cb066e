// What the game does when the host loads its library: the application registers itself
// with the engine, the Play Games SDK and the JNI helper get the Java VM, and the host
// classes are held for every thread.
#pragma once

#include <jni.h>

// Also called with a null VM when the launcher runs without a Java host. Returns the JNI
// version the library needs.
jint onLibraryLoad(JavaVM* vm);
