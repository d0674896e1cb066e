// StoreScreen: the item store - three items for jewels and a close row, pressed and bought
// through the layer's touches. It is open in STATE_STORE and returns to the phase it was
// opened from (the title or the game-over window).
#pragma once

#include <string>

#include "game/screens/ScreenKit.h"
#include "ox/ox.h"
#include "puzzle/Game.h"

class TitleMain;

class StoreScreen {
  public:
    static constexpr int ITEM_PRICES[3] = {20, 30, 50};                 // Jewels, by item kind
    static constexpr ox::Color3B UNAFFORDABLE_COLOUR{100, 100, 100};    // Rows the balance cannot pay
    static constexpr ox::Color3B FLOATING_PRICE_COLOUR{255, 255, 255};  // The "-20" rising from the balance

    struct Nodes {
        ox::Node* window = nullptr;
        ox::Sprite* titleBar = nullptr;
        ox::Label* jewelLabel = nullptr;
        ox::Sprite* rows[3] = {};
        ox::Label* nameLabels[3] = {};
        ox::Label* countLabels[3] = {};
        ox::Sprite* closeRow = nullptr;
    };

    explicit StoreScreen(TitleMain& layer) : layer_(layer) {}

    void storeInit();                       // The hidden window, at z 9, from the model's balance and stock
    void open(puzzle::Phase returnTo);      // Shown, in STATE_STORE until it closes to returnTo
    void _storeEventCheck(ox::Vec2 point);  // Touch began: an affordable row or the close row pressed
    void _storeEventCheckEnded(ox::Vec2 point);  // Touch ended: a release on the pressed node acts
    void touchEnded(ox::Vec2 point);  // _storeEventCheckEnded, then a release outside the window closes it
    void touchCancelled() { buttons_.cancel(); }
    void backKey();     // Closes to the game-over window it was opened from, or to the title
    void storeClose();  // Back to the saved phase (the game-over window shows again)
    void hide() { nodes_.window->setVisible(false); }
    void showBalance(const std::string& balance, int jewels);  // Balance label and the rows' colours
    void showStock(int i, const std::string& count) { nodes_.countLabels[i]->setString(count); }

    [[nodiscard]] const Nodes& nodes() const { return nodes_; }
    [[nodiscard]] const ox::Node* pressedButton() const { return buttons_.pressed(); }

  private:
    void buyItem(int index);
    // A row's tint and its name's colour: a greyed row shows its name in white, as the
    // dark text would be unreadable on the grey.
    void setStoreRowAffordable(int k, bool affordable);
    [[nodiscard]] bool outsideStoreArea(ox::Vec2 p) const;  // Edges count as inside

    TitleMain& layer_;
    Nodes nodes_;
    screens::SpriteButtons buttons_;
};
