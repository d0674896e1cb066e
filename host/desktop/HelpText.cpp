#include "HelpText.h"

#include <CLI/CLI.hpp>

#include <algorithm>

#include "game/KeyPlay.h"

namespace launcher {

namespace {

constexpr int kDescriptionColumn = 24;  // Where an option's words begin

// "NAME  words" rows: the name at two spaces, the words wrapped at the description column
// (on the next line when the name reaches it).
std::string table(const std::vector<std::pair<std::string, std::string>>& rows) {
    std::string out;
    for (const auto& [name, words] : rows) {
        std::string head = "  " + name;
        const std::string body = wrapText(words, kDescriptionColumn);
        if (int(head.size()) + 2 <= kDescriptionColumn) {
            head.resize(kDescriptionColumn, ' ');
            out += head + body.substr(kDescriptionColumn);
        } else {
            out += head + "\n" + body;
        }
    }
    return out;
}

// "-h, --help" or "--data-dir DIR": the option's flags and the placeholder of its value
// (its type name without the validator's list, which the words give).
std::string optionName(const CLI::Option& option) {
    std::string name;
    for (const auto& flag : option.get_snames()) name += (name.empty() ? "-" : ", -") + flag;
    for (const auto& flag : option.get_lnames()) name += (name.empty() ? "--" : ", --") + flag;
    if (option.get_type_size() != 0) {
        const std::string type = option.get_type_name();
        name += " " + type.substr(0, type.find(':'));
    }
    return name;
}

}  // namespace

const std::vector<std::pair<std::string, std::string>>& windowKeys() {
    // The mouse, then the keys and a game controller's buttons of the game's own key play
    // (the buttons in brackets), then the window's own key.
    static const std::vector<std::pair<std::string, std::string>> keys = [] {
        std::vector<std::pair<std::string, std::string>> rows{
            {"left mouse button", "the finger: press on a piece, drag it and let go over the board"}};
        for (auto& row : KeyPlay::helpRows()) rows.push_back(std::move(row));
        rows.emplace_back("F11, Alt+Enter", "fullscreen on and off");
        return rows;
    }();
    return keys;
}

const std::vector<std::pair<std::string, std::string>>& exitCodes() {
    static const std::vector<std::pair<std::string, std::string>> codes{
        {"0", "the run finished"},
        {"1",
         "something could not be started (the Java VM, the host classes, the game's launch, an "
         "essential asset), a picture could not be written, or the last save failed"},
        {"2", "a bad command line, or a script line that could not be run"},
    };
    return codes;
}

std::string wrapText(std::string_view text, int indent, int width) {
    const std::string margin(size_t(std::max(indent, 0)), ' ');
    std::string out;
    std::string line;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = std::min(text.find(' ', at), text.size());
        const std::string_view word = text.substr(at, end - at);
        at = end + 1;
        if (word.empty()) continue;
        if (!line.empty() && int(margin.size() + line.size() + 1 + word.size()) > width) {
            out += margin + line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + std::string(word);
    }
    if (!line.empty()) out += margin + line + "\n";
    return out;
}

std::string helpText(const CLI::App& app, const std::string& program) {
    std::string out =
        "Usage: " + program + " [OPTION]...\n" + wrapText(app.get_description(), 0) + "\nOptions:\n";
    std::vector<std::pair<std::string, std::string>> options;
    for (const CLI::Option* option : app.get_options()) {
        std::string words = option->get_description();
        if (!option->get_default_str().empty()) words += " (default: " + option->get_default_str() + ")";
        options.emplace_back(optionName(*option), words);
    }
    out += table(options);
    out += "\nKeys in the window:\n" + table(windowKeys());
    out += "\nExit status:\n" + table(exitCodes());
    if (!app.get_footer().empty()) out += "\n" + wrapText(app.get_footer(), 0);
    return out;
}

}  // namespace launcher
