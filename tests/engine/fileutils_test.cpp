// File access: how names resolve, whole-file reads and the writable folder.
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "EngineFixture.h"

namespace {

using namespace ox;
namespace fs = std::filesystem;

// Checks how file names turn into paths and contents, against a small tree of real files in a
// scratch folder. SetUp() writes the same file name into several folders, each with the folder's
// name as its text, so the text read back tells which folder won. The tests then change the search
// paths or the writable folder on the shared FileUtils instance and look at the result. The
// default data folder is tested apart from the fixture, by changing the process environment and
// putting it back.
class FileUtilsTest : public oxtest::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        assets_ = scratch_.file("assets");
        put(assets_ + "/only-in-assets.txt", "assets");
        put(assets_ + "/everywhere.txt", "assets");
        put(assets_ + "/sub/everywhere.txt", "sub");
        put(scratch_.file("extra") + "/everywhere.txt", "extra");
        // Lies beside the assets folder, so that a name climbing out with ../ would really hit a
        // file.
        put(scratch_.file("outside.txt"), "outside");
        files()->setAssetsRoot(assets_);
    }
    static FileUtils* files() { return FileUtils::getInstance(); }
    static void put(const std::string& path, const std::string& text) {
        fs::create_directories(fs::path(path).parent_path());
        // The temporary stream closes at the end of the statement, so the whole text is in the
        // file before the caller goes on.
        std::ofstream(path, std::ios::binary) << text;
    }
    std::string assets_;
};

TEST_F(FileUtilsTest, RelativeNamesGoThroughTheSearchPathsInOrderThenTheAssetsRoot) {
    struct Case {
        const char* name;
        std::vector<std::string> searchPaths;
        std::string file;
        std::string expected;  // Content found; empty: nothing
    };
    const std::string extra = scratch_.file("extra");
    // Both climbing cases lead to the existing outside.txt: assets/../outside.txt, and
    // assets/sub/../../outside.txt. Their empty result therefore means the name was refused, not
    // that the file was missing.
    const Case cases[] = {
        {"no search paths", {}, "everywhere.txt", "assets"},
        {"relative search path under the assets root", {"sub"}, "everywhere.txt", "sub"},
        {"first search path wins", {extra, "sub"}, "everywhere.txt", "extra"},
        {"order as added", {"sub", extra}, "everywhere.txt", "sub"},
        {"falls back to the assets root", {extra}, "only-in-assets.txt", "assets"},
        {"missing everywhere", {extra}, "nowhere.txt", ""},
        {"a folder is not a file", {}, "sub", ""},
        {"no climbing out of the roots", {}, "../outside.txt", ""},
        {"no climbing out through a search path", {"sub"}, "../../outside.txt", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the whole list, so no path from the case before carries over.
        files()->setSearchPaths(c.searchPaths);
        EXPECT_EQ(files()->isFileExist(c.file), !c.expected.empty());
        EXPECT_EQ(files()->getStringFromFile(c.file), c.expected);
    }
    // Starts from an empty list to show that addSearchPath() alone is enough, and that a relative
    // entry resolves under the assets root.
    files()->setSearchPaths({});
    files()->addSearchPath("sub");
    EXPECT_EQ(files()->fullPathForFilename("everywhere.txt"), assets_ + "/sub/everywhere.txt");
}

TEST_F(FileUtilsTest, AbsoluteNamesAreTakenAsTheyAre) {
    const std::string outside = scratch_.file("outside.txt");
    // The file is outside the assets root and still found: the ban on climbing out applies to
    // relative names, not to absolute ones.
    EXPECT_EQ(files()->fullPathForFilename(outside), outside);
    EXPECT_EQ(files()->fullPathForFilename(scratch_.file("missing.txt")), "");
    EXPECT_EQ(files()->fullPathForFilename(""), "");
}

TEST_F(FileUtilsTest, GetFileDataReturnsAMallocBlock) {
    put(assets_ + "/empty.bin", "");
    // The length is given because the text contains a zero byte; without it the string would end
    // after the a. The zero and 0xff show that bytes pass through unchanged.
    const std::string bytes("a\0b\xff", 4);
    put(assets_ + "/bytes.bin", bytes);

    ssize_t size = -1;
    unsigned char* block = files()->getFileData("bytes.bin", "rb", &size);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(block), size_t(size)), bytes);
    // The block belongs to the caller and comes from malloc, so it goes back through free, not
    // delete.
    std::free(block);

    block = files()->getFileData("empty.bin", "rb", &size);
    // Null is kept for a failed read, so a caller can tell an empty file from a missing one
    // although both report size 0.
    EXPECT_NE(block, nullptr) << "an empty file is still read";
    EXPECT_EQ(size, 0);
    std::free(block);

    // A leftover value, to show that a failed read resets the size instead of leaving it alone.
    size = 99;
    EXPECT_EQ(files()->getFileData("missing.bin", "rb", &size), nullptr);
    EXPECT_EQ(size, 0);
    EXPECT_TRUE(files()->getDataFromFile("missing.bin").empty());
}

