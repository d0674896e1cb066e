/*
 * Steps the game on the caller's thread. An input method queues an event and pumps it into the
 * director at once, without running a frame; the gestures put frames between their touches so that
 * the game sees them at different times.
 */
#include "HeadlessDriver.h"

#include <chrono>
#include <iostream>
#include <thread>

#include "StopSignals.h"
#include "gpg/standin.h"
#include "ox/Director.h"
#include "ox/RenderTarget.h"

namespace launcher {

void HeadlessDriver::settle() {
    // Host answers come from host threads; wait (a second at most) until they have all
    // been delivered, so that what they post is run in the next frame.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (host_.pendingAnswers() > 0) {
        // Measured on the steady clock, so a change of the wall clock cannot stretch or cut the
        // wait.
        if (std::chrono::steady_clock::now() >= deadline) {
            std::cerr
                << "blocks: a host answer is still on its way after 1 s; running the frame without it\n";
            break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    // Reached after a timeout too, since the break leaves only the loop.
    gpg::standin::waitIdle();
}

void HeadlessDriver::frame() {
    stopIfSignalled();
    settle();
    // Must follow settle, which waits for the answers that queue these calls, and precede the main
    // loop, so that their effects show in this frame.
    host_.runQueued();
    auto* director = ox::Director::getInstance();
    // Passes the director's fixed interval instead of measured time, so a slow machine does not
    // change a run.
    director->mainLoop(director->getAnimationInterval());
}

void HeadlessDriver::frames(long count) {
    for (long i = 0; i < count; ++i) frame();
}

void HeadlessDriver::deliver() {
    backend_.pumpEvents(*ox::Director::getInstance());
}

void HeadlessDriver::down(ox::Vec2 p, int id) {
    backend_.pushTouch(ox::HeadlessBackend::TouchPhase::Began, id, p);
    deliver();
}
void HeadlessDriver::move(ox::Vec2 p, int id) {
    backend_.pushTouch(ox::HeadlessBackend::TouchPhase::Moved, id, p);
    deliver();
}
void HeadlessDriver::up(ox::Vec2 p, int id) {
    backend_.pushTouch(ox::HeadlessBackend::TouchPhase::Ended, id, p);
    deliver();
}
void HeadlessDriver::cancel(int id) {
    backend_.pushTouch(ox::HeadlessBackend::TouchPhase::Cancelled, id);
    deliver();
}
void HeadlessDriver::keyReleased(int code) {
    backend_.pushKey(code);
    deliver();
}

void HeadlessDriver::key(int code) {
    backend_.pushKeyPressed(code);
    deliver();
    // The press has already been delivered by now; no frame runs between it and the release.
    keyReleased(code);
}

void HeadlessDriver::enterBackground() {
    backend_.pushBackground();
    deliver();
}
void HeadlessDriver::enterForeground() {
    backend_.pushForeground();
    deliver();
}

void HeadlessDriver::tap(ox::Vec2 p) {
    down(p);
    frame();
    // No frame follows the release, so the caller runs one to let the game act on it.
    up(p);
}

void HeadlessDriver::drag(ox::Vec2 from, ox::Vec2 to, int steps) {
    down(from);
    for (int i = 1; i <= steps; ++i) {
        frame();
        // Worked out from the start point each time, so rounding does not add up: from x 100 to
        // 200 in 4 steps the moves go to 125, 150, 175 and 200. With 0 steps there is neither a
        // move nor a frame before the release.
        move(from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
    }
    up(to);
}

bool HeadlessDriver::screenshot(const std::string& path) {
    auto* director = ox::Director::getInstance();
    ox::DrawList list;
    director->buildDrawList(list);
    const ox::Size pixels = backend_.frameSize();
    ox::Image image;
    // Draws the present state without advancing the game. When rendering fails, the && skips
    // savePng and no file is written.
    return backend_.renderOffscreen(list, director->getClearColor(), director->getVisibleSize(),
                                    static_cast<int>(pixels.width), static_cast<int>(pixels.height), image) &&
           ox::savePng(path, image, false);
}

}  // namespace launcher
