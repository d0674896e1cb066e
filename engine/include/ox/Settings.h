// The settings store: named ints and bools kept in one file in the writable folder.
//
// A key never written reads 0 or false (or the default given). A value set is readable
// at once; at the end of its frame the store hands a copy to a background writer, which
// coalesces a burst of changes into one write, so no file is touched on the main
// thread. flush() writes at once (the director calls it when the app goes to the
// background, the launcher at exit). The file is replaced atomically (a temporary file
// beside it, synced, renamed over it, the folder synced), so a kill at any moment leaves
// it either as it was or as it became; a link at its name is replaced, never followed.
// A file that is damaged, or holds a value that is neither an int nor a bool (a number
// with a fraction, one beyond an int, a string, ...) or a key given twice, is kept aside
// as "settings.json.bad" (or a numbered name, never over an older copy) with one line on
// stderr naming the key; the values that could be read unambiguously are kept (of a key
// given twice, the first). A whole number written with a zero fraction ("1234.0") is
// that number. A file that cannot be read (no permission) is left as it is, and the store
// then never writes: open() is false. A failed write is said once on stderr and retried
// at the end of every frame. An int read as a bool is true when not 0; a bool read as an
// int is 0 or 1.
// A write hook, when set, runs first in both: a part that keeps values of its own in
// memory hands them over there, so whatever writes the store finds them current.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <variant>

namespace ox {

namespace durable {
class Writer;
}

class Settings {
  public:
    Settings();
    ~Settings();
    static Settings* getInstance();
    // Reads the file "settings.json" in the given folder (created when missing); for
    // the launcher and tests. The default folder is the engine's writable folder. False
    // when the file is there but cannot be read: the store then keeps nothing.
    bool open(const std::string& folder);

    [[nodiscard]] int getIntegerForKey(const std::string& key, int defaultValue = 0) const;
    [[nodiscard]] bool getBoolForKey(const std::string& key, bool defaultValue = false) const;
    void setIntegerForKey(const std::string& key, int value);
    void setBoolForKey(const std::string& key, bool value);
    [[nodiscard]] bool hasKey(const std::string& key) const;
    bool flush();           // Writes now what is not yet on disk; false when the file could not be written
    bool flushIfChanged();  // End of frame: hands changes to the writer (or retries a failure); false while
                            // failing
    [[nodiscard]] const std::string& filePath() const { return path_; }
    // The background writer starts a write at most once per spacing (see
    // durable::Writer::setSpacing); flush() still writes at once. For a run that sets
    // values far faster than anyone could play, such as self-play. None by default.
    void setWriteSpacing(std::chrono::milliseconds spacing);
    // Runs at the start of flushIfChanged() (now false) and flush() (now true), on the main
    // thread; it may set values. One hook at a time; an empty one removes it.
    using WriteHook = std::function<void(bool now)>;
    void setWriteHook(WriteHook hook) { writeHook_ = std::move(hook); }

  private:
    void setValue(const std::string& key, std::variant<int, bool> value);  // Marks the store changed
    void post();  // Hands a copy of the values to the writer when they changed
    std::map<std::string, std::variant<int, bool>> values_;
    std::string path_;
    bool dirty_ = false;    // Changed since the last copy went to the writer
    bool refused_ = false;  // The file could not be read: it must not be written over
    std::unique_ptr<durable::Writer> writer_;
    std::chrono::milliseconds writeSpacing_{0};
    WriteHook writeHook_;
};

}  // namespace ox
