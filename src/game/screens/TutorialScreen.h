// TutorialScreen: the six-step guided tutorial - its board, the pointer, the pictures that
// explain each step with the screen's shade, the drop guides, and the touches of each
// step (STATE_TUTORIAL; STATE_TUTORIAL_STEP while a step's move settles). Steps 0, 2 and
// 5 drag a piece to a marked place, steps 1, 3 and 4 use an item.
#pragma once

#include "ox/ox.h"

class TitleMain;

class TutorialScreen {
  public:
    struct Nodes {
        ox::Sprite* guideBrick2 = nullptr;  // The drop guides of steps 0, 2 and 5
        ox::Sprite* guideBrick3 = nullptr;
        ox::Sprite* guideBrick4 = nullptr;
        ox::Sprite* tutorialGuide = nullptr;  // The pointer
        ox::Sprite* tutorialBlink = nullptr;  // The picture of the step
    };

    explicit TutorialScreen(TitleMain& layer) : layer_(layer) {}

    void build();      // The hidden pointer, picture and drop guides, on the layer
    void menuTuto();   // The title's tutorial button: the board empties, the tutorial deal follows
    void frameStep();  // STATE_TUTORIAL_STEP once the board is still: the first or the next step, or the end
    void _tutorialEventCheck(ox::Vec2 point);       // Touch began
    void _tutorialEventCheckEnded(ox::Vec2 point);  // Touch ended
    void touchCancelled();  // After the layer put a held piece back: drop guides gone, hints again
    void leave();  // Home from the pause: the pointer and picture go, the tutorial is done for the run
    void actionTutorial();  // The pulse of what the step moves: the piece of its slot, or its item

    static int tutorialItemOfStep(int step);  // Item armed by steps 1, 3, 4; -1 for the drag steps
    [[nodiscard]] int step() const { return tutorialStep_; }  // -1 outside the tutorial, 0..5 within
    void setStep(int step) { tutorialStep_ = step; }
    // False until a first tutorial ends; the model keeps it, as it decides the phases by it
    [[nodiscard]] bool done() const;
    void setDone(bool done);
    [[nodiscard]] const Nodes& nodes() const { return nodes_; }

  private:
    void initTutoBlock();  // The tutorial's board
    void stopActionTutorial();
    [[nodiscard]] ox::Vec2 tutorialGuidePosition(int step) const;
    void placeTutorialGuide(int step);  // Position and turn of the pointer for a step
    void _tutorialGuidePlay();
    void _tutorialGuideStop();
    [[nodiscard]] ox::Sprite* tutorialDropGuide() const;  // Target marking of the drag step, or null
    void replayTutorialHints();                           // Pointer, picture and shade again

    TitleMain& layer_;
    Nodes nodes_;
    int tutorialStep_ = -1;
    bool tutorialGuideOn_ = false;  // The pointer bobs
};
