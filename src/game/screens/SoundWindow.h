// SoundWindow: what the pause window and the options window share, in drawing order: the
// "more games" link bar, the title bar and its text, the video button and the two sound
// menus (only the one matching the switch visible). Both close when a touch ends outside
// their area.
#pragma once

#include "ox/ox.h"

class TitleMain;

class SoundWindow {
  public:
    struct Nodes {
        ox::Node* window = nullptr;
        ox::Menu* soundOnMenu = nullptr;
        ox::Menu* soundOffMenu = nullptr;
    };

    void show() { nodes_.window->setVisible(true); }
    void hide() { nodes_.window->setVisible(false); }
    void showSound(bool soundOff);  // The menu matching the switch visible, the other hidden

    [[nodiscard]] const Nodes& nodes() const { return nodes_; }

  protected:
    explicit SoundWindow(TitleMain& layer) : layer_(layer) {}
    // The hidden window at z 8 with its title from text entry titleEntry; the buttons
    // below the sound row are the caller's.
    void build(int titleEntry);
    [[nodiscard]] bool outsideWindowArea(ox::Vec2 p) const;  // Edges count as inside

    TitleMain& layer_;
    Nodes nodes_;
};
