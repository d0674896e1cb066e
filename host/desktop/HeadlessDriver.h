// Runs the game headless, one frame at a time, and feeds it touches and keys the way a
// window does: into the headless backend's event queue, which the director's input step
// delivers. Each frame first lets the host and the Play Games stand-in deliver what they
// have started, so a run never depends on thread timing.
#pragma once

#include <string>

#include "HostBridge.h"
#include "backend/headless/HeadlessBackend.h"

namespace launcher {

class HeadlessDriver {
  public:
    HeadlessDriver(HostBridge& host, ox::HeadlessBackend& backend) : host_(host), backend_(backend) {}

    // Waits (1 s at most) until no host answer is on its way and the Play Games stand-in
    // is idle, so that what a thread does next to the frames is done before it is looked at.
    void settle();
    void frame();  // settle(), the host's queued calls, then one frame of the director's interval
    void frames(long count);

    // [SECTION] Input, queued and delivered at once by the input step (between frames), so it
    // takes effect before the caller goes on
    void down(ox::Vec2 p, int id = 0);
    void move(ox::Vec2 p, int id = 0);
    void up(ox::Vec2 p, int id = 0);
    void cancel(int id = 0);
    void keyReleased(int code);
    void key(int code);      // Pressed, then released
    void enterBackground();  // The app leaves the screen
    void enterForeground();  // and comes back

    // [SECTION] Gestures
    void tap(ox::Vec2 p);                              // Down, one frame, up
    void drag(ox::Vec2 from, ox::Vec2 to, int steps);  // Down, `steps` moves one frame apart, up

    // Renders the current frame at the device's size into a PNG file; false when it cannot be written.
    bool screenshot(const std::string& path);

    [[nodiscard]] HostBridge& host() { return host_; }

  private:
    void deliver();  // The director's input step, run now

    HostBridge& host_;
    ox::HeadlessBackend& backend_;
};

}  // namespace launcher
