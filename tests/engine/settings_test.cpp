// The settings store: defaults, round trips, writing off the frame, damaged files, links,
// failed writes, and writers killed at random moments.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <vector>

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

// Names in the store's folder that are neither the file nor its kept-aside copy.
std::vector<std::string> strayFiles(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name != "settings.json" && name != "settings.json.bad") names.push_back(name);
    }
    return names;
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
    void killWritersAtRandom(void (*write)(Settings* s, int first));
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

TEST_F(SettingsTest, AValueSetIsReadableAtOnceAndWrittenOffTheFrame) {
    runScene();
    MainThread::post([] { store()->setIntegerForKey("Jewel", 30); });
    frames(1);
    EXPECT_EQ(store()->getIntegerForKey("Jewel"), 30);
    // The frame handed the change to the writer; flush() waits for it.
    ASSERT_TRUE(store()->flush());
    EXPECT_EQ(readJson(file()).value("Jewel", 0), 30);
    EXPECT_EQ(strayFiles(folder_), std::vector<std::string>{}) << "no temporary file is left";
}

// A phone may end a backgrounded app at any moment: going to the background writes the
// store at once, without waiting for a frame's end.
TEST_F(SettingsTest, GoingToTheBackgroundWritesAtOnce) {
    runScene();
    store()->setIntegerForKey("Jewel", 12);
    director()->enterBackground();
    EXPECT_EQ(readJson(file()).value("Jewel", 0), 12);
}

// The frame's end alone (no flush) writes what changed, once, and tries a failed write
// again at a later frame's end.
TEST_F(SettingsTest, TheFrameEndWritesChangesOnceAndRetriesAFailure) {
    runScene();
    // Polls the file, as a reader outside the game would, for up to ten seconds of frames.
    const auto fileHolds = [&](int jewel) {
        for (int tries = 0; tries < 1000; ++tries) {
            const nlohmann::json doc = readJson(file());
            if (doc.is_object() && doc.value("Jewel", -1) == jewel) return true;
            frames(1);
            usleep(10000);
        }
        return false;
    };
    const auto inode = [&] {
        struct stat st {};
        return ::stat(file().c_str(), &st) == 0 ? st.st_ino : 0;
    };
    store()->setIntegerForKey("Jewel", 5);
    frames(1);
    ASSERT_TRUE(fileHolds(5));

    // Nothing changed since: the frames hand nothing over (each write is a new file).
    const auto written = inode();
    frames(3);
    ASSERT_TRUE(store()->flush());
    EXPECT_EQ(inode(), written);

    std::filesystem::remove_all(folder_);
    testing::internal::CaptureStderr();
    store()->setIntegerForKey("Jewel", 6);
    bool failed = false;
    for (int tries = 0; tries < 1000 && !failed; ++tries) {
        failed = !store()->flushIfChanged();  // What the frame's end does
        usleep(10000);
    }
    ASSERT_TRUE(failed);
    std::filesystem::create_directories(folder_);
    EXPECT_TRUE(fileHolds(6));
    testing::internal::GetCapturedStderr();
}

// The game's keys are plain text, but a key that is not UTF-8 must not break the write
// of every other value.
TEST_F(SettingsTest, AKeyThatIsNotUtf8NeverBreaksTheWrite) {
    store()->setIntegerForKey("\xff\xfe", 1);
    store()->setIntegerForKey("Jewel", 4);
    ASSERT_TRUE(store()->flush());
    EXPECT_EQ(readJson(file()).value("Jewel", 0), 4);
}

TEST_F(SettingsTest, DamagedFilesAreKeptAsideAndUnambiguousValuesKept) {
    struct Case {
        const char* name;
        std::string text;
        int highScore;      // "HighScore" read back
        int jewel;          // "Jewel" read back
        const char* names;  // What the one line on stderr names; null: nothing is said or set aside
    };
    const std::string huge = "{\"HighScore\": 5," + std::string(1 << 20, ' ') + "\"Jewel\": 1}";
    const Case cases[] = {
        {"empty", "", 0, 0, "damaged"},
        {"cut in the last value", "{\"HighScore\": 500, \"Jewel\": 40", 500, 0, "damaged"},
        {"cut after a comma", "{\"HighScore\": 500, \"Jew", 500, 0, "damaged"},
        {"cut after a whole value", "{\"HighScore\": 500, \"Jewel\": 40}{", 500, 40, "damaged"},
        {"not an object", "[1, 2, 3]", 0, 0, "damaged"},
        {"binary", std::string("\xff\xfe\x00\x01", 4), 0, 0, "damaged"},
        {"a whole number with a zero fraction", "{\"HighScore\": 1234.0, \"Jewel\": 2e1}", 1234, 20, nullptr},
        {"a text", "{\"Jewel\": \"77\", \"HighScore\": 7}", 7, 0, "\"Jewel\" is not a number"},
        {"null and a nested object", "{\"HighScore\": 7, \"x\": null, \"Jewel\": 3, \"y\": {\"Jewel\": 9}}",
         7, 3, "\"x\" is not a number"},
        {"a fraction", "{\"HighScore\": 12.5, \"Jewel\": 4}", 0, 4, "\"HighScore\" is not a whole number"},
        {"too large for an int", "{\"Jewel\": 99999999999, \"HighScore\": 1}", 1, 0,
         "\"Jewel\" is out of range"},
        {"below an int", "{\"Jewel\": -99999999999}", 0, 0, "\"Jewel\" is out of range"},
        {"beyond any integer", "{\"Jewel\": 99999999999999999999999, \"HighScore\": 2}", 2, 0,
         "\"Jewel\" is out of range"},
        {"a key given twice keeps the first", "{\"Jewel\": 77, \"HighScore\": 2, \"Jewel\": 5}", 2, 77,
         "\"Jewel\" is given twice"},
        {"larger than the limit", huge, 0, 0, "larger than"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(file() + ".bad");
        writeText(file(), c.text);
        testing::internal::CaptureStderr();
        store()->open(folder_);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(store()->getIntegerForKey("HighScore"), c.highScore);
        EXPECT_EQ(store()->getIntegerForKey("Jewel"), c.jewel);
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), c.names ? 1 : 0) << said;
        EXPECT_EQ(std::filesystem::exists(file() + ".bad"), c.names != nullptr);
        if (!c.names) continue;
        EXPECT_NE(said.find(c.names), std::string::npos) << said;
        EXPECT_NE(said.find("settings.json.bad"), std::string::npos) << said;
        // The next write makes a new file and leaves the damaged one as it was.
        store()->setIntegerForKey("Written", 1);
        ASSERT_TRUE(store()->flush());
        std::ifstream aside(file() + ".bad", std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(aside), {}), c.text);
        EXPECT_EQ(readJson(file()).value("HighScore", 0), c.highScore);
    }
}

