// The SDL2 desktop backend on SDL's off-screen video driver and dummy audio driver:
// the window's frame size, mouse and keys as touches and the Back key, minimising,
// the frame loop, and the mixer's effects and music.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "backend/sdl/SdlBackend.h"
#include "ox/Action.h"
#include "ox/Director.h"
#include "ox/Event.h"
#include "ox/MainThread.h"
#include "ox/Node.h"
#include "ox/Sprite.h"

namespace {

namespace fs = std::filesystem;

// Writes down what the backend reports, one line per event.
class Journal : public ox::InputSink {
  public:
    void touchBegan(int id, ox::Vec2 p) override { add("began", id, p); }
    void touchMoved(int id, ox::Vec2 p) override { add("moved", id, p); }
    void touchEnded(int id, ox::Vec2 p) override { add("ended", id, p); }
    void touchCancelled(int id) override { lines.push_back("cancelled " + std::to_string(id)); }
    void keyPressed(int code) override { lines.push_back("press " + std::to_string(code)); }
    void keyReleased(int code) override { lines.push_back("key " + std::to_string(code)); }
    void enterBackground() override { lines.emplace_back("background"); }
    void enterForeground() override { lines.emplace_back("foreground"); }
    void quit() override { lines.emplace_back("quit"); }
    std::vector<std::string> lines;

  private:
    void add(const char* what, int id, ox::Vec2 p) {
        std::ostringstream os;
        os << what << " " << id << " " << std::lround(p.x) << "," << std::lround(p.y);
        lines.push_back(os.str());
    }
};

void pushMouse(Uint32 type, Uint8 button, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
        e.motion.state = button ? SDL_BUTTON(button) : 0;
    } else {
        e.button.button = button;
        e.button.x = x;
        e.button.y = y;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    }
    SDL_PushEvent(&e);
}

void pushKey(Uint32 type, SDL_Keycode key, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = key;
    e.key.repeat = repeat;
    SDL_PushEvent(&e);
}

void pushKeyUp(SDL_Keycode key) {
    pushKey(SDL_KEYUP, key);
}

void pushWindow(Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    SDL_PushEvent(&e);
}

class SdlBackendTest : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    void SetUp() override {
        ox::Director::reset();
        backend_ = std::make_unique<ox::SdlBackend>("starting");
        ASSERT_TRUE(backend_->isOpen()) << backend_->error();
        director_ = ox::Director::getInstance();
        director_->setBackend(backend_.get());
        ox::GLView* view = ox::GLView::create("Oxbow test view");
        view->setDesignResolutionSize(809, 1439, ox::ResolutionPolicy::FIXED_HEIGHT);
        director_->setOpenGLView(view);
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);  // What the new window said about itself
    }
    void TearDown() override {
        ox::Director::reset();
        backend_.reset();
    }

    std::unique_ptr<ox::SdlBackend> backend_;
    ox::Director* director_ = nullptr;
};

TEST_F(SdlBackendTest, TheSurfaceStaysWhenResizedAndTheMouseMapsThroughTheBars) {
    EXPECT_EQ(backend_->frameSize(), ox::Size(450, 800));
    struct Case {
        int width, height;  // The window, resized
        ox::Letterbox box;  // Where the 450 x 800 frame lies in it
    };
    const Case cases[] = {
        {900, 800, {1.f, 225, 0, 450, 800}},    // Wide: bars left and right
        {450, 1600, {1.f, 0, 400, 450, 800}},   // Tall: bars above and below
        {900, 1600, {2.f, 0, 0, 900, 1600}},    // Larger, same shape
        {1350, 1600, {2.f, 225, 0, 900, 1600}}  // Larger and wider
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        SDL_SetWindowSize(backend_->window(), c.width, c.height);
        EXPECT_EQ(backend_->frameSize(), ox::Size(450, 800)) << "the game keeps its layout";
        EXPECT_NEAR(director_->getVisibleSize().width, 809.4375f, 0.01f);
        const ox::Letterbox box = backend_->letterbox();
        EXPECT_EQ(box.scale, c.box.scale);
        EXPECT_EQ(std::vector<int>({box.x, box.y, box.width, box.height}),
                  std::vector<int>({c.box.x, c.box.y, c.box.width, c.box.height}));
        // The frame's centre and its top left corner, and a point in a bar (beyond the left edge).
        pushMouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, c.width / 2, c.height / 2);
        pushMouse(SDL_MOUSEMOTION, SDL_BUTTON_LEFT, box.x, box.y);
        pushMouse(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, box.x - 10, c.height / 2);
        Journal journal;
        backend_->pumpEvents(journal);
        const int beyond = int(std::lround(-10.f / box.scale * 1439.f / 800.f));
        EXPECT_EQ(journal.lines, (std::vector<std::string>{"began 0 405,720", "moved 0 0,1439",
                                                           "ended 0 " + std::to_string(beyond) + ",720"}));
    }
}

