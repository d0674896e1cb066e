// The host call family: static methods of host classes called over JNI with typed
// arguments, strings converted to and from modified UTF-8.
#include "platform/JniCall.h"

#include <charconv>
#include <cstdint>
#include <map>
#include <mutex>

#include "ox/JniHelper.h"
#include "platform/CafeSdk.h"
#include "platform/HostJournal.h"
#include "platform/SystemLog.h"

const char* AppActivityClassName = "com/tolvane/oxbow/BlocksActivity";
const char* _activityName = "com/tolvane/oxbow/BlocksActivity";
const std::string VLAdmobClassName = "kalvio/VLAdmob";
const std::string PlatformClassName = "kalvio/Platform";

namespace {

template <class... Fs>
struct Overloaded : Fs... {
    using Fs::operator()...;
};
// Spelled out for compilers without aggregate deduction (clang 14 builds the fuzz targets).
template <class... Fs>
Overloaded(Fs...) -> Overloaded<Fs...>;

// [SECTION] Modified UTF-8
// Java's modified UTF-8 writes U+0000 as C0 80 and a character beyond U+FFFF as its two
// UTF-16 surrogates of three bytes each. Malformed input becomes U+FFFD.

constexpr uint32_t kReplacement = 0xFFFD;

void appendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// One UTF-16 unit in the one to three byte form of modified UTF-8 (0 as C0 80).
void appendModifiedUnit(std::string& out, uint32_t unit) {
    if (unit == 0) {
        out += "\xC0\x80";
    } else {
        appendUtf8(out, unit);
    }
}

// The multi-byte forms of UTF-8: the lead byte's marker bits and the sequence's length.
struct SequenceForm {
    unsigned char markerMask;
    unsigned char marker;
    size_t length;
    uint32_t smallest;  // Below it the form is overlong
};
constexpr SequenceForm kSequenceForms[] = {
    {0xE0, 0xC0, 2, 0x80}, {0xF0, 0xE0, 3, 0x800}, {0xF8, 0xF0, 4, 0x10000}};

// Decodes the sequence at s[i] and moves i past it. With strict, overlong forms,
// surrogates and values beyond U+10FFFF are malformed (standard UTF-8); without it the
// one to three byte forms are taken as they are (modified UTF-8 from the VM). A
// malformed sequence gives U+FFFD and consumes one byte.
uint32_t decodeSequence(const char* s, size_t size, size_t& i, bool strict) {
    const auto byteAt = [s](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = byteAt(i);
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    const SequenceForm* form = nullptr;
    for (const SequenceForm& candidate : kSequenceForms) {
        if ((lead & candidate.markerMask) == candidate.marker) form = &candidate;
    }
    bool wellFormed = form != nullptr && (strict || form->length < 4) && i + form->length <= size;
    uint32_t cp = wellFormed ? lead & static_cast<unsigned char>(~form->markerMask) : 0;
    for (size_t k = 1; wellFormed && k < form->length; ++k) {
        wellFormed = (byteAt(i + k) & 0xC0) == 0x80;
        cp = (cp << 6) | (byteAt(i + k) & 0x3F);
    }
    if (wellFormed && strict)
        wellFormed = cp >= form->smallest && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
    if (!wellFormed) {
        ++i;
        return kReplacement;
    }
    i += form->length;
    return cp;
}

std::string toModifiedUtf8(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        uint32_t cp = decodeSequence(text.data(), text.size(), i, true);
        if (cp >= 0x10000) {
            cp -= 0x10000;
            appendModifiedUnit(out, 0xD800 + (cp >> 10));
            appendModifiedUnit(out, 0xDC00 + (cp & 0x3FF));
        } else {
            appendModifiedUnit(out, cp);
        }
    }
    return out;
}

std::string fromModifiedUtf8(const char* bytes, size_t size) {
    std::string out;
    out.reserve(size);
    for (size_t i = 0; i < size;) {
        uint32_t unit = decodeSequence(bytes, size, i, false);
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            // A high surrogate joins the low surrogate after it into one character
            size_t next = i;
            const uint32_t low = next < size ? decodeSequence(bytes, size, next, false) : 0;
            if (low >= 0xDC00 && low <= 0xDFFF) {
                unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                i = next;
            } else {
                unit = kReplacement;
            }
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            unit = kReplacement;
        }
        appendUtf8(out, unit);
    }
    return out;
}

