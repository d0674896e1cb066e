// File access (assets, search paths, the writable folder) and the zip reader.
#include "ox/FileUtils.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unzip.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "Internal.h"

namespace ox {

namespace fs = std::filesystem;

namespace {

std::mutex& fileUtilsMutex() {
    static std::mutex m;
    return m;
}

bool isRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string withSlash(std::string dir) {
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir;
}

}  // namespace

namespace {

// The user's home folder: HOME when it is an absolute path, else the password database's
// entry for the user; empty when neither gives one.
std::string homeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home == '/') return home;
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size_t(size > 0 ? size : 16384));
    struct passwd entry {};
    struct passwd* found = nullptr;
    while (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE &&
           buffer.size() < (1u << 20))
        buffer.resize(buffer.size() * 2);
    return found && found->pw_dir && found->pw_dir[0] == '/' ? found->pw_dir : std::string();
}

}  // namespace

// The writable folder when none was set: the user's data folder for this game. An XDG_DATA_HOME or HOME that
// is not an absolute path is ignored, as the XDG rules say. Never a shared folder such as the temporary one:
// another user could create it first and hand the game their data.
std::string FileUtils::defaultWritablePath() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/')
        return withSlash(xdg) + "oxbow-blocks/";
    const std::string home = homeFolder();
    return home.empty() ? std::string() : withSlash(home) + ".local/share/oxbow-blocks/";
}

