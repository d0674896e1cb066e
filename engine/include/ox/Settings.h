// The settings store: named ints and bools kept in one file in the writable folder.
//
// A key never written reads 0 or false (or the default given). A value set is on disk
// by the end of the frame in which it was set, or at once on flush(). The file is
// replaced atomically (written beside it, synced, renamed over it), so a crash at any
// moment leaves it either as it was or as it became. A missing or damaged file reads as
// empty; values that are neither integers nor booleans are skipped, integers beyond an
// int are clamped. A failed write keeps the values pending, so the next frame retries.
// An int read as a bool is true when not 0; a bool read as an int is 0 or 1.
#pragma once

#include <map>
#include <string>
#include <variant>

namespace ox {

class Settings {
  public:
    static Settings* getInstance();
    // Reads the file "settings.json" in the given folder (created when missing); for
    // the launcher and tests. The default folder is the engine's writable folder.
    void open(const std::string& folder);

    [[nodiscard]] int getIntegerForKey(const std::string& key, int defaultValue = 0) const;
    [[nodiscard]] bool getBoolForKey(const std::string& key, bool defaultValue = false) const;
    void setIntegerForKey(const std::string& key, int value);
    void setBoolForKey(const std::string& key, bool value);
    [[nodiscard]] bool hasKey(const std::string& key) const;
    bool flush();           // Write now when anything changed; false when writing failed
    bool flushIfChanged();  // Called by the director at the end of every frame
    [[nodiscard]] const std::string& filePath() const { return path_; }

  private:
    void setValue(const std::string& key, std::variant<int, bool> value);  // Marks the store changed
    std::map<std::string, std::variant<int, bool>> values_;
    std::string path_;
    bool dirty_ = false;
};

}  // namespace ox
