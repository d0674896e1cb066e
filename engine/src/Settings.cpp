// The settings store: one JSON file, written in the background and replaced atomically.
#include "ox/Settings.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "ox/DurableFile.h"
#include "ox/FileUtils.h"

namespace ox {

namespace {

constexpr const char* kFileName = "settings.json";

using Values = std::map<std::string, std::variant<int, bool>>;

// Reads the top-level object's integers and booleans into values, and notes every value
// that cannot be taken as it stands: of another type, a fraction, beyond an int, or a key
// given twice (the first is kept). A number written with a fraction part of zero
// ("1234.0") is the whole number. A damaged file keeps every value that was followed by
// a comma or the closing brace, so a number cut short ("40" of "400") is never taken for
// the whole one.
class SalvagingReader : public nlohmann::json::json_sax_t {
  public:
    SalvagingReader(const std::string& text, Values& values) : text_(text), values_(values) {}

    // Parses text; the verdict names the first value that was not kept.
    durable::Verdict read() {
        if (!nlohmann::json::sax_parse(text_, this))
            return {"damaged", values_.empty() ? "the defaults" : "the values read before the damage"};
        if (problems_.empty()) return {};
        std::string problem = problems_.front();
        if (problems_.size() > 1) problem += " (and " + std::to_string(problems_.size() - 1) + " more)";
        return {problem, "the other values"};
    }

    bool null() override { return refused("is not a number or true/false"); }
    bool boolean(bool v) override { return value(v); }
    bool number_integer(number_integer_t v) override {
        return whole(double(v), v >= INT_MIN && v <= INT_MAX);
    }
    bool number_unsigned(number_unsigned_t v) override {
        return whole(double(v), v <= number_unsigned_t(INT_MAX));
    }
    bool number_float(number_float_t v, const string_t&) override {
        if (std::trunc(v) != v) return refused("is not a whole number");
        return whole(v, v >= INT_MIN && v <= INT_MAX);
    }
    bool string(string_t&) override { return refused("is not a number or true/false"); }
    bool binary(binary_t&) override { return refused("is not a number or true/false"); }
    bool start_object(std::size_t) override { return opened(true); }
    bool start_array(std::size_t) override { return opened(false); }
    bool key(string_t& k) override {
        if (depth_ == 1) {
            commit();
            key_ = k;
            repeated_ = !seen_.insert(k).second;
            if (repeated_) problems_.push_back(named("is given twice"));
        }
        return true;
    }
    bool end_object() override {
        if (--depth_ == 0) commit();
        return true;
    }
    bool end_array() override {
        --depth_;
        return true;
    }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::json::exception&) override {
        // A comma after the pending value's colon ends that value.
        const std::string_view read(text_.data(), std::min(position, text_.size()));
        const size_t colon = read.rfind(':'), comma = read.rfind(',');
        if (comma != std::string_view::npos && (colon == std::string_view::npos || comma > colon)) commit();
        return false;
    }

  private:
    bool value(std::variant<int, bool> v) {
        if (depth_ == 1) pending_ = v;
        return depth_ != 0;  // A bare value at the top is not a store
    }
    bool whole(double v, bool fits) { return fits ? value(int(v)) : refused("is out of range"); }
    bool refused(const char* why) {
        if (depth_ == 1) {
            pending_.reset();
            if (!repeated_) problems_.push_back(named(why));
        }
        return depth_ != 0;
    }
    bool opened(bool object) {
        if (depth_ == 0 && !object) return false;
        if (depth_ == 1) refused("is not a number or true/false");
        ++depth_;
        return true;
    }
    void commit() {
        if (pending_ && !repeated_) values_[key_] = *pending_;
        pending_.reset();
    }
    // The key as JSON text, cut short when long, then why its value was not kept.
    std::string named(const char* why) const {
        std::string key = nlohmann::json(key_).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        if (key.size() > 40) key = key.substr(0, 36) + "...\"";
        return key + " " + why;
    }

    const std::string& text_;
    Values& values_;
    int depth_ = 0;
    std::string key_;
    bool repeated_ = false;  // key_ was given before: its value here is not taken
    std::set<std::string> seen_;
    std::optional<std::variant<int, bool>> pending_;
    std::vector<std::string> problems_;
};

// The store as its file holds it. Keys are the game's own, but a key that is not valid
// UTF-8 is written with replacement characters rather than making the write fail.
std::string documentOf(const Values& values) {
    nlohmann::json doc = nlohmann::json::object();
    for (const auto& [key, value] : values) {
        if (const int* n = std::get_if<int>(&value))
            doc[key] = *n;
        else
            doc[key] = std::get<bool>(value);
    }
    return doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

}  // namespace

Settings::Settings() : writer_(std::make_unique<durable::Writer>("the settings store")) {}

Settings::~Settings() = default;

void Settings::setWriteSpacing(std::chrono::milliseconds spacing) {
    writeSpacing_ = spacing;
    writer_->setSpacing(spacing);
}

Settings* Settings::getInstance() {
    static Settings settings;
    return &settings;
}

bool Settings::open(const std::string& folder) {
    // Values still pending belong to the file they were set for; a failure there is not
    // the new file's to retry or report.
    flush();
    writer_ = std::make_unique<durable::Writer>("the settings store");
    writer_->setSpacing(writeSpacing_);
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    path_ = (std::filesystem::path(folder) / kFileName).string();
    values_.clear();
    dirty_ = false;
    const auto loaded = durable::load(
        path_, [this](const std::string& text) { return SalvagingReader(text, values_).read(); });
    refused_ = loaded.outcome == durable::LoadResult::Refused;
    return !refused_;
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
    if (writeHook_) writeHook_(true);
    if (refused_) return false;
    if (!dirty_ || path_.empty()) return writer_->flush();
    dirty_ = false;
    return writer_->writeNow(path_, [values = values_] { return documentOf(values); });
}

bool Settings::flushIfChanged() {
    if (writeHook_) writeHook_(false);
    if (refused_) return false;
    if (dirty_)
        post();
    else
        writer_->retry();
    return !writer_->failing();
}

void Settings::post() {
    if (!dirty_ || path_.empty()) return;
    // The writer's thread makes the text from a copy, so later sets cannot touch it.
    writer_->post(path_, [values = values_] { return documentOf(values); });
    dirty_ = false;
}

}  // namespace ox