// [SECTION] Signatures and the journal's text

const char* resultCode(JniResultKind kind) {
    switch (kind) {
        case JniResultKind::Void:
            return "V";
        case JniResultKind::Int:
            return "I";
        case JniResultKind::Bool:
            return "Z";
        case JniResultKind::Long:
            return "J";
        case JniResultKind::String:
            return "Ljava/lang/String;";
    }
    return "V";
}

std::string buildSignature(const std::vector<JniArgument>& arguments, JniResultKind kind) {
    std::string signature = "(";
    for (const JniArgument& argument : arguments) {
        signature += std::visit(
            Overloaded{[](int) { return "I"; }, [](bool) { return "Z"; }, [](int64_t) { return "J"; },
                       [](double) { return "D"; }, [](const std::string&) { return "Ljava/lang/String;"; }},
            argument);
    }
    return signature + ")" + resultCode(kind);
}

std::string argumentText(const JniArgument& argument) {
    return std::visit(Overloaded{[](int v) { return std::to_string(v); },
                                 [](bool v) { return std::string(v ? "true" : "false"); },
                                 [](int64_t v) { return std::to_string(v); },
                                 [](double v) {
                                     char buffer[32];
                                     const auto end = std::to_chars(buffer, buffer + sizeof buffer, v).ptr;
                                     return std::string(buffer, end);
                                 },
                                 [](const std::string& v) { return v; }},
                      argument);
}

// Clears a Java exception the call left pending and writes it to the system log.
void clearPendingException(JNIEnv* env, const std::string& classPath, const std::string& method) {
    jthrowable thrown = env->ExceptionOccurred();
    if (thrown == nullptr) return;
    env->ExceptionClear();
    std::string description = "a Java exception";
    jclass thrownClass = env->GetObjectClass(thrown);
    jmethodID toString = env->GetMethodID(thrownClass, "toString", "()Ljava/lang/String;");
    jobject text = toString != nullptr ? env->CallObjectMethod(thrown, toString) : nullptr;
    if (env->ExceptionCheck()) {
        env->ExceptionClear();  // toString itself failed: keep the plain description
    } else if (text != nullptr) {
        description = javaStringToStdString(env, static_cast<jstring>(text));
    }
    if (text != nullptr) env->DeleteLocalRef(text);
    env->DeleteLocalRef(thrownClass);
    env->DeleteLocalRef(thrown);
    systemLog(LOG_PRIORITY_WARN, "JniCall", "%s.%s raised %s (cleared)", classPath.c_str(), method.c_str(),
              description.c_str());
}

}  // namespace

// [SECTION] Host classes held from the library's load

namespace {

// Global references to the host classes, looked up once on the thread that loaded the
// library. On Android a thread the native code starts finds no application class with
// FindClass (it sees only the system's class loader), so the calls use these.
struct HeldClasses {
    std::mutex mutex;
    std::map<std::string, jclass> classes;
};

HeldClasses& heldClasses() {
    static HeldClasses held;
    return held;
}

}  // namespace

void holdHostClasses(JavaVM* vm) {
    std::map<std::string, jclass> found;
    JNIEnv* env = nullptr;
    if (vm != nullptr && vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) == JNI_OK) {
        for (const std::string& path : {std::string(AppActivityClassName), VLAdmobClassName,
                                        PlatformClassName, cafe::CafeSdkClassName}) {
            jclass local = env->FindClass(path.c_str());
            if (local == nullptr) {
                env->ExceptionClear();  // A host without this class: its calls look it up each time
                continue;
            }
            found[path] = static_cast<jclass>(env->NewGlobalRef(local));
            env->DeleteLocalRef(local);
        }
    }
    HeldClasses& held = heldClasses();
    std::lock_guard lock(held.mutex);
    // References of an earlier load stay valid while their VM lives (one VM per process).
    held.classes = std::move(found);
}

jclass heldHostClass(const std::string& classPath) {
    HeldClasses& held = heldClasses();
    std::lock_guard lock(held.mutex);
    const auto it = held.classes.find(classPath);
    return it != held.classes.end() ? it->second : nullptr;
}

// [SECTION] A host without Java

namespace {

NativeHost& nativeHost() {
    static NativeHost host;
    return host;
}

}  // namespace

void setNativeHost(NativeHost host) {
    nativeHost() = std::move(host);
}

// [SECTION] The call

