// The audio engine over the recording device.
#include <filesystem>
#include <fstream>

#include "EngineFixture.h"

namespace {

using namespace ox;

class AudioTest : public oxtest::EngineTest {};

TEST_F(AudioTest, EffectsAreJournalledUnderTheNameTheGameGave) {
    std::filesystem::create_directories(scratch_.file("sound"));
    // The content is not real audio; what matters here is that the file exists. The second effect
    // below names a file that does not, and it must be journalled all the same.
    std::ofstream(scratch_.file("sound/pop.ogg")) << "sound";
    AudioEngine* audio = AudioEngine::getInstance();
    const unsigned first = audio->playEffect("sound/pop.ogg", false, 1.f, 0.f, 0.5f);
    const unsigned second = audio->playEffect("sound/missing.ogg", true);
    // Each play gets its own id, even when the file is missing.
    EXPECT_NE(first, second);
    const auto effects = backend_.recorder().takeEffects();
    ASSERT_EQ(effects.size(), 2u);
    EXPECT_EQ(effects[0].path, "sound/pop.ogg");
    EXPECT_EQ(effects[0].gain, 0.5f);
    EXPECT_FALSE(effects[0].loop);
    EXPECT_EQ(effects[1].path, "sound/missing.ogg");
    EXPECT_TRUE(effects[1].loop);
    // Taking the journal empties it, so an effect is reported once.
    EXPECT_TRUE(backend_.recorder().takeEffects().empty());

    audio->playBackgroundMusic("sound/pop.ogg", true);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    audio->pauseBackgroundMusic();
    // Paused music counts as not playing; resuming brings it back without a new play call.
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    audio->resumeBackgroundMusic();
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    audio->stopBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
}

TEST_F(AudioTest, WithJournalingOffNothingIsKept) {
    AudioEngine* audio = AudioEngine::getInstance();
    // One effect and one link are left in the journals on purpose, to see whether switching off
    // drops them.
    audio->playEffect("sound/kept.ogg");
    backend_.openURL("https://example.org/kept");
    // Turning it off forgets what was kept, and keeps nothing played or opened meanwhile.
    backend_.setJournaling(false);
    for (int i = 0; i < 100; ++i) audio->playEffect("sound/pop.ogg");
    backend_.openURL("https://example.org/lost");
    EXPECT_TRUE(backend_.recorder().takeEffects().empty());
    EXPECT_TRUE(backend_.takeURLs().empty());

    backend_.setJournaling(true);
    audio->playEffect("sound/after.ogg");
    backend_.openURL("https://example.org/after");
    // Exactly one entry proves that neither the earlier effect nor the hundred played while
    // journaling was off came back.
    const auto effects = backend_.recorder().takeEffects();
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_EQ(effects[0].path, "sound/after.ogg");
    EXPECT_EQ(backend_.takeURLs(), std::vector<std::string>{"https://example.org/after"});
}

TEST_F(AudioTest, ANameResolvesOnceUntilTheSearchPathsChange) {
    std::filesystem::create_directories(scratch_.file("sound"));
    std::filesystem::create_directories(scratch_.file("alt/sound"));
    std::ofstream(scratch_.file("sound/theme.ogg")) << "sound";
    std::ofstream(scratch_.file("alt/sound/theme.ogg")) << "sound";
    AudioEngine* audio = AudioEngine::getInstance();
    // Plays the music and returns the path the device was given, which shows how the engine
    // resolved the name this time.
    const auto playedFrom = [&] {
        audio->playBackgroundMusic("sound/theme.ogg");
        return backend_.recorder().musicFile();
    };
    EXPECT_EQ(playedFrom(), scratch_.file("sound/theme.ogg"));
    // Found once, the file is not looked for again...
    std::filesystem::remove(scratch_.file("sound/theme.ogg"));
    EXPECT_EQ(playedFrom(), scratch_.file("sound/theme.ogg"));
    // ...until the places names resolve in change; then a name not found is passed on.
    FileUtils::getInstance()->setSearchPaths({"alt"});
    // The new path is relative to the assets root, so the name now leads to the copy under alt,
    // which still exists.
    EXPECT_EQ(playedFrom(), scratch_.file("alt/sound/theme.ogg"));
    FileUtils::getInstance()->setSearchPaths({});
    // The root no longer holds the file and alt is not searched any more, so the name arrives as
    // the game gave it.
    EXPECT_EQ(playedFrom(), "sound/theme.ogg");
}

// The browser's journal keeps the last effects played, however many games a page that
// nobody dumps plays; everything is still played.
TEST(JournalingAudio, KeepsOnlyTheLastEffectsAndPlaysThemAll) {
    RecordingAudio device;
    // The journal is limited to 3 entries, while the wrapped device receives every call.
    JournalingAudio audio(device, 3);
    for (int i = 0; i < 1000; ++i)
        audio.playEffectNamed(std::to_string(i) + ".mp3", "/a/x.mp3", false, 1, 0, 0.5f);
    EXPECT_EQ(device.takeEffects().size(), 1000u);
    const auto kept = audio.journal().takeEffects();
    ASSERT_EQ(kept.size(), 3u);
    // Numbers 0 to 999 are played, so the three that remain are 997, 998 and 999, oldest first,
    // under the given name and not the file path.
    EXPECT_EQ(kept[0].path, "997.mp3");
    EXPECT_EQ(kept[2].path, "999.mp3");
    // Without a separate name the path itself is journalled.
    audio.playEffect("sound/next.mp3", false, 1, 0, 0.5f);
    const auto next = audio.journal().takeEffects();
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(next[0].path, "sound/next.mp3");
}

TEST_F(AudioTest, WithoutABackendNothingPlays) {
    director()->setBackend(nullptr);
    // An id of 0 means that nothing was played.
    EXPECT_EQ(AudioEngine::getInstance()->playEffect("sound/pop.ogg"), 0u);
    AudioEngine::getInstance()->playBackgroundMusic("sound/pop.ogg");
    EXPECT_FALSE(AudioEngine::getInstance()->isBackgroundMusicPlaying());
    // The fixture's backend still exists although the director has let go of it, so its recorder
    // can show that no call got through.
    EXPECT_TRUE(backend_.recorder().takeEffects().empty());
}

}  // namespace