namespace {

// A malloc block of the whole file; null when it cannot be read.
unsigned char* readFileBlock(const std::string& path, ssize_t* size) {
    if (size) *size = 0;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    const size_t length = size_t(st.st_size);
    // One spare byte so that an empty file still gives a block to free.
    auto* block = static_cast<unsigned char*>(std::malloc(length + 1));
    size_t got = 0;
    while (block && got < length) {
        const ssize_t n = ::read(fd, block + got, length - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += size_t(n);
    }
    ::close(fd);
    if (!block || got != length) {
        std::free(block);
        return nullptr;
    }
    if (size) *size = ssize_t(length);
    return block;
}

}  // namespace

bool detail::escapesRoot(const std::string& relativeName) {
    for (const auto& part : fs::path(relativeName)) {
        if (part == "..") return true;
    }
    return false;
}

FileUtils* FileUtils::getInstance() {
    static FileUtils instance;
    return &instance;
}

void FileUtils::setAssetsRoot(const std::string& dir) {
    std::lock_guard lock(fileUtilsMutex());
    assetsRoot_ = withSlash(dir);
    ++generation_;
}

void FileUtils::addSearchPath(const std::string& dir) {
    std::lock_guard lock(fileUtilsMutex());
    searchPaths_.push_back(withSlash(dir));
    ++generation_;
}

void FileUtils::setSearchPaths(const std::vector<std::string>& dirs) {
    std::lock_guard lock(fileUtilsMutex());
    searchPaths_.clear();
    for (const std::string& dir : dirs) searchPaths_.push_back(withSlash(dir));
    ++generation_;
}

unsigned long FileUtils::lookupGeneration() const {
    return generation_.load(std::memory_order_acquire);
}

void FileUtils::setWritablePath(const std::string& dir) {
    std::lock_guard lock(fileUtilsMutex());
    writable_ = withSlash(dir);
}

std::string FileUtils::getWritablePath() const {
    std::string path;
    {
        std::lock_guard lock(fileUtilsMutex());
        path = writable_.empty() ? defaultWritablePath() : writable_;
    }
    std::error_code ec;
    if (!path.empty()) fs::create_directories(path, ec);
    return path;
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (name.empty()) return {};
    if (name.front() == '/') return isRegularFile(name) ? name : std::string();
    // A relative name stays inside the folders it is looked up in.
    if (detail::escapesRoot(name)) return {};
    std::lock_guard lock(fileUtilsMutex());
    for (const std::string& dir : searchPaths_) {
        // A relative search path lies under the assets root.
        std::string candidate = (dir.front() == '/' ? dir : assetsRoot_ + dir) + name;
        if (isRegularFile(candidate)) return candidate;
    }
    std::string candidate = assetsRoot_ + name;
    return isRegularFile(candidate) ? candidate : std::string();
}

bool FileUtils::isFileExist(const std::string& name) const {
    return !fullPathForFilename(name).empty();
}

unsigned char* FileUtils::getFileData(const std::string& name, const char*, ssize_t* size) const {
    const std::string path = fullPathForFilename(name);
    if (path.empty()) {
        if (size) *size = 0;
        return nullptr;
    }
    return readFileBlock(path, size);
}

std::vector<uint8_t> FileUtils::getDataFromFile(const std::string& name) const {
    ssize_t size = 0;
    unsigned char* block = getFileData(name, "rb", &size);
    std::vector<uint8_t> bytes(block, block + (block ? size : 0));
    std::free(block);
    return bytes;
}

std::string FileUtils::getStringFromFile(const std::string& name) const {
    const std::vector<uint8_t> bytes = getDataFromFile(name);
    return {bytes.begin(), bytes.end()};
}

// [SECTION] ZipFile

namespace {

// The largest entry the reader hands out; the game's archives hold small tables.
constexpr uint64_t kMaxZipEntry = 64u << 20;
// Deflate cannot shrink data by more than about 1032 to 1.
constexpr uint64_t kMaxDeflateRatio = 1032;

uint64_t archiveSize(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? uint64_t(st.st_size) : 0;
}

// Whether the sizes an entry declares could be true of this archive; a lying header
// must not decide how much memory is taken.
bool plausibleEntry(const unz_file_info64& info, uint64_t archiveBytes) {
    if (info.compressed_size > archiveBytes || info.uncompressed_size > kMaxZipEntry) return false;
    switch (info.compression_method) {
        case 0:  // Stored
            return info.uncompressed_size == info.compressed_size;
        case Z_DEFLATED:
            return info.uncompressed_size <= info.compressed_size * kMaxDeflateRatio + 1024;
        default:
            return true;
    }
}

}  // namespace

ZipFile::ZipFile(const std::string& zipPath)
    : handle_(unzOpen64(zipPath.c_str())), archiveBytes_(handle_ ? archiveSize(zipPath) : 0) {}

ZipFile::~ZipFile() {
    if (handle_) unzClose(static_cast<unzFile>(handle_));
}

bool ZipFile::fileExists(const std::string& name) const {
    return handle_ && !name.empty() &&
           unzLocateFile(static_cast<unzFile>(handle_), name.c_str(), 1 /* case-sensitive */) == UNZ_OK;
}

unsigned char* ZipFile::getFileData(const std::string& name, ssize_t* size) const {
    if (size) *size = 0;
    if (!fileExists(name)) return nullptr;
    auto* zip = static_cast<unzFile>(handle_);
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) return nullptr;
    if (!plausibleEntry(info, archiveBytes_) || unzOpenCurrentFile(zip) != UNZ_OK) return nullptr;
    const size_t length = size_t(info.uncompressed_size);
    auto* block = static_cast<unsigned char*>(std::malloc(length + 1));
    size_t got = 0;
    bool ok = block != nullptr;
    while (ok && got < length) {
        const unsigned chunk = unsigned(std::min<size_t>(length - got, 1u << 20));
        const int n = unzReadCurrentFile(zip, block + got, chunk);
        if (n <= 0)
            ok = false;
        else
            got += size_t(n);
    }
    // Closing checks the CRC of what was read; a damaged entry gives nothing.
    if (unzCloseCurrentFile(zip) != UNZ_OK) ok = false;
    if (!ok) {
        std::free(block);
        return nullptr;
    }
    if (size) *size = ssize_t(length);
    return block;
}

}  // namespace ox
