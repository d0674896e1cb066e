// The data folder a run may use: the player's own, out of other users' reach.
#pragma once

#include <optional>
#include <string>

namespace launcher {

// Creates the folder when missing (the last part with mode 0700, as the XDG rules ask of
// the user's data folders) and checks that it is a folder of this user's that nobody
// else can write to: not owned by another user, not writable by its group or by others.
// Another user who could write there could hand the game their data, or take the
// player's. nullopt when the folder may be used, else the reason as one line.
std::optional<std::string> prepareDataFolder(const std::string& folder);

}  // namespace launcher
