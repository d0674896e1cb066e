// Process-wide state of the stand-in: the desktop hooks' settings, the journal and the
// count of SDK thread work not yet finished.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>

#include "gpg/standin.h"

namespace gpg::detail {

struct StandinState {
    std::mutex mutex;                 // Guards every field below
    std::condition_variable settled;  // Signalled when pendingWork drops to 0
    std::string storeFolder;
    bool signInSucceeds = false;
    standin::Journal journal;
    int pendingWork = 0;          // Tasks queued or running on any SDK thread
    int authorisedServices = 0;   // Live GameServices with a signed-in player
    bool lastSaveFailed = false;  // The latest write of the store failed
    JavaVM* vm = nullptr;
};

StandinState& standinState();

}  // namespace gpg::detail
