// Reading the stand-in's local store and making its text.
#include "Store.h"

#include <filesystem>
#include <nlohmann/json.hpp>

#include "ox/DurableFile.h"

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

}  // namespace

StoreData loadStore(const std::string& folder) {
    StoreData data;
    if (folder.empty()) return data;
    // A store that cannot be understood is kept aside and the defaults are used.
    ox::durable::load(storePath(folder).string(), [&data](const std::string& text) {
        const json doc = json::parse(text, nullptr, /*allow_exceptions=*/false);
        if (!doc.is_discarded() && readStore(doc, data)) return true;
        data = StoreData{};
        return false;
    });
    return data;
}

std::string storePathOf(const std::string& folder) {
    return folder.empty() ? std::string() : storePath(folder).string();
}

std::string storeText(const StoreData& data) {
    return storeDocument(data).dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

}  // namespace gpg::detail
