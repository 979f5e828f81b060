/*
 * Answers questions about the device from one mutex-guarded cache, filled on first request. Text
 * answers go through Cached, which runs a small compute function once and hands out a pointer into
 * the cache. The model string gives the generation, which in turn gives the screen density and
 * stylus support. These steps share one non-recursive lock, so each fetches its input before
 * locking. The vendor identifier is the one answer also kept on disk.
 */
#include "Classes/Orvane/DeviceSettings.h"

#include "Platform/Application/DeviceProfile.h"
#include "Platform/StateFolder/StateFolder.h"
#include "Runtime/Utilities/AtomicFileStore.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// A text answer computed once; null stays null until the next reset.
struct CachedText
{
    bool computed = false;
    bool present = false;
    std::string text;
};

struct DeviceFactsCache
{
    std::mutex mutex;
    CachedText vendor;
    CachedText name;
    CachedText systemName;
    CachedText systemVersion;
    CachedText model;
    CachedText language;
    // For these two, 0 means not yet known, so a result of 0 is not kept as final and the next
    // call works it out again.
    int cpuCount = 0;
    int generation = 0;
    // Negative means not yet computed, because 0 is a real answer here: a generation without a
    // density.
    float dpi = -1.0f;
};

DeviceFactsCache& GetCache()
{
    static DeviceFactsCache cache;
    return cache;
}

// The compute function runs with the mutex held, so it must not call anything that locks this
// cache, or it would deadlock. The returned pointer stays usable after the lock is gone because a
// computed entry's text is not touched again before ResetForTests.
template<class Compute>
const char* Cached(CachedText DeviceFactsCache::*member, Compute compute)
{
    DeviceFactsCache& cache = GetCache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    CachedText& entry = cache.*member;
    if (!entry.computed)
    {
        entry.computed = true;
        entry.present = compute(entry.text);
    }
    return entry.present ? entry.text.c_str() : nullptr;
}

// The result becomes the entry's present flag, so an empty fact reaches the caller as null, not as
// an empty string.
bool NonEmpty(const std::string& value, std::string& out)
{
    out = value;
    return !out.empty();
}

// Accepts the form NewUUIDString writes: 32 hex digits and 4 dashes, 36 characters. Lower-case
// digits are refused, so a file holding them is replaced with a new identifier.
bool IsUUID(const std::string& text)
{
    if (text.size() != 36)
        return false;
    for (size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')))
            return false;
    }
    return true;
}

// Makes each parent before its child: /a/b gives /a, then /a/b once find returns npos and substr
// takes the whole path. Results of mkdir are ignored, since it also fails for a folder that
// exists; a real failure shows when the file is stored.
void CreateFolderChain(const std::string& path)
{
    for (size_t at = path.find('/', 1); !path.empty(); at = path.find('/', at + 1))
    {
        mkdir(path.substr(0, at).c_str(), 0700);
        if (at == std::string::npos)
            break;
    }
}

// Model prefix tests with the number after the comma (-1 when there is none).
bool StartsWith(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

int NumberAfterComma(const char* model)
{
    const char* comma = std::strchr(model, ',');
    if (comma == nullptr || comma[1] < '0' || comma[1] > '9')
        return -1;
    return std::atoi(comma + 1);
}
} // namespace

