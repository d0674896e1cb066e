// The game in progress kept in "game.json" in the data folder, through the durable
// writer: replaced atomically in the background by the end of each frame in which it
// changed, written at once when the store is (leaving the screen, the end of a run), and
// removed when the game ends. A damaged file is set aside as "game.json.bad" with one line
// on stderr; a file that cannot be read, or one of another version, is left alone, with
// one line, and never used (the unreadable one is not written over either).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "puzzle/SavedGame.h"

namespace ox::durable {
class Writer;
}

class GameKeeper {
  public:
    static GameKeeper& instance();
    ~GameKeeper();

    // Off: games are neither read nor kept (the launcher's self-play). On by default.
    void setEnabled(bool enabled) { enabled_ = enabled; }
    [[nodiscard]] bool enabled() const { return enabled_; }

    // The kept game of the data folder, if there is one to resume.
    std::optional<saved::Game> load();
    // A game in progress as it stands; handed to the writer when it changed (now: written
    // before this returns).
    void keep(const saved::Game& game, bool now);
    // No game in progress: a kept file is removed (now: before this returns).
    void forget(bool now);
    // Writes what is still pending now; true when the file is as last asked.
    bool flush();

  private:
    GameKeeper();
    [[nodiscard]] std::string path() const;
    std::unique_ptr<ox::durable::Writer> writer_;
    std::optional<saved::Game> kept_;  // What the file holds or is about to
    bool fileMayExist_ = true;         // Until loaded or removed, a file of ours may be there
    bool enabled_ = true;
    bool refused_ = false;  // The file could not be read: it is left alone for the whole run
};
