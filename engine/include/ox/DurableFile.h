// Files that must survive a crash and must never be written through a planted link:
// reading with a damaged file set aside, replacing atomically, writing in the background,
// and one process per folder. Standard library and POSIX only, so that the Play Games stand-in keeps its
// store with the same code as the settings store.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace ox::durable {

// Kept files larger than this are damaged by definition: no store of the game comes near
// it, and reading a huge one would cost far more memory than it is worth.
inline constexpr std::size_t kLargestKeptFile = 1 << 20;
// How many set-aside copies of one file are kept (the newest ones).
inline constexpr int kKeptAsideCopies = 3;

// What parse found in a file it could read.
struct Verdict {
    std::string problem;  // Empty: the file is sound. Else what is wrong ("\"Jewel\" is given twice")
    std::string kept;     // What the caller goes on with, for the message ("the other values")
};

struct LoadResult {
    enum Outcome {
        Read,      // parse accepted the file
        Missing,   // there is no file; parse was not called
        SetAside,  // damaged: moved to a ".bad" name; what parse salvaged stays with the caller
        Refused,   // could not be read, or could not be set aside: left as it is; the caller
                   // must not replace it (the data in it may be sound)
    } outcome;
    explicit operator bool() const { return outcome == Read || outcome == Missing; }
};

// Loads the file at path through parse, with the policy every kept file shares:
// - a missing file leaves parse uncalled and nothing changes;
// - a file that cannot be opened or read (no permission, an I/O error) is never moved:
//   Refused, with one line on stderr;
// - a file that is a link, is not a regular file, is larger than kLargestKeptFile, or in
//   which parse finds a problem is renamed to a free name, path + ".bad", ".bad.2",
//   ".bad.3", ... (never over an existing name), of which the newest kKeptAsideCopies
//   are kept; one line on stderr names the file, the problem, the copy and what the
//   caller goes on with. When it cannot be renamed it is Refused;
// - temporaries left by an interrupted write (path + ".tmp*") are removed.
LoadResult load(const std::string& path, const std::function<Verdict(const std::string& text)>& parse);
// The same for a parse that only says whether the file is sound (false: "is damaged",
// going on with what could be read).
LoadResult load(const std::string& path, const std::function<bool(const std::string& text)>& parse);

// True when nothing is at path or it can be opened for reading; otherwise says on stderr
// in one line why it cannot be read, as load() does, and gives false.
bool readable(const std::string& path);

// Takes an advisory lock on the file name in folder (created when missing, never through
// a link) and holds it for the life of the process; the kernel drops it when the process
// ends, however it ends, so a killed run never blocks the next.
enum class FolderLock {
    Held,        // This process holds it
    Busy,        // Another process holds it
    Unwritable,  // The file is not there and cannot be made: nothing can be kept in folder anyway
    Failed,      // It is there but cannot be opened or locked (error says why)
};
FolderLock lockFolder(const std::string& folder, const std::string& name, std::string& error);

// Replaces path with bytes. They go to a temporary file with a unique name beside it,
// created with O_CREAT|O_EXCL|O_NOFOLLOW (a planted file or link is never written
// through), which is then renamed over path (a link at path is replaced, never followed).
// With sync the temporary file and the folder are synced too, so a crash at any moment
// leaves either the old or the new content. On failure nothing at path changes and error
// (when given) says why.
bool replaceFile(const std::string& path, std::string_view bytes, bool sync = true,
                 std::string* error = nullptr);
// The same, with the content written by write into the temporary file's descriptor
// (which it must not close); false from write fails the replacement.
bool replaceFileWith(const std::string& path, const std::function<bool(int fd)>& write, bool sync = true,
                     std::string* error = nullptr);

// Removes path (a missing file counts as removed); with sync the folder is synced too.
bool removeFile(const std::string& path, bool sync = true, std::string* error = nullptr);

// Writes one file in the background. post() hands over a way to make the content and
// returns at once; posts that arrive while a write is under way are coalesced, so a
// burst of them gives one more write with the last content. A failed write keeps its
// content for retry() or the next post, and is said once on stderr until a write
// succeeds again. Use it from one thread at a time; the writing happens on its own.
// A build without threads (OX_SINGLE_THREADED, the browser's) writes at once in post()
// and retry(), on the calling thread.
class Writer {
  public:
    using Producer = std::function<std::string()>;  // Called on the writer's thread

    explicit Writer(std::string what);  // What the file is, for messages ("the settings store")
    ~Writer();                          // Writes what is pending, then stops
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    void post(std::string path, Producer produce);  // Replaces whatever is pending and not yet started
    void postRemoval(std::string path);             // The same, with the file removed in place of written
    void retry();  // Tries the last failed content again in the background, if there is one
    // Writes what is pending on the calling thread now, after any write under way; true
    // when the file holds the last content posted (also when nothing was posted).
    bool flush();
    // Writes this content on the calling thread now, in place of anything pending; true
    // when it was written. The thread is not woken, so a process that only writes this
    // way never starts one.
    bool writeNow(std::string path, Producer produce);
    [[nodiscard]] bool failing() const;  // The last write failed and nothing newer succeeded
    // After each write of its own the thread waits this long before it starts the next, so
    // that what is posted meanwhile makes one write (the last content); flush() and the
    // destructor do not wait. None by default.
    void setSpacing(std::chrono::milliseconds spacing);

  private:
    struct Job {
        std::string path;
        Producer produce;  // Null: the file is removed
    };
    void ensureThread();  // Starts the thread on first use, and again in a forked child
    // Under mutex_: starts or wakes the thread for what is pending; false in a build
    // without threads (OX_SINGLE_THREADED), where the caller writes it at once instead.
    bool wakeThread();
    void run();
    bool write(const Job& job);  // Under writing_; records the outcome

    const std::string what_;
    mutable std::mutex mutex_;  // Guards the fields below
    std::condition_variable wake_;
    std::unique_ptr<Job> pending_;  // Posted and not yet started
    std::unique_ptr<Job> failed_;   // The content of the last failed write
    // Read without the lock, so that a frame's retry() and failing() with nothing failed
    // take none: failed_ holds a job, and the last write failed. Set under the lock.
    std::atomic<bool> retryable_{false};
    std::atomic<bool> failing_{false};
    bool reported_ = false;  // The current run of failures has been said
    bool stopping_ = false;
    std::chrono::milliseconds spacing_{0};
    std::mutex writing_;  // Held while a file is written, by the thread or by flush()
    std::unique_ptr<std::thread> thread_;
    int threadPid_ = 0;  // The process that started thread_
};

}  // namespace ox::durable