namespace DeviceSettings
{
// The first match wins, so the numbered families must stay above the bare iPhone, iPad and iPod
// tests. iPad5,1 gives 28 and iPad5,3 gives 24; iPad6,11 fits neither iPad6 test and falls through
// to 10002.
int GenerationFromModel(const char* model)
{
    if (model == nullptr)
        return 0;
    const int n = NumberAfterComma(model);
    if (std::strcmp(model, "iPhone2,1") == 0)
        return 3;
    if (StartsWith(model, "iPhone3,"))
        return 8;
    if (StartsWith(model, "iPhone4,"))
        return 11;
    if (StartsWith(model, "iPhone5,"))
        return n <= 2 ? 13 : 17;
    if (StartsWith(model, "iPhone6,"))
        return 18;
    if (StartsWith(model, "iPhone7,2"))
        return 21;
    if (StartsWith(model, "iPhone7,1"))
        return 22;
    if (StartsWith(model, "iPhone8,1"))
        return 25;
    if (StartsWith(model, "iPhone8,2"))
        return 26;
    if (StartsWith(model, "iPhone8,4"))
        return 29;
    if (std::strcmp(model, "iPod4,1") == 0)
        return 9;
    if (StartsWith(model, "iPod5,"))
        return 14;
    if (StartsWith(model, "iPad2,"))
        return n <= 4 ? 10 : 15;
    if (StartsWith(model, "iPad3,"))
        return n <= 3 ? 12 : 16;
    if (StartsWith(model, "iPad4,"))
        return n <= 3 ? 19 : n <= 6 ? 20 : 23;
    if (StartsWith(model, "iPad5,") && (n == 1 || n == 2))
        return 28;
    if (StartsWith(model, "iPad5,") && n >= 3)
        return 24;
    if (StartsWith(model, "iPad6,") && (n == 7 || n == 8))
        return 27;
    if (StartsWith(model, "iPad6,") && (n == 3 || n == 4))
        return 30;
    if (StartsWith(model, "iPhone"))
        return 10001;
    if (StartsWith(model, "iPad"))
        return 10002;
    if (StartsWith(model, "iPod"))
        return 10003;
    return 0;
}

// Takes the results of GenerationFromModel, so a value added there needs a case here or its
// density is 0. For example, iPad2,5 is generation 15 and gives 163, while iPad2,1 is 10 and gives
// 132.
float DPIFromGeneration(int generation)
{
    switch (generation)
    {
    case 3:
    case 15:
        return 163;
    case 10:
        return 132;
    case 12:
    case 16:
    case 19:
    case 24:
    case 27:
    case 30:
    case 10002:
        return 264;
    case 8:
    case 9:
    case 11:
    case 13:
    case 14:
    case 17:
    case 18:
    case 20:
    case 21:
    case 23:
    case 25:
    case 28:
    case 29:
    case 10001:
    case 10003:
        return 326;
    case 22:
    case 26:
        return 401;
    default:
        return 0;
    }
}

// Four 32-bit draws fill the 16 bytes, then six bits are fixed: a byte 6 of AB becomes 4B, a byte
// 8 of FF becomes BF.
std::string NewUUIDString()
{
    std::random_device device;
    unsigned char bytes[16];
    for (size_t i = 0; i < sizeof(bytes); i += 4)
    {
        const unsigned int word = device();
        std::memcpy(bytes + i, &word, 4);
    }
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0f) | 0x40); // version 4
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3f) | 0x80); // RFC 4122 variant
    char text[37];
    std::snprintf(text, sizeof(text), "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", bytes[0],
                  bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8], bytes[9], bytes[10],
                  bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
    return text;
}

std::string LoadOrCreateVendorIdentifier(const std::string& path)
{
    if (path.empty())
        return std::string();
    if (std::FILE* file = std::fopen(path.c_str(), "rb"))
    {
        // At most 63 bytes are read: enough for the 36 characters and a line end, while a longer
        // file still fails the length test.
        char buffer[64] = {};
        const size_t got = std::fread(buffer, 1, sizeof(buffer) - 1, file);
        std::fclose(file);
        std::string stored(buffer, got);
        while (!stored.empty() && (stored.back() == '\n' || stored.back() == '\r'))
            stored.pop_back();
        if (IsUUID(stored))
            return stored;
        std::fprintf(stderr, "Vendor identifier in %s is not a UUID; a new one is made\n", path.c_str());
    }
    const size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0)
        CreateFolderChain(path.substr(0, slash));
    const std::string identifier = NewUUIDString();
    const std::string line = identifier + "\n";
    // An identifier that was not stored is not returned, as the next run could not find it again;
    // the caller then makes one for this run.
    if (!StoreFileAtomically(path, line.data(), line.size()))
        return std::string();
    return identifier;
}

