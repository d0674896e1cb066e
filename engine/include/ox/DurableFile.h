// Files that must survive a crash and must never be written through a planted link:
// reading with a damaged file set aside, replacing atomically, and writing in the
// background. Standard library and POSIX only, so that the Play Games stand-in keeps its
// store with the same code as the settings store.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace ox::durable {

// Loads the file at path through parse, with the policy every kept file shares:
// - a missing file leaves parse uncalled and nothing changes;
// - a file that is a link, cannot be read, or that parse rejects is renamed to
//   path + ".bad" (replacing an older one, so the newest damaged copy is kept) and one
//   line on stderr names both; what parse salvaged before rejecting stays with the caller;
// - temporaries left by an interrupted write (path + ".tmp*") are removed.
// False when the file was set aside.
bool load(const std::string& path, const std::function<bool(const std::string& text)>& parse);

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

  private:
    struct Job {
        std::string path;
        Producer produce;  // Null: the file is removed
    };
    void ensureThread();  // Starts the thread on first use, and again in a forked child
    void run();
    bool write(const Job& job);  // Under writing_; records the outcome

    const std::string what_;
    mutable std::mutex mutex_;  // Guards the fields below
    std::condition_variable wake_;
    std::unique_ptr<Job> pending_;  // Posted and not yet started
    std::unique_ptr<Job> failed_;   // The content of the last failed write
    bool failing_ = false;
    bool reported_ = false;  // The current run of failures has been said
    bool stopping_ = false;
    std::mutex writing_;  // Held while a file is written, by the thread or by flush()
    std::unique_ptr<std::thread> thread_;
    int threadPid_ = 0;  // The process that started thread_
};

}  // namespace ox::durable
