// Reading and atomically writing the stand-in's local store.
#include "Store.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

namespace gpg::detail {

namespace {

using nlohmann::json;

std::filesystem::path storePath(const std::string& folder) {
    return std::filesystem::path(folder) / kStoreFileName;
}

// Fills data from a parsed store; entries of an unexpected shape are skipped.
bool readStore(const json& doc, StoreData& data) {
    if (!doc.is_object()) return false;
    if (auto it = doc.find("achievements"); it != doc.end() && it->is_object()) {
        for (const auto& [id, entry] : it->items()) {
            if (!entry.is_object()) continue;
            AchievementRecord record;
            if (auto unlocked = entry.find("unlocked"); unlocked != entry.end() && unlocked->is_boolean())
                record.unlocked = unlocked->get<bool>();
            if (auto steps = entry.find("steps"); steps != entry.end() && steps->is_number_unsigned())
                record.steps = steps->get<uint64_t>();
            data.achievements[id] = record;
        }
    }
    if (auto it = doc.find("leaderboards"); it != doc.end() && it->is_object()) {
        for (const auto& [id, best] : it->items())
            if (best.is_number_unsigned()) data.bestScores[id] = best.get<uint64_t>();
    }
    if (auto it = doc.find("player"); it != doc.end() && it->is_object()) {
        if (auto id = it->find("id"); id != it->end() && id->is_string() && !id->get<std::string>().empty())
            data.playerId = id->get<std::string>();
        if (auto name = it->find("name"); name != it->end() && name->is_string())
            data.playerName = name->get<std::string>();
    }
    return true;
}

json storeDocument(const StoreData& data) {
    json doc = {{"achievements", json::object()},
                {"leaderboards", json::object()},
                {"player", {{"id", data.playerId}, {"name", data.playerName}}}};
    for (const auto& [id, record] : data.achievements)
        doc["achievements"][id] = {{"unlocked", record.unlocked}, {"steps", record.steps}};
    for (const auto& [id, best] : data.bestScores) doc["leaderboards"][id] = best;
    return doc;
}

bool writeAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

StoreData loadStore(const std::string& folder) {
    StoreData data;
    if (folder.empty()) return data;
    const auto path = storePath(folder);
    std::ifstream in(path, std::ios::binary);
    if (!in) return data;  // No store yet
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    in.close();
    const json doc = json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded() || !readStore(doc, data)) {
        // Keep what we could not read rather than overwrite it with the next change.
        std::error_code ignored;
        std::filesystem::rename(path, path.string() + ".bad", ignored);
        return StoreData{};
    }
    return data;
}

bool saveStore(const std::string& folder, const StoreData& data) {
    if (folder.empty()) return true;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    const auto path = storePath(folder);
    const std::string temp = path.string() + ".tmp";
    const std::string text = storeDocument(data).dump(2) + "\n";

    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const bool written = writeAll(fd, text) && ::fsync(fd) == 0;
    if (::close(fd) != 0 || !written) {
        ::unlink(temp.c_str());
        return false;
    }
    // The rename replaces the old store in one step: a crash leaves the old or the new one.
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace gpg::detail