void ResetForTests()
{
    DeviceFactsCache& cache = GetCache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    cache.vendor = CachedText();
    cache.name = CachedText();
    cache.systemName = CachedText();
    cache.systemVersion = CachedText();
    cache.model = CachedText();
    cache.language = CachedText();
    cache.cpuCount = 0;
    cache.generation = 0;
    cache.dpi = -1.0f;
}
} // namespace DeviceSettings

const char* OrvaneAdvertisingIdentifier()
{
    return "";
}

int OrvaneAdvertisingTrackingEnabled()
{
    return 0;
}

const char* OrvaneVendorIdentifier()
{
    return Cached(&DeviceFactsCache::vendor,
                  [](std::string& out)
                  {
                      const std::string folder = OrvaneStateFolder();
                      out = folder.empty() ? std::string()
                                           : DeviceSettings::LoadOrCreateVendorIdentifier(
                                                 folder + "/" + DeviceSettings::kVendorIdentifierFile);
                      // Without a state folder the identifier holds for this run only, as after a reinstall.
                      if (out.empty())
                          out = DeviceSettings::NewUUIDString();
                      return true;
                  });
}

const char* OrvaneDeviceUniqueIdentifier()
{
    return OrvaneVendorIdentifier();
}

const char* OrvaneDeviceName()
{
    return Cached(&DeviceFactsCache::name, [](std::string& out) { return NonEmpty(GetDeviceFacts().deviceName, out); });
}

const char* OrvaneSystemName()
{
    return Cached(&DeviceFactsCache::systemName,
                  [](std::string& out) { return NonEmpty(GetDeviceFacts().systemName, out); });
}

const char* OrvaneSystemVersion()
{
    return Cached(&DeviceFactsCache::systemVersion,
                  [](std::string& out) { return NonEmpty(GetDeviceFacts().systemVersion, out); });
}

const char* OrvaneDeviceModel()
{
    return Cached(&DeviceFactsCache::model, [](std::string& out) { return NonEmpty(GetDeviceFacts().model, out); });
}

const char* OrvaneSystemLanguage()
{
    return Cached(&DeviceFactsCache::language,
                  [](std::string& out) { return NonEmpty(GetDeviceFacts().language, out); });
}

// The lock is not held while the facts are read, so two first callers may both read them, and the
// later store wins.
int OrvaneDeviceCPUCount()
{
    DeviceFactsCache& cache = GetCache();
    {
        std::lock_guard<std::mutex> lock(cache.mutex);
        if (cache.cpuCount > 0)
            return cache.cpuCount;
    }
    const int count = GetDeviceFacts().cpuCount;
    std::lock_guard<std::mutex> lock(cache.mutex);
    cache.cpuCount = count;
    return count;
}

// The model must be fetched before locking, because Cached takes the same mutex. A null model
// gives 0.
int OrvaneDeviceGeneration()
{
    const char* model = OrvaneDeviceModel();
    DeviceFactsCache& cache = GetCache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    if (cache.generation == 0)
        cache.generation = DeviceSettings::GenerationFromModel(model);
    return cache.generation;
}

float OrvaneDeviceDPI()
{
    const int generation = OrvaneDeviceGeneration();
    DeviceFactsCache& cache = GetCache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    if (cache.dpi < 0)
        cache.dpi = DeviceSettings::DPIFromGeneration(generation);
    return cache.dpi;
}

// 27 stands for iPad6,7 and iPad6,8, and 30 for iPad6,3 and iPad6,4.
int OrvaneDeviceIsStylusTouchSupported()
{
    const int generation = OrvaneDeviceGeneration();
    return generation == 27 || generation == 30 ? 1 : 0;
}
