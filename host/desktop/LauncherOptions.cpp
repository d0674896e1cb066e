/*
 * Turns the command line into LauncherOptions with CLI11, then makes the checks that the parser
 * was not given and fills in defaults. parseCommandLine returns nullopt when the launcher may go
 * on, otherwise the exit status: 0 after help or version, 2 after a bad command line, which is
 * reported on stderr. Options bound directly are written during the parse, while the screen,
 * settings, time and player go through locals and are converted afterwards, so options may be
 * partly filled when a status is returned.
 */
#include "LauncherOptions.h"

#include <CLI/CLI.hpp>

#include <filesystem>
#include <iostream>

#include "HelpText.h"
#include "InstallPaths.h"
#include "TextNumbers.h"
#include "ox/FileUtils.h"

namespace launcher {

std::string defaultDataDir() {
    std::string folder = ox::FileUtils::defaultWritablePath();
    // Needs a path that is not empty, as pop_back on an empty string is undefined.
    folder.pop_back();  // The trailing '/'
    return folder;
}

// Splits at the first '=', so a further '=' stays in the value. An empty key is refused, and true
// and false are matched exactly, in lower case, before a number is tried.
std::optional<SettingValue> parseSetting(const std::string& text) {
    const auto eq = text.find('=');
    if (eq == std::string::npos || eq == 0) return std::nullopt;
    SettingValue setting{text.substr(0, eq), 0};
    const std::string value = text.substr(eq + 1);
    int number = 0;
    if (value == "true" || value == "false") {
        setting.value = value == "true";
    } else if (parseWhole(value, number)) {
        setting.value = number;
    } else {
        return std::nullopt;
    }
    return setting;
}

// Both sides must lie in 1 to 16384. The outputs are written only after every check, so a refused
// text leaves the caller's width and height as they were.
bool parseScreen(const std::string& text, int& width, int& height) {
    const auto x = text.find('x');
    if (x == std::string::npos) return false;
    int w = 0;
    int h = 0;
    if (!parseWhole(std::string_view(text).substr(0, x), w) ||
        !parseWhole(std::string_view(text).substr(x + 1), h))
        return false;
    constexpr int kLargest = 16384;
    if (w < 1 || h < 1 || w > kLargest || h > kLargest) return false;
    width = w;
    height = h;
    return true;
}

namespace {

// Whether text is well-formed UTF-8: no stray or missing continuation bytes, no overlong
// forms, no surrogates, nothing beyond U+10FFFF.
bool isUtf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
        const unsigned lead = byte(i);
        // The top bits of the lead byte give the sequence length: 0xC3 >> 5 is 6, so two bytes. A
        // stray continuation byte such as 0x80 matches no pattern and gets 0.
        const size_t length = lead < 0x80           ? 1
                              : (lead >> 5) == 0x6  ? 2
                              : (lead >> 4) == 0xE  ? 3
                              : (lead >> 3) == 0x1E ? 4
                                                    : 0;
        // Must come before the loop below, which reads length - 1 bytes past i without checking
        // the end again.
        if (length == 0 || i + length > text.size()) return false;
        // Keeps only the lead byte's payload bits. For C3 A9 the mask is 0x7F >> 2 = 0x1F, leaving
        // 3; the next byte adds 0x29, giving (3 << 6) | 0x29 = 0xE9.
        unsigned code = length == 1 ? lead : lead & (0x7F >> length);
        for (size_t k = 1; k < length; ++k) {
            if ((byte(i + k) & 0xC0) != 0x80) return false;
            code = (code << 6) | (byte(i + k) & 0x3F);
        }
        // The smallest code each length may carry, indexed by length. C0 80 decodes to 0, below
        // the 0x80 for two bytes, so it is refused as overlong.
        static constexpr unsigned kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < kLeast[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        i += length;
    }
    return true;
}

// Bytes outside printable ASCII as \xNN, so that a message stays one readable line.
std::string printable(std::string_view text) {
    std::string out;
    for (const char c : text) {
        // Where char is signed, a byte such as 0xC3 is negative; unconverted, it would index kHex
        // out of range.
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u < 0x7F) {
            out += c;
        } else {
            static constexpr char kHex[] = "0123456789abcdef";
            out += {'\\', 'x', kHex[u >> 4], kHex[u & 0xF]};
        }
    }
    return out;
}

// Returns the status as well, so a caller can report and stop in one statement.
int badCommandLine(const std::string& message) {
    std::cerr << "blocks: " << message << " (see --help)\n";
    return 2;
}

}  // namespace

