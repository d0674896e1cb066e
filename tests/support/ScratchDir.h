// A fresh folder under the system's temporary directory for one test, removed with
// everything in it when the object goes.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace oxtest {

// Creates the folder on construction and resolves the names passed to its methods against it;
// writing goes through make(), so nested folders appear as needed, while reading and checking
// create nothing.
class ScratchDir {
  public:
    ScratchDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "oxbow-test-XXXXXX").string();
        // mkdtemp replaces the X's in place, so pattern must be writable and afterwards holds the
        // real name.
        path_ = mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
    }
    ~ScratchDir() {
        // Taking an error_code keeps a failed removal from throwing out of the destructor, which
        // would end the program.
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    // A copy's destructor would delete the folder while the original still used it.
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    [[nodiscard]] const std::string& path() const { return path_; }
    [[nodiscard]] std::string file(const std::string& name) const { return path_ + "/" + name; }
    // path() + "/" + relative, with the folders on the way created.
    [[nodiscard]] std::string make(const std::string& relative) const {
        const std::filesystem::path full = std::filesystem::path(path_) / relative;
        std::filesystem::create_directories(full.parent_path());
        return full.string();
    }
    void writeText(const std::string& relative, const std::string& text) const {
        // The temporary stream closes when this statement ends, so the text can be read back at
        // once.
        std::ofstream(make(relative), std::ios::binary) << text;
    }
    [[nodiscard]] std::string readText(const std::string& relative) const {
        std::ifstream in(std::filesystem::path(path_) / relative, std::ios::binary);
        // A file that cannot be opened reads as an empty string, like an empty file.
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    [[nodiscard]] bool exists(const std::string& relative) const {
        return std::filesystem::exists(std::filesystem::path(path_) / relative);
    }

  private:
    std::string path_;
};

}  // namespace oxtest
