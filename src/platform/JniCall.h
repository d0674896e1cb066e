// Calls into the host side: a static method of a named host class with typed arguments.
// A missing class or method calls nothing and yields the default (0, false, "").
#pragma once

#include <jni.h>

#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "platform/HostJournal.h"

void callJniVoidMethod(const std::string& classPath, const std::string& method);
void callJniVoidMethod(const std::string& classPath, const std::string& method, int a);
void callJniVoidMethod(const std::string& classPath, const std::string& method, bool a);
void callJniVoidMethod(const std::string& classPath, const std::string& method, int64_t a);
void callJniVoidMethod(const std::string& classPath, const std::string& method, const std::string& a);
void callJniVoidMethod(const std::string& classPath, const std::string& method, const std::string& a,
                       const std::string& b);
void callJniVoidMethod(const std::string& classPath, const std::string& method, const std::string& a, int b);
void callJniVoidMethod(const std::string& classPath, const std::string& method, const std::string& a,
                       const std::string& b, const std::string& c);
void callJniVoidMethod(const std::string& classPath, const std::string& method, const std::string& a,
                       const std::string& b, const std::string& c, const std::string& d);
int callJniIntMethod(const std::string& classPath, const std::string& method);
int callJniIntMethod(const std::string& classPath, const std::string& method, int a);
int callJniIntMethod(const std::string& classPath, const std::string& method, const std::string& a);
int callJniIntMethod(const std::string& classPath, const std::string& method, const std::string& a, int b);
int callJniIntMethod(const std::string& classPath, const std::string& method, const std::string& a,
                     const std::string& b);
bool callJniBoolMethod(const std::string& classPath, const std::string& method);
bool callJniBoolMethod(const std::string& classPath, const std::string& method, int a);
bool callJniBoolMethod(const std::string& classPath, const std::string& method, const std::string& a);
bool callJniBoolMethod(const std::string& classPath, const std::string& method, const std::string& a, int b);
int64_t callJniLongMethod(const std::string& classPath, const std::string& method);
int64_t callJniLongMethod(const std::string& classPath, const std::string& method, int a);
int64_t callJniLongMethod(const std::string& classPath, const std::string& method, const std::string& a);
std::string callJniStringMethod(const std::string& classPath, const std::string& method);
std::string callJniStringMethod(const std::string& classPath, const std::string& method, int a);
std::string callJniStringMethod(const std::string& classPath, const std::string& method,
                                const std::string& a);

// The UTF-8 bytes of s; the empty string when s is null.
std::string javaStringToStdString(JNIEnv* env, jstring const& s);
// A new local Java string of the UTF-8 text (converted to modified UTF-8); delete it after use.
jstring stdStringToJavaString(JNIEnv* env, const std::string& text);

// [SECTION] Host classes held from the library's load
// Looks the host classes up once (called from JNI_OnLoad, on the thread that loads the
// library) and keeps global references to those found; the calls use them from any
// thread. A null vm forgets them: every call then looks its class up.
void holdHostClasses(JavaVM* vm);
// The held class of a host class path; null when none is held.
jclass heldHostClass(const std::string& classPath);

// [SECTION] The one call behind every member above
using JniArgument = std::variant<int, bool, int64_t, double, std::string>;
enum class JniResultKind { Void, Int, Bool, Long, String };
struct JniCallResult {
    bool found = false;  // The method was found and called
    int64_t number = 0;  // Int, Bool (0 or 1) and Long results
    std::string text;    // String results ("" for null)
};
// Builds the signature from the arguments and the result kind, looks the static method
// up, records the call (HostJournal.h), makes it, clears and logs a Java exception it
// raised, converts the result and deletes every local reference it made.
JniCallResult callJniStaticMethod(const std::string& classPath, const std::string& method, JniResultKind kind,
                                  const std::vector<JniArgument>& arguments);

// [SECTION] A host without Java
// Where the host side is not a Java VM but the process itself (the browser page), it may
// answer host calls: given the call (its arguments as text), the host fills the result
// and returns true when it has such a method; the call is then recorded as made. Calls
// it declines go on to the VM, and without one take their defaults. Set it before the
// game starts; it is called on the calling thread.
using NativeHost = std::function<bool(const HostCall& call, JniResultKind kind, JniCallResult& result)>;
void setNativeHost(NativeHost host);

extern const char* AppActivityClassName;     // "com/tolvane/oxbow/BlocksActivity"
extern const char* _activityName;            // The same class path, for the front-ad calls
extern const std::string VLAdmobClassName;   // "kalvio/VLAdmob"
extern const std::string PlatformClassName;  // "kalvio/Platform"
