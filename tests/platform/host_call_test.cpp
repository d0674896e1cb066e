// The host call family against a real Java VM: signatures, argument passing, results,
// defaults for missing methods, strings in modified UTF-8, exceptions and local references.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "host_vm.h"
#include "platform/CafeSdk.h"
#include "platform/JniCall.h"
#include "platform/SystemLog.h"

using hosttest::caseName;
using hosttest::kDouble;

namespace {

std::string text(bool b) {
    return b ? "true" : "false";
}

// One row states a call and what must be seen of it from three sides: the journal's record
// (method, signature, arguments), the note the Java double took, and the value that came back to
// C++. A fault in one side therefore cannot hide behind the other two.
struct FamilyCase {
    const char* label;
    std::function<std::string()> call;  // The result as text ("" for void)
    std::string method;
    std::string signature;
    std::vector<std::string> arguments;  // As the journal shows them
    std::string javaSaw;                 // What the double noted
    std::string result;
};

void PrintTo(const FamilyCase& c, std::ostream* os) {
    *os << c.label;
}

// The double's class path as a std::string. It has static storage, so the lambdas in the tables
// below use it without a capture.
const std::string D = kDouble;

// The double gives several methods the same name, and the signature alone decides which one runs,
// so a wrong signature shows up as a wrong result or note. Results depend on the arguments: "i"
// doubles 21 to 42, but gives 3 for "abc" and 7 for "abc" with 4. The int64 rows use values that
// do not fit 32 bits, such as 3 giving 25769803776, which is 3 times 2^33.
const FamilyCase familyCases[] = {
    {"void",
     [] {
         callJniVoidMethod(D, "v");
         return std::string();
     },
     "v",
     "()V",
     {},
     "v()",
     ""},
    {"void int",
     [] {
         callJniVoidMethod(D, "v", -5);
         return std::string();
     },
     "v",
     "(I)V",
     {"-5"},
     "v(i:-5)",
     ""},
    {"void bool",
     [] {
         // A bool converts to int without complaint in C++, so this row checks that it keeps its
         // own type: "(Z)V" and "true", not "(I)V" and "1".
         callJniVoidMethod(D, "v", true);
         return std::string();
     },
     "v",
     "(Z)V",
     {"true"},
     "v(z:true)",
     ""},
    {"void int64",
     [] {
         // 2^40 is 1099511627776, whose low 32 bits are all zero. An argument cut to 32 bits on
         // the way would reach Java as 0.
         callJniVoidMethod(D, "v", int64_t{1} << 40);
         return std::string();
     },
     "v",
     "(J)V",
     {"1099511627776"},
     "v(j:1099511627776)",
     ""},
    {"void string",
     [] {
         // The std::string is spelled out because a bare literal is a pointer, and C++ prefers
         // turning a pointer into bool over building a std::string from it.
         callJniVoidMethod(D, "v", std::string("a"));
         return std::string();
     },
     "v",
     "(Ljava/lang/String;)V",
     {"a"},
     "v(s:a)",
     ""},
    {"void string string",
     [] {
         callJniVoidMethod(D, "v", std::string("a"), std::string("b"));
         return std::string();
     },
     "v",
     "(Ljava/lang/String;Ljava/lang/String;)V",
     {"a", "b"},
     "v(s:a,s:b)",
     ""},
    {"void string int",
     [] {
         callJniVoidMethod(D, "v", std::string("a"), 3);
         return std::string();
     },
     "v",
     "(Ljava/lang/String;I)V",
     {"a", "3"},
     "v(s:a,i:3)",
     ""},
    {"void three strings",
     [] {
         callJniVoidMethod(D, "v", std::string("a"), std::string("b"), std::string("c"));
         return std::string();
     },
     "v",
     "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V",
     {"a", "b", "c"},
     "v(s:a,s:b,s:c)",
     ""},
    {"void four strings",
     [] {
         callJniVoidMethod(D, "v", std::string("a"), std::string("b"), std::string("c"), std::string("d"));
         return std::string();
     },
     "v",
     "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V",
     {"a", "b", "c", "d"},
     "v(s:a,s:b,s:c,s:d)",
     ""},
    {"void with a double",
     [] {
         // This mix goes through the general entry point, which takes the result kind and a list
         // of arguments of differing types. The double in second place must become "D" between the
         // strings' descriptors, and 2.5 is exact in binary, so its text is stable.
         callJniStaticMethod(D, "v", JniResultKind::Void,
                             {std::string("a"), 2.5, std::string("c"), std::string("d"), std::string("e")});
         return std::string();
     },
     "v",
     "(Ljava/lang/String;DLjava/lang/String;Ljava/lang/String;Ljava/lang/String;)V",
     {"a", "2.5", "c", "d", "e"},
     "v(s:a,d:2.5,s:c,s:d,s:e)",
     ""},
    {"int", [] { return std::to_string(callJniIntMethod(D, "i")); }, "i", "()I", {}, "i()", "-7"},
    {"int int",
     [] { return std::to_string(callJniIntMethod(D, "i", 21)); },
     "i",
     "(I)I",
     {"21"},
     "i(i:21)",
     "42"},
    {"int string",
     [] { return std::to_string(callJniIntMethod(D, "i", std::string("abc"))); },
     "i",
     "(Ljava/lang/String;)I",
     {"abc"},
     "i(s:abc)",
     "3"},
    {"int string int",
     [] { return std::to_string(callJniIntMethod(D, "i", std::string("abc"), 4)); },
     "i",
     "(Ljava/lang/String;I)I",
     {"abc", "4"},
     "i(s:abc,i:4)",
     "7"},
    {"int string string",
     [] { return std::to_string(callJniIntMethod(D, "i", std::string("a"), std::string("b"))); },
     "i",
     "(Ljava/lang/String;Ljava/lang/String;)I",
     {"a", "b"},
     "i(s:a,s:b)",
     "-1"},
    {"bool", [] { return text(callJniBoolMethod(D, "z")); }, "z", "()Z", {}, "z()", "true"},
    {"bool int", [] { return text(callJniBoolMethod(D, "z", -1)); }, "z", "(I)Z", {"-1"}, "z(i:-1)", "false"},
    {"bool string",
     [] { return text(callJniBoolMethod(D, "z", std::string("yes"))); },
     "z",
     "(Ljava/lang/String;)Z",
     {"yes"},
     "z(s:yes)",
     "true"},
    {"bool string int",
     [] { return text(callJniBoolMethod(D, "z", std::string("ab"), 2)); },
     "z",
     "(Ljava/lang/String;I)Z",
     {"ab", "2"},
     "z(s:ab,i:2)",
     "true"},
    {"int64",
     [] { return std::to_string(callJniLongMethod(D, "j")); },
     "j",
     "()J",
     {},
     "j()",
     "1099511627776"},
    {"int64 int",
     [] { return std::to_string(callJniLongMethod(D, "j", 3)); },
     "j",
     "(I)J",
     {"3"},
     "j(i:3)",
     "25769803776"},
    {"int64 string",
     [] { return std::to_string(callJniLongMethod(D, "j", std::string("9000000000"))); },
     "j",
     "(Ljava/lang/String;)J",
     {"9000000000"},
     "j(s:9000000000)",
     "-9000000000"},
    {"string", [] { return callJniStringMethod(D, "s"); }, "s", "()Ljava/lang/String;", {}, "s()", "plain"},
    {"string int",
     [] { return callJniStringMethod(D, "s", 12); },
     "s",
     "(I)Ljava/lang/String;",
     {"12"},
     "s(i:12)",
     "#12"},
    {"string string",
     [] { return callJniStringMethod(D, "s", std::string("echo")); },
     "s",
     "(Ljava/lang/String;)Ljava/lang/String;",
     {"echo"},
     "s(s:echo)",
     "echo"},
    {"null string result",
     [] { return callJniStringMethod(D, "nothing"); },
     "nothing",
     "()Ljava/lang/String;",
     {},
     "nothing()",
     ""},
};

class FamilyTest : public hosttest::HostTest, public ::testing::WithParamInterface<FamilyCase> {};

}  // namespace

