// TitleScreen: the title's logo, its community button and the bottom menu row (ranking,
// achievements, store, options, tutorial), their slides in and out and their handlers.
// The board under the title (its pattern and the title piece) is the layer's play view.
#pragma once

#include <array>

#include "ox/ox.h"

class TitleMain;

class TitleScreen {
  public:
    struct Nodes {
        ox::Sprite* titleLogo = nullptr;
        ox::MenuItemImage* cafeButton = nullptr;
        ox::Menu* cafeMenu = nullptr;
        ox::MenuItemImage* rankingButton = nullptr;
        ox::MenuItemImage* achievementsButton = nullptr;
        ox::MenuItemImage* storeButton = nullptr;
        ox::MenuItemImage* optionButton = nullptr;
        ox::MenuItemImage* tutorialButton = nullptr;
        ox::Menu* rankingMenu = nullptr;
        ox::Menu* achievementsMenu = nullptr;
        ox::Menu* storeMenu = nullptr;
        ox::Menu* optionMenu = nullptr;
        ox::Menu* tutorialMenu = nullptr;
    };

    explicit TitleScreen(TitleMain& layer) : layer_(layer) {}

    void InputUiWindow();     // Logo, community button and the bottom row, on the layer
    void inActionUI();        // Logo and bottom row slide back in
    void outActionUI();       // The bottom row slides below the screen
    void titleOutActionUI();  // The logo rises off the screen, the community button hides
    void showCommunityButton() { nodes_.cafeMenu->setVisible(true); }

    void menuRanking();  // Also the game-over window's ranking button

    [[nodiscard]] const Nodes& nodes() const { return nodes_; }

  private:
    [[nodiscard]] std::array<ox::Menu*, 5> bottomRow() const;  // The bottom menus, left to right
    void menuAchievements();
    void menuStore();
    void menuOption();

    TitleMain& layer_;
    Nodes nodes_;
    float menuRowY_ = 0.f;  // Bottom of the menu row, a share of the visible height
};
