// Reading the stand-in's local store and making its text.
#include "Store.h"

#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <vector>

#include "ox/DurableFile.h"

namespace gpg::detail {

namespace {

using nlohmann::json;

// Turns the store's JSON text into a StoreData and back. loadStore gives the durable loader a
// callback that parses the text, lets StoreReader copy the well-formed values over the defaults,
// and gathers every oddity in one problems list that decides the verdict. storeText builds the
// same three sections the reader looks for, so a change to a key or a value's shape has to be made
// on both sides.
std::filesystem::path storePath(const std::string& folder) {
    return std::filesystem::path(folder) / kStoreFileName;
}

// Where in the store a value sits, as the message names it: achievements."id".steps.
std::string placeOf(const std::string& section, const std::string& id, const char* field = nullptr) {
    // Dumping the id as JSON adds the quotes and escapes control characters; invalid UTF-8 is
    // replaced, where the default handler would throw.
    std::string quoted = json(id).dump(-1, ' ', false, json::error_handler_t::replace);
    // Keeps messages short: 36 bytes, three dots and a closing quote make 40.
    if (quoted.size() > 40) quoted = quoted.substr(0, 36) + "...\"";
    return section + "." + quoted + (field ? std::string(".") + field : std::string());
}

// Fills data from a parsed store and notes in problems every value of an unexpected
// shape, which is left out. A count written with a zero fraction ("30000.0") is kept.
class StoreReader {
  public:
    // Holds references only, so both arguments must outlive the reader; loadStore uses it as a
    // temporary.
    StoreReader(StoreData& data, std::vector<std::string>& problems) : data_(data), problems_(problems) {}

    // Expects doc to be an object. Whatever is missing or rejected leaves the default already in
    // data_, and one bad value does not stop the rest from being read.
    void read(const json& doc) {
        if (const json* achievements = section(doc, "achievements")) {
            for (const auto& [id, entry] : achievements->items()) {
                if (!entry.is_object()) {
                    problems_.push_back(placeOf("achievements", id) + " is not an object");
                    continue;
                }
                AchievementRecord record;
                if (auto unlocked = entry.find("unlocked"); unlocked != entry.end()) {
                    if (unlocked->is_boolean())
                        record.unlocked = unlocked->get<bool>();
                    else
                        problems_.push_back(placeOf("achievements", id, "unlocked") + " is not true/false");
                }
                if (auto steps = entry.find("steps"); steps != entry.end())
                    count(*steps, placeOf("achievements", id, "steps"), record.steps);
                // Stored even when a field was rejected: an entry with a bad steps value keeps its
                // unlocked flag and has 0 steps.
                data_.achievements[id] = record;
            }
        }
        if (const json* leaderboards = section(doc, "leaderboards")) {
            for (const auto& [id, best] : leaderboards->items()) {
                uint64_t score = 0;
                // A rejected score gets no entry at all, so it cannot pass for a best score of 0.
                if (count(best, placeOf("leaderboards", id), score)) data_.bestScores[id] = score;
            }
        }
        if (const json* player = section(doc, "player")) {
            if (auto id = player->find("id"); id != player->end()) {
                // An empty id is refused and the default id stays, while an empty name is accepted
                // below.
                if (id->is_string() && !id->get<std::string>().empty())
                    data_.playerId = id->get<std::string>();
                else
                    problems_.push_back("player.id is not a name");
            }
            if (auto name = player->find("name"); name != player->end()) {
                if (name->is_string())
                    data_.playerName = name->get<std::string>();
                else
                    problems_.push_back("player.name is not text");
            }
        }
    }

  private:
    // A missing section is normal and gives null silently; one of the wrong type gives null and a
    // problem. The pointer refers into doc.
    const json* section(const json& doc, const char* name) {
        const auto it = doc.find(name);
        if (it == doc.end()) return nullptr;
        if (it->is_object()) return &*it;
        problems_.push_back(std::string(name) + " is not an object");
        return nullptr;
    }

