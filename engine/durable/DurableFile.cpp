// Kept files: loading with the damaged copy set aside, atomic replacement that never
// follows a link, and the background writer.
#include "ox/DurableFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>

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

// The whole of a regular file, not through a link; empty reason when it was read.
std::string readRegularFile(const std::string& path, std::string& text, bool& missing) {
    missing = false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        missing = errno == ENOENT;
        return errno == ELOOP ? "is a link" : std::strerror(errno);
    }
    std::string reason;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        reason = std::strerror(errno);
    } else if (!S_ISREG(st.st_mode)) {
        reason = "is not a regular file";
    } else {
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) reason = std::strerror(errno);
            if (n <= 0) break;
            text.append(buffer, size_t(n));
        }
    }
    ::close(fd);
    return reason;
}

void removeStaleTemporaries(const std::string& path) {
    const std::string prefix = temporaryPrefix(path);
    std::error_code ec;
    for (fs::directory_iterator it(folderOf(path), ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().filename().string().rfind(prefix, 0) == 0) ::unlink(it->path().c_str());
    }
}

}  // namespace

namespace {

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

bool load(const std::string& path, const std::function<bool(const std::string& text)>& parse) {
    removeStaleTemporaries(path);
    std::string text;
    bool missing = false;
    std::string reason = readRegularFile(path, text, missing);
    if (missing) return true;
    if (reason.empty()) {
        if (parse(text)) return true;
        reason = "is damaged";
    }
    // Kept aside rather than replaced by the next write; rename never follows a link.
    const std::string aside = path + ".bad";
    if (std::rename(path.c_str(), aside.c_str()) == 0)
        std::fprintf(stderr, "%s %s; kept as %s, going on with what could be read\n", path.c_str(),
                     reason.c_str(), aside.c_str());
    else
        std::fprintf(stderr, "%s %s and could not be kept aside (%s)\n", path.c_str(), reason.c_str(),
                     std::strerror(errno));
    return false;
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
    std::lock_guard lock(mutex_);
    pending_ = std::make_unique<Job>(Job{std::move(path), std::move(produce)});
    failed_.reset();  // Superseded by the newer content
    ensureThread();
    wake_.notify_all();
}

void Writer::postRemoval(std::string path) {
    std::lock_guard lock(mutex_);
    pending_ = std::make_unique<Job>(Job{std::move(path), nullptr});
    failed_.reset();
    ensureThread();
    wake_.notify_all();
}

void Writer::retry() {
    std::lock_guard lock(mutex_);
    if (!failed_ || pending_) return;
    pending_ = std::move(failed_);
    ensureThread();
    wake_.notify_all();
}

bool Writer::flush() {
    std::lock_guard writing(writing_);
    std::unique_ptr<Job> job;
    {
        std::lock_guard lock(mutex_);
        job = pending_ ? std::move(pending_) : std::move(failed_);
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
    }
    return write(Job{std::move(path), std::move(produce)});
}

bool Writer::failing() const {
    std::lock_guard lock(mutex_);
    return failing_;
}

void Writer::run() {
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return pending_ || stopping_; });
            if (!pending_ && stopping_) return;
        }
        // The job is taken while writing_ is held, so a flush() never overtakes it with
        // newer content that this older write would then replace.
        std::lock_guard writing(writing_);
        std::unique_ptr<Job> job;
        {
            std::lock_guard lock(mutex_);
            job = std::move(pending_);
        }
        if (job) write(*job);
    }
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
    if (!pending_) failed_ = std::make_unique<Job>(job);
    if (!reported_) {
        std::fprintf(stderr, "%s cannot be written to %s (%s); still trying\n", what_.c_str(),
                     job.path.c_str(), error.c_str());
        reported_ = true;
    }
    return false;
}

}  // namespace ox::durable