TEST_F(SdlBackendTest, MouseKeysAndWindowBecomeTouchesBackAndLifeCycle) {
    // 450 x 800 pixels show 809.4 x 1439 design points: one pixel is 1.79875 points.
    pushMouse(SDL_MOUSEMOTION, 0, 10, 10);                   // Not held: no touch
    pushMouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 5, 5);  // Only the left button touches
    pushMouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 225, 400);
    pushMouse(SDL_MOUSEMOTION, SDL_BUTTON_LEFT, 225, 200);
    pushMouse(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 0, 800);
    pushMouse(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 0, 800);  // A second release ends nothing
    pushKeyUp(SDLK_ESCAPE);
    pushKeyUp(SDLK_BACKSPACE);
    // A held key repeats its press; keys the game does not know say nothing.
    pushKey(SDL_KEYDOWN, SDLK_RIGHT);
    pushKey(SDL_KEYDOWN, SDLK_RIGHT, 1);
    pushKeyUp(SDLK_RIGHT);
    pushKey(SDL_KEYDOWN, SDLK_KP_ENTER);
    pushKey(SDL_KEYDOWN, SDLK_z);
    pushKeyUp(SDLK_z);
    // Minimised while a touch is held: the touch is cancelled, then the game goes to the background.
    pushMouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 100);
    pushWindow(SDL_WINDOWEVENT_MINIMIZED);
    pushWindow(SDL_WINDOWEVENT_MINIMIZED);
    pushWindow(SDL_WINDOWEVENT_RESTORED);
    pushWindow(SDL_WINDOWEVENT_RESTORED);
    // The focus lost while a touch is held: the touch is cancelled, then the handler hears of it.
    pushMouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 100);
    pushWindow(SDL_WINDOWEVENT_FOCUS_LOST);
    pushMouse(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 100, 100);  // Ends nothing: the touch is gone
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);

    Journal journal;
    backend_->setFocusLostHandler([&journal] { journal.lines.emplace_back("focus lost"); });
    backend_->pumpEvents(journal);
    const std::vector<std::string> expected = {
        "began 0 405,720",
        "moved 0 405,1079",
        "ended 0 0,0",
        "key 6",
        "key 6",
        "press 21",
        "press 21",
        "key 21",
        "press 25",
        "began 0 180,1259",
        "cancelled 0",
        "background",
        "foreground",
        "began 0 180,1259",
        "cancelled 0",
        "focus lost",
        "quit",
    };
    EXPECT_EQ(journal.lines, expected);
}

// Pushes a quit after ms milliseconds, unless the loop ended before (then at once): what
// ends a window loop that never wakes for what a test waits for.
class QuitLater {
  public:
    explicit QuitLater(int ms)
        : thread_([this, ms] {
              std::unique_lock lock(mutex_);
              wake_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return done_; });
              SDL_Event quit{};
              quit.type = SDL_QUIT;
              SDL_PushEvent(&quit);
          }) {}
    ~QuitLater() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    QuitLater(const QuitLater&) = delete;
    QuitLater& operator=(const QuitLater&) = delete;

  private:
    std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false;
    std::thread thread_;
};

// A virtual controller with the game controller's buttons and axes, in their own order,
// plugged in after the window opened; unplugged when it goes.
class VirtualController {
  public:
    VirtualController() {
        // The off-screen window never has the focus, without which SDL drops a controller's input.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        index_ = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                           SDL_CONTROLLER_BUTTON_MAX, 0);
        if (index_ >= 0) stick_ = SDL_JoystickOpen(index_);
    }
    ~VirtualController() {
        if (stick_) SDL_JoystickClose(stick_);
        if (index_ >= 0) SDL_JoystickDetachVirtual(index_);
    }
    VirtualController(const VirtualController&) = delete;
    VirtualController& operator=(const VirtualController&) = delete;
    [[nodiscard]] bool plugged() const { return stick_ != nullptr; }
    // The new state only: whoever reads the controller next sees it.
    void setButton(int button, bool down) { SDL_JoystickSetVirtualButton(stick_, button, down ? 1 : 0); }
    void setAxis(int axis, Sint16 value) { SDL_JoystickSetVirtualAxis(stick_, axis, value); }