    // A count from 0 up; false (with the problem noted) when value is not one.
    bool count(const json& value, const std::string& place, uint64_t& out) {
        // Integers from 0 up are parsed as unsigned. A negative one such as -1 matches neither
        // branch and ends as a problem.
        if (value.is_number_unsigned()) {
            out = value.get<uint64_t>();
            return true;
        }
        if (value.is_number_float()) {
            // 1e3 arrives as a floating-point value and becomes 1000; 2.5 fails the trunc test. An
            // integer too large for 64 bits also arrives this way and fails the upper bound, which
            // must be tested before the cast because converting an out-of-range double is
            // undefined.
            const double v = value.get<double>();
            // 2^64 itself is beyond the type.
            if (std::trunc(v) == v && v >= 0 && v < 18446744073709551616.0) {
                out = uint64_t(v);
                return true;
            }
        }
        problems_.push_back(place +
                            (value.is_number() ? " is not a whole number from 0 up" : " is not a number"));
        return false;
    }

    StoreData& data_;
    std::vector<std::string>& problems_;
};

// Parses text; a key given twice in one object is noted in problems and its first value kept.
json parseNotingRepeats(const std::string& text, std::vector<std::string>& problems) {
    // The keys of the object open at each depth (the parser's depth inside it).
    std::vector<std::set<std::string>> keys;
    // Repeats have to be caught during parsing, since the finished object holds one value per key.
    // With exceptions off, malformed text yields a discarded value, which loadStore tests for.
    return json::parse(
        text,
        [&](int depth, json::parse_event_t event, json& parsed) {
            if (event == json::parse_event_t::object_start) {
                // The parser reports an object's start at the depth outside it and its keys one
                // deeper: the root starts at 0 and its keys come at 1, so two sets are needed.
                // Resizing also drops sets left by deeper objects already closed.
                keys.resize(size_t(depth) + 2);
                // A sibling object opened earlier at this depth may have left its keys here;
                // without the clear, "steps" in a second achievement would count as a repeat.
                keys[size_t(depth) + 1].clear();
            } else if (event == json::parse_event_t::key && size_t(depth) < keys.size()) {
                std::string key = parsed.get<std::string>();
                if (!keys[size_t(depth)].insert(key).second) {
                    problems.push_back(json(key).dump(-1, ' ', false, json::error_handler_t::replace) +
                                       " is given twice");
                    return false;  // The repeat is skipped: the first value stands
                }
            }
            return true;
        },
        /*allow_exceptions=*/false);
}

}  // namespace

// An empty folder returns the defaults without touching the disk. Callers must tell nullopt from
// defaults, because only the latter may be saved over the store.
std::optional<StoreData> loadStore(const std::string& folder) {
    StoreData data;
    if (folder.empty()) return data;
    const auto loaded = ox::durable::load(storePath(folder).string(), [&data](const std::string& text) {
        std::vector<std::string> problems;
        const json doc = parseNotingRepeats(text, problems);
        // Text that is valid JSON but not an object, such as a bare list, is treated like text
        // that does not parse.
        if (doc.is_discarded() || !doc.is_object()) {
            data = StoreData{};
            return ox::durable::Verdict{"damaged", "no achievements or scores"};
        }
        StoreReader(data, problems).read(doc);
        // An empty verdict reports nothing wrong. Otherwise the first problem speaks for all:
        // three problems give the first one followed by " (and 2 more)".
        if (problems.empty()) return ox::durable::Verdict{};
        std::string problem = problems.front();
        if (problems.size() > 1) problem += " (and " + std::to_string(problems.size() - 1) + " more)";
        return ox::durable::Verdict{problem, std::to_string(data.achievements.size()) + " achievements and " +
                                                 std::to_string(data.bestScores.size()) + " best scores"};
    });
    if (loaded.outcome == ox::durable::LoadResult::Refused) return std::nullopt;
    return data;
}

std::string storePathOf(const std::string& folder) {
    return folder.empty() ? std::string() : storePath(folder).string();
}

std::string storeText(const StoreData& data) {
    // The empty objects are put in first so that both sections are written as {} when there is
    // nothing to store.
    json doc = {{"achievements", json::object()},
                {"leaderboards", json::object()},
                {"player", {{"id", data.playerId}, {"name", data.playerName}}}};
    for (const auto& [id, record] : data.achievements)
        doc["achievements"][id] = {{"unlocked", record.unlocked}, {"steps", record.steps}};
    for (const auto& [id, best] : data.bestScores) doc["leaderboards"][id] = best;
    // Replacing invalid UTF-8 keeps a malformed id or name from making dump throw and losing the
    // whole save.
    return doc.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

}  // namespace gpg::detail
