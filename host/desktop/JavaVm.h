// The Java VM library, loaded when the host is started rather than linked: --version,
// --help, --no-host and everything else that runs no Java work on a machine without one.
// The library is taken from JAVA_HOME when it is set, else from the system's default
// Java (Debian's /usr/lib/jvm/default-java, then the java that the alternatives system
// names).
#pragma once

#include <jni.h>

#include <string>
#include <vector>

namespace launcher {

using CreateJavaVm = jint(JNICALL*)(JavaVM** vm, void** env, void* args);

// The libjvm.so files to try, in order. A set JAVA_HOME (non-empty) is the only place
// looked in: a wrong one is reported rather than passed over for another Java.
std::vector<std::string> javaVmCandidates(const char* javaHome);

// Loads the first candidate that exists and returns its JNI_CreateJavaVM; null when none
// could be loaded, with why set to one line naming what was tried.
CreateJavaVm loadJavaVm(const std::vector<std::string>& candidates, std::string& why);

}  // namespace launcher