  private:
    int index_ = -1;
    SDL_Joystick* stick_ = nullptr;
};

TEST_F(SdlBackendTest, AControllersButtonsStickAndTriggersBecomeKeys) {
    // SDL reads no controller on its own here: each state reaches the game only because the
    // backend's event pump reads the controller it opened.
    VirtualController pad;
    ASSERT_TRUE(pad.plugged()) << SDL_GetError();
    Journal journal;
    backend_->pumpEvents(journal);  // The backend opens the controller it is told of
    EXPECT_EQ(backend_->controllersDue(), ox::SdlBackend::kControllerReadMs);
    const auto press = [&](int button) {
        pad.setButton(button, true);
        backend_->pumpEvents(journal);
        pad.setButton(button, false);
        backend_->pumpEvents(journal);
    };
    const auto tilt = [&](int axis, Sint16 value) {
        pad.setAxis(axis, value);
        backend_->pumpEvents(journal);
    };
    journal.lines.clear();
    press(SDL_CONTROLLER_BUTTON_A);
    press(SDL_CONTROLLER_BUTTON_B);  // The Back key
    press(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
    press(SDL_CONTROLLER_BUTTON_DPAD_UP);
    // The stick counts past half way and lets go below a quarter; between, nothing changes.
    tilt(SDL_CONTROLLER_AXIS_LEFTX, 20000);
    tilt(SDL_CONTROLLER_AXIS_LEFTX, 12000);
    tilt(SDL_CONTROLLER_AXIS_LEFTX, -20000);
    tilt(SDL_CONTROLLER_AXIS_LEFTX, 0);
    tilt(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    tilt(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);  // A virtual trigger at rest: its lowest raw value
    const std::vector<std::string> expected = {
        "press 60", "key 60",   "press 6", "key 6",    "press 65", "key 65",   "press 70",
        "key 70",   "press 69", "key 69",  "press 68", "key 68",   "press 67", "key 67",
    };
    EXPECT_EQ(journal.lines, expected);
}

TEST_F(SdlBackendTest, AControllerWakesAWindowAtRest) {
    ox::Scene* scene = ox::Scene::create();
    director_->runWithScene(scene);
    std::vector<ox::KeyCode> pressed;
    auto* keys = ox::EventListenerKeyboard::create();
    keys->onKeyPressed = [&pressed](ox::KeyCode code, ox::Event*) {
        pressed.push_back(code);
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    };
    director_->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, scene);
    VirtualController pad;
    ASSERT_TRUE(pad.plugged()) << SDL_GetError();
    // The button goes down once the loop has long been at rest, with nothing else to wake
    // it; should the loop never read it, a quit ends the test after two seconds.
    std::thread player([&pad] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        pad.setButton(SDL_CONTROLLER_BUTTON_A, true);
    });
    const auto start = std::chrono::steady_clock::now();
    {
        QuitLater guard(2000);
        EXPECT_EQ(ox::runWindowLoop(*backend_, *director_), 0);
    }
    const auto waited = std::chrono::steady_clock::now() - start;
    player.join();
    EXPECT_EQ(pressed, std::vector<ox::KeyCode>{ox::KeyCode::PAD_A});
    EXPECT_LT(waited, std::chrono::milliseconds(1500)) << "the press woke the loop, not the quit";
    // At rest: the frames of the first few milliseconds, the one the press woke and the one
    // that saw the quit; not one frame every 16 ms.
    EXPECT_LE(director_->getTotalFrames(), 8u);
}

// Records the frame times the loop hands to the game and ends the loop after a few frames.
class FrameProbe : public ox::Node {
  public:
    static FrameProbe* create() {
        auto* probe = new FrameProbe();
        probe->init();
        probe->autorelease();
        return probe;
    }
    void update(float dt) override {
        times.push_back(dt);
        if (times.size() == 2) SDL_Delay(300);  // A stall before the third frame
        if (times.size() == 4) {
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
        }
    }
    std::vector<float> times;
};

