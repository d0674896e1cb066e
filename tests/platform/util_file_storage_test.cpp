// darir_orer file storage: the order of sources, language variants, writes and the
// crash-safe replace, and the name helpers.
#include <gtest/gtest.h>

#include <minizip/zip.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Device.h"
#include "util/FileStorage.h"
#include "util_test_dir.h"

namespace {

using darir_orer::Bytes;

Bytes bytesOf(const std::string& text) {
    return Bytes(text.begin(), text.end());
}
std::string textOf(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// Assets and the writable folder in a fresh folder each; no archives registered.
class FileStorageTest : public ::testing::Test {
  protected:
    // FileUtils and the ZipManager are shared by the whole process, so a test would otherwise see
    // the paths and archives left by the one before it. TestDir is a member, and gtest builds a
    // new fixture for each test, so the folders set here belong to this test alone.
    void SetUp() override {
        auto* files = ox::FileUtils::getInstance();
        // Taken before setWritablePath below replaces it. Read any later, it would be this test's
        // own scratch folder, and TearDown would put that back instead of the process's path.
        previousWritable = files->getWritablePath();
        files->setSearchPaths({});
        files->setAssetsRoot(dir.make("assets/"));
        files->setWritablePath(dir.make("writable/"));
        // read looks in the archives before the assets, so an archive left registered would hide
        // the files a test writes.
        darir_orer::ZipManager::getInstance()->archives.clear();
    }
    // Runs while dir still exists, since members are destroyed after TearDown returns. The manager
    // lets go of its archives and the process gets its writable path back before the scratch
    // folder goes out of use.
    void TearDown() override {
        darir_orer::ZipManager::getInstance()->archives.clear();
        ox::FileUtils::getInstance()->setWritablePath(previousWritable);
    }

    void asset(const std::string& name, const std::string& text) { dir.writeText("assets/" + name, text); }
    void writable(const std::string& name, const std::string& text) {
        dir.writeText("writable/" + name, text);
    }

    // A zip archive holding the given files, registered after any before it.
    void registerZip(const std::string& zipName, const std::map<std::string, std::string>& entries) {
        // ASSERT needs a function returning void, and a failed one leaves registerZip only: the
        // calling test is marked failed but goes on with its next statement.
        const std::string path = dir.make(zipName);
        zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
        ASSERT_NE(zip, nullptr);
        for (const auto& [name, text] : entries) {
            zip_fileinfo info{};
            ASSERT_EQ(zipOpenNewFileInZip(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                          Z_DEFLATED, Z_DEFAULT_COMPRESSION),
                      ZIP_OK);
            ASSERT_EQ(zipWriteInFileInZip(zip, text.data(), static_cast<unsigned>(text.size())), ZIP_OK);
            ASSERT_EQ(zipCloseFileInZip(zip), ZIP_OK);
        }
        // Closing writes the zip's central directory, without which the file cannot be read as an
        // archive. It has to come before ZipFile opens the same path.
        ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
        auto archive = std::make_shared<ox::ZipFile>(path);
        ASSERT_TRUE(archive->isOpen());
        darir_orer::addZipFile(archive);
    }

    // What read or readWithLanguage gives for name, or "(none)".
    static std::string readText(bool (*reader)(const std::string&, Bytes&), const std::string& name) {
        // A file that is found but empty gives "", not "(none)", so the two cases stay apart in
        // the expectations. The reader is a plain function pointer, which lets read,
        // readWithLanguage and readFromPathWithLanguage share this helper.
        Bytes bytes;
        return reader(name, bytes) ? textOf(bytes) : "(none)";
    }

    TestDir dir;
    std::string previousWritable;
};

// [SECTION] Reading

TEST_F(FileStorageTest, ReadTakesArchivesThenAssetsThenTheWritableFolder) {
    // The sources are added from the weakest to the strongest under one name. Each new answer
    // therefore shows that the added source overrides those already there, which stay in place.
    writable("data.txt", "writable");
    EXPECT_EQ(readText(darir_orer::read, "data.txt"), "writable");
    asset("data.txt", "asset");
    EXPECT_EQ(readText(darir_orer::read, "data.txt"), "asset");
    // An archive whose copy is empty does not count; the next one does.
    registerZip("empty.zip", {{"data.txt", ""}});
    registerZip("first.zip", {{"data.txt", "first archive"}});
    registerZip("second.zip", {{"data.txt", "second archive"}});
    EXPECT_EQ(readText(darir_orer::read, "data.txt"), "first archive");
    EXPECT_EQ(readText(darir_orer::readWithLanguage, "data.txt"), "first archive");

    // A failed read returns false and leaves the caller's bytes alone, so the result must be
    // judged by the return value, not by whether the bytes are empty.
    Bytes untouched = bytesOf("kept");
    EXPECT_FALSE(darir_orer::read("missing.txt", untouched));
    EXPECT_EQ(textOf(untouched), "kept");
}

// text.txt itself exists nowhere, so only a variant can answer. The one variant is "_en", the last
// candidate of the lookup, so the result does not depend on the host's language. The same name
// gives two answers: read finds the archive's variant, while readWithLanguage passes it over for
// the asset's.
TEST_F(FileStorageTest, LanguageVariantsAreSearchedInArchivesByReadAndInAssetsByReadWithLanguage) {
    registerZip("lang.zip", {{"text_en.txt", "archive english"}});
    asset("text_en.txt", "asset english");
    EXPECT_EQ(readText(darir_orer::read, "text.txt"), "archive english");
    EXPECT_EQ(readText(darir_orer::readWithLanguage, "text.txt"), "asset english");
    EXPECT_EQ(readText(darir_orer::readFromPathWithLanguage, "text.txt"), "asset english");
    EXPECT_EQ(readText(darir_orer::readFromPathWithLanguage, "other.txt"), "(none)");
}

// True means the file exists, not that the bytes were filled: "before" survives the read of an
// empty file. A caller that reuses a buffer must clear it first, or old content looks like the
// file's.
TEST_F(FileStorageTest, ReadFromPathOfAnEmptyFileFindsItAndKeepsTheBytes) {
    asset("empty.txt", "");
    Bytes bytes = bytesOf("before");
    EXPECT_TRUE(darir_orer::readFromPath("empty.txt", bytes));
    EXPECT_EQ(textOf(bytes), "before");
    EXPECT_FALSE(darir_orer::readFromPath("absent.txt", bytes));
    EXPECT_EQ(textOf(bytes), "before");
}

TEST(LanguageLookup, TriesTheCandidatesInOrder) {
    // The host answers the language and country; whatever they are, the order holds.
    useDeviceLocaleForLookups();
    const std::string lang = getPlatformLanguage();
    const std::string country = getPlatformCountry();
    // The suffix goes between the name and the extension. With language "ko" and country "KR", the
    // order is img/title.png, img/title_ko_KR.png, img/title_ko.png, img/title_en.png.
    const std::vector<std::string> candidates = {"img/title.png",
                                                 "img/title_" + lang + "_" + country + ".png",
                                                 "img/title_" + lang + ".png", "img/title_en.png"};
    struct Case {
        std::vector<std::string> existing;
        int foundIndex;  // In candidates; -1 when none exists
    };
    // The cases of index 0, 1 and 2 also hold a later candidate, so a lookup that took the wrong
    // one of two existing files would show.
    const Case cases[] = {
        {{}, -1},
        {{candidates[0], candidates[3]}, 0},
        {{candidates[1], candidates[2]}, 1},
        {{candidates[2], candidates[3]}, 2},
        {{candidates[3]}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.foundIndex);
        std::vector<std::string> asked;
        std::string found = "(unchanged)";
        // The predicate stands in for the file system: it answers from c.existing and records each
        // name asked, so both the choice and the order of the questions can be checked.
        const bool result = darir_orer::isExistFileWithLanguage(
            [&](const std::string& name) {
                asked.push_back(name);
                return std::find(c.existing.begin(), c.existing.end(), name) != c.existing.end();
            },
            "img/title.png", found);
        EXPECT_EQ(result, c.foundIndex >= 0);
        EXPECT_EQ(found, c.foundIndex >= 0 ? candidates[c.foundIndex] : "(unchanged)");
        // Asked in order, up to the first that exists (the host's language may repeat one).
        const auto last =
            c.foundIndex >= 0 ? std::find(candidates.begin(), candidates.end(), found) + 1 : candidates.end();
        // The end of the range is found by text, not by foundIndex. With language "en", candidates
        // 2 and 3 are the same name, so in the last case the lookup stops at the third question
        // and asked holds three names, not four.
        EXPECT_EQ(asked, std::vector<std::string>(candidates.begin(), last));
    }

    // A path without a '.' is only tried unchanged.
    std::vector<std::string> asked;
    std::string found;
    // The predicate refuses everything, so the lookup runs to its end and asked holds the full
    // list of names it would try.
    EXPECT_FALSE(darir_orer::isExistFileWithLanguage(
        [&](const std::string& name) {
            asked.push_back(name);
            return false;
        },
        "README", found));
    EXPECT_EQ(asked, std::vector<std::string>{"README"});
}

// [SECTION] Writing

TEST_F(FileStorageTest, WriteReplacesTheFileInTheWritableFolder) {
    // The old text is longer than the new one, so a write that failed to shorten the file would
    // leave a tail behind "new".
    writable("key.txt", "an older and longer text");
    ASSERT_TRUE(darir_orer::write("key.txt", bytesOf("new")));
    EXPECT_EQ(dir.readText("writable/key.txt"), "new");
    ASSERT_TRUE(darir_orer::write("empty.txt", {}));
    EXPECT_TRUE(dir.exists("writable/empty.txt"));
    // A missing folder is not created; the write just fails.
    EXPECT_FALSE(darir_orer::write("no/such/folder.txt", bytesOf("x")));
}

// Links planted at the name or at its ".temp" are replaced, never written through.
TEST_F(FileStorageTest, WritesNeverFollowALink) {
    dir.writeText("outside.txt", "not yours");
    // One link for each way of writing: write goes straight to key.txt, while writeTempAndReplace
    // first writes save.dat.temp.
    for (const char* planted : {"key.txt", "save.dat.temp"}) {
        std::filesystem::create_symlink(dir.path() + "/outside.txt",
                                        dir.make(std::string("writable/") + planted));
    }
    ASSERT_TRUE(darir_orer::write("key.txt", bytesOf("new")));
    ASSERT_TRUE(darir_orer::writeTempAndReplace("save.dat", bytesOf("saved")));
    // Had either write gone through its link, the text outside the writable folder would now be
    // "new" or "saved".
    EXPECT_EQ(dir.readText("outside.txt"), "not yours");
    EXPECT_EQ(dir.readText("writable/key.txt"), "new");
    EXPECT_EQ(dir.readText("writable/save.dat"), "saved");
}

TEST_F(FileStorageTest, ReplaceOfANewNameLeavesTheDataUnderTheName) {
    // The first call has no old file to replace and the second has one; both must end with the
    // data under the name and no ".temp" left over.
    ASSERT_TRUE(darir_orer::writeTempAndReplace("save.dat", bytesOf("first")));
    EXPECT_EQ(dir.readText("writable/save.dat"), "first");
    EXPECT_FALSE(dir.exists("writable/save.dat.temp"));

    ASSERT_TRUE(darir_orer::writeTempAndReplace("save.dat", bytesOf("second")));
    EXPECT_EQ(dir.readText("writable/save.dat"), "second");
    EXPECT_FALSE(dir.exists("writable/save.dat.temp"));

    Bytes bytes;
    ASSERT_TRUE(darir_orer::loadOriginOrTempFile("save.dat", bytes));
    EXPECT_EQ(textOf(bytes), "second");
}

TEST_F(FileStorageTest, FailedReplaceKeepsTheOldFileOrTheTemp) {
    writable("save.dat", "old");
    // The folder "missing" does not exist, so the new data cannot be stored, and the save.dat one
    // level up keeps its text.
    EXPECT_FALSE(darir_orer::writeTempAndReplace("missing/save.dat", bytesOf("new")));
    EXPECT_EQ(dir.readText("writable/save.dat"), "old");

    // An old entry that cannot be removed (a folder with something in it) stops the
    // replace; the new data waits in the ".temp" file.
    writable("stuck/inside.txt", "x");
    EXPECT_FALSE(darir_orer::writeTempAndReplace("stuck", bytesOf("new")));
    // False does not mean that the new data is lost: here it is complete in the ".temp" file.
    EXPECT_EQ(dir.readText("writable/stuck.temp"), "new");
}

TEST_F(FileStorageTest, LoadOriginOrTempFilePrefersTheFileThenItsTemp) {
    Bytes bytes;
    EXPECT_FALSE(darir_orer::loadOriginOrTempFile("save.dat", bytes));
    // The state of a replace cut short once the old file was gone: only the ".temp" holds the
    // data.
    writable("save.dat.temp", "interrupted");
    ASSERT_TRUE(darir_orer::loadOriginOrTempFile("save.dat", bytes));
    EXPECT_EQ(textOf(bytes), "interrupted");
    // With both present the file wins, so a leftover ".temp" cannot replace a complete save.
    writable("save.dat", "complete");
    ASSERT_TRUE(darir_orer::loadOriginOrTempFile("save.dat", bytes));
    EXPECT_EQ(textOf(bytes), "complete");
}

TEST_F(FileStorageTest, RemoveAndRenameReportTheirResult) {
    writable("a.txt", "a");
    EXPECT_TRUE(darir_orer::renameFile("a.txt", "b.txt"));
    EXPECT_EQ(dir.readText("writable/b.txt"), "a");
    // The first rename took a.txt away, so the second has no source and reports false.
    EXPECT_FALSE(darir_orer::renameFile("a.txt", "c.txt"));
    EXPECT_TRUE(darir_orer::removeFile("b.txt"));
    EXPECT_FALSE(darir_orer::removeFile("b.txt"));
}

// [SECTION] Sizes and names

TEST_F(FileStorageTest, FileSizeAndAssetReadOfPresentAndMissingFiles) {
    asset("five.bin", "12345");
    EXPECT_EQ(darir_orer::getFileSizeFromPath("five.bin"), 5);
    // A missing file is -1, not 0, so it cannot be mistaken for an empty one.
    EXPECT_EQ(darir_orer::getFileSizeFromPath("missing.bin"), -1);

    ssize_t size = -1;
    unsigned char* block = darir_orer::AssetRead("five.bin", &size);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(block), static_cast<size_t>(size)), "12345");
    // The block belongs to the caller and is released with free, not delete.
    free(block);
    EXPECT_EQ(darir_orer::AssetRead("missing.bin", &size), nullptr);
    // The size still held 5 from the read above, so a failed read sets it to 0 itself.
    EXPECT_EQ(size, 0);
}

TEST(FileNames, HelpersSplitAtTheLastDotOrSlash) {
    struct Case {
        const char* path;
        // Differs from the field basename by one capital, as the functions do: getBaseName cuts
        // the extension and keeps the folders, getBasename cuts the folders and keeps the
        // extension.
        const char* baseName;
        const char* extension;
        const char* basename;
    };
    // Without a dot, getBaseName and getExtensionName both return the whole path, so "noext" has
    // the extension "noext". An empty extension is therefore no test for a missing one. A leading
    // dot counts as the last dot: ".hidden" has an empty base name.
    const Case cases[] = {
        {"a.b.txt", "a.b", "txt", "a.b.txt"}, {"dir/sub/file.png", "dir/sub/file", "png", "file.png"},
        {"noext", "noext", "noext", "noext"}, {"dir/", "dir/", "dir/", ""},
        {".hidden", "", "hidden", ".hidden"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(darir_orer::getBaseName(c.path), c.baseName);
        EXPECT_EQ(darir_orer::getExtensionName(c.path), c.extension);
        EXPECT_EQ(darir_orer::getBasename(c.path), c.basename);
    }
}

}  // namespace
