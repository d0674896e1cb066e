// Device queries against the desktop stand-in of kalvio/Platform: the forwarded queries
// and requests, the installation's unique key, and the album save's pending rule.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "host_vm.h"
#include "ox/FileUtils.h"
#include "ox/MainThread.h"
#include "platform/Device.h"
#include "util/FileStorage.h"
#include "util_test_dir.h"

namespace {

// Checks each device query from both ends: the value the caller gets, and the HostCall records
// that takeCalls() hands over and empties. A call is compared by class, method, JNI signature and
// arguments, so a changed signature fails here even if the answer looks right. The tests that
// touch files run in DeviceTest, which points ox::FileUtils at temporary folders, while the
// forwarding table runs in ForwardTest, which only fixes the locale. The album test also has to
// call deliverHostAnswers(), since the host's answer waits until then.
const std::string Platform = "kalvio/Platform";

// regex_match needs the whole string to fit, so upper-case digits or a trailing newline fail the
// check.
bool isUuid(const std::string& s) {
    return std::regex_match(s, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}"));
}

// A writable folder (and an empty assets root) of the test's own.
class DeviceTest : public hosttest::HostTest {
  protected:
    // The base set-up runs first; then the shared FileUtils instance is moved to this test's
    // folders, so a key file left by one test is not found by the next.
    void SetUp() override {
        hosttest::HostTest::SetUp();
        ox::FileUtils* files = ox::FileUtils::getInstance();
        files->setSearchPaths({});
        files->setAssetsRoot(dir.make("assets/"));
        files->setWritablePath(dir.make("writable/"));
    }

