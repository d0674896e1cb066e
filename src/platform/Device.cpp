// Device and platform queries, mostly forwarded to the host class kalvio/Platform.
#include "platform/Device.h"

#include <map>
#include <utility>

#include "ox/FileUtils.h"
#include "platform/JniCall.h"
#include "util/FileStorage.h"

namespace {

const std::map<int, std::string> platformTypeNames = {{GOOGLE_ANDROID, "GOOGLE_ANDROID"},
                                                      {IOS, "IOS"},
                                                      {ONE_STORE, "ONE_STORE"},
                                                      {WINDOWS, "WINDOWS"},
                                                      {MAC, "MAC"}};

const char* const kUniqueKeyFile = "instantuniquekey.txt";

std::function<void(bool)> _callback;  // The pending album save; empty when none is pending

}  // namespace

int getPlatformType() {
    return GOOGLE_ANDROID;
}

std::string getPlatformTypeName() {
    return platformTypeNames.at(getPlatformType());
}

std::string getPlatformId() {
    return callJniStringMethod(PlatformClassName, "getDeviceId");
}

std::string getPlatformCountry() {
    return callJniStringMethod(PlatformClassName, "getPlatformCountry");
}

std::string getPlatformLanguage() {
    return callJniStringMethod(PlatformClassName, "getPlatformLanguage");
}

void useDeviceLocaleForLookups() {
    darir_orer::setLocaleSource([] {
        return darir_orer::Locale{getPlatformLanguage(), getPlatformCountry()};
    });
}

std::string createInstantUniqueKey() {
    return callJniStringMethod(PlatformClassName, "getUUID");
}

std::string getInstantUniqueKey() {
    // The key stored by an earlier run
    darir_orer::Bytes stored;
    if (darir_orer::read(kUniqueKeyFile, stored)) return std::string(stored.begin(), stored.end());
    // A new key from the host, kept in the writable folder. An empty key (a host
    // without "getUUID") is not kept, so a later call asks again.
    const std::string key = createInstantUniqueKey();
    if (!key.empty()) darir_orer::write(kUniqueKeyFile, darir_orer::Bytes(key.begin(), key.end()));
    return key;
}

void vibrate() {
    callJniVoidMethod(PlatformClassName, "vibrate");
}

void logCrashlytics(const std::string& text) {
    callJniVoidMethod(PlatformClassName, "logCrashlytics", text);
}

bool isPlayingOtherMusic() {
    return false;
}

void saveFileToAlbum(const std::string& fileName, const std::string& second,
                     std::function<void(bool)> callback) {
    // A save already pending refuses this one and stays as it is
    if (_callback) {
        if (callback) callback(false);
        return;
    }
    // Keep the callback for the host's answer and hand over the file's full path
    _callback = std::move(callback);
    callJniVoidMethod(PlatformClassName, "saveFileToAlbum",
                      ox::FileUtils::getInstance()->getWritablePath() + fileName, second);
}

void callSaveAlbumCallback(bool success) {
    // An answer with nothing pending is dropped
    if (!_callback) return;
    _callback(success);
    _callback = nullptr;
}