TEST_F(SdlBackendTest, WindowLoopKeepsTheWindowsTitleAndRunsUntilQuitWithCappedFrameTimes) {
    ox::Scene* scene = ox::Scene::create();
    ox::RefPtr<FrameProbe> probe = FrameProbe::create();
    scene->addChild(probe.get());
    director_->runWithScene(scene);
    probe->scheduleUpdate();
    probe->runAction(ox::RepeatForever::create(ox::DelayTime::create(1.f)));  // Frames keep coming

    EXPECT_EQ(ox::runWindowLoop(*backend_, *director_), 0);
    EXPECT_STREQ(SDL_GetWindowTitle(backend_->window()), "starting") << "the view's name is the game's own";
    ASSERT_EQ(probe->times.size(), 5u);  // The frame that saw the quit still ran
    EXPECT_FLOAT_EQ(probe->times[2], 0.1f) << "the stall is capped";
    // The loop keeps the frame interval (about 1/60 s) between frames.
    EXPECT_GT(probe->times[1], 0.012f);
}

TEST_F(SdlBackendTest, AWindowAtRestRunsNoFrameUntilAPostWakesIt) {
    director_->runWithScene(ox::Scene::create());
    // While an answer is awaited the loop keeps its frames, at rest or not.
    int frames = 0;
    EXPECT_EQ(ox::runWindowLoop(
                  *backend_, *director_, [&frames] { return ++frames < 20; }, [] { return true; }),
              0);
    EXPECT_EQ(director_->getTotalFrames(), 19u);

    bool ran = false;
    std::thread poster([&ran] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        ox::MainThread::post([&ran] {
            ran = true;
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
        });
    });
    EXPECT_EQ(ox::runWindowLoop(*backend_, *director_), 0);
    poster.join();
    EXPECT_TRUE(ran);
    // About 24 frames in 400 ms at 60 a second; at rest only the one the post woke and the
    // one that saw the quit.
    EXPECT_LE(director_->getTotalFrames(), 19u + 3u);
}

TEST_F(SdlBackendTest, AWindowClosedAtRestEndsItsLoop) {
    director_->runWithScene(ox::Scene::create());
    // The close comes once the loop rests; should the loop rest on, a second one after
    // two seconds ends the test.
    std::thread closer([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    });
    const auto start = std::chrono::steady_clock::now();
    {
        QuitLater guard(2000);
        EXPECT_EQ(ox::runWindowLoop(*backend_, *director_), 0);
    }
    const auto waited = std::chrono::steady_clock::now() - start;
    closer.join();
    EXPECT_LT(waited, std::chrono::milliseconds(1500)) << "the loop went back to rest after the close";
}

TEST_F(SdlBackendTest, WindowLoopStopsWhenTheFrameHookSaysSo) {
    director_->runWithScene(ox::Scene::create());
    int calls = 0;
    EXPECT_EQ(ox::runWindowLoop(*backend_, *director_, [&calls] { return ++calls < 3; }), 0);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(director_->getTotalFrames(), 2u) << "no frame runs after the hook said stop";
}

// The colour of a window pixel (x, y from the top left) as the software window holds it.
ox::Color4B windowPixel(SDL_Window* window, int x, int y) {
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    Uint8 r = 0, g = 0, b = 0;
    const auto* row = static_cast<const Uint8*>(surface->pixels) + size_t(y) * size_t(surface->pitch);
    Uint32 value = 0;
    std::memcpy(&value, row + size_t(x) * surface->format->BytesPerPixel, surface->format->BytesPerPixel);
    SDL_GetRGB(value, surface->format, &r, &g, &b);
    return {r, g, b, 255};
}