// Each damage gets a name of its own, never one already taken (not even by a folder
// someone left there); the newest copies are kept.
TEST_F(SettingsTest, SetAsideCopiesAreNumberedAndTheNewestKept) {
    std::filesystem::create_directories(file() + ".bad.2/inside");
    for (int damage = 1; damage <= 5; ++damage) {
        writeText(file(), "{\"damage\": " + std::to_string(damage));
        testing::internal::CaptureStderr();
        store()->open(folder_);
        testing::internal::GetCapturedStderr();
    }
    std::map<std::string, std::string> kept;
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        kept[entry.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Numbered on from the folder's 2: 3 to 7, of which the newest three stay.
    const std::map<std::string, std::string> newest = {{"settings.json.bad.5", "{\"damage\": 3"},
                                                       {"settings.json.bad.6", "{\"damage\": 4"},
                                                       {"settings.json.bad.7", "{\"damage\": 5"}};
    EXPECT_EQ(kept, newest);
    EXPECT_TRUE(std::filesystem::exists(file() + ".bad.2/inside")) << "what is not ours stays";
}

// A link at the file's name or at a temporary's is never written through: the store is
// written beside it and the outside file keeps its content.
TEST_F(SettingsTest, LinksInTheFolderAreNeverFollowed) {
    const std::string outside = scratch_.file("outside.txt");
    for (const std::string& planted :
         {file(), file() + ".tmp", file() + ".tmp." + std::to_string(getpid()) + ".0"}) {
        SCOPED_TRACE(planted);
        writeText(outside, "not yours");
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        std::filesystem::create_symlink(outside, planted);
        testing::internal::CaptureStderr();
        store()->open(folder_);
        store()->setIntegerForKey("Jewel", 3);
        EXPECT_TRUE(store()->flush());
        testing::internal::GetCapturedStderr();
        std::ifstream in(outside);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "not yours");
        EXPECT_FALSE(std::filesystem::is_symlink(file()));
        EXPECT_EQ(readJson(file()).value("Jewel", 0), 3);
    }
}

TEST_F(SettingsTest, AFailedWriteIsSaidOnceAndRetried) {
    store()->setIntegerForKey("Jewel", 3);
    std::filesystem::remove_all(folder_);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(store()->flush());
    EXPECT_FALSE(store()->flushIfChanged());
    EXPECT_FALSE(store()->flush());
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("settings.json"), std::string::npos) << said;
    std::filesystem::create_directories(folder_);
    EXPECT_TRUE(store()->flush());
    EXPECT_EQ(readJson(file()).value("Jewel", 0), 3);
}

// A disk that takes no more bytes (here a file size limit) fails the write and leaves
// the old file whole, with no temporary file beside it.
TEST_F(SettingsTest, AFullDiskLeavesTheOldFileWhole) {
    store()->setIntegerForKey("Jewel", 1);
    ASSERT_TRUE(store()->flush());
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{8, 8};
        setrlimit(RLIMIT_FSIZE, &limit);
        store()->setIntegerForKey("Jewel", 2);
        _exit(store()->flush() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the write must fail";
    EXPECT_EQ(readJson(file()).value("Jewel", 0), 1);
    EXPECT_EQ(strayFiles(folder_), std::vector<std::string>{});
}

// Child processes rewrite the store as fast as they can, each in the way write does,
// and are killed at random moments; whatever is on disk afterwards must be one whole
// version, never older than the last one seen.
void SettingsTest::killWritersAtRandom(void (*write)(Settings* s, int first)) {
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
            write(s, s->getIntegerForKey("counter") + 1);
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
    EXPECT_EQ(strayFiles(folder_), std::vector<std::string>{}) << "temporaries of killed writers are removed";
}

TEST_F(SettingsTest, SurvivesAWriterKilledAtAnyMoment) {
    killWritersAtRandom([](Settings* s, int first) {
        for (int n = first;; ++n) {
            s->setIntegerForKey("counter", n);
            s->flush();
        }
    });
}

// Bursts of sets, each handed to the background writer as a frame's end does.
TEST_F(SettingsTest, SurvivesAKillDuringABurstOfSets) {
    killWritersAtRandom([](Settings* s, int first) {
        for (int n = first;;) {
            for (int burst = 0; burst < 50; ++burst) s->setIntegerForKey("counter", n++);
            s->flushIfChanged();
        }
    });
}

}  // namespace