// Each member builds its signature, passes its arguments, records the call and converts the result.
TEST_P(FamilyTest, CallsTheStaticMethodOfItsSignature) {
    const FamilyCase& c = GetParam();
    const std::string result = c.call();
    EXPECT_EQ(result, c.result);
    // staticString reads the note by plain JNI and not through the call family, so it adds nothing
    // to the journal checked below.
    EXPECT_EQ(hosttest::staticString(kDouble, "lastCall"), c.javaSaw);
    const std::vector<HostCall> expected = {{D, c.method, c.signature, c.arguments}};
    // The journal must hold exactly one record, so a call made or recorded twice fails here as
    // well.
    EXPECT_EQ(takeCalls(), expected);
}

// The last argument names each test after its case. Googletest refuses duplicate names within a
// suite, so a new row needs a label of its own.
INSTANTIATE_TEST_SUITE_P(EveryMember, FamilyTest, ::testing::ValuesIn(familyCases), caseName<FamilyCase>);

namespace {

// A case has no expected record, only the default its result kind falls back to: 0, false or the
// empty string. A void call has no result, so its lambda returns "none" to show that it came back
// normally.
struct MissingCase {
    const char* label;
    std::function<std::string()> call;  // The default as text
    std::string expected;
};

void PrintTo(const MissingCase& c, std::ostream* os) {
    *os << c.label;
}

// The double has these names, but not with these signatures; the last class does not exist.
const MissingCase missingCases[] = {
    {"void of a string method",
     [] {
         // The double's "nothing" returns a string. The return type is part of a JNI signature, so
         // asking for "()V" finds no method even though name and arguments match.
         callJniVoidMethod(D, "nothing");
         return std::string("none");
     },
     "none"},
    {"int of a bool method", [] { return std::to_string(callJniIntMethod(D, "z", 1)); }, "0"},
    {"bool of a string method", [] { return text(callJniBoolMethod(D, "s", std::string("yes"))); }, "false"},
    {"int64 of a string method", [] { return std::to_string(callJniLongMethod(D, "s", 1)); }, "0"},
    {"string of an int method", [] { return callJniStringMethod(D, "i"); }, ""},
    {"string of a missing class", [] { return callJniStringMethod("oxtest/NoSuchClass", "s"); }, ""},
    {"bool of a missing class", [] { return text(callJniBoolMethod("oxtest/NoSuchClass", "z")); }, "false"},
};

class MissingMethodTest : public hosttest::HostTest, public ::testing::WithParamInterface<MissingCase> {};

}  // namespace

