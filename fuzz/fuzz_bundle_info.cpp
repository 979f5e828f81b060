// The disk cache's two description files are outside bytes (anything may have written the
// cache folder): any text must give a description or a refusal, never a reservation from a
// count alone or a read past the text; a valid bundle description lists only lines it holds.
#include "Runtime/Misc/CachingManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace BundleInfoFuzz
{
constexpr const char* kFolder = "mem:/cache/bundle";

bool WriteInfo(const uint8_t* data, size_t size)
{
    FileAccessor file;
    uint64_t written = 0;
    return file.Open("mem:/cache/bundle/__info", kFilePermissionWrite) &&
           (size == 0 || file.Write(size, data, &written)) && file.Close();
}
} // namespace BundleInfoFuzz

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    using namespace BundleInfoFuzz;
    SetLogEntryHandler([](LogType, const char*, va_list) { return false; });
    FileSystem::Start();
    GetFileSystem().MountMemoryFileSystem();
    FileSystemEntry("mem:/cache").CreateAsDir();
    FileSystemEntry(kFolder).CreateAsDir();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace BundleInfoFuzz;
    if (!WriteInfo(data, size))
        return 0;
    const size_t lines = size_t(std::count(data, data + size, uint8_t('\n'))) + 1;
    int time = 0;
    std::vector<std::string> files;
    const bool listed = CachingManager::ReadInfoFile(kFolder, &time, &files);
    const bool valid = CachingManager::ReadInfoFile(kFolder, nullptr, nullptr);
    // A description valid with its list is valid without it; its names are lines of the text.
    if ((listed && !valid) || (listed && files.size() + 3 > lines))
        __builtin_trap();
    for (const std::string& name : files)
        if (name.empty() || name.size() > size)
            __builtin_trap();
    int expiration = 0, oldest = 0;
    (void)Cache::ReadCacheInfoFile(kFolder, &expiration, &oldest);
    return 0;
}