TEST_F(SdlBackendTest, AnUnchangedFrameIsNotShownAndAChangeRedrawsItsRegion) {
    for (const ox::WindowRenderer kind : {ox::WindowRenderer::Gpu, ox::WindowRenderer::Software}) {
        SCOPED_TRACE(kind == ox::WindowRenderer::Gpu ? "gpu" : "software");
        ox::Director::reset();
        backend_ = std::make_unique<ox::SdlBackend>("resting", 450, 800, kind);
        ASSERT_TRUE(backend_->isOpen()) << backend_->error();
        director_ = ox::Director::getInstance();
        director_->setBackend(backend_.get());
        ox::GLView* view = ox::GLView::create("resting");
        view->setDesignResolutionSize(450, 800, ox::ResolutionPolicy::FIXED_HEIGHT);
        director_->setOpenGLView(view);
        director_->setClearColor({0.f, 0.f, 1.f, 1.f});
        ox::Scene* scene = ox::Scene::create();
        director_->runWithScene(scene);
        ox::LayerColor* left = ox::LayerColor::create({255, 0, 0, 255}, 100, 100);
        ox::LayerColor* right = ox::LayerColor::create({0, 255, 0, 255}, 100, 100);
        right->setPosition(300, 0);
        scene->addChild(left);
        scene->addChild(right);

        director_->mainLoop(1.f / 60.f);
        EXPECT_TRUE(backend_->lastFrameShown()) << "the first frame";
        director_->mainLoop(1.f / 60.f);
        director_->mainLoop(1.f / 60.f);
        EXPECT_FALSE(backend_->lastFrameShown()) << "nothing changed";
        EXPECT_EQ(backend_->framesShown(), 1u);

        left->setColor({255, 255, 0});
        director_->mainLoop(1.f / 60.f);
        EXPECT_TRUE(backend_->lastFrameShown()) << "a colour changed";
        EXPECT_EQ(backend_->framesShown(), 2u);
        if (kind == ox::WindowRenderer::Software) {
            // Rows from the top: the layers lie at the bottom of the window.
            EXPECT_EQ(windowPixel(backend_->window(), 50, 750), ox::Color4B(255, 255, 0, 255));
            EXPECT_EQ(windowPixel(backend_->window(), 350, 750), ox::Color4B(0, 255, 0, 255));
            EXPECT_EQ(windowPixel(backend_->window(), 200, 400), ox::Color4B(0, 0, 255, 255));
        }
    }
}

// [SECTION] Audio

// A short mono 16-bit WAV of silence.
std::string writeWav(const fs::path& path, int samples) {
    auto put32 = [](std::ofstream& o, uint32_t v) { o.write(reinterpret_cast<const char*>(&v), 4); };
    auto put16 = [](std::ofstream& o, uint16_t v) { o.write(reinterpret_cast<const char*>(&v), 2); };
    std::ofstream o(path, std::ios::binary);
    o.write("RIFF", 4);
    put32(o, uint32_t(36 + samples * 2));
    o.write("WAVEfmt ", 8);
    put32(o, 16);
    put16(o, 1);
    put16(o, 1);
    put32(o, 22050);
    put32(o, 44100);
    put16(o, 2);
    put16(o, 16);
    o.write("data", 4);
    put32(o, uint32_t(samples * 2));
    const std::vector<char> silence(size_t(samples) * 2, 0);
    o.write(silence.data(), std::streamsize(silence.size()));
    return path.string();
}

class SdlAudioTest : public testing::Test {
  protected:
    // The mixer marks a paused channel with SDL's tick count, and a count of 0 reads as
    // "not paused": keep SDL's clock running from before the first test, past its first
    // millisecond.
    static void SetUpTestSuite() {
        SDL_InitSubSystem(SDL_INIT_TIMER);
        while (SDL_GetTicks64() == 0) SDL_Delay(1);
    }
    static void TearDownTestSuite() { SDL_QuitSubSystem(SDL_INIT_TIMER); }
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("sdl_audio_test_" + std::to_string(getpid()));
        fs::create_directories(dir_);
        sound_ = writeWav(dir_ / "tick.wav", 22050);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
    std::string sound_;
};

int playingChannel() {
    for (int ch = 0; ch < Mix_AllocateChannels(-1); ++ch) {
        if (Mix_Playing(ch)) return ch;
    }
    return -1;
}

TEST_F(SdlAudioTest, EffectsFollowTheirIdsGainAndVolume) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ox::SdlAudio audio;
    ASSERT_TRUE(audio.hasDevice());
    audio.setEffectsVolume(0.5f);
    const unsigned int id = audio.playEffect(sound_, true, 1.f, 0.f, 0.5f);
    const int ch = playingChannel();
    ASSERT_GE(ch, 0);
    EXPECT_EQ(Mix_Volume(ch, -1), MIX_MAX_VOLUME / 4);
    audio.setEffectsVolume(1.f);
    EXPECT_EQ(Mix_Volume(ch, -1), MIX_MAX_VOLUME / 2);

    audio.pauseEffect(id);
    EXPECT_EQ(Mix_Paused(ch), 1);
    audio.resumeEffect(id);
    EXPECT_EQ(Mix_Paused(ch), 0);
    audio.stopEffect(id + 1);  // Nobody's id
    EXPECT_EQ(Mix_Playing(-1), 1);
    audio.stopEffect(id);
    EXPECT_EQ(Mix_Playing(-1), 0);

    const unsigned int again = audio.playEffect(sound_, true, 1.f, 0.f, 1.f);
    EXPECT_NE(again, id);
    audio.stopEffect(id);  // The old id does not stop the new sound on a reused channel
    EXPECT_EQ(Mix_Playing(-1), 1);
    audio.stopAllEffects();
    EXPECT_EQ(Mix_Playing(-1), 0);
}

