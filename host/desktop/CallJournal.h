// What the game asked of the outside world since it was last looked at: host calls,
// community SDK calls and opened links. Calls may come from any thread.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/HostJournal.h"

namespace launcher {

class CallJournal {
  public:
    // Starts recording: observes every host call and records links; a link is then handed
    // to open when given, else it is only recorded.
    void install(std::function<void(const std::string&)> open = {});

    std::vector<HostCall> takeHostCalls();  // Calls into the host classes since the last take
    std::vector<HostCall> takeCafeCalls();  // Calls into the community SDK's class since the last take
    std::vector<std::string> takeUrls();    // Links opened since the last take

  private:
    void record(const HostCall& call);
    void recordUrl(const std::string& url);

    std::mutex mutex_;
    std::vector<HostCall> hostCalls_;
    std::vector<HostCall> cafeCalls_;
    std::vector<std::string> urls_;
};

}  // namespace launcher
