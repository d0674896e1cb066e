// The journal of host calls: hands every call made to the observer, on the calling thread.
#include "platform/HostJournal.h"

#include "platform/ObserverSlot.h"

namespace {

ObserverSlot<const HostCall&>& journalObserver() {
    static ObserverSlot<const HostCall&> slot;
    return slot;
}

}  // namespace

void setHostCallObserver(std::function<void(const HostCall&)> observer) {
    journalObserver().set(std::move(observer));
}

void recordHostCall(const HostCall& call) {
    journalObserver().notify(call);
}
