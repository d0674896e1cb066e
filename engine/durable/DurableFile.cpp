// Kept files: loading with the damaged copy set aside, atomic replacement that never
// follows a link, the background writer, and the lock of a folder.
#include "ox/DurableFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <utility>
#include <vector>

namespace ox::durable {

namespace fs = std::filesystem;

namespace {

std::string folderOf(const std::string& path) {
    const std::string folder = fs::path(path).parent_path().string();
    return folder.empty() ? "." : folder;
}

// Whatever follows these in a name is a temporary of the file.
std::string temporaryPrefix(const std::string& path) {
    return fs::path(path).filename().string() + ".tmp";
}

// A name beside path that no one is likely to have taken: the process, a counter and
// a random part. O_EXCL still decides whether it is free.
std::string temporaryName(const std::string& path) {
    static std::atomic<unsigned> counter{0};
    static const unsigned salt = std::random_device{}();
    return path + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(counter++) + "." +
           std::to_string(salt % 100000);
}

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(size_t(n));
    }
    return true;
}

// What reading a kept file gave.
struct FileRead {
    enum Kind { Text, Missing, Unreadable, Damaged } kind = Text;
    std::string reason;  // Why it is Unreadable or Damaged
};

// The whole of a regular file of at most kLargestKeptFile bytes, not through a link.
FileRead readRegularFile(const std::string& path, std::string& text) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT) return {FileRead::Missing, {}};
        if (errno == ELOOP) return {FileRead::Damaged, "a link"};
        return {FileRead::Unreadable, std::strerror(errno)};
    }
    FileRead result;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        result = {FileRead::Unreadable, std::strerror(errno)};
    } else if (!S_ISREG(st.st_mode)) {
        result = {FileRead::Damaged, "not a regular file"};
    } else {
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) result = {FileRead::Unreadable, std::strerror(errno)};
            if (n <= 0) break;
            text.append(buffer, size_t(n));
            // Checked while reading: a huge file is never read whole.
            if (text.size() > kLargestKeptFile) {
                result = {FileRead::Damaged, "larger than " + std::to_string(kLargestKeptFile >> 10) + " kB"};
                break;
            }
        }
    }
    ::close(fd);
    return result;
}

void removeStaleTemporaries(const std::string& path) {
    const std::string prefix = temporaryPrefix(path);
    std::error_code ec;
    for (fs::directory_iterator it(folderOf(path), ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().filename().string().rfind(prefix, 0) == 0) ::unlink(it->path().c_str());
    }
}

// Renames from to to unless something is at to already (false with EEXIST then).
bool renameNoReplace(const std::string& from, const std::string& to) {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;  // Else a file system without it
#endif
    struct stat st {};
    if (::lstat(to.c_str(), &st) == 0) {
        errno = EEXIST;
        return false;
    }
    return std::rename(from.c_str(), to.c_str()) == 0;
}

// The number of a set-aside copy of base ("base.bad" is 1, "base.bad.N" is N), or 0.
long asideNumber(const std::string& name, const std::string& base) {
    const std::string bad = base + ".bad";
    if (name == bad) return 1;
    if (name.size() <= bad.size() + 1 || name.compare(0, bad.size() + 1, bad + ".") != 0) return 0;
    const std::string digits = name.substr(bad.size() + 1);
    if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos || digits[0] == '0')
        return 0;
    return std::stol(digits);
}

std::string asideName(const std::string& path, long number) {
    std::string name = path + ".bad";
    if (number != 1) {
        name += '.';
        name += std::to_string(number);
    }
    return name;
}