std::optional<int> parseCommandLine(int argc, char** argv, LauncherOptions& options) {
    // Help names the program as it was run (build/blocks, or the installed oxbow-blocks).
    const std::string program =
        argc > 0 && argv[0][0] ? std::filesystem::path(argv[0]).filename().string() : "oxbow-blocks";
    CLI::App app{
        "Oxbow Blocks, a block puzzle on a 10 x 10 board. Opens the game in a window; "
        "--headless plays it without one, from a script or as self-play.",
        program};
    std::string screen;
    std::vector<std::string> settings;
    long long startTime = -1;
    // Set before --assets is declared, because capture_default_str records the value held at that
    // moment for the help text.
    options.assetsDir = installPaths().assetsDir;

    app.set_help_flag("-h,--help", "Print this help and exit");
    app.set_version_flag("--version", std::string("oxbow-blocks ") + OX_VERSION,
                         "Print the version and exit");
    app.add_flag("--headless", options.headless,
                 "No window: run the script given with --script, or else a few minutes of self-play");
    app.add_option("--script", options.scriptPath, "Script file for the scripted mode (with --headless)")
        ->type_name("FILE");
    app.add_option("--assets", options.assetsDir, "The game's assets folder")
        ->type_name("DIR")
        ->capture_default_str();
    // The default appears only in the help here; dataDir stays empty unless given, which is how
    // the end of this function tells the two apart.
    app.add_option("--data-dir", options.dataDir,
                   "Writable folder for the settings store and every written file (default: " +
                       defaultDataDir() + ")")
        ->type_name("DIR");
    app.add_option("--time", startTime,
                   "Clock reading at start, in seconds since the epoch; it then advances with the frames "
                   "(scripted default: 1735689600, 2025-01-01 00:00 UTC)")
        ->type_name("SECONDS");
    app.add_option("--tz", options.timeZone, "Time zone of the day check (headless default: UTC)")
        ->type_name("ZONE");
    app.add_option("--screen", screen,
                   "Device surface in pixels (headless default: 1080x1920; the window fits the screen)")
        ->type_name("WxH");
    app.add_option("--lang", options.language, "Language code the host reports (headless default: en)")
        ->type_name("CODE");
    app.add_option("--country", options.country, "Country code the host reports (headless default: US)")
        ->type_name("CODE");
    app.add_flag("--no-host", options.noHost, "Run without the Java host: every host call takes its default");
    app.add_flag("--signed-in", options.signedIn, "The Play Games stand-in signs the player in when asked");
    app.add_option(
           "--renderer", options.renderer,
           "How the window draws: auto (the GPU where there is a hardware one, else the window's own "
           "pixels in software), gpu or software; with --script, gpu draws the screenshots on the GPU")
        ->type_name("MODE")
        ->check(CLI::IsMember({"auto", "gpu", "software"}))
        ->capture_default_str();
    // A vector option would otherwise take several words after one flag; allow_extra_args(false)
    // limits each --setting to a single KEY=VALUE.
    app.add_option("--setting", settings,
                   "Written into the settings store before the game starts: an int, or true/false; "
                   "repeatable")
        ->type_name("KEY=VALUE")
        ->allow_extra_args(false);
    app.add_option("--games", options.games,
                   "Self-play this many games as fast as it can, instead of three simulated minutes")
        ->type_name("N")
        ->check(CLI::Range(1, 1000000));
    std::string player = "first-fit";
    app.add_option("--player", player,
                   "The self-play's player: first-fit (the first piece that fits, where it first fits) "
                   "or strong (every order and square, keeping the most room)")
        ->type_name("PLAYER")
        ->check(CLI::IsMember({"first-fit", "strong"}))
        ->capture_default_str();

    // CLI11 signals help and version by exceptions derived from ParseError, so those two must be
    // caught before it or they would be reported as errors.
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::cout << helpText(app, program);
        return 0;
    } catch (const CLI::CallForVersion& version) {
        std::cout << version.what() << "\n";
        return 0;
    } catch (const CLI::ParseError& e) {
        return badCommandLine(e.what());
    }

    if (!options.scriptPath.empty() && !options.headless) return badCommandLine("--script needs --headless");
    options.player = player == "strong" ? SelfPlayerKind::Strong : SelfPlayerKind::FirstFit;
    // Asks for the counts, since the player always has a value and cannot show whether its flag
    // was typed.
    if (!options.scriptPath.empty() && (app.count("--games") > 0 || app.count("--player") > 0))
        return badCommandLine("--games and --player are for the self-play, not for a script");
    // Without a script the path is empty, which is no folder, so this passes.
    if (std::error_code error; std::filesystem::is_directory(options.scriptPath, error))
        return badCommandLine("--script: " + shortened(options.scriptPath) + " is a folder, not a script");
    if (std::error_code error; !std::filesystem::is_directory(options.assetsDir, error))
        return badCommandLine("--assets: no folder " + options.assetsDir);
    if (!screen.empty() && !parseScreen(screen, options.screenWidth, options.screenHeight))
        return badCommandLine("--screen wants WxH in pixels, e.g. 1080x1920, not " + inQuotes(screen));
    options.screenGiven = !screen.empty();
    // Tests the count rather than the -1 start value, so a typed negative time is refused instead
    // of being taken for an absent one. The range is checked before the cast to time_t.
    if (app.count("--time") > 0) {
        // Up to the last second of the year 9999, so the clock and the calendar never overflow.
        constexpr long long kLatestTime = 253402300799;
        if (startTime < 0 || startTime > kLatestTime)
            return badCommandLine("--time wants seconds since the epoch, from 0 to " +
                                  std::to_string(kLatestTime));
        options.startTime = static_cast<std::time_t>(startTime);
    }
    // Settings are appended in command-line order, and a repeated key is kept each time.
    for (const auto& text : settings) {
        // The store's file is UTF-8 text: a key that is not cannot be kept in it.
        if (const std::string key = text.substr(0, text.find('=')); !isUtf8(key))
            return badCommandLine("--setting wants a KEY of UTF-8 text, not \"" + printable(key) + "\"");
        // A text without '=' was taken whole as the key above, and is refused here.
        auto setting = parseSetting(text);
        if (!setting)
            return badCommandLine("--setting wants KEY=int or KEY=true/false, not " + inQuotes(text));
        options.settings.push_back(*setting);
    }
    // Must be read before the default is filled in, or it would always be true.
    options.dataDirGiven = !options.dataDir.empty();
    if (!options.dataDirGiven) options.dataDir = defaultDataDir();
    // Headless runs report a fixed locale and day so that their results repeat.
    if (options.headless) {
        // Only empty values are replaced, so an explicit choice holds in a headless run too.
        if (options.language.empty()) options.language = "en";
        if (options.country.empty()) options.country = "US";
        if (options.timeZone.empty()) options.timeZone = "UTC";
    }
    return std::nullopt;
}

}  // namespace launcher
