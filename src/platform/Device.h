// Questions about the platform and the device, and small requests to the host.
#pragma once

#include <functional>
#include <string>

enum ClientPlatformType : int { GOOGLE_ANDROID = 1, IOS = 2, ONE_STORE = 3, WINDOWS = 201, MAC = 202 };

int getPlatformType();
std::string getPlatformTypeName();
std::string getPlatformId();
std::string getPlatformCountry();
std::string getPlatformLanguage();
std::string createInstantUniqueKey();
std::string getInstantUniqueKey();
void vibrate();
void logCrashlytics(const std::string& text);
bool isPlayingOtherMusic();
// Saves a file of the writable folder to the photo album. One save is pending at a time;
// a second request meanwhile gets false at once. Main thread only.
void saveFileToAlbum(const std::string& fileName, const std::string& second,
                     std::function<void(bool)> callback);
void callSaveAlbumCallback(bool success);  // The host's answer, on the main thread
// The file layer's language-variant lookups use the host's language and country from now on.
void useDeviceLocaleForLookups();