JniCallResult callJniStaticMethod(const std::string& classPath, const std::string& method, JniResultKind kind,
                                  const std::vector<JniArgument>& arguments) {
    JniCallResult result;
    const std::string signature = buildSignature(arguments, kind);

    // A host in this process answers the calls it knows before any VM is asked
    if (const NativeHost& host = nativeHost()) {
        HostCall call{classPath, method, signature, {}};
        for (const JniArgument& argument : arguments) call.arguments.push_back(argumentText(argument));
        if (host(call, kind, result)) {
            recordHostCall(call);
            result.found = true;
            return result;
        }
        result = {};
    }

    // Look the method up, in a class held from the load when there is one; a missing
    // class or method calls nothing
    ox::JniMethodInfo info;
    jclass held = heldHostClass(classPath);
    if (held != nullptr) {
        info.env = ox::JniHelper::getEnv();
        if (info.env == nullptr) return result;
        info.methodID = info.env->GetStaticMethodID(held, method.c_str(), signature.c_str());
        if (info.methodID == nullptr) {
            ox::JniHelper::clearException(info.env);
            return result;
        }
        info.classID = held;
    } else if (!ox::JniHelper::getStaticMethodInfo(info, classPath.c_str(), method.c_str(),
                                                   signature.c_str())) {
        return result;
    }
    JNIEnv* env = info.env;
    // Every local reference made here, deleted at the end (a held class is global)
    std::vector<jobject> locals;
    if (held == nullptr) locals.push_back(info.classID);

    // String arguments become Java strings; int, bool, int64 and double pass as they are
    HostCall call{classPath, method, signature, {}};
    std::vector<jvalue> values(arguments.size());
    bool ready = true;
    for (size_t i = 0; i < arguments.size() && ready; ++i) {
        call.arguments.push_back(argumentText(arguments[i]));
        std::visit(Overloaded{[&](int v) { values[i].i = v; },
                              [&](bool v) { values[i].z = v ? JNI_TRUE : JNI_FALSE; },
                              [&](int64_t v) { values[i].j = v; }, [&](double v) { values[i].d = v; },
                              [&](const std::string& v) {
                                  jstring s = stdStringToJavaString(env, v);
                                  ready = s != nullptr;  // Null only when the VM is out of memory
                                  values[i].l = s;
                                  locals.push_back(s);
                              }},
                   arguments[i]);
    }

    if (ready) {
        // Record the call, then make it through the static call of the result's kind
        recordHostCall(call);
        result.found = true;
        jobject returned = nullptr;
        switch (kind) {
            case JniResultKind::Void:
                env->CallStaticVoidMethodA(info.classID, info.methodID, values.data());
                break;
            case JniResultKind::Int:
                result.number = env->CallStaticIntMethodA(info.classID, info.methodID, values.data());
                break;
            case JniResultKind::Bool:
                result.number =
                    env->CallStaticBooleanMethodA(info.classID, info.methodID, values.data()) ? 1 : 0;
                break;
            case JniResultKind::Long:
                result.number = env->CallStaticLongMethodA(info.classID, info.methodID, values.data());
                break;
            case JniResultKind::String:
                returned = env->CallStaticObjectMethodA(info.classID, info.methodID, values.data());
                break;
        }
        // A pending exception would break every later JNI call of this thread
        clearPendingException(env, classPath, method);
        // Convert a returned string (null gives the empty string)
        if (returned != nullptr) {
            result.text = javaStringToStdString(env, static_cast<jstring>(returned));
            locals.push_back(returned);
        }
    } else {
        clearPendingException(env, classPath, method);
    }

    // Delete the class, the argument strings and the returned string
    for (jobject local : locals) {
        if (local != nullptr) env->DeleteLocalRef(local);
    }
    return result;
}

std::string javaStringToStdString(JNIEnv* env, jstring const& s) {
    if (s == nullptr) return {};
    const jsize length = env->GetStringUTFLength(s);
    const char* chars = env->GetStringUTFChars(s, nullptr);
    if (chars == nullptr) return {};  // Out of memory
    std::string text = fromModifiedUtf8(chars, static_cast<size_t>(length));
    env->ReleaseStringUTFChars(s, chars);
    return text;
}

// [SECTION] The family

