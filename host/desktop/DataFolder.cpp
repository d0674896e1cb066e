/*
 * Creates what is missing first, then judges what is really there from one stat: its type, its
 * owner, its mode. The first check that fails gives the message, and nothing is repaired.
 */
#include "DataFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "TextNumbers.h"

namespace launcher {

std::optional<std::string> prepareDataFolder(const std::string& folder) {
    const std::string named = shortenedPath(folder);
    const std::filesystem::path path = std::filesystem::path(folder).lexically_normal();
    std::error_code error;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), error);
    // EEXIST is no failure: the folder may come from an earlier run, and the checks below decide
    // whether it will do. An existing folder keeps its mode.
    if (!error && ::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        error = std::error_code(errno, std::generic_category());
    if (error) return "cannot create the data folder " + named + ": " + error.message();

    // Following a link is fine: what counts is the folder the game ends up writing in.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return "cannot use the data folder " + named + ": " + std::strerror(errno);
    if (!S_ISDIR(st.st_mode)) return "the data folder " + named + " is not a folder";
    if (st.st_uid != ::geteuid())
        return "the data folder " + named + " belongs to another user (uid " + std::to_string(st.st_uid) +
               "); use a folder of your own (--data-dir)";
    // Mode 0755 passes, as others may only read; 0775 has the group's write bit and is refused.
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        char mode[8];
        // The mask drops the file type bits, leaving four octal digits such as 0775.
        std::snprintf(mode, sizeof mode, "%04o", unsigned(st.st_mode & 07777));
        return "the data folder " + named + " can be written by other users (mode " + mode +
               "); make it yours alone (chmod go-w) or use another (--data-dir)";
    }
    return std::nullopt;
}

}  // namespace launcher