TEST_F(FileUtilsTest, TheWritableFolderEndsWithASlashAndIsCreated) {
    // Several levels are missing here, so the parents have to be created too.
    const std::string wanted = scratch_.file("deep/down/writable");
    files()->setWritablePath(wanted);
    const std::string got = files()->getWritablePath();
    EXPECT_EQ(got, wanted + "/");
    EXPECT_TRUE(fs::is_directory(got));
    files()->setWritablePath(wanted + "/");
    EXPECT_EQ(files()->getWritablePath(), wanted + "/") << "one slash only";
}

// The user's data folder by default: XDG_DATA_HOME, then HOME, then the password
// database's home, each only when absolute; never the shared temporary folder.
TEST(DefaultWritablePath, ComesFromTheEnvironmentOrThePasswordDatabase) {
    const passwd* user = ::getpwuid(::getuid());
    ASSERT_NE(user, nullptr);
    // Copied at once, since getpwuid() returns static storage that a later lookup may overwrite.
    const std::string fromDatabase = std::string(user->pw_dir) + "/.local/share/oxbow-blocks/";
    struct Case {
        // nullopt means the variable is unset, an empty string that it is set to nothing; both
        // must fall through to the next source.
        std::optional<std::string> xdg, home;
        std::string expected;
    };
    // A relative XDG_DATA_HOME is passed over in favour of HOME, and the slash at the end of
    // /home/a/ must not be doubled in the result.
    const Case cases[] = {
        {"/xdg", "/home/a", "/xdg/oxbow-blocks/"},
        {"relative", "/home/a", "/home/a/.local/share/oxbow-blocks/"},
        {std::nullopt, "/home/a/", "/home/a/.local/share/oxbow-blocks/"},
        {std::nullopt, std::nullopt, fromDatabase},
        {"", "relative/home", fromDatabase},
    };
    const auto set = [](const char* name, const std::optional<std::string>& value) {
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    };
    // Copies the value, because the pointer from getenv() may not survive the setenv() calls that
    // follow.
    const auto saved = [](const char* name) -> std::optional<std::string> {
        const char* value = std::getenv(name);
        return value ? std::optional<std::string>(value) : std::nullopt;
    };
    // The environment belongs to the whole process, so the old values are kept and restored for
    // the tests that run later.
    const auto xdg = saved("XDG_DATA_HOME"), home = saved("HOME"), tmp = saved("TMPDIR");
    ::setenv("TMPDIR", "/nonexistent", 1);  // Never consulted, so never a reason to fail
    for (const Case& c : cases) {
        set("XDG_DATA_HOME", c.xdg);
        set("HOME", c.home);
        EXPECT_EQ(FileUtils::defaultWritablePath(), c.expected)
            << "XDG_DATA_HOME " << c.xdg.value_or("unset") << ", HOME " << c.home.value_or("unset");
    }

    // A user the password database does not know, without HOME: no folder at all.
    if (::geteuid() == 0) {
        ::unsetenv("XDG_DATA_HOME");
        ::unsetenv("HOME");
        // Giving up root can't be undone, so it happens in a child process, which needs root to
        // switch to another user. The child leaves through _exit() so that it doesn't run the
        // parent's exit handlers or flush its buffers a second time.
        const pid_t child = ::fork();
        if (child == 0) {
            const bool none = ::setuid(4242421) == 0 && FileUtils::defaultWritablePath().empty();
            ::_exit(none ? 0 : 1);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        // Both parts count: a child killed by a signal has no exit code, and a failed setuid()
        // also ends in code 1.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "an unknown user got a data folder";
    }
    set("XDG_DATA_HOME", xdg);
    set("HOME", home);
    set("TMPDIR", tmp);
}

}  // namespace
