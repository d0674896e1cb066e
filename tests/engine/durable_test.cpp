// The kept-file writer's order of syncs, seen through fsync and rename wrapped at link
// time (this test links its own copy of the writer): the content is synced before the
// rename makes it the file, and the folder after it, or a power cut could leave an empty
// or an old file although the write was reported done.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "ScratchDir.h"
#include "ox/DurableFile.h"

namespace {

std::mutex journalMutex;
std::vector<std::string> journal;  // "sync file", "sync folder", "rename"

void note(std::string event) {
    std::lock_guard lock(journalMutex);
    journal.push_back(std::move(event));
}

std::vector<std::string> takeJournal() {
    std::lock_guard lock(journalMutex);
    return std::exchange(journal, {});
}

}  // namespace

extern "C" {
int __real_fsync(int fd);
int __real_rename(const char* from, const char* to);

int __wrap_fsync(int fd) {
    struct stat st {};
    note(::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) ? "sync folder" : "sync file");
    return __real_fsync(fd);
}

int __wrap_rename(const char* from, const char* to) {
    note("rename");
    return __real_rename(from, to);
}
}

namespace {

using ox::durable::replaceFile;
using ox::durable::Writer;

const std::vector<std::string> kDurableReplace = {"sync file", "rename", "sync folder"};

TEST(DurableFile, SyncsTheContentBeforeTheRenameAndTheFolderAfterIt) {
    oxtest::ScratchDir dir;
    const std::string path = dir.file("kept.json");
    struct Case {
        const char* name;
        std::function<bool()> write;
    };
    const Case cases[] = {
        {"a new file", [&] { return replaceFile(path, "one"); }},
        {"over an old one", [&] { return replaceFile(path, "two"); }},
        {"through the writer's flush",
         [&] {
             Writer writer("the test store");
             writer.post(path, [] { return std::string("three"); });
             return writer.flush();
         }},
        {"through the writer's thread",
         [&] {
             Writer writer("the test store");
             writer.post(path, [] { return std::string("four"); });
             return true;  // The destructor writes what is pending
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        takeJournal();
        ASSERT_TRUE(c.write());
        EXPECT_EQ(takeJournal(), kDurableReplace);
    }
    EXPECT_EQ(dir.readText("kept.json"), "four");
    // Without sync nothing is synced, but the file is still replaced in one step.
    ASSERT_TRUE(replaceFile(path, "five", /*sync=*/false));
    EXPECT_EQ(takeJournal(), std::vector<std::string>{"rename"});
}

// A writer with a spacing makes one write of a burst posted while it waits, and its
// flush() and its end do not wait for the spacing.
TEST(DurableFile, ASpacedWriterWritesABurstOnce) {
    oxtest::ScratchDir dir;
    const std::string path = dir.file("kept.json");
    {
        Writer writer("the test store");
        writer.setSpacing(std::chrono::hours(1));
        takeJournal();
        for (int i = 1; i <= 50; ++i) writer.post(path, [i] { return std::to_string(i); });
        ASSERT_TRUE(writer.flush());
        EXPECT_EQ(dir.readText("kept.json"), "50");
        const auto journalled = takeJournal();
        const auto renames = std::count(journalled.begin(), journalled.end(), "rename");
        EXPECT_GE(renames, 1);
        EXPECT_LE(renames, 2) << "the first write, then the flush of the rest";
        writer.post(path, [] { return std::string("last"); });
    }
    EXPECT_EQ(dir.readText("kept.json"), "last");
}

}  // namespace
