// The launcher's --help: GNU-style text within 80 columns. "Usage: PROGRAM [OPTION]...",
// the description, one entry per option (its flags and the placeholder of its value, then
// the words, wrapped), and the sections below. The man page is written from this text
// (cmake/HelpToMan.cmake), so the two never disagree.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace CLI {
class App;
}

namespace launcher {

inline constexpr int kHelpWidth = 80;

// The keys of the window, as "KEYS  what they do" rows. Every key the window answers to
// is listed here and only here: --help, the man page's KEYS and the README take it.
const std::vector<std::pair<std::string, std::string>>& windowKeys();

// The exit codes, as "CODE  meaning" rows (docs/launcher.md explains each).
const std::vector<std::pair<std::string, std::string>>& exitCodes();

// text wrapped at spaces into lines of at most width columns, each after indent spaces;
// a word longer than a line stands alone on its line.
std::string wrapText(std::string_view text, int indent, int width = kHelpWidth);

// The whole --help text of app, as run under the name program.
std::string helpText(const CLI::App& app, const std::string& program);

}  // namespace launcher