namespace {

void callVoid(const std::string& classPath, const std::string& method, std::vector<JniArgument> arguments) {
    callJniStaticMethod(classPath, method, JniResultKind::Void, arguments);
}

int callInt(const std::string& classPath, const std::string& method, std::vector<JniArgument> arguments) {
    return static_cast<int>(callJniStaticMethod(classPath, method, JniResultKind::Int, arguments).number);
}

bool callBool(const std::string& classPath, const std::string& method, std::vector<JniArgument> arguments) {
    return callJniStaticMethod(classPath, method, JniResultKind::Bool, arguments).number != 0;
}

int64_t callLong(const std::string& classPath, const std::string& method,
                 std::vector<JniArgument> arguments) {
    return callJniStaticMethod(classPath, method, JniResultKind::Long, arguments).number;
}

std::string callString(const std::string& classPath, const std::string& method,
                       std::vector<JniArgument> arguments) {
    return callJniStaticMethod(classPath, method, JniResultKind::String, arguments).text;
}

}  // namespace

void callJniVoidMethod(const std::string& classPath, const std::string& method) {
    callVoid(classPath, method, {});
}
void callJniVoidMethod(const std::string& classPath, const std::string& method, int a) {
    callVoid(classPath, method, {a});
}
void callJniVoidMethod(const std::string& classPath, const std::string& method, bool a) {
    callVoid(classPath, method, {a});
}
void callJniVoidMethod(const std::string& classPath, const std::string& method, int64_t a) {
    callVoid(classPath, method, {a});
}
void callJniVoidMethod(const std::string& classPath, const std::string& method, const std::string& a) {
    callVoid(classPath, method, {a});
}
void callJniVoidMethod(const std::string& classPath, const std::string& method, const std::string& a,
                       const std::string& b) {
    callVoid(classPath, method, {a, b});
}
void callJniVoidMethod(const std::string& classPath, const std::string& method, const std::string& a, int b) {
    callVoid(classPath, method, {a, b});
}
void callJniVoidMethod(const std::string& classPath, const std::string& method, const std::string& a,
                       const std::string& b, const std::string& c) {
    callVoid(classPath, method, {a, b, c});
}
void callJniVoidMethod(const std::string& classPath, const std::string& method, const std::string& a,
                       const std::string& b, const std::string& c, const std::string& d) {
    callVoid(classPath, method, {a, b, c, d});
}

int callJniIntMethod(const std::string& classPath, const std::string& method) {
    return callInt(classPath, method, {});
}
int callJniIntMethod(const std::string& classPath, const std::string& method, int a) {
    return callInt(classPath, method, {a});
}
int callJniIntMethod(const std::string& classPath, const std::string& method, const std::string& a) {
    return callInt(classPath, method, {a});
}
int callJniIntMethod(const std::string& classPath, const std::string& method, const std::string& a, int b) {
    return callInt(classPath, method, {a, b});
}
int callJniIntMethod(const std::string& classPath, const std::string& method, const std::string& a,
                     const std::string& b) {
    return callInt(classPath, method, {a, b});
}

bool callJniBoolMethod(const std::string& classPath, const std::string& method) {
    return callBool(classPath, method, {});
}
bool callJniBoolMethod(const std::string& classPath, const std::string& method, int a) {
    return callBool(classPath, method, {a});
}
bool callJniBoolMethod(const std::string& classPath, const std::string& method, const std::string& a) {
    return callBool(classPath, method, {a});
}
bool callJniBoolMethod(const std::string& classPath, const std::string& method, const std::string& a, int b) {
    return callBool(classPath, method, {a, b});
}

int64_t callJniLongMethod(const std::string& classPath, const std::string& method) {
    return callLong(classPath, method, {});
}
int64_t callJniLongMethod(const std::string& classPath, const std::string& method, int a) {
    return callLong(classPath, method, {a});
}
int64_t callJniLongMethod(const std::string& classPath, const std::string& method, const std::string& a) {
    return callLong(classPath, method, {a});
}

std::string callJniStringMethod(const std::string& classPath, const std::string& method) {
    return callString(classPath, method, {});
}
std::string callJniStringMethod(const std::string& classPath, const std::string& method, int a) {
    return callString(classPath, method, {a});
}
std::string callJniStringMethod(const std::string& classPath, const std::string& method,
                                const std::string& a) {
    return callString(classPath, method, {a});
}

jstring stdStringToJavaString(JNIEnv* env, const std::string& text) {
    return env->NewStringUTF(toModifiedUtf8(text).c_str());
}
