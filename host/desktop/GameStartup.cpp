#include "GameStartup.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <system_error>

#include "AppLaunch.h"
#include "AssetCheck.h"
#include "gpg/standin.h"
#include "ox/Clock.h"
#include "ox/Director.h"
#include "ox/DurableFile.h"
#include "ox/FileUtils.h"
#include "ox/MainThread.h"
#include "ox/Settings.h"

namespace launcher {

namespace {

// The file in the data folder whose lock a run holds.
constexpr const char* kDataFolderLock = "running.lock";
// The game in progress, kept beside the stores.
constexpr const char* kGameInProgress = "game.json";

// Values given on the command line, written as if an earlier run had stored them.
bool applySettings(const std::vector<SettingValue>& settings) {
    auto* store = ox::Settings::getInstance();
    for (const auto& setting : settings) {
        if (const int* number = std::get_if<int>(&setting.value))
            store->setIntegerForKey(setting.key, *number);
        else
            store->setBoolForKey(setting.key, std::get<bool>(setting.value));
    }
    if (settings.empty() || store->flush()) return true;
    std::cerr << "blocks: cannot write the settings store " << store->filePath() << "\n";
    return false;
}

// One run per data folder: a second one would write its own progress over the first's.
bool lockDataFolder(const std::string& folder) {
    std::string error;
    switch (ox::durable::lockFolder(folder, kDataFolderLock, error)) {
        case ox::durable::FolderLock::Held:
        case ox::durable::FolderLock::Unwritable:  // No run can keep anything there; the stores say so
            return true;
        case ox::durable::FolderLock::Busy:
            std::cerr << "blocks: the game is already running with the data folder " << folder << "\n";
            return false;
        case ox::durable::FolderLock::Failed:
            break;
    }
    std::cerr << "blocks: cannot lock the data folder (" << error << ")\n";
    return false;
}

}  // namespace

bool startGame(const LauncherOptions& options, ox::Backend& backend, HostBridge& host,
               const StartupPlan& plan) {
    // Without these the game would sit on its title or deal empty pieces, saying nothing.
    if (const auto problem = findUnusableAsset(options.assetsDir)) {
        std::cerr << "blocks: the assets in " << options.assetsDir << " cannot be played: " << *problem
                  << "\n";
        return false;
    }
    std::error_code error;
    std::filesystem::create_directories(options.dataDir, error);
    if (error) {
        std::cerr << "blocks: cannot create the data folder " << options.dataDir << ": " << error.message()
                  << "\n";
        return false;
    }

    if (!lockDataFolder(options.dataDir)) return false;

    ox::Director::getInstance()->setBackend(&backend);
    auto* files = ox::FileUtils::getInstance();
    files->setAssetsRoot(options.assetsDir);
    files->setWritablePath(options.dataDir);
    // A kept file that cannot be read (no permission) may hold sound progress: the run
    // stops, with the file as it was, rather than start a new player over it.
    if (!ox::Settings::getInstance()->open(options.dataDir)) return false;
    if (!gpg::standin::setStoreFolder(options.dataDir)) return false;
    if (!ox::durable::readable((std::filesystem::path(options.dataDir) / kGameInProgress).string()))
        return false;
    if (!applySettings(options.settings)) return false;

    if (!options.timeZone.empty()) {
        setenv("TZ", options.timeZone.c_str(), 1);
        tzset();
    }
    if (plan.simulatedClock) ox::Clock::simulate(plan.clockStart);
    ox::MainThread::markCurrentThread();
    gpg::standin::setSignInSucceeds(options.signedIn);

    if (!options.noHost && !host.startJava(options.language, options.country, plan.scripted)) return false;
    if (!host.startLibrary()) return false;
    return launchApplication();
}

bool finishGame() {
    const bool saved = ox::Settings::getInstance()->flush();
    gpg::standin::waitIdle();
    return saved && !gpg::standin::lastSaveFailed();
}

}  // namespace launcher