TEST_P(MissingMethodTest, CallsNothingAndYieldsTheDefault) {
    const MissingCase& c = GetParam();
    // The Java VM is shared by the whole test process, so the double's counter carries over from
    // earlier tests. Only the difference between two readings means anything.
    const int callsBefore = hosttest::staticInt(kDouble, "calls");
    EXPECT_EQ(c.call(), c.expected);
    EXPECT_EQ(hosttest::staticInt(kDouble, "calls"), callsBefore);
    // A call whose class or method is not found leaves no record, unlike a method that is found
    // and then throws.
    EXPECT_TRUE(takeCalls().empty());
    // The failed lookup left no exception behind: the next call works
    EXPECT_EQ(callJniStringMethod(D, "s"), "plain");
}

INSTANTIATE_TEST_SUITE_P(Lookups, MissingMethodTest, ::testing::ValuesIn(missingCases),
                         caseName<MissingCase>);

namespace {

// The sent and received texts differ only in the rows with malformed UTF-8. The character count is
// checked separately, on the Java side.
struct RoundTripCase {
    const char* label;
    std::string sent;
    std::string received;
    int javaCharacters;  // Code points Java sees
};

void PrintTo(const RoundTripCase& c, std::ostream* os) {
    *os << c.label;
}

// Each malformed byte is replaced on its own: the truncated E4 B8 gives two U+FFFD and the encoded
// surrogate ED A0 80 gives three. The four-byte row counts 1 because code points are counted, not
// the two UTF-16 units Java stores. The embedded nul needs an explicit length of 3, or the string
// would end after "a". The literals around the invalid byte are split because "b" is a hex digit
// and would otherwise become part of the escape before it.
const RoundTripCase roundTripCases[] = {
    {"empty", "", "", 0},
    {"ascii", "plain text", "plain text", 10},
    {"two and three bytes", "\xC3\xA9\xE4\xB8\xAD", "\xC3\xA9\xE4\xB8\xAD", 2},
    {"four bytes", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80", 1},
    {"embedded nul", std::string("a\0b", 3), std::string("a\0b", 3), 3},
    {"invalid byte",
     "a\xFF"
     "b",
     "a\xEF\xBF\xBD"
     "b",
     3},
    {"truncated sequence", "\xE4\xB8", "\xEF\xBF\xBD\xEF\xBF\xBD", 2},
    {"overlong nul", "\xC0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD", 2},
    {"encoded surrogate", "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", 3},
};

class RoundTripTest : public hosttest::HostTest, public ::testing::WithParamInterface<RoundTripCase> {};

}  // namespace

// UTF-8 goes to Java as modified UTF-8 and comes back as the same UTF-8; malformed bytes
// arrive as U+FFFD.
TEST_P(RoundTripTest, StringComesBackAsSent) {
    const RoundTripCase& c = GetParam();
    EXPECT_EQ(callJniStringMethod(D, "s", c.sent), c.received);
    // A wrong encoding could be undone on the way back and still pass the check above. Java's own
    // count of what it received rules that out: the four-byte character must count as 1.
    EXPECT_EQ(callJniIntMethod(D, "i", c.sent), c.javaCharacters);
}

INSTANTIATE_TEST_SUITE_P(Strings, RoundTripTest, ::testing::ValuesIn(roundTripCases),
                         caseName<RoundTripCase>);

namespace {

// The units travel as plain ASCII hex and Java builds the string from them. That allows strings no
// valid UTF-8 input could produce, such as half a surrogate pair, and tests the way back alone.
struct JavaStringCase {
    const char* label;
    std::string units;  // UTF-16 units in hex
    std::string received;
};

void PrintTo(const JavaStringCase& c, std::ostream* os) {
    *os << c.label;
}

// D83D DE00 is one code point: 3D shifted left by 10 bits is F400, plus 200 from the low half,
// plus 10000 gives U+1F600, four bytes in UTF-8. A surrogate without its partner becomes U+FFFD
// and the unit after it is kept, hence the "A". The nul must arrive as one zero byte and not as
// the C0 80 of modified UTF-8.
const JavaStringCase javaStringCases[] = {
    {"surrogate pair", "D83D DE00", "\xF0\x9F\x98\x80"},
    {"lone high surrogate", "D83D 0041",
     "\xEF\xBF\xBD"
     "A"},
    {"lone low surrogate", "DE00", "\xEF\xBF\xBD"},
    {"nul", "0000", std::string("\0", 1)},
    {"two bytes", "00E9", "\xC3\xA9"},
};

class JavaStringTest : public hosttest::HostTest, public ::testing::WithParamInterface<JavaStringCase> {};

}  // namespace

// Strings Java builds arrive as UTF-8, whatever their UTF-16 units.
TEST_P(JavaStringTest, ArrivesAsUtf8) {
    EXPECT_EQ(callJniStringMethod(D, "units", GetParam().units), GetParam().received);
}

INSTANTIATE_TEST_SUITE_P(Strings, JavaStringTest, ::testing::ValuesIn(javaStringCases),
                         caseName<JavaStringCase>);

using HostCallTest = hosttest::HostTest;

TEST_F(HostCallTest, ClearsAndLogsAJavaException) {
    std::vector<std::string> warnings;
    setSystemLogObserver([&warnings](int priority, const std::string& tag, const std::string& line) {
        // Only warnings are kept, so that other log lines cannot shift the indexes used below.
        if (priority == LOG_PRIORITY_WARN) warnings.push_back(tag + ": " + line);
    });
    callJniVoidMethod(D, "fails");
    // A string method that throws yields the same empty string as a missing one; only the log and
    // the journal tell the two apart.
    EXPECT_EQ(callJniStringMethod(D, "failsWithText", std::string("x")), "");
    // With an exception left pending this call would fail (and the VM would complain)
    EXPECT_EQ(callJniStringMethod(D, "s"), "plain");
    // The observer refers to the local vector, so it is removed before that vector goes away.
    setSystemLogObserver(nullptr);

    // Fatal on purpose: the lines below index both entries.
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_NE(warnings[0].find("oxtest/HostDouble.fails"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find("java.lang.IllegalStateException: the host failed"), std::string::npos)
        << warnings[0];
    EXPECT_NE(warnings[1].find("java.lang.IllegalArgumentException: bad x"), std::string::npos)
        << warnings[1];
    // Two calls that threw and the one that followed them.
    EXPECT_EQ(takeCalls().size(), 3u);  // Methods that throw were found and called
}

TEST_F(HostCallTest, RecordsTheCallBeforeMakingIt) {
    std::vector<int> callsSeenByTheJournal;
    setHostCallObserver([&callsSeenByTheJournal](const HostCall&) {
        // The observer runs inside the call and asks Java how many calls it has seen so far. With
        // 7 before, it must read 7, and 8 once the call has returned. staticInt bypasses the call
        // family, so the observer does not trigger itself.
        callsSeenByTheJournal.push_back(hosttest::staticInt(kDouble, "calls"));
    });
    const int before = hosttest::staticInt(kDouble, "calls");
    callJniVoidMethod(D, "v");
    EXPECT_EQ(callsSeenByTheJournal, std::vector<int>{before});
    EXPECT_EQ(hosttest::staticInt(kDouble, "calls"), before + 1);
}

// A host in the process (the browser page's) answers the calls it knows, which are
// recorded as made; the VM gets every call it declines.
TEST_F(HostCallTest, ANativeHostAnswersFirstAndTheVmTheRest) {
    setNativeHost([](const HostCall& call, JniResultKind kind, JniCallResult& result) {
        // Returning false declines the call. Only "s" without arguments and with a string result
        // is taken, so the same name with an int still goes to the VM.
        if (call.method != "s" || kind != JniResultKind::String || !call.arguments.empty()) return false;
        result.text = "from the page";
        return true;
    });
    const int before = hosttest::staticInt(kDouble, "calls");
    EXPECT_EQ(callJniStringMethod(D, "s"), "from the page");
    // The double's unchanged counter proves that the VM was not called as well.
    EXPECT_EQ(hosttest::staticInt(kDouble, "calls"), before);
    EXPECT_EQ(callJniStringMethod(D, "s", 12), "#12");
    EXPECT_EQ(hosttest::staticInt(kDouble, "calls"), before + 1);
    // The fixture does not reset the native host, so it is removed here; left in place, it would
    // go on answering "s" in later tests.
    setNativeHost(nullptr);
    EXPECT_EQ(callJniStringMethod(D, "s"), "plain");
    // The first record belongs to the call the native host answered. It has the same form as the
    // last one, which the VM answered.
    const std::vector<HostCall> expected = {{D, "s", "()Ljava/lang/String;", {}},
                                            {D, "s", "(I)Ljava/lang/String;", {"12"}},
                                            {D, "s", "()Ljava/lang/String;", {}}};
    EXPECT_EQ(takeCalls(), expected);
}

// Thousands of calls of every kind of outcome inside a local frame of 16 references: a
// reference left behind by any of them soon exceeds the frame (and the checker's margin
// of 32), and -Xcheck:jni reports it.
TEST_F(HostCallTest, LeavesNoLocalReferenceBehind) {
    ASSERT_EQ(env->PushLocalFrame(16), JNI_OK);
    for (int i = 0; i < 2000; ++i) {
        // The calls in this loop each take a different way through the reference handling: string
        // argument and string result, several string arguments, a null result, a bool result, a
        // class that is not found, a thrown exception, and a class held since the load.
        callJniStringMethod(D, "s", std::string("abc"));
        callJniVoidMethod(D, "v", std::string("a"), std::string("b"), std::string("c"), std::string("d"));
        callJniStringMethod(D, "nothing");
        callJniBoolMethod(D, "z", std::string("yes"));
        callJniStringMethod("oxtest/NoSuchClass", "s");
        callJniVoidMethod(D, "fails");
        callJniStringMethod(PlatformClassName, "getPlatformCountry");  // Through a held class
    }
    env->PopLocalFrame(nullptr);
    hosttest::expectVmSilent();
}

// The load holds every host class (the same class Java sees); a thread the native code
// started, which on Android could not find them, calls through them.
TEST_F(HostCallTest, HostClassesAreHeldFromTheLoadForEveryThread) {
    for (const std::string& path :
         {std::string(AppActivityClassName), VLAdmobClassName, PlatformClassName, cafe::CafeSdkClassName}) {
        jclass held = heldHostClass(path);
        ASSERT_NE(held, nullptr) << path;
        jclass found = env->FindClass(path.c_str());
        // Two JNI references to one object may have different values, so the classes are compared
        // with IsSameObject and not with ==.
        EXPECT_TRUE(env->IsSameObject(held, found)) << path;
        // Only the reference from FindClass is a local one made here; the held class stays in use
        // by other calls and must not be deleted.
        env->DeleteLocalRef(found);
    }
    EXPECT_EQ(heldHostClass(D), nullptr);  // Not a host class: looked up on each call

    std::vector<HostCall> calls;
    setHostCallObserver([&calls](const HostCall& call) { calls.push_back(call); });
    std::string id;
    // A new std::thread is not attached to the VM, so the call has to obtain a JNIEnv for it
    // first. The join comes before id and calls are read, which is why neither needs a lock.
    std::thread([&id] { id = callJniStringMethod(PlatformClassName, "getDeviceId"); }).join();
    setHostCallObserver(nullptr);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].method, "getDeviceId");
    EXPECT_FALSE(id.empty());
    hosttest::expectVmSilent();
}

// The check above can fail: references left behind in the same frame are reported.
TEST_F(HostCallTest, LeftReferencesAreReportedByTheVm) {
    ASSERT_EQ(env->PushLocalFrame(16), JNI_OK);
    // 100 references are well past the 48 that the frame of 16 and the checker's margin of 32
    // allow together.
    for (int i = 0; i < 100; ++i) env->NewStringUTF("left behind");
    env->PopLocalFrame(nullptr);
    // Taking the output also empties it. The fixture's TearDown expects a silent VM and would
    // otherwise fail on the very report this test wants.
    EXPECT_NE(hosttest::takeVmOutput().find("exceeds capacity"), std::string::npos);
}
