// The desktop hooks of the stand-in.
#include "StandinState.h"
#include "Store.h"
#include "ox/DurableFile.h"

namespace gpg {

// Lets the desktop host set and query the state shared with the SDK's threads. Every hook reaches
// the one StandinState, built on first use, through this accessor and holds its mutex while
// touching the fields.
detail::StandinState& detail::standinState() {
    static StandinState state;
    return state;
}

namespace standin {

bool setStoreFolder(const std::string& folder) {
    {
        // The inner block drops the lock before readable() is called, so threads that need the
        // state do not wait for that check.
        auto& state = detail::standinState();
        std::lock_guard lock(state.mutex);
        state.storeFolder = folder;
    }
    return folder.empty() || ox::durable::readable(detail::storePathOf(folder));
}

void setSignInSucceeds(bool succeeds) {
    auto& state = detail::standinState();
    std::lock_guard lock(state.mutex);
    state.signInSucceeds = succeeds;
}

Journal takeJournal() {
    auto& state = detail::standinState();
    std::lock_guard lock(state.mutex);
    // Taking and emptying happen under one lock, so no entry is lost or handed out twice.
    return std::exchange(state.journal, Journal{});
}

void waitIdle() {
    auto& state = detail::standinState();
    std::unique_lock lock(state.mutex);
    state.settled.wait(lock, [&] { return state.pendingWork == 0; });
}

bool lastSaveFailed() {
    auto& state = detail::standinState();
    std::lock_guard lock(state.mutex);
    return state.lastSaveFailed;
}

bool isSignedIn() {
    auto& state = detail::standinState();
    std::lock_guard lock(state.mutex);
    return state.authorisedServices > 0;
}

JavaVM* javaVm() {
    auto& state = detail::standinState();
    std::lock_guard lock(state.mutex);
    return state.vm;
}

}  // namespace standin
}  // namespace gpg
