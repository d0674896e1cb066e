// What the community SDK's native callbacks reach: the listeners the game stored. Each
// call hands the event to the stored listener of its kind, or does nothing when none is stored.
#pragma once

#include <functional>

#include "platform/CafeSdk.h"

namespace cafe::detail {

void relayToCafeListener(const std::function<void(CafeListener&)>& event);
void relayToLoginListener(const std::function<void(NaverIdLoginListener&)>& event);
void relayToProfileListener(const std::function<void(NaverIdLoginGetProfileListener&)>& event);
void relayToRecordListener(const std::function<void(RecordListener&)>& event);

}  // namespace cafe::detail
