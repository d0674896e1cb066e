// The launcher's command line: what mode to run in and how to set up the engine, the
// host and the settings store before the game starts.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace launcher {

// One --setting KEY=VALUE: an int, or a bool for "true" / "false".
struct SettingValue {
    std::string key;
    std::variant<int, bool> value;
};

// The self-play's player (--player).
enum class SelfPlayerKind { FirstFit, Strong };

struct LauncherOptions {
    bool headless = false;
    std::string scriptPath;  // --script: the scripted mode (needs --headless)
    std::string assetsDir;
    std::string dataDir;
    bool dataDirGiven = false;
    std::optional<std::time_t> startTime;  // --time
    std::string timeZone;                  // --tz; empty: the process's own
    int screenWidth = 1080;
    int screenHeight = 1920;
    bool screenGiven = false;
    std::string language;  // Empty: the host reports the system locale
    std::string country;
    bool noHost = false;
    bool signedIn = false;
    std::vector<SettingValue> settings;
    // --renderer: how the window draws ("auto", "gpu" or "software"); in the scripted
    // mode "gpu" draws the screenshots through the window's GPU path.
    std::string renderer = "auto";
    int games = 0;  // --games: self-play this many games (0: three minutes of simulated play)
    SelfPlayerKind player = SelfPlayerKind::FirstFit;
};

// The start of the scripted mode's clock when --time is not given: 2025-01-01 00:00 UTC.
inline constexpr std::time_t kDefaultScriptedTime = 1735689600;

// The user's data folder, the engine's default writable folder without its trailing '/'.
std::string defaultDataDir();

// Parses one --setting argument; nullopt when it is not KEY=int or KEY=true/false.
std::optional<SettingValue> parseSetting(const std::string& text);

// Parses "WxH" with both sides whole numbers from 1 to 16384.
bool parseScreen(const std::string& text, int& width, int& height);

// Parses argv. On success returns nullopt and fills options; otherwise the exit code to
// leave with (0 after --help, 2 for a bad command line, with one line on stderr).
std::optional<int> parseCommandLine(int argc, char** argv, LauncherOptions& options);

}  // namespace launcher