// Moves path to the next free set-aside name after the newest one there, then removes
// all but the newest kKeptAsideCopies of them. Empty when it could not be moved.
std::string setAside(const std::string& path, std::string& error) {
    const std::string base = fs::path(path).filename().string();
    std::vector<std::pair<long, std::string>> copies;
    std::error_code ec;
    for (fs::directory_iterator it(folderOf(path), ec), end; !ec && it != end; it.increment(ec))
        if (const long n = asideNumber(it->path().filename().string(), base))
            copies.emplace_back(n, it->path().string());
    long next = 1;
    for (const auto& copy : copies) next = std::max(next, copy.first + 1);
    std::string aside;
    for (int attempt = 0;; ++attempt, ++next) {
        aside = asideName(path, next);
        if (renameNoReplace(path, aside)) break;
        if (errno != EEXIST || attempt == 100) {
            error = std::strerror(errno);
            return {};
        }
    }
    copies.emplace_back(next, aside);
    std::sort(copies.begin(), copies.end());
    // Only plain files are removed: whatever else sits at such a name is not ours.
    for (size_t i = 0; i + kKeptAsideCopies < copies.size(); ++i) {
        struct stat st {};
        if (::lstat(copies[i].second.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            ::unlink(copies[i].second.c_str());
    }
    return aside;
}

[[nodiscard]] LoadResult refuse(const std::string& path, const std::string& why) {
    std::fprintf(stderr, "%s %s; it is left as it is and not written over\n", path.c_str(), why.c_str());
    return {LoadResult::Refused};
}

// Syncs the folder holding path, so that a rename or removal in it survives a crash.
bool syncFolder(const std::string& path, std::string* error) {
    const auto fail = [error](const char* step) {
        if (error) *error = std::string(step) + ": " + std::strerror(errno);
        return false;
    };
    const int dir = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return fail("opening the folder");
    const bool folderSynced = ::fsync(dir) == 0;
    ::close(dir);
    return folderSynced || fail("syncing the folder");
}

}  // namespace

LoadResult load(const std::string& path, const std::function<Verdict(const std::string& text)>& parse) {
    removeStaleTemporaries(path);
    std::string text;
    const FileRead read = readRegularFile(path, text);
    if (read.kind == FileRead::Missing) return {LoadResult::Missing};
    if (read.kind == FileRead::Unreadable) return refuse(path, "cannot be read (" + read.reason + ")");
    Verdict verdict{read.reason, "the defaults"};
    if (read.kind == FileRead::Text) {
        verdict = parse(text);
        if (verdict.problem.empty()) return {LoadResult::Read};
    }
    // Kept aside rather than replaced by the next write; rename never follows a link.
    std::string error;
    const std::string aside = setAside(path, error);
    if (aside.empty()) return refuse(path, verdict.problem + ", and could not be kept aside (" + error + ")");
    std::fprintf(stderr, "%s: %s; kept as %s, going on with %s\n", path.c_str(), verdict.problem.c_str(),
                 aside.c_str(), verdict.kept.c_str());
    return {LoadResult::SetAside};
}

LoadResult load(const std::string& path, const std::function<bool(const std::string& text)>& parse) {
    return load(path, [&parse](const std::string& text) {
        return parse(text) ? Verdict{} : Verdict{"damaged", "what could be read"};
    });
}

bool readable(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd >= 0 || errno == ENOENT || errno == ELOOP) {
        if (fd >= 0) ::close(fd);
        return true;  // A link is load()'s to set aside
    }
    (void)refuse(path, std::string("cannot be read (") + std::strerror(errno) + ")");
    return false;
}

