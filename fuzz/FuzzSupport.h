// Helpers shared by the fuzz targets: a scratch folder of the process's own on a memory
// file system, and whole-file writes, for readers that only take a path.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>

namespace oxfuzz {

// A fresh folder for this process (under /dev/shm when it exists, else the temporary
// folder), removed at exit.
inline const std::filesystem::path& scratchFolder() {
    static const std::filesystem::path folder = [] {
        std::error_code ec;
        std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
                                         ? std::filesystem::path("/dev/shm")
                                         : std::filesystem::temp_directory_path();
        std::string pattern = (base / "oxfuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        std::atexit([] { std::filesystem::remove_all(scratchFolder()); });
        return std::filesystem::path(pattern);
    }();
    return folder;
}

// Writes the bytes as the whole file at path (its folders created); aborts when it cannot,
// since a target that silently fuzzes nothing would report a clean run.
inline void writeFile(const std::filesystem::path& path, const uint8_t* data, size_t size) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    out.close();
    if (!out) std::abort();
}

inline void writeFile(const std::filesystem::path& path, std::string_view text) {
    writeFile(path, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// Splits an input into two files' worth: a 16-bit little-endian length, that many bytes,
// then the rest. A short input gives what it has.
inline std::pair<std::string_view, std::string_view> splitInput(const uint8_t* data, size_t size) {
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    if (size < 2) return {std::string_view(), all};
    const size_t first = std::min<size_t>(data[0] | (size_t{data[1]} << 8), size - 2);
    return {all.substr(2, first), all.substr(2 + first)};
}

}  // namespace oxfuzz
