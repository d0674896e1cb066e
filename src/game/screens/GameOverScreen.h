// GameOverScreen: the game-over window - final and best score, ranking, store, home and
// retry. It is shown in STATE_GAME_OVER.
#pragma once

#include <string>

#include "ox/ox.h"

class TitleMain;

class GameOverScreen {
  public:
    struct Nodes {
        ox::Node* window = nullptr;
        ox::Label* scoreLabel = nullptr;
        ox::Label* bestLabel = nullptr;
    };

    explicit GameOverScreen(TitleMain& layer) : layer_(layer) {}

    void GameOverInit();  // The hidden window, at z 8
    void show() { nodes_.window->setVisible(true); }
    void hide() { nodes_.window->setVisible(false); }
    void showScores(const std::string& score, const std::string& best);  // The game's final values

    void menuRetry();            // A new game on an empty board; every other one brings an ad
    void menugoTitleGameOver();  // Home: back to the title
    void menuStoreGameOver();    // The store, over this window's place

    [[nodiscard]] const Nodes& nodes() const { return nodes_; }

  private:
    TitleMain& layer_;
    Nodes nodes_;
};