FolderLock lockFolder(const std::string& folder, const std::string& name, std::string& error) {
    const std::string path = (fs::path(folder) / name).string();
    // Never closed: closing any descriptor of the file would drop the lock.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EACCES) fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        error = path + ": " + std::strerror(errno);
        struct stat st {};
        return ::lstat(path.c_str(), &st) != 0 && errno == ENOENT ? FolderLock::Unwritable
                                                                  : FolderLock::Failed;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = path + ": is not a regular file";
        ::close(fd);
        return FolderLock::Failed;
    }
    int locked;
    while ((locked = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (locked == 0) return FolderLock::Held;
    const bool busy = errno == EWOULDBLOCK;
    error = path + ": " + std::strerror(errno);
    ::close(fd);
    return busy ? FolderLock::Busy : FolderLock::Failed;
}

bool replaceFile(const std::string& path, std::string_view bytes, bool sync, std::string* error) {
    return replaceFileWith(
        path, [bytes](int fd) { return writeAll(fd, bytes); }, sync, error);
}

bool replaceFileWith(const std::string& path, const std::function<bool(int fd)>& write, bool sync,
                     std::string* error) {
    const auto fail = [error](const char* step) {
        if (error) *error = std::string(step) + ": " + std::strerror(errno);
        return false;
    };
    std::string temp;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temp = temporaryName(path);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return fail("creating a temporary file");
    errno = 0;
    const bool written = write(fd);
    const int writeErrno = errno;
    const bool synced = written && (!sync || ::fsync(fd) == 0);
    const int syncErrno = errno;
    const bool closed = ::close(fd) == 0;
    if (!written || !synced || !closed) {
        errno = !written ? writeErrno : !synced ? syncErrno : errno;
        const bool result = fail(!written ? "writing" : !synced ? "syncing" : "closing");
        ::unlink(temp.c_str());
        return result;
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        const bool result = fail("renaming into place");
        ::unlink(temp.c_str());
        return result;
    }
    if (!sync) return true;
    // The rename itself is only durable once the folder is synced.
    return syncFolder(path, error);
}

bool removeFile(const std::string& path, bool sync, std::string* error) {
    if (::unlink(path.c_str()) != 0) {
        if (errno == ENOENT) return true;  // Already gone: nothing to make durable
        if (error) *error = std::string("removing: ") + std::strerror(errno);
        return false;
    }
    return !sync || syncFolder(path, error);
}

// [SECTION] Writer

Writer::Writer(std::string what) : what_(std::move(what)) {}

Writer::~Writer() {
    std::unique_lock lock(mutex_);
    if (!thread_ || threadPid_ != ::getpid()) {
        // A forked child never had the parent's thread; it must not join or free it.
        if (thread_) (void)thread_.release();
        lock.unlock();
        flush();
        return;
    }
    stopping_ = true;
    wake_.notify_all();
    lock.unlock();
    thread_->join();
}

void Writer::ensureThread() {
    if (thread_ && threadPid_ == ::getpid()) return;
    if (thread_) (void)thread_.release();  // The parent's, in a forked child: not ours to touch
    threadPid_ = ::getpid();
    thread_ = std::make_unique<std::thread>([this] { run(); });
}

void Writer::post(std::string path, Producer produce) {
    {
        std::lock_guard lock(mutex_);
        pending_ = std::make_unique<Job>(Job{std::move(path), std::move(produce)});
        failed_.reset();  // Superseded by the newer content
        retryable_ = false;
        if (wakeThread()) return;
    }
    flush();
}

void Writer::postRemoval(std::string path) {
    {
        std::lock_guard lock(mutex_);
        pending_ = std::make_unique<Job>(Job{std::move(path), nullptr});
        failed_.reset();
        retryable_ = false;
        if (wakeThread()) return;
    }
    flush();
}

void Writer::retry() {
    if (!retryable_) return;
    {
        std::lock_guard lock(mutex_);
        if (!failed_ || pending_) return;
        pending_ = std::move(failed_);
        retryable_ = false;
        if (wakeThread()) return;
    }
    flush();
}

bool Writer::wakeThread() {
#ifdef OX_SINGLE_THREADED
    // No threads (the browser build): the caller writes at once. Posts come at a frame's
    // end, after the frame's own work.
    return false;
#else
    ensureThread();
    wake_.notify_all();
    return true;
#endif
}

bool Writer::flush() {
    std::lock_guard writing(writing_);
    std::unique_ptr<Job> job;
    {
        std::lock_guard lock(mutex_);
        job = pending_ ? std::move(pending_) : std::move(failed_);
        retryable_ = failed_ != nullptr;
    }
    if (job) return write(*job);
    return !failing();
}

bool Writer::writeNow(std::string path, Producer produce) {
    std::lock_guard writing(writing_);
    {
        std::lock_guard lock(mutex_);
        pending_.reset();
        failed_.reset();
        retryable_ = false;
    }
    return write(Job{std::move(path), std::move(produce)});
}

bool Writer::failing() const {
    return failing_;
}

void Writer::run() {
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return pending_ || stopping_; });
            if (!pending_ && stopping_) return;
        }
        bool wrote = false;
        {
            // The job is taken while writing_ is held, so a flush() never overtakes it with
            // newer content that this older write would then replace.
            std::lock_guard writing(writing_);
            std::unique_ptr<Job> job;
            {
                std::lock_guard lock(mutex_);
                job = std::move(pending_);
            }
            if (job) {
                write(*job);
                wrote = true;
            }
        }
        // The spacing is waited out without writing_, so a flush() never waits for it.
        std::unique_lock lock(mutex_);
        if (wrote && spacing_.count() > 0) wake_.wait_for(lock, spacing_, [this] { return stopping_; });
    }
}

void Writer::setSpacing(std::chrono::milliseconds spacing) {
    std::lock_guard lock(mutex_);
    spacing_ = spacing;
}

bool Writer::write(const Job& job) {
    std::string error;
    const bool ok =
        job.produce ? replaceFile(job.path, job.produce(), true, &error) : removeFile(job.path, true, &error);
    std::lock_guard lock(mutex_);
    failing_ = !ok;
    if (ok) {
        reported_ = false;
        return true;
    }
    if (!pending_) {
        failed_ = std::make_unique<Job>(job);
        retryable_ = true;
    }
    if (!reported_) {
        std::fprintf(stderr, "%s cannot be written to %s (%s); still trying\n", what_.c_str(),
                     job.path.c_str(), error.c_str());
        reported_ = true;
    }
    return false;
}

}  // namespace ox::durable
