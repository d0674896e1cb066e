// Desktop hooks of the Play Games stand-in: where its store lives, how sign-in answers,
// what it was asked to do, and a way to wait for its threads to settle. Used by the
// desktop launcher and by tests; the game itself never includes this header.
#pragma once

#include <jni.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace gpg::standin {

// Folder of the local store "playgames.json", read when a GameServices is created and
// written after every change. Empty (the default): nothing is kept between runs. False
// when the store is there but cannot be read (said on stderr): it is never written over.
bool setStoreFolder(const std::string& folder);
void setSignInSucceeds(bool succeeds);  // How the next sign-ins answer (default false: they fail)

struct Journal {
    std::vector<std::string> unlocked;                        // Unlock requests while authorised, in order
    std::vector<std::pair<std::string, uint64_t>> submitted;  // Scores submitted while authorised
    int signInStarted = 0;                                    // Sign-in attempts started
    std::vector<std::string> shown;  // Screens opened: "achievements", "leaderboards" or "leaderboard:ID"
};
Journal takeJournal();  // What happened since the last call

// Blocks until no SDK thread work is queued or running. NOTE: never call it from an SDK
// callback; it would wait for itself.
void waitIdle();
bool isSignedIn();      // A live GameServices has an authorised player
bool lastSaveFailed();  // The latest write of the store failed (it said so once on stderr)
JavaVM* javaVm();       // The VM handed over by AndroidInitialization::JNI_OnLoad, or null

}  // namespace gpg::standin
