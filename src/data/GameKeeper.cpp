// The kept game in progress: one file beside the settings, written by its own background writer.
#include "data/GameKeeper.h"

#include <cstdio>
#include <filesystem>

#include "ox/DurableFile.h"
#include "ox/FileUtils.h"

GameKeeper& GameKeeper::instance() {
    static GameKeeper keeper;
    return keeper;
}

GameKeeper::GameKeeper() : writer_(std::make_unique<ox::durable::Writer>("the game in progress")) {}

GameKeeper::~GameKeeper() = default;

std::string GameKeeper::path() const {
    return (std::filesystem::path(ox::FileUtils::getInstance()->getWritablePath()) / "game.json").string();
}

std::optional<saved::Game> GameKeeper::load() {
    kept_.reset();
    fileMayExist_ = false;
    if (!enabled_) return std::nullopt;
    const std::string file = path();
    std::optional<saved::Game> game;
    const ox::durable::LoadResult loaded = ox::durable::load(file, [&](const std::string& text) {
        const saved::ReadResult read = saved::fromJson(text);
        switch (read.outcome) {
            case saved::Read::Game:
                game = read.game;
                fileMayExist_ = true;
                break;
            case saved::Read::OtherVersion:
                // Perhaps a later version's: not ours to use or to remove.
                std::fprintf(stderr,
                             "%s is from another version of the game (version %d); it is left as it is\n",
                             file.c_str(), read.version);
                break;
            case saved::Read::Damaged:
                return ox::durable::Verdict{read.why, "the title screen"};
        }
        return ox::durable::Verdict{};
    });
    // A file that could not be read may hold a sound game: it is never written over.
    refused_ = loaded.outcome == ox::durable::LoadResult::Refused;
    kept_ = game;
    return game;
}

void GameKeeper::keep(const saved::Game& game, bool now) {
    if (!enabled_ || refused_) return;
    if (!kept_ || !(*kept_ == game)) {
        kept_ = game;
        fileMayExist_ = true;
        // The writer's thread makes the text from its own copy.
        writer_->post(path(), [game] { return saved::toJson(game); });
    }
    if (now) writer_->flush();
}

void GameKeeper::forget(bool now) {
    if (!enabled_ || refused_) return;
    if (fileMayExist_) {
        kept_.reset();
        fileMayExist_ = false;
        writer_->postRemoval(path());
    }
    if (now) writer_->flush();
}

bool GameKeeper::flush() {
    return writer_->flush();
}
