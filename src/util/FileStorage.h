// The utility library's file layer: whole-file reads from registered zip archives, the
// assets or the writable folder (optionally preferring a language variant), writes into
// the writable folder with a crash-safe replace, and small name helpers.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ox/FileUtils.h"
#include "util/Singleton.h"

namespace darir_orer {

using Bytes = std::vector<signed char>;
using ZipArchive = std::shared_ptr<ox::ZipFile>;

class ZipManager : public Singleton<ZipManager> {
  public:
    std::vector<ZipArchive> archives;  // In registration order
};

void printAndroidLog(const char* fmt, ...);  // Trace sink; writes nothing

// Where the language-variant lookup gets the device's language and country. The platform
// layer installs the host's answer at launch (the utility layer knows no platform); the
// source is asked on the first lookup after it is set, and its answer kept. Without a
// source both are empty, as a host call without a host answers.
struct Locale {
    std::string language;
    std::string country;
};
using LocaleSource = std::function<Locale()>;
void setLocaleSource(LocaleSource source);

bool readFromPath(const std::string& path, Bytes& bytes);
bool readFromWritablePath(const std::string& name, Bytes& bytes);
bool isExistFileWithLanguage(const std::function<bool(const std::string&)>& exists, const std::string& path,
                             std::string& found);
bool readFromPathWithLanguage(const std::string& path, Bytes& bytes);
bool read(const std::string& name, Bytes& bytes);
bool readWithLanguage(const std::string& name, Bytes& bytes);
void getFileDataFromZip(const ZipArchive& zip, const std::string& name, Bytes& bytes);
void addZipFile(const ZipArchive& zip);
bool write(const std::string& name, const Bytes& bytes);
bool writeTempAndReplace(const std::string& name, const Bytes& bytes);
bool loadOriginOrTempFile(const std::string& name, Bytes& bytes);
bool removeFile(const std::string& name);
bool renameFile(const std::string& from, const std::string& to);
int getFileSizeFromPath(const std::string& path);
std::string getBaseName(const std::string& path);
std::string getExtensionName(const std::string& path);
std::string getBasename(const std::string& path);

// The whole asset file through the engine's file access, as a block from malloc
// (release with free); null and 0 when missing.
unsigned char* AssetRead(const char* path, ssize_t* size);

}  // namespace darir_orer
