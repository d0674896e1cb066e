// The settings store: one JSON file, replaced atomically.
#include "ox/Settings.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "ox/FileUtils.h"

namespace ox {

namespace {

constexpr const char* kFileName = "settings.json";

std::string readWholeFile(const std::string& path) {
    std::string text;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return text;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    std::fclose(f);
    return text;
}

bool writeAll(int fd, const std::string& text) {
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= size_t(n);
    }
    return true;
}

// Writes text to path so that path is always either its old or its new content:
// write a temporary file beside it, sync it, rename it over, sync the folder.
bool replaceFile(const std::string& path, const std::string& text) {
    const std::string tmp = path + ".tmp";
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const bool written = writeAll(fd, text) && ::fsync(fd) == 0;
    if (::close(fd) != 0 || !written || std::rename(tmp.c_str(), path.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    const std::string folder = std::filesystem::path(path).parent_path().string();
    const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return false;
    const bool synced = ::fsync(dir) == 0;
    ::close(dir);
    return synced;
}

}  // namespace

Settings* Settings::getInstance() {
    static Settings settings;
    return &settings;
}

void Settings::open(const std::string& folder) {
    // Values still pending belong to the file they were set for.
    if (dirty_) flush();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    path_ = (std::filesystem::path(folder) / kFileName).string();
    values_.clear();
    dirty_ = false;
    // A missing, unreadable or corrupt file reads as empty.
    const nlohmann::json doc = nlohmann::json::parse(readWholeFile(path_), nullptr, false);
    if (!doc.is_object()) return;
    for (const auto& [key, value] : doc.items()) {
        if (value.is_boolean()) {
            values_[key] = value.get<bool>();
        } else if (value.is_number_integer()) {
            const long long n = value.is_number_unsigned() ? (long long)std::min<unsigned long long>(
                                                                 value.get<unsigned long long>(), LLONG_MAX)
                                                           : value.get<long long>();
            values_[key] = int(std::clamp<long long>(n, INT_MIN, INT_MAX));
        }
    }
}

namespace {

// The store opens the writable folder on first use unless open() chose another one.
Settings& opened(const Settings& s) {
    auto& store = const_cast<Settings&>(s);  // The one instance is never const
    if (store.filePath().empty()) store.open(FileUtils::getInstance()->getWritablePath());
    return store;
}

}  // namespace

int Settings::getIntegerForKey(const std::string& key, int defaultValue) const {
    opened(*this);
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    if (const int* n = std::get_if<int>(&it->second)) return *n;
    return std::get<bool>(it->second) ? 1 : 0;
}

bool Settings::getBoolForKey(const std::string& key, bool defaultValue) const {
    opened(*this);
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    if (const bool* b = std::get_if<bool>(&it->second)) return *b;
    return std::get<int>(it->second) != 0;
}

void Settings::setIntegerForKey(const std::string& key, int value) {
    setValue(key, value);
}

void Settings::setBoolForKey(const std::string& key, bool value) {
    setValue(key, value);
}

void Settings::setValue(const std::string& key, std::variant<int, bool> value) {
    opened(*this);
    auto [it, inserted] = values_.try_emplace(key, value);
    if (!inserted) {
        if (it->second == value) return;
        it->second = value;
    }
    dirty_ = true;
}

bool Settings::hasKey(const std::string& key) const {
    opened(*this);
    return values_.count(key) != 0;
}

bool Settings::flush() {
    if (!dirty_) return true;
    nlohmann::json doc = nlohmann::json::object();
    for (const auto& [key, value] : values_) {
        if (const int* n = std::get_if<int>(&value))
            doc[key] = *n;
        else
            doc[key] = std::get<bool>(value);
    }
    // Still pending after a failed write, so the next frame tries again.
    if (!replaceFile(path_, doc.dump(2) + "\n")) return false;
    dirty_ = false;
    return true;
}

bool Settings::flushIfChanged() {
    return dirty_ ? flush() : true;
}

}  // namespace ox
