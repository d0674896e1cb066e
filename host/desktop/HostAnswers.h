// Answers of the host and of the community SDK that the desktop stand-ins do not give by
// themselves (a video closed before its end, an interstitial's result code, each
// community callback): the scripted mode's `host answer ...` calls the game library's
// native method for it from a thread of its own, as the host or the SDK would.
#pragma once

#include <jni.h>

#include <optional>
#include <string>
#include <vector>

namespace launcher {

// Checks the words after `host answer`; the message says what is wrong, nullopt when the
// answer can be given.
std::optional<std::string> checkHostAnswer(const std::vector<std::string>& words);

// Gives a checked answer: calls the native method on a new thread (attached to `vm` when
// there is one, so strings cross as Java strings; without one the native gets no
// environment and its strings arrive empty) and waits for that thread.
void giveHostAnswer(JavaVM* vm, const std::vector<std::string>& words);

// The usage line of `host answer`, for messages and the documentation.
const char* hostAnswerUsage();

}  // namespace launcher