TEST_F(SdlAudioTest, MusicPlaysPausesAndStops) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ox::SdlAudio audio;
    ASSERT_TRUE(audio.hasDevice());
    audio.resumeMusic();  // Nothing to resume
    EXPECT_FALSE(audio.isMusicPlaying());
    audio.playMusic(sound_, true);
    EXPECT_TRUE(audio.isMusicPlaying());
    audio.pauseMusic();
    EXPECT_FALSE(audio.isMusicPlaying());
    audio.resumeMusic();
    EXPECT_TRUE(audio.isMusicPlaying());
    audio.stopMusic();
    EXPECT_FALSE(audio.isMusicPlaying());
    audio.playMusic((dir_ / "missing.mp3").string(), true);
    EXPECT_FALSE(audio.isMusicPlaying());
}

TEST_F(SdlAudioTest, ASilentDeviceIsLetGoAndTheNextSoundOpensItAgain) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ox::SdlAudio audio(50);
    ASSERT_TRUE(audio.hasDevice());
    audio.playEffect(sound_, true, 1.f, 0.f, 0.5f);
    EXPECT_GT(audio.settle(), 0) << "something sounds: looked at again later";
    SDL_Delay(80);
    EXPECT_GT(audio.settle(), 0);
    EXPECT_FALSE(audio.asleep());

    audio.stopAllEffects();
    const int due = audio.settle();
    EXPECT_GT(due, 0);
    EXPECT_LE(due, 50);
    SDL_Delay(80);
    EXPECT_EQ(audio.settle(), -1);
    ASSERT_TRUE(audio.asleep());
    int frequency = 0;
    EXPECT_EQ(Mix_QuerySpec(&frequency, nullptr, nullptr), 0) << "the device is closed";
    // Asleep, the device takes everything but a sound as before, and gives nothing away.
    audio.stopAllEffects();
    audio.setEffectsVolume(0.5f);
    audio.stopEffect(1);
    EXPECT_FALSE(audio.isMusicPlaying());

    const unsigned int id = audio.playEffect(sound_, true, 1.f, 0.f, 0.5f);
    EXPECT_FALSE(audio.asleep());
    const int ch = playingChannel();
    ASSERT_GE(ch, 0) << "the effect loaded before plays on the device opened again";
    EXPECT_EQ(Mix_Volume(ch, -1), MIX_MAX_VOLUME / 4);
    audio.stopEffect(id);
    EXPECT_EQ(Mix_Playing(-1), 0);

    // A tune keeps the device: closing it would lose where the tune was.
    audio.playMusic(sound_, true);
    audio.pauseMusic();
    audio.settle();
    SDL_Delay(80);
    EXPECT_GT(audio.settle(), 0);
    EXPECT_FALSE(audio.asleep());
}

TEST_F(SdlAudioTest, NoDevicePlaysSilentlyAndSaysSoOnce) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    testing::internal::CaptureStderr();
    ox::SdlAudio audio;
    const unsigned int a = audio.playEffect(sound_, false, 1.f, 0.f, 1.f);
    const unsigned int b = audio.playEffect(sound_, false, 1.f, 0.f, 1.f);
    audio.playMusic(sound_, true);
    const std::string said = testing::internal::GetCapturedStderr();
    setenv("SDL_AUDIODRIVER", "dummy", 1);

    EXPECT_FALSE(audio.hasDevice());
    EXPECT_NE(a, b);
    EXPECT_TRUE(audio.isMusicPlaying()) << "the game still sees its music as playing";
    const std::string note = "playing silently";
    ASSERT_NE(said.find(note), std::string::npos) << said;
    EXPECT_EQ(said.find(note, said.find(note) + 1), std::string::npos) << said;
}

}  // namespace
