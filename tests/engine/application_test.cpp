// The application object and link opening.
#include "EngineFixture.h"

namespace {

using namespace ox;

struct App : Application {
    bool applicationDidFinishLaunching() override { return true; }
};

class ApplicationTest : public oxtest::EngineTest {
  protected:
    void TearDown() override {
        // The hook belongs to the class, not to one application object, and the test's hook refers
        // to a local vector. Clearing it here keeps it from reaching the next test.
        Application::setURLOpener({});
        EngineTest::TearDown();
    }
};

TEST_F(ApplicationTest, RegistersItselfAndOpensLinksThroughTheHookOrTheBackend) {
    EXPECT_EQ(Application::getInstance(), nullptr);
    {
        App app;
        EXPECT_EQ(Application::getInstance(), &app);
        EXPECT_TRUE(app.openURL("https://example.org/a"));
        // Taking the list also empties it, so the later check sees just what was opened since.
        EXPECT_EQ(backend_.takeURLs(), (std::vector<std::string>{"https://example.org/a"}));

        std::vector<std::string> hooked;
        Application::setURLOpener([&](const std::string& url) { hooked.push_back(url); });
        EXPECT_TRUE(app.openURL("https://example.org/b"));
        EXPECT_EQ(hooked, (std::vector<std::string>{"https://example.org/b"}));
        // A hook replaces the backend; the link must not be opened twice.
        EXPECT_TRUE(backend_.takeURLs().empty());

        Application::setURLOpener({});
        director()->setBackend(nullptr);
        EXPECT_FALSE(app.openURL("https://example.org/c")) << "nowhere to open it";
    }
    // Leaving the block destroyed the application, which must also have unregistered itself.
    EXPECT_EQ(Application::getInstance(), nullptr);
}

}  // namespace
