// The settings store: defaults, round trips, writing at the end of the frame, damaged
// files, failed writes, and a writer killed at random moments.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>

#include "EngineFixture.h"

namespace {

using namespace ox;

nlohmann::json readJson(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return nlohmann::json::parse(text.str(), nullptr, false);
}

void writeText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

class SettingsTest : public oxtest::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        folder_ = scratch_.file("store");
        store()->open(folder_);
    }
    static Settings* store() { return Settings::getInstance(); }
    std::string file() const { return folder_ + "/settings.json"; }
    std::string folder_;
};

TEST_F(SettingsTest, UnwrittenKeysReadTheirDefaultsAndValuesSurviveReopening) {
    EXPECT_EQ(store()->getIntegerForKey("Jewel"), 0);
    EXPECT_FALSE(store()->getBoolForKey("SOUND"));
    EXPECT_EQ(store()->getIntegerForKey("Jewel", 7), 7);
    EXPECT_FALSE(store()->hasKey("Jewel"));

    store()->setIntegerForKey("Jewel", -12);
    store()->setBoolForKey("SOUND", true);
    store()->setIntegerForKey("HIGH", INT_MAX);
    ASSERT_TRUE(store()->flush());
    store()->open(scratch_.file("elsewhere"));
    EXPECT_FALSE(store()->hasKey("Jewel"));
    store()->open(folder_);
    EXPECT_EQ(store()->getIntegerForKey("Jewel"), -12);
    EXPECT_TRUE(store()->getBoolForKey("SOUND"));
    EXPECT_EQ(store()->getIntegerForKey("HIGH"), INT_MAX);
}

TEST_F(SettingsTest, AValueSetIsOnDiskByTheEndOfItsFrame) {
    runScene();
    MainThread::post([] { store()->setIntegerForKey("Jewel", 30); });
    EXPECT_FALSE(std::filesystem::exists(file()));
    frames(1);
    EXPECT_EQ(readJson(file()).value("Jewel", 0), 30);
    EXPECT_FALSE(std::filesystem::exists(file() + ".tmp"));
}

TEST_F(SettingsTest, DamagedFilesReadAsEmptyAndUsableKeysAreKept) {
    struct Case {
        const char* name;
        std::string text;
        int jewel;      // "Jewel" read back
        bool hasSound;  // "SOUND" present
    };
    const Case cases[] = {
        {"empty", "", 0, false},
        {"cut short", "{\"Jewel\": 5, \"SOU", 0, false},
        {"not an object", "[1, 2, 3]", 0, false},
        {"binary", std::string("\xff\xfe\x00\x01", 4), 0, false},
        {"odd values are skipped", "{\"Jewel\": \"5\", \"SOUND\": true, \"x\": null}", 0, true},
        {"too large for an int", "{\"Jewel\": 99999999999, \"SOUND\": false}", INT_MAX, true},
        {"below an int", "{\"Jewel\": -99999999999}", INT_MIN, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeText(file(), c.text);
        store()->open(folder_);
        EXPECT_EQ(store()->getIntegerForKey("Jewel"), c.jewel);
        EXPECT_EQ(store()->hasKey("SOUND"), c.hasSound);
    }
}

TEST_F(SettingsTest, AFailedWriteIsReportedAndRetried) {
    store()->setIntegerForKey("Jewel", 3);
    std::filesystem::remove_all(folder_);
    EXPECT_FALSE(store()->flush());
    std::filesystem::create_directories(folder_);
    EXPECT_TRUE(store()->flushIfChanged());
    EXPECT_EQ(readJson(file()).value("Jewel", 0), 3);
}

// A child process rewrites the store as fast as it can and is killed at random
// moments; whatever is on disk afterwards must be one whole version.
TEST_F(SettingsTest, SurvivesAWriterKilledAtAnyMoment) {
    constexpr int kPadKeys = 2000;  // A file of tens of kilobytes: a torn write would show
    for (int k = 0; k < kPadKeys; ++k) store()->setIntegerForKey("pad" + std::to_string(k), k);
    store()->setIntegerForKey("counter", 0);
    ASSERT_TRUE(store()->flush());
    // How long a writer needs to start and write once on this machine (sanitizers are
    // slow): the kills land anywhere within a few of those.
    const auto begin = std::chrono::steady_clock::now();
    store()->open(folder_);
    store()->setIntegerForKey("counter", 0);
    store()->setIntegerForKey("probe", 1);
    ASSERT_TRUE(store()->flush());
    store()->setIntegerForKey("probe", 0);
    ASSERT_TRUE(store()->flush());
    const auto oneWrite =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - begin);
    std::uniform_int_distribution<long> killAfter(0, 4 * long(oneWrite.count()) + 1000);

    std::mt19937 random(12345);
    int lastCounter = 0;
    for (int round = 0; round < 25; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            Settings* s = Settings::getInstance();
            s->open(folder_);
            for (int n = s->getIntegerForKey("counter") + 1;; ++n) {
                s->setIntegerForKey("counter", n);
                s->flush();
            }
        }
        usleep(useconds_t(killAfter(random)));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);

        const nlohmann::json doc = readJson(file());
        ASSERT_TRUE(doc.is_object()) << "the file must parse";
        ASSERT_EQ(doc.size(), size_t(kPadKeys) + 2) << "every key present";
        const int counter = doc.value("counter", -1);
        EXPECT_GE(counter, lastCounter) << "never an older version than the last seen";
        lastCounter = counter;
    }
    EXPECT_GT(lastCounter, 0) << "the writers got through some writes";
    store()->open(folder_);
    EXPECT_EQ(store()->getIntegerForKey("pad1999"), 1999);
}

}  // namespace
