// The deterministic headless runtime.
#include "backend/headless/HeadlessBackend.h"

#include <iterator>

#include "render/Rasterizer.h"

namespace ox {

// An id is handed out whether or not the effect is journaled, so the ids a game sees don't depend
// on the journal's settings.
unsigned int RecordingAudio::playEffect(const std::string& fullPath, bool loop, float, float, float gain) {
    // The test for a limit of 0 also protects the next line: with nothing kept, 0 >= 0 would hold
    // and pop_front would run on an empty deque, which is undefined.
    if (journaling_ && kept_ > 0) {
        // Dropping before adding keeps the size within the limit: with a limit of 2, playing A, B,
        // C leaves B and C.
        if (effects_.size() >= kept_) effects_.pop_front();
        effects_.push_back({fullPath, gain, loop});
    }
    return nextId_++;
}

unsigned int RecordingAudio::playEffectNamed(const std::string& name, const std::string&, bool loop,
                                             float pitch, float pan, float gain) {
    // The journal keeps the name the game asked for, not where it was found.
    return playEffect(name, loop, pitch, pan, gain);
}

// Recorded even with journaling off. The path outlives pauseMusic, which clears only the flag, and
// resumeMusic sets the flag again only when a path is there.
void RecordingAudio::playMusic(const std::string& fullPath, bool) {
    music_ = fullPath;
    musicPlaying_ = true;
}

std::vector<RecordingAudio::Effect> RecordingAudio::takeEffects() {
    std::vector<Effect> taken(std::make_move_iterator(effects_.begin()),
                              std::make_move_iterator(effects_.end()));
    // The moved-from entries are still in the deque; without this swap the next call would return
    // them again.
    std::deque<Effect>().swap(effects_);
    return taken;
}

void RecordingAudio::setJournaling(bool on) {
    journaling_ = on;
    // Also discards effects already kept, so take them before turning journaling off.
    if (!on) std::deque<Effect>().swap(effects_);
}

unsigned int JournalingAudio::playEffect(const std::string& fullPath, bool loop, float pitch, float pan,
                                         float gain) {
    // The journal's own id is dropped. Callers get the device's id, because pauseEffect,
    // resumeEffect and stopEffect go to the device alone.
    journal_.playEffect(fullPath, loop, pitch, pan, gain);
    return device_.playEffect(fullPath, loop, pitch, pan, gain);
}

unsigned int JournalingAudio::playEffectNamed(const std::string& name, const std::string& fullPath, bool loop,
                                              float pitch, float pan, float gain) {
    journal_.playEffectNamed(name, fullPath, loop, pitch, pan, gain);
    return device_.playEffect(fullPath, loop, pitch, pan, gain);
}

void JournalingAudio::playMusic(const std::string& fullPath, bool loop) {
    journal_.playMusic(fullPath, loop);
    device_.playMusic(fullPath, loop);
}

void JournalingAudio::stopMusic() {
    journal_.stopMusic();
    device_.stopMusic();
}

void JournalingAudio::pauseMusic() {
    journal_.pauseMusic();
    device_.pauseMusic();
}

void JournalingAudio::resumeMusic() {
    journal_.resumeMusic();
    device_.resumeMusic();
}

HeadlessBackend::HeadlessBackend(Size framePixels) : frame_(framePixels) {}

void HeadlessBackend::setJournaling(bool on) {
    journaling_ = on;
    audio_.setJournaling(on);
    if (!on) std::vector<std::string>().swap(urls_);
}

void HeadlessBackend::openURL(const std::string& url) {
    if (journaling_) urls_.push_back(url);
}

void HeadlessBackend::pushTouch(TouchPhase phase, int id, Vec2 designPoint) {
    events_.push_back({Event::Kind::Touch, phase, id, designPoint});
}

void HeadlessBackend::pushKeyPressed(int code) {
    // The code travels in the id field; the phase is only a filler that deliver reads for touches
    // alone.
    events_.push_back({Event::Kind::KeyPressed, TouchPhase::Began, code, {}});
}

void HeadlessBackend::pushKey(int code) {
    events_.push_back({Event::Kind::Key, TouchPhase::Began, code, {}});
}

void HeadlessBackend::pushBackground() {
    events_.push_back({Event::Kind::Background, TouchPhase::Began, 0, {}});
}

void HeadlessBackend::pushForeground() {
    events_.push_back({Event::Kind::Foreground, TouchPhase::Began, 0, {}});
}

void HeadlessBackend::deliver(const Event& event, InputSink& sink) {
    switch (event.kind) {
        case Event::Kind::Touch:
            // A repeated Began adds nothing to the set, and a Moved leaves it alone, but the sink
            // is told of both. After Began 1, Began 2 and Ended 1, a Background cancels only touch
            // 2.
            if (event.phase == TouchPhase::Began)
                down_.insert(event.id);
            else if (event.phase != TouchPhase::Moved)
                down_.erase(event.id);
            if (event.phase == TouchPhase::Began) sink.touchBegan(event.id, event.point);
            if (event.phase == TouchPhase::Moved) sink.touchMoved(event.id, event.point);
            if (event.phase == TouchPhase::Ended) sink.touchEnded(event.id, event.point);
            if (event.phase == TouchPhase::Cancelled) sink.touchCancelled(event.id);
            break;
        case Event::Kind::KeyPressed:
            sink.keyPressed(event.id);
            break;
        case Event::Kind::Key:
            sink.keyReleased(event.id);
            break;
        case Event::Kind::Background: {
            // As a window leaving the screen: a finger still down never ends on its own.
            const std::set<int> held = std::move(down_);
            // A moved-from set has no guaranteed contents, so it is emptied explicitly; otherwise
            // a later Background could cancel the same touches twice.
            down_.clear();
            // Cancels go out in ascending id order, before the sink hears of the background.
            for (int id : held) sink.touchCancelled(id);
            sink.enterBackground();
            break;
        }
        case Event::Kind::Foreground:
            sink.enterForeground();
            break;
    }
}

void HeadlessBackend::pumpEvents(InputSink& sink) {
    // What a handler pushes while these are delivered waits for the next input step, as a
    // window's events raised during a frame do. Both lists keep their buffers, so input
    // allocates nothing once they have grown.
    if (events_.empty()) return;
    std::vector<Event> batch = std::move(delivering_);
    // The queue receives the spare buffer, which must be empty here or old events would be queued
    // again. Handlers then push into a different vector from the one being iterated, so growth
    // can't invalidate the loop.
    batch.swap(events_);
    for (const Event& event : batch) deliver(event, sink);
    batch.clear();
    delivering_ = std::move(batch);
}

bool HeadlessBackend::measureImage(const std::string& fullPath, int& width, int& height) {
    return render::measurePng(fullPath, width, height);
}

bool HeadlessBackend::loadImage(const std::string& fullPath, Image& out) {
    return render::decodePng(fullPath, out);
}

bool HeadlessBackend::saveImage(const std::string& fullPath, const Image& image, bool withAlpha) {
    return render::encodePng(fullPath, image, withAlpha);
}

Size HeadlessBackend::measureText(const std::string& fontFile, float fontSize, const std::string& text) {
    return render::measureText(fontFile, fontSize, text);
}

bool HeadlessBackend::renderOffscreen(const DrawList& list, const Color4F& clear, const Size& designSize,
                                      int width, int height, Image& out) {
    // Refused before rasterizing, so out is left untouched.
    if (width <= 0 || height <= 0) return false;
    render::rasterize(list, clear, designSize, width, height, out);
    return out.width == width && out.height == height;
}

std::vector<std::string> HeadlessBackend::takeURLs() {
    std::vector<std::string> taken;
    taken.swap(urls_);
    return taken;
}

}  // namespace ox
