// What the desktop launcher watches: every call that reached the host side or the
// community SDK's Java class, in order.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct HostCall {
    std::string classPath;
    std::string method;
    std::string signature;
    std::vector<std::string> arguments;  // As text
};

// Called on the calling thread for every host call made (the method was found).
void setHostCallObserver(std::function<void(const HostCall&)> observer);
void recordHostCall(const HostCall& call);
