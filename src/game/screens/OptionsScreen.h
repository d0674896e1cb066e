// OptionsScreen: the options window (STATE_OPTION) over the title - sound switch, video,
// link, back and the store-page link.
#pragma once

#include "game/screens/SoundWindow.h"

class OptionsScreen : public SoundWindow {
  public:
    explicit OptionsScreen(TitleMain& layer) : SoundWindow(layer) {}

    void optionInit();
    void open();                      // From the title: STATE_OPTION, the window shown
    void touchEnded(ox::Vec2 point);  // A touch ending outside the window goes back to the title

  private:
    void menuGoTitle();  // Back to the title
};
