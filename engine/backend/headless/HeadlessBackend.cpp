// The deterministic headless runtime.
#include "backend/headless/HeadlessBackend.h"

#include "render/Rasterizer.h"

namespace ox {

unsigned int RecordingAudio::playEffect(const std::string& fullPath, bool loop, float, float, float gain) {
    effects_.push_back({fullPath, gain, loop});
    return nextId_++;
}

unsigned int RecordingAudio::playEffectNamed(const std::string& name, const std::string&, bool loop,
                                             float pitch, float pan, float gain) {
    // The journal keeps the name the game asked for, not where it was found.
    return playEffect(name, loop, pitch, pan, gain);
}

void RecordingAudio::playMusic(const std::string& fullPath, bool) {
    music_ = fullPath;
    musicPlaying_ = true;
}

std::vector<RecordingAudio::Effect> RecordingAudio::takeEffects() {
    std::vector<Effect> taken;
    taken.swap(effects_);
    return taken;
}

HeadlessBackend::HeadlessBackend(Size framePixels) : frame_(framePixels) {}

void HeadlessBackend::pushTouch(TouchPhase phase, int id, Vec2 designPoint) {
    events_.emplace_back([this, phase, id, designPoint](InputSink& sink) {
        if (phase == TouchPhase::Began)
            down_.insert(id);
        else if (phase != TouchPhase::Moved)
            down_.erase(id);
        if (phase == TouchPhase::Began) sink.touchBegan(id, designPoint);
        if (phase == TouchPhase::Moved) sink.touchMoved(id, designPoint);
        if (phase == TouchPhase::Ended) sink.touchEnded(id, designPoint);
        if (phase == TouchPhase::Cancelled) sink.touchCancelled(id);
    });
}

void HeadlessBackend::pushKeyPressed(int code) {
    events_.emplace_back([code](InputSink& sink) { sink.keyPressed(code); });
}

void HeadlessBackend::pushKey(int code) {
    events_.emplace_back([code](InputSink& sink) { sink.keyReleased(code); });
}

void HeadlessBackend::pushBackground() {
    events_.emplace_back([this](InputSink& sink) {
        // As a window leaving the screen: a finger still down never ends on its own.
        const std::set<int> held = std::move(down_);
        down_.clear();
        for (int id : held) sink.touchCancelled(id);
        sink.enterBackground();
    });
}

void HeadlessBackend::pushForeground() {
    events_.emplace_back([](InputSink& sink) { sink.enterForeground(); });
}

void HeadlessBackend::pumpEvents(InputSink& sink) {
    // What a handler pushes while these are delivered waits for the next input step, as a
    // window's events raised during a frame do.
    // A frame without events allocates nothing (a deque allocates as it is made).
    if (events_.empty()) return;
    std::deque<Event> batch;
    batch.swap(events_);
    for (const Event& event : batch) event(sink);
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
