// darir_orer file storage: whole-file reads from the registered archives, the assets or
// the writable folder; writes into the writable folder; name helpers.
#include "util/FileStorage.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>

#include "ox/DurableFile.h"

namespace darir_orer {

namespace {

ox::FileUtils& files() {
    return *ox::FileUtils::getInstance();
}

std::string writablePathOf(const std::string& name) {
    return files().getWritablePath() + name;
}

// Takes a malloc block from the engine into bytes when it holds at least one byte.
void takeBlock(unsigned char* data, ssize_t size, Bytes& bytes) {
    if (data != nullptr && size > 0) bytes.assign(data, data + size);
    free(data);
}

// Where both reads look first: the first registered archive that delivers a non-empty file.
// With language variants the archive is searched like the assets; otherwise only the
// exact name counts.
bool readFromArchives(const std::string& name, Bytes& bytes, bool withLanguage) {
    for (const ZipArchive& zip : ZipManager::getInstance()->archives) {
        if (zip == nullptr) continue;
        std::string found;
        if (withLanguage) {
            if (!isExistFileWithLanguage([&zip](const std::string& n) { return zip->fileExists(n); }, name,
                                         found))
                continue;
        } else {
            if (!zip->fileExists(name)) continue;
            found = name;
        }
        getFileDataFromZip(zip, found, bytes);
        if (!bytes.empty()) return true;
    }
    return false;
}

// The device's language and country, asked for once, on the first localised lookup, instead
// of on every one. Not at start-up: a run that never looks a variant up makes no such call.
struct LocaleCache {
    LocaleSource source;
    std::optional<Locale> locale;
};

LocaleCache& localeCache() {
    static LocaleCache cache;
    return cache;
}

const Locale& platformLocale() {
    LocaleCache& cache = localeCache();
    if (!cache.locale) cache.locale = cache.source ? cache.source() : Locale{};
    return *cache.locale;
}

}  // namespace

void printAndroidLog(const char* fmt, ...) {}

void setLocaleSource(LocaleSource source) {
    localeCache() = LocaleCache{std::move(source), std::nullopt};
}

bool readFromPath(const std::string& path, Bytes& bytes) {
    if (!files().isFileExist(path)) {
        printAndroidLog("### readFromPath: %s does not exist", path.c_str());
        return false;
    }
    ssize_t size = 0;
    unsigned char* data = files().getFileData(path, "rb", &size);
    // An empty or unreadable file still counts as found; the bytes stay as they were.
    takeBlock(data, size, bytes);
    return true;
}

bool readFromWritablePath(const std::string& name, Bytes& bytes) {
    return readFromPath(writablePathOf(name), bytes);
}

bool isExistFileWithLanguage(const std::function<bool(const std::string&)>& exists, const std::string& path,
                             std::string& found) {
    if (exists(path)) {
        found = path;
        return true;
    }
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos) return false;

    const std::string stem = path.substr(0, dot);
    const std::string ext = path.substr(dot);  // With the dot
    const std::string& language = platformLocale().language;
    const std::string& country = platformLocale().country;
    // Most specific first: language and country, the language alone, then English.
    for (const std::string& candidate :
         {stem + "_" + language + "_" + country + ext, stem + "_" + language + ext, stem + "_en" + ext}) {
        if (exists(candidate)) {
            found = candidate;
            return true;
        }
    }
    return false;
}

bool readFromPathWithLanguage(const std::string& path, Bytes& bytes) {
    std::string found;
    if (!isExistFileWithLanguage([](const std::string& name) { return files().isFileExist(name); }, path,
                                 found))
        return false;
    return readFromPath(found, bytes);
}

namespace {

// The sources in order: the archives, the assets (through fromAssets), then the writable folder.
bool readFromSources(const std::string& name, Bytes& bytes, bool archiveVariants,
                     bool (*fromAssets)(const std::string&, Bytes&), const char* reader) {
    if (readFromArchives(name, bytes, archiveVariants)) return true;
    if (fromAssets(name, bytes)) return true;
    if (readFromWritablePath(name, bytes)) return true;
    printAndroidLog("### %s: %s found nowhere", reader, name.c_str());
    return false;
}

}  // namespace

bool read(const std::string& name, Bytes& bytes) {
    return readFromSources(name, bytes, true, readFromPath, "read");
}

bool readWithLanguage(const std::string& name, Bytes& bytes) {
    return readFromSources(name, bytes, false, readFromPathWithLanguage, "readWithLanguage");
}

void getFileDataFromZip(const ZipArchive& zip, const std::string& name, Bytes& bytes) {
    bytes.clear();
    ssize_t size = 0;
    unsigned char* data = zip->getFileData(name, &size);
    takeBlock(data, size, bytes);
}

void addZipFile(const ZipArchive& zip) {
    if (zip == nullptr) return;  // Nothing to search
    ZipManager::getInstance()->archives.push_back(zip);
}

bool write(const std::string& name, const Bytes& bytes) {
    const std::string path = writablePathOf(name);
    // Through a temporary file renamed into place: a link planted at the name, or beside
    // it, is never written through, and a reader sees the old bytes or the new ones.
    std::string error;
    const std::string_view content(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (!ox::durable::replaceFile(path, content, true, &error)) {
        printAndroidLog("### write: %s not written (%s)", path.c_str(), error.c_str());
        return false;
    }
    return true;
}

bool writeTempAndReplace(const std::string& name, const Bytes& bytes) {
    const std::string temp = name + ".temp";
    if (!write(temp, bytes)) {
        printAndroidLog("### writeTempAndReplace: %s not written", temp.c_str());
        return false;
    }
    // A name written for the first time has no old file to remove.
    if (files().isFileExist(writablePathOf(name)) && !removeFile(name)) {
        printAndroidLog("### writeTempAndReplace: %s not removed", name.c_str());
        return false;
    }
    if (!renameFile(temp, name)) {
        printAndroidLog("### writeTempAndReplace: %s not renamed", temp.c_str());
        return false;
    }
    return true;
}

bool loadOriginOrTempFile(const std::string& name, Bytes& bytes) {
    if (read(name, bytes)) return true;
    if (read(name + ".temp", bytes)) return true;
    printAndroidLog("### loadOriginOrTempFile: neither %s nor its .temp", name.c_str());
    return false;
}

bool removeFile(const std::string& name) {
    return std::remove(writablePathOf(name).c_str()) == 0;
}

bool renameFile(const std::string& from, const std::string& to) {
    return std::rename(writablePathOf(from).c_str(), writablePathOf(to).c_str()) == 0;
}

int getFileSizeFromPath(const std::string& path) {
    const std::string full = files().fullPathForFilename(path);
    FILE* file = full.empty() ? nullptr : fopen(full.c_str(), "rb");
    if (file == nullptr) return -1;
    const long size = fseek(file, 0, SEEK_END) == 0 ? ftell(file) : -1;
    fclose(file);
    return static_cast<int>(size);
}

std::string getBaseName(const std::string& path) {
    const size_t dot = path.rfind('.');
    return dot == std::string::npos ? path : path.substr(0, dot);
}

std::string getExtensionName(const std::string& path) {
    const size_t dot = path.rfind('.');
    return dot == std::string::npos ? path : path.substr(dot + 1);
}

std::string getBasename(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

unsigned char* AssetRead(const char* path, ssize_t* size) {
    ssize_t length = 0;
    unsigned char* data = path == nullptr ? nullptr : files().getFileData(path, "rb", &length);
    if (data == nullptr) length = 0;
    if (size != nullptr) *size = length;
    return data;
}

}  // namespace darir_orer
