// PauseScreen: the pause window (STATE_PAUSE) over a game in progress - sound switch, video,
// link, home and resume. Back, the pause button and an interruption open it.
#pragma once

#include "game/screens/SoundWindow.h"
#include "puzzle/Game.h"

class PauseScreen : public SoundWindow {
  public:
    explicit PauseScreen(TitleMain& layer) : SoundWindow(layer) {}

    void PauseInit();
    static bool pausableState(puzzle::Phase state);  // The phases of a game in progress
    void gamePause();                 // In a pausable phase: a held touch cancelled, then open()
    void open();                      // The phase saved, STATE_PAUSE, the window shown
    void menuResume();                // Back to the saved phase
    void touchEnded(ox::Vec2 point);  // A touch ending outside the window resumes

  private:
    void menuGoTitlePause();  // Home: the game (or the tutorial) left for the title
};
