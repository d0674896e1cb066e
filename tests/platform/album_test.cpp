// The desktop host's photo album: which pictures folder it takes, and how a picture is
// copied there (a unique dated name, never through a link, never into a linked folder).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <regex>
#include <string>

#include "host_vm.h"
#include "util_test_dir.h"

namespace {

namespace fs = std::filesystem;

// Calls static methods of a Java probe class through JNI and checks the strings they return: an
// album folder, the path of a saved copy, or a text starting with "refused: ". Folder tests
// replace the lookup tool with small shell scripts. Save tests work on real files and links in a
// scratch directory and pass a fixed time, so that repeated saves compete for the same name.
constexpr const char* kProbe = "oxtest/AlbumProbe";

// Calls a static probe method that returns a String and copies the result into a std::string. A
// failed lookup, a thrown exception or a null result gives an empty string; the first two also
// fail the test.
std::string callProbe(const char* method, const char* signature, const std::vector<jvalue>& args) {
    JNIEnv* env = hosttest::vmEnv();
    jclass probe = env->FindClass(kProbe);
    jmethodID id = probe ? env->GetStaticMethodID(probe, method, signature) : nullptr;
    // Not an ASSERT, since those can't be used in a function that returns a value; the check below
    // does the early return.
    EXPECT_NE(id, nullptr) << kProbe << "." << method;
    if (!id) {
        // A failed lookup leaves a Java exception pending, which would upset the JNI calls of
        // later tests.
        env->ExceptionClear();
        return {};
    }
    auto* result = static_cast<jstring>(env->CallStaticObjectMethodA(probe, id, args.data()));
    // Checked before any other JNI work, as most JNI functions must not be called while an
    // exception is pending.
    if (env->ExceptionCheck()) {
        env->ExceptionDescribe();
        env->ExceptionClear();
        ADD_FAILURE() << method << " threw";
    }
    std::string text;
    if (result) {
        const char* chars = env->GetStringUTFChars(result, nullptr);
        // Copied here because chars is invalid once released.
        text = chars;
        env->ReleaseStringUTFChars(result, chars);
        env->DeleteLocalRef(result);
    }
    env->DeleteLocalRef(probe);
    return text;
}

std::string albumFolder(const std::string& command, const std::string& home) {
    hosttest::JavaString c(command), h(home);
    return callProbe("folder", "(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;", {c, h});
}

std::string save(const std::string& source, const std::string& folder) {
    hosttest::JavaString s(source), f(folder);
    jvalue when;
    // The same moment for every call, so two saves into one folder want the same dated name.
    when.j = 1735689600;
    return callProbe("save", "(Ljava/lang/String;Ljava/lang/String;J)Ljava/lang/String;", {s, f, when});
}

// A stand-in of xdg-user-dir named name: a script that prints prints and exits with code.
std::string fakeTool(const TestDir& dir, const std::string& name, const std::string& prints, int code) {
    const std::string path = dir.make("bin/" + name);
    // The script exits with 3 unless its first argument is PICTURES, so a caller asking for
    // another folder gets no answer. The text sits in single quotes in the script and must not
    // contain one itself.
    dir.writeText("bin/" + name, "#!/bin/sh\n[ \"$1\" = PICTURES ] || exit 3\nprintf '%s\\n' '" + prints +
                                     "'\nexit " + std::to_string(code) + "\n");
    ::chmod(path.c_str(), 0755);
    return path;
}

TEST(AlbumFolder, IsWhatTheToolSaysElseHomesPictures) {
    TestDir dir;
    const std::string home = dir.make("home");
    const std::string fallback = home + "/Pictures/Oxbow Blocks";
    struct Case {
        const char* label;
        std::string command;
        std::string want;
    };
    // The tool's answer counts only if it exits with 0 and prints an absolute path. The failing
    // tool prints a usable path on purpose, so that only its exit code can cause the fallback.
    const Case cases[] = {
        {"the tool's folder", fakeTool(dir, "says", "/srv/Bilder", 0), "/srv/Bilder/Oxbow Blocks"},
        {"no tool", dir.file("bin/no-such-tool"), fallback},
        {"the tool fails", fakeTool(dir, "fails", "/srv/Bilder", 1), fallback},
        {"a relative folder", fakeTool(dir, "relative", "Bilder", 0), fallback},
        {"nothing said", fakeTool(dir, "silent", "", 0), fallback},
    };
    for (const auto& c : cases) EXPECT_EQ(albumFolder(c.command, home), c.want) << c.label;
}

class AlbumSave : public ::testing::Test {
  protected:
    void SetUp() override { dir.writeText("data/shot.png", "picture bytes"); }
    [[nodiscard]] std::string shot() const { return dir.file("data/shot.png"); }
    // Not created by SetUp, so the first save has to make both folders.
    [[nodiscard]] std::string album() const { return dir.file("Pictures/Oxbow Blocks"); }
    TestDir dir;
};

// Two saves in the same second: two files, each a whole copy; the folders are made.
TEST_F(AlbumSave, GivesEachPictureADatedNameOfItsOwn) {
    const std::string first = save(shot(), album());
    const std::string second = save(shot(), album());
    // Checks the shape of the date and time, not their values.
    const std::regex dated(R"(.*/Pictures/Oxbow Blocks/Oxbow Blocks \d{4}-\d\d-\d\d \d\d-\d\d-\d\d\.png)");
    EXPECT_TRUE(std::regex_match(first, dated)) << first;
    // Dropping the last 4 characters removes ".png", so "X.png" becomes "X (2).png".
    EXPECT_EQ(second, first.substr(0, first.size() - 4) + " (2).png");
    for (const auto& copy : {first, second})
        EXPECT_EQ(dir.readText(fs::relative(copy, dir.path()).string()), "picture bytes") << copy;
}

// A link planted at the name the picture would take is neither followed nor replaced.
TEST_F(AlbumSave, NeverWritesThroughALink) {
    // This save only reveals the name the next one will want; the file is then replaced by a link.
    const std::string first = save(shot(), album());
    fs::remove(first);
    dir.writeText("elsewhere.txt", "keep me");
    fs::create_symlink(dir.file("elsewhere.txt"), first);
    const std::string saved = save(shot(), album());
    EXPECT_EQ(saved, first.substr(0, first.size() - 4) + " (2).png");
    EXPECT_EQ(dir.readText("elsewhere.txt"), "keep me");
    // Together with the unchanged text, this shows that the link was neither written through nor
    // replaced.
    EXPECT_TRUE(fs::is_symlink(first));
}

TEST_F(AlbumSave, RefusesWhatItCannotSaveSafely) {
    // The folder x gives "elsewhere" exactly one entry, which the count at the end relies on.
    fs::create_directories(dir.file("elsewhere/x"));
    fs::create_symlink(dir.file("elsewhere"), dir.file("linked"));
    fs::create_symlink(shot(), dir.file("data/link.png"));
    fs::create_directories(dir.file("data/folder.png/x"));
    struct Case {
        const char* label;
        std::string source;
        std::string folder;
        const char* says;
    };
    const Case cases[] = {
        {"a missing picture", dir.file("data/missing.png"), album(), "missing.png"},
        {"a picture that is a link", dir.file("data/link.png"), album(), "not a plain file"},
        {"a picture that is a folder", dir.file("data/folder.png"), album(), "not a plain file"},
        {"an album folder that is a link", shot(), dir.file("linked"), "not a folder"},
    };
    for (const auto& c : cases) {
        const std::string answer = save(c.source, c.folder);
        // rfind with position 0 can match only at the start, so this tests for a prefix.
        EXPECT_EQ(answer.rfind("refused: ", 0), 0u) << c.label << ": " << answer;
        EXPECT_NE(answer.find(c.says), std::string::npos) << c.label << ": " << answer;
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.file("elsewhere")), fs::directory_iterator()), 1)
        << "nothing is written into a linked album folder";
}

}  // namespace
