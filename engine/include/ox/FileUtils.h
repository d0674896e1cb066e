// File access: assets, search paths, absolute paths and the writable folder.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include <sys/types.h>

namespace ox {

class FileUtils {
  public:
    static FileUtils* getInstance();

    void setAssetsRoot(const std::string& dir);  // Where relative asset names resolve last
    void addSearchPath(const std::string& dir);  // Tried before the assets root, in order added
    void setSearchPaths(const std::vector<std::string>& dirs);
    void setWritablePath(const std::string& dir);  // Created when missing
    // Ends with '/'. Without setWritablePath: defaultWritablePath() (empty when that is).
    [[nodiscard]] std::string getWritablePath() const;
    // The user's data folder, ending with '/': $XDG_DATA_HOME/oxbow-blocks/, else
    // HOME/.local/share/oxbow-blocks/, HOME being $HOME or else the password database's
    // home folder of the user (each only when absolute). Empty when there is none: the
    // caller must name a folder, as the launcher's --data-dir does; the game never falls
    // back to a folder other users can reach. The launcher's default --data-dir is this
    // folder too.
    [[nodiscard]] static std::string defaultWritablePath();

    // The file a name resolves to: an absolute path as it is; a relative name through
    // the search paths, then the assets root (a relative search path lies under the
    // assets root). Empty when nothing exists, when the name is a folder, or when a
    // relative name has a ".." part (names never climb out of their folders).
    [[nodiscard]] std::string fullPathForFilename(const std::string& name) const;
    [[nodiscard]] bool isFileExist(const std::string& name) const;
    // The whole file as a block from malloc (release it with free); null and size 0
    // when it cannot be read. mode is "rb" or "r" (both binary here).
    unsigned char* getFileData(const std::string& name, const char* mode, ssize_t* size) const;
    [[nodiscard]] std::vector<uint8_t> getDataFromFile(const std::string& name) const;
    [[nodiscard]] std::string getStringFromFile(const std::string& name) const;
    // Counts the changes to the search paths and the assets root: a name resolved under
    // one count may resolve elsewhere under another.
    [[nodiscard]] unsigned long lookupGeneration() const;

  private:
    // Read without the lock on every picture lookup; changed only under it.
    std::atomic<unsigned long> generation_{0};
    std::vector<std::string> searchPaths_;
    std::string assetsRoot_;
    std::string writable_;
};

// A zip archive read through minizip. An entry whose checksum does not match reads as
// absent, and so does one whose declared sizes could not be true: compressed larger than
// the archive, more than 64 MiB uncompressed, or more than deflate can expand to. Not for
// use from two threads at once.
class ZipFile {
  public:
    explicit ZipFile(const std::string& zipPath);  // Full path of the archive
    ~ZipFile();
    ZipFile(const ZipFile&) = delete;
    ZipFile& operator=(const ZipFile&) = delete;
    [[nodiscard]] bool isOpen() const { return handle_ != nullptr; }
    [[nodiscard]] bool fileExists(const std::string& name) const;
    // The file's bytes as a block from malloc (release with free); null and 0 when absent.
    unsigned char* getFileData(const std::string& name, ssize_t* size) const;

  private:
    void* handle_ = nullptr;
    uint64_t archiveBytes_ = 0;  // Size of the archive file when it was opened
};

}  // namespace ox
