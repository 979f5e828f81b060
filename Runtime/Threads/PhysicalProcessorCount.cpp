/*
 * Counts distinct (package, core) pairs, trying the sources in turn: the sysfs topology files,
 * then the text of /proc/cpuinfo, then sysconf. A source that yields 0 hands over to the next one.
 * Both topology sources gather their pairs through AddDistinct into a fixed array on the stack.
 * Whichever source answers, the result is capped at the number of logical processors in the
 * affinity mask and raised to at least 1.
 */
#include "Runtime/Threads/PhysicalProcessorCount.h"

#include "Runtime/Allocator/MemoryMacros.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sched.h>
#include <unistd.h>

namespace
{
constexpr int kMaxProcessors = 4096;
// Distinct cores remembered; more than this many is counted as this many (the job system uses
// at most 128 anyway).
constexpr int kMaxCores = 512;

struct CoreKey
{
    long package;
    long core;
};

// Adds the key when it is new; returns the count of distinct keys.
int AddDistinct(CoreKey* keys, int count, int capacity, CoreKey key)
{
    for (int i = 0; i < count; ++i)
    {
        if (keys[i].package == key.package && keys[i].core == key.core)
            return count;
    }
    if (count < capacity)
        keys[count++] = key;
    return count;
}

bool ReadLongFromFile(const char* path, long& value)
{
    FILE* file = std::fopen(path, "r");
    if (file == nullptr)
        return false;
    const bool ok = std::fscanf(file, "%ld", &value) == 1;
    std::fclose(file);
    return ok;
}

int CountFromSysfs(const cpu_set_t& allowed)
{
    CoreKey keys[kMaxCores];
    int count = 0;
    for (int cpu = 0; cpu < kMaxProcessors && cpu < CPU_SETSIZE; ++cpu)
    {
        if (!CPU_ISSET(cpu, &allowed))
            continue;
        char path[128];
        CoreKey key{};
        std::snprintf(path, sizeof(path), "/sys/devices/system/cpu/cpu%d/topology/core_id", cpu);
        // A processor without a readable core_id is left out. When that holds for all of them the
        // count stays 0, and the caller turns to /proc/cpuinfo.
        if (!ReadLongFromFile(path, key.core))
            continue;
        std::snprintf(path, sizeof(path), "/sys/devices/system/cpu/cpu%d/topology/physical_package_id", cpu);
        // Without a package id the cores are told apart by core_id alone.
        if (!ReadLongFromFile(path, key.package))
            key.package = 0;
        count = AddDistinct(keys, count, kMaxCores, key);
    }
    return count;
}

int CountFromCpuInfoFile()
{
    FILE* file = std::fopen("/proc/cpuinfo", "r");
    if (file == nullptr)
        return 0;
    // /proc files report no size: read in chunks up to a generous bound.
    const size_t kMaxBytes = 4 * 1024 * 1024;
    size_t capacity = 64 * 1024, length = 0;
    char* text = static_cast<char*>(ORVANE_MALLOC_NULL(kMemThread, capacity));
    while (text != nullptr)
    {
        const size_t got = std::fread(text + length, 1, capacity - length, file);
        length += got;
        if (got == 0 || length >= kMaxBytes)
            break;
        // The buffer doubles from 64 KiB up to 4 MiB; at that length the bound check above ends
        // the loop before it would grow again.
        if (length == capacity)
        {
            char* bigger = static_cast<char*>(ORVANE_REALLOC(kMemThread, text, capacity * 2));
            if (bigger == nullptr)
                break;
            text = bigger;
            capacity *= 2;
        }
    }
    std::fclose(file);
    const int count = text != nullptr ? CountPhysicalCoresInCpuInfo(text, length) : 0;
    ORVANE_FREE(kMemThread, text);
    return count;
}

// The value after the colon of a "key : value" line, when the line's key is `key`.
bool ParseField(const char* line, size_t length, const char* key, long& value)
{
    const size_t keyLength = std::strlen(key);
    if (length < keyLength || std::memcmp(line, key, keyLength) != 0)
        return false;
    size_t i = keyLength;
    while (i < length && (line[i] == ' ' || line[i] == '\t'))
        ++i;
    // Only blanks may stand between the key and the colon, so a longer key that merely begins with
    // this one is refused.
    if (i >= length || line[i] != ':')
        return false;
    ++i;
    while (i < length && (line[i] == ' ' || line[i] == '\t'))
        ++i;
    bool any = false;
    long result = 0;
    while (i < length && line[i] >= '0' && line[i] <= '9')
    {
        // Digits beyond this bound are consumed but dropped: the result stays at or below
        // 999999999, which fits even a 32-bit long.
        if (result < 100000000)
            result = result * 10 + (line[i] - '0');
        any = true;
        ++i;
    }
    if (!any)
        return false;
    value = result;
    return true;
}
} // namespace

int CountPhysicalCoresInCpuInfo(const char* text, size_t length)
{
    CoreKey keys[kMaxCores];
    int count = 0;
    int anonymousCores = 0;
    bool inBlock = false;
    // Core -1 means that no core id line was seen in the block.
    CoreKey key{0, -1};

    // Books the block that just ended and resets the key, so that its ids do not leak into the
    // next block. Blocks with the pairs (0,0), (0,1), (0,0), (0,1) add up to 2 cores.
    auto finishBlock = [&]()
    {
        if (!inBlock)
            return;
        if (key.core >= 0)
            count = AddDistinct(keys, count, kMaxCores, key);
        else if (anonymousCores < kMaxCores)
            ++anonymousCores;
        inBlock = false;
        key = CoreKey{0, -1};
    };

    size_t start = 0;
    while (start < length)
    {
        size_t end = start;
        while (end < length && text[end] != '\n')
            ++end;
        const char* line = text + start;
        const size_t lineLength = end - start;
        long value = 0;
        if (ParseField(line, lineLength, "processor", value))
        {
            finishBlock();
            inBlock = true;
        }
        else if (ParseField(line, lineLength, "physical id", value))
            key.package = value;
        else if (ParseField(line, lineLength, "core id", value))
            key.core = value;
        start = end + 1;
    }
    // No further "processor" line follows the last block, so it is closed here.
    finishBlock();
    return count + anonymousCores;
}

int GetPhysicalProcessorCountOfHost()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof(allowed), &allowed) != 0)
    {
        // With no mask to read, every processor counts as allowed and the cap below becomes
        // CPU_SETSIZE.
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            CPU_SET(cpu, &allowed);
    }
    int count = CountFromSysfs(allowed);
    if (count <= 0)
        count = CountFromCpuInfoFile();
    if (count <= 0)
        count = static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN));
    // CountFromCpuInfoFile does not look at the mask: 8 cores found there with 2 processors
    // allowed become 2 here.
    const int allowedCount = CPU_COUNT(&allowed);
    // A process confined to fewer logical processors cannot use more cores than that.
    if (allowedCount > 0 && count > allowedCount)
        count = allowedCount;
    return count > 0 ? count : 1;
}