    TestDir dir;
};

// The call returns a string even for requests that have no result, so one test body can serve the
// whole table; expected is the single record the call must leave.
struct ForwardCase {
    const char* label;
    std::function<std::string()> call;
    HostCall expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ForwardCase.
void PrintTo(const ForwardCase& c, std::ostream* os) {
    *os << c.label;
}

// The C++ name and the host name can differ: getPlatformId goes to getDeviceId, and
// createInstantUniqueKey to getUUID.
const ForwardCase forwardCases[] = {
    {"getPlatformId", [] { return getPlatformId(); }, {Platform, "getDeviceId", "()Ljava/lang/String;", {}}},
    {"getPlatformCountry",
     [] { return getPlatformCountry(); },
     {Platform, "getPlatformCountry", "()Ljava/lang/String;", {}}},
    {"getPlatformLanguage",
     [] { return getPlatformLanguage(); },
     {Platform, "getPlatformLanguage", "()Ljava/lang/String;", {}}},
    {"createInstantUniqueKey",
     [] { return createInstantUniqueKey(); },
     {Platform, "getUUID", "()Ljava/lang/String;", {}}},
    {"vibrate",
     [] {
         // vibrate returns nothing, so the fixed text only satisfies the non-empty check and the
         // recorded call is the real evidence.
         vibrate();
         return std::string("none");
     },
     {Platform, "vibrate", "()V", {}}},
    {"logCrashlytics",
     [] {
         logCrashlytics("a line");
         return std::string("none");
     },
     {Platform, "logCrashlytics", "(Ljava/lang/String;)V", {"a line"}}},
};

class ForwardTest : public hosttest::HostTest, public ::testing::WithParamInterface<ForwardCase> {
  protected:
    void SetUp() override {
        hosttest::HostTest::SetUp();
        configureHost("en", "GB");  // The system locale may have no country
    }
};

}  // namespace

// Every query answers something from the host (the desktop's id, locale, a new UUID).
TEST_P(ForwardTest, ReachesTheHostMethod) {
    EXPECT_FALSE(GetParam().call().empty());
    // The whole list is compared, so an additional host call fails as surely as a wrong one.
    EXPECT_EQ(takeCalls(), std::vector<HostCall>{GetParam().expected});
}

INSTANTIATE_TEST_SUITE_P(EveryQuery, ForwardTest, ::testing::ValuesIn(forwardCases),
                         hosttest::caseName<ForwardCase>);

TEST_F(DeviceTest, CountryAndLanguageAreTheConfiguredOnes) {
    configureHost("ko", "KR");
    EXPECT_EQ(getPlatformLanguage(), "ko");
    EXPECT_EQ(getPlatformCountry(), "KR");
}

// The file storage asks the host for the locale once, not on every localised lookup.
TEST_F(DeviceTest, LocalisedLookupsAskTheHostForTheLocaleOnce) {
    useDeviceLocaleForLookups();
    EXPECT_TRUE(takeCalls().empty());  // Nothing is asked before the first lookup
    // The predicate rejects every candidate, so the lookup cannot end early on a match.
    const auto lookUp = [] {
        std::string found;
        return darir_orer::isExistFileWithLanguage([](const std::string&) { return false; }, "img/title.png",
                                                   found);
    };
    EXPECT_FALSE(lookUp());
    // This loop accepts the two locale queries in either order; the empty record after two more
    // lookups is what proves the answer was kept.
    for (const HostCall& call : takeCalls()) {
        EXPECT_TRUE(call.method == "getPlatformLanguage" || call.method == "getPlatformCountry")
            << call.method;
    }
    EXPECT_FALSE(lookUp());
    EXPECT_FALSE(lookUp());
    EXPECT_TRUE(takeCalls().empty());
}

TEST_F(DeviceTest, UniqueKeyIsAskedOnceThenRead) {
    const std::string key = getInstantUniqueKey();
    EXPECT_TRUE(isUuid(key)) << key;
    EXPECT_EQ(takeCalls(), (std::vector<HostCall>{{Platform, "getUUID", "()Ljava/lang/String;", {}}}));
    // The file must equal the key exactly, without a trailing newline.
    EXPECT_EQ(dir.readText("writable/instantuniquekey.txt"), key);

    EXPECT_EQ(getInstantUniqueKey(), key);
    EXPECT_TRUE(takeCalls().empty()) << "the stored key is read without asking the host";
}

TEST_F(DeviceTest, UniqueKeyOfAnEarlierRunIsKept) {
    // The stored text is not a UUID, which shows that it is returned as it stands, with no check
    // of its form.
    dir.writeText("writable/instantuniquekey.txt", "key-of-an-earlier-run");
    EXPECT_EQ(getInstantUniqueKey(), "key-of-an-earlier-run");
    EXPECT_TRUE(takeCalls().empty());
}

TEST_F(DeviceTest, AlbumSaveAnswersOnTheMainThreadAndRefusesASecondMeanwhile) {
    dir.writeText("writable/shot.png", "picture");
    // The second round also proves that the first answer ended the pending state; otherwise its
    // first request would be refused.
    for (const char* file : {"shot.png", "missing.png"}) {
        SCOPED_TRACE(file);
        std::vector<std::string> answers;
        bool onMainThread = false;
        saveFileToAlbum(file, "album name", [&](bool saved) {
            answers.push_back(saved ? "saved" : "not saved");
            onMainThread = ox::MainThread::isMainThread();
        });
        saveFileToAlbum(file, "album name",
                        [&](bool saved) { answers.push_back(saved ? "second saved" : "second refused"); });
        // The refusal arrives before saveFileToAlbum returns, while the first request is still
        // unanswered.
        EXPECT_EQ(answers, std::vector<std::string>{"second refused"});
        const std::string fullPath = ox::FileUtils::getInstance()->getWritablePath() + file;
        // One record for two requests: the refused one never reached the host.
        EXPECT_EQ(takeCalls(), (std::vector<HostCall>{{Platform,
                                                       "saveFileToAlbum",
                                                       "(Ljava/lang/String;Ljava/lang/String;)V",
                                                       {fullPath, "album name"}}}));

        deliverHostAnswers();
        const std::string answer = std::string(file) == "shot.png" ? "saved" : "not saved";
        EXPECT_EQ(answers, (std::vector<std::string>{"second refused", answer}));
        EXPECT_TRUE(onMainThread);
    }
    // The scripted host's album is beside the picture: the copy is there, under a dated name.
    const std::filesystem::path album = dir.file("writable/Pictures/Oxbow Blocks");
    ASSERT_TRUE(std::filesystem::is_directory(album));
    const auto copy = std::filesystem::directory_iterator(album);
    // Must stop the test here, because dereferencing an end iterator is undefined.
    ASSERT_NE(copy, std::filesystem::directory_iterator());
    // rfind with position 0 is a prefix test: it gives 0 only if the name starts with this text.
    EXPECT_EQ(copy->path().filename().string().rfind("Oxbow Blocks 20", 0), 0u) << copy->path();
    EXPECT_EQ(dir.readText(std::filesystem::relative(copy->path(), dir.path()).string()), "picture");
}
