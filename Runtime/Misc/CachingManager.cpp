/*
 * Finds downloaded bundles on disk and limits their size and age. The first GetCachingManager call
 * selects the default cache through Reset; ReadCacheIndex then takes the cache's expiry at once
 * and leaves a thread to pass each bundle folder to AddToCache. Lookups turn URL and version into
 * a folder and trust its description file, while eviction and byte counts work from the index in
 * memory. That index, its path map, the byte count and the in-use set of a Cache change only under
 * its m_Mutex, except as the object is destroyed. A reader thread uses its Cache directly, so it
 * has to end before the object or its folder goes.
 */
#include "Runtime/Misc/CachingManager.h"

#include "Platform/AppFolders/AppFolders.h"
#include "Runtime/Misc/WebStreamHost.h"
#include "Runtime/Utilities/AtomicFileStore.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/FileVFS/FileVFS.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <string_view>
#include <utility>

namespace
{
constexpr const char* kCacheRootName = "OrvaneCache";
constexpr const char* kDefaultCacheName = "Shared";
// Temp lies under the same root as the cache folders, which is why ReadCacheIndices has to skip
// this name.
constexpr const char* kTempFolderName = "Temp";
// The same file name serves two formats. A cache's own description starts with its expiry time,
// printed as unsigned; a bundle's starts with -1. ReadInfoFile demands a negative first line, so
// it rejects a cache's description.
constexpr const char* kInfoFileName = "__info";
constexpr const char* kLockFileName = "__lock";
// File flags of description files: 2, and 8 keeps them out of device backups.
constexpr uint32_t kInfoFileFlags = 2 | 8;
constexpr uint32_t kNoBackupFlag = 8;
// Bundle folders hold a flat list of files; a deeper tree is not ours and is not walked on.
constexpr int kMaxFolderDepth = 32;

// Null selects the system clock in GenerateTimeStamp.
int (*s_Clock)() = nullptr;
CachingManager* s_CachingManager = nullptr;
GlobalCachingManager* s_GlobalCachingManager = nullptr;

// The mutex is built on the first call, so callers need not depend on the initialisation order of
// globals.
std::mutex& CreateFolderMutex()
{
    static std::mutex s_Mutex;
    return s_Mutex;
}

// The non-empty lines of a text file; false when it cannot be read.
bool ReadLines(const std::string& path, std::vector<std::string>& lines)
{
    std::string text;
    if (!IsFileCreated(path) || !ReadStringFromFile(&text, path))
        return false;
    // The bound is inclusive so that text without a final newline still gives its last line; the
    // step to end + 1 then passes the size and ends the loop. "a\r\n\nb" gives "a" and "b".
    // Because blank lines vanish, the line positions the readers use count non-empty lines only.
    size_t start = 0;
    while (start <= text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            lines.push_back(line);
        start = end + 1;
    }
    return true;
}

// A whole decimal number of the line; false for anything else.
bool ParseNumber(const std::string& line, long long& out)
{
    // strtoll reports overflow only through errno, so an old value has to be cleared first. "12x"
    // fails because end stops at the x, yet out already holds 12: callers may use out only after
    // true.
    errno = 0;
    char* end = nullptr;
    out = std::strtoll(line.c_str(), &end, 10);
    return errno == 0 && end != line.c_str() && *end == 0;
}

// An info file is replaced whole or not at all: a cut write must not leave a cache entry that
// the index later drops, or a cache whose expiry reads as garbage.
bool WriteTextFile(const std::string& path, const std::string& text)
{
    std::string error;
    if (!StoreFileAtomically(path, text.data(), text.size(), &error))
    {
        ErrorString(Format("Unable to write the cache's info file '%s': %s", path.c_str(), error.c_str()).c_str());
        return false;
    }
    SetFileFlags(path, kInfoFileFlags, kInfoFileFlags);
    return true;
}

// Links are skipped, so data outside the folder is not counted and a link back to a parent cannot
// cause a loop. The top folder has depth 0; a folder at depth 33 counts as 0 bytes.
int64_t FolderSize(const std::string& folder, int depth)
{
    if (depth > kMaxFolderDepth || !FileSystemIsMounted())
        return 0;
    FileEntryInfoList list(kMemFile);
    GetFileSystem().Enumerate(folder.c_str(), list, false, 0);
    int64_t total = 0;
    for (const FileEntryInfo& record : list)
    {
        if (record.isSymbolicLink)
            continue;
        total += record.isDirectory ? FolderSize(record.path, depth + 1) : int64_t(GetFileLength(record.path));
    }
    return total;
}
} // namespace

// ---- Paths ----

std::string GetPlatformCachePath()
{
    const char* library = OrvaneLibraryDir();
    if (library == nullptr || library[0] == 0)
        return std::string();
    return AppendPathName(library, kCacheRootName);
}

// Without create the path is only composed and may not exist. With create, an empty result means
// the folder could not be made, so callers test for empty before using it.
std::string GetCachingManagerPath(const std::string& relative, bool create)
{
    const std::string root = GetPlatformCachePath();
    if (relative.empty() && !create)
        return root;
    const std::string path = AppendPathName(root, relative);
    if (create && !IsDirectoryCreated(path))
    {
        // The second existence test under the lock keeps a thread that waited here from creating a
        // folder another thread has just made.
        std::lock_guard<std::mutex> lock(CreateFolderMutex());
        if (!IsDirectoryCreated(path) && !CreateDirectoryRecursive(path))
            return std::string();
    }
    return path;
}

// Starts the count at depth 0; a path that is no folder gives 0.
int64_t GetFolderSizeRecursive(const std::string& folder)
{
    return IsDirectoryCreated(folder) ? FolderSize(folder, 0) : 0;
}

void SetCachingClockForTests(int (*clock)())
{
    s_Clock = clock;
}

// ---- Cache ----

Cache::~Cache()
{
    // The reader checks m_Ready before each folder, so setting it here acts as a stop request. The
    // wait must follow, because the thread still uses this object's members until it returns.
    m_Ready.store(true);
    m_IndexReader.WaitForExit(true);
}

// The key comes from the last path segment without its query, plus the version when valid:
// "files/level.bundle?v=2" is reduced to "level.bundle". Host and directories do not enter the
// key, so the same file name and version from two places share one folder.
std::string Cache::URLToPath(const std::string& url, const Hash128& version) const
{
    std::string text = url.substr(url.rfind('/') == std::string::npos ? 0 : url.rfind('/') + 1);
    text = text.substr(0, text.find('?'));
    // The page URL of the player settings is always empty on this platform, so the include-URL
    // flag adds nothing.
    if (version.IsValid())
        text += Hash128ToString(version);
    return GetWebStreamHost().GenerateHash(text.data(), text.size());
}

std::string Cache::GetFolder(const std::string& relative, bool create) const
{
    return GetCachingManagerPath(AppendPathName(m_Name, relative), create);
}

bool Cache::ReadCacheInfoFile(const std::string& folder, int* expiration, int* oldest)
{
    std::vector<std::string> lines;
    if (!ReadLines(AppendPathName(folder, kInfoFileName), lines) || lines.empty())
        return false;
    long long value = 0;
    if (expiration != nullptr && ParseNumber(lines[0], value))
        *expiration = int(value);
    if (oldest != nullptr && lines.size() > 2 && ParseNumber(lines[2], value))
        *oldest = int(value);
    return true;
}

// Writes nothing for an unnamed cache or one whose folder does not exist yet. With renew the
// expiry moves to now plus the delay, for example 1000 + 500 = 1500; without it the current expiry
// is stored again and only the oldest use is refreshed.
void Cache::WriteCacheInfoFile(bool renew)
{
    const std::string folder = GetCachingManagerPath(m_Name, false);
    if (m_Name.empty() || !IsDirectoryCreated(folder))
        return;
    if (renew)
        m_ExpirationTime = CachingManager::GenerateTimeStamp() + m_ExpirationDelay;
    Mutex::AutoLock lock(m_Mutex);
    // The index is ordered by time, so its first key is the oldest use; 0 stands for an empty
    // index.
    const unsigned long long oldest = m_Index.empty() ? 0 : (unsigned long long)(unsigned)m_Index.begin()->first;
    WriteTextFile(AppendPathName(folder, kInfoFileName),
                  Format("%llu\n%d\n%llu\n", (unsigned long long)(unsigned)m_ExpirationTime, 1, oldest));
}

bool Cache::ReadCacheIndex(const std::string& name)
{
    // An earlier reader has to finish before m_Name changes, since the thread reads the name
    // without a lock.
    m_IndexReader.WaitForExit(true);
    m_Name = name;
    // This expiry holds for a cache without a description; a stored one replaces it below. Both
    // steps run before the thread starts, so ReadCacheIndices can test the expiry as soon as this
    // call returns.
    m_ExpirationTime = CachingManager::GenerateTimeStamp() + m_ExpirationDelay;
    int stored = 0;
    if (ReadCacheInfoFile(GetCachingManagerPath(name, false), &stored, nullptr))
        m_ExpirationTime = stored;
    // Cleared before the thread starts: clearing it afterwards could overwrite the true set by a
    // quick reader and leave the cache unready for good.
    m_Ready.store(false);
    {
        Mutex::AutoLock lock(m_Mutex);
        m_BytesUsed = 0;
        m_Index.clear();
        m_IndexByPath.clear();
    }
    m_IndexReader.SetName("ReadCacheIndex");
    // If no thread starts, the cache counts as ready with an empty index, so nobody waits for a
    // reader that does not exist.
    if (!m_IndexReader.Run(&Cache::ReadCacheIndexThreaded, this))
        m_Ready.store(true);
    return true;
}

// Goes through the direct children of the cache folder; plain files such as the cache's own
// description are passed over. Sizes are measured before AddToCache takes the lock, so other
// callers are not held up by the disk walk.
void* Cache::ReadCacheIndexThreaded(void* userData)
{
    Cache& cache = *static_cast<Cache*>(userData);
    std::set<std::string> entries;
    GetFolderContentsAtPath(GetCachingManagerPath(cache.m_Name, false), 0, entries);
    for (const std::string& entry : entries)
    {
        // Two stop signals are honoured between folders: the destructor sets m_Ready, and
        // CleanCache signals the thread to quit. A folder already begun is finished first.
        if (cache.m_Ready.load() || cache.m_IndexReader.IsQuitSignaled())
            break;
        if (IsDirectoryCreated(entry))
            cache.AddToCache(entry, GetFolderSizeRecursive(entry));
    }
    cache.WriteCacheInfoFile(false);
    cache.m_Ready.store(true);
    return nullptr;
}

// Either indexes the folder or deletes it as expired. With a delay of 500 at time 2000, a bundle
// last used at 1499 is deleted and one used at 1500 stays. Time 0, used when the description is
// not valid, is exempt from expiry but sorts before positive times, so eviction reaches it first.
void Cache::AddToCache(const std::string& folder, int64_t size)
{
    int time = 0;
    // ReadInfoFile may store a time and still return false when the count line is absent, so the
    // value is reset here.
    if (!CachingManager::ReadInfoFile(folder, &time, nullptr))
        time = 0;
    // Expiry in 64 bits: a delay near the limit must not wrap the comparison.
    if (time > 0 && int64_t(time) < int64_t(CachingManager::GenerateTimeStamp()) - m_ExpirationDelay)
    {
        DeleteFileOrDirectory(folder);
        return;
    }
    Mutex::AutoLock lock(m_Mutex);
    // A bundle stored again into its folder (after its old copy was found broken and deleted)
    // replaces the old entry: counted twice, the old size would never leave the used bytes, and
    // evicting the stale entry would delete the new copy while the other entry stays.
    const auto known = m_IndexByPath.find(folder);
    if (known != m_IndexByPath.end())
    {
        // The old size has to be taken off first; erasing the entry makes this iterator invalid.
        m_BytesUsed -= known->second->second.size;
        EraseIndexEntry(known->second);
    }
    m_BytesUsed += size;
    m_IndexByPath[folder] = m_Index.emplace(time, CachedFile{folder, size, time});
}

// The path map goes first because its key is read from the entry that the second erase destroys.
// Erasing through this helper keeps the two containers in step; the caller must hold m_Mutex.
Cache::IndexIterator Cache::EraseIndexEntry(IndexIterator it)
{
    m_IndexByPath.erase(it->second.path);
    return m_Index.erase(it);
}

// A multimap key cannot be changed in place, so the entry is copied, erased and inserted under the
// new time, and the path map gets the new iterator. A folder not yet indexed is ignored:
// MarkAsUsed has already written the time to disk, where the reader can find it.
void Cache::UpdateTimestamp(const std::string& folder, int time)
{
    Mutex::AutoLock lock(m_Mutex);
    const auto known = m_IndexByPath.find(folder);
    if (known == m_IndexByPath.end())
        return;
    CachedFile entry = known->second->second;
    entry.time = time;
    m_Index.erase(known->second);
    known->second = m_Index.emplace(time, std::move(entry));
}

// Folders listed here are passed over by eviction and make CleanCache refuse. The set holds a
// folder once however often it is reported, so one unload report removes it.
void Cache::DidLoadAssetBundle(const std::string& folder)
{
    Mutex::AutoLock lock(m_Mutex);
    m_InUse.insert(folder);
}

void Cache::DidUnloadAssetBundle(const std::string& folder)
{
    Mutex::AutoLock lock(m_Mutex);
    m_InUse.erase(folder);
}

bool Cache::IsInUse(const std::string& folder)
{
    Mutex::AutoLock lock(m_Mutex);
    return m_InUse.count(folder) != 0;
}

int64_t Cache::GetBytesUsed()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_BytesUsed;
}

std::vector<Cache::CachedFile> Cache::GetIndexForTests()
{
    Mutex::AutoLock lock(m_Mutex);
    std::vector<CachedFile> out;
    for (const auto& entry : m_Index)
        out.push_back(entry.second);
    return out;
}

// On true the folder is deleted and its bytes are taken off, but the index entry remains: the
// caller has to remove it with EraseIndexEntry, which also gives it the next position. On false
// nothing has been subtracted and the caller moves on to the next entry.
bool Cache::EvictInternal(IndexIterator it)
{
    const std::string& path = it->second.path;
    if (!IsDirectoryCreated(path) || m_InUse.count(path) != 0 || IsFileOrDirectoryInUse(path))
        return false;
    if (!DeleteFileOrDirectory(path))
        return false;
    m_BytesUsed -= it->second.size;
    return true;
}

// Makes room under the size limit only, without asking the disk. With a limit of 100, 90 used and
// 30 wanted, 10 are free; evicting the oldest bundles of 15 and 10 raises that to 25 and then 35,
// and the loop stops. Evicted bundles stay deleted even if the result is false.
bool Cache::FreeSpace(uint64_t bytes)
{
    Mutex::AutoLock lock(m_Mutex);
    int64_t free = m_MaximumBytes - m_BytesUsed;
    for (auto it = m_Index.begin(); free < int64_t(bytes) && it != m_Index.end();)
    {
        if (EvictInternal(it))
        {
            it = EraseIndexEntry(it);
            free = m_MaximumBytes - m_BytesUsed;
        }
        else
        {
            ++it;
        }
    }
    return free >= int64_t(bytes);
}

// Gives the smaller of what the limit leaves and what the disk reports. If the disk cannot be
// queried, the limit alone decides.
uint64_t Cache::GetCachingDiskSpaceFreeAndUsable()
{
    int64_t used = 0;
    {
        Mutex::AutoLock lock(m_Mutex);
        used = m_BytesUsed;
    }
    // The comparison comes before the subtraction because a limit lowered below the used bytes
    // would otherwise wrap to a huge unsigned value.
    uint64_t remaining = used < m_MaximumBytes ? uint64_t(m_MaximumBytes - used) : 0;
    // The root is created here so that the disk query has an existing folder to work on.
    const std::string root = GetCachingManagerPath("", true);
    uint64_t disk = 0;
    if (!root.empty() && FileSystemIsMounted() && GetFileSystem().GetAvailableDiskSpace(root.c_str(), disk) &&
        disk < remaining)
        remaining = disk;
    return remaining;
}

bool Cache::FreeUsableSpace(uint64_t bytes)
{
    // Measured before locking, because the call takes m_Mutex itself.
    uint64_t usable = GetCachingDiskSpaceFreeAndUsable();
    Mutex::AutoLock lock(m_Mutex);
    for (auto it = m_Index.begin(); usable < bytes && it != m_Index.end();)
    {
        const int64_t size = it->second.size;
        if (EvictInternal(it))
        {
            it = EraseIndexEntry(it);
            // The gain is estimated from the indexed size instead of querying the disk after each
            // deletion; a negative size adds nothing.
            usable += uint64_t(size > 0 ? size : 0);
        }
        else
        {
            ++it;
        }
    }
    return usable >= bytes;
}

// A delay above the maximum is logged and cut to it. The new delay also restarts the cache's own
// expiry from now and stores it.
void Cache::SetExpirationDelay(int seconds)
{
    if (seconds > kCacheMaxExpirationDelay)
    {
        ErrorString(Format("Cache expiration may not be higher then %d", kCacheMaxExpirationDelay).c_str());
        seconds = kCacheMaxExpirationDelay;
    }
    m_ExpirationDelay = seconds;
    WriteCacheInfoFile(true);
}

bool Cache::CleanCache()
{
    // The reader is stopped before the lock is taken: it needs the same lock in AddToCache, so
    // waiting for it while holding m_Mutex could block both threads. Stopping it also keeps it
    // from indexing folders that are about to be deleted.
    if (!m_Ready.load())
    {
        m_IndexReader.SignalQuit();
        m_IndexReader.WaitForExit(true);
    }
    Mutex::AutoLock lock(m_Mutex);
    // One loaded bundle is enough to refuse the whole clean, since the deletion below takes the
    // entire folder.
    if (!m_InUse.empty())
        return false;
    if (!GetCachingManager().CleanCache(m_Name))
        return false;
    m_BytesUsed = 0;
    m_Index.clear();
    m_IndexByPath.clear();
    return true;
}

// ---- CachingManager ----

CachingManager::CachingManager() = default;

CachingManager::~CachingManager()
{
    Dispose();
}

// Leaves the manager without a current cache, which most other methods use without a test;
// SetCurrentCache or Reset has to run before they are called again.
void CachingManager::Dispose()
{
    if (s_GlobalCachingManager != nullptr)
        s_GlobalCachingManager->Dispose();
    m_CurrentCache.reset();
}

// Returns to the default cache with no practical size limit and removes abandoned downloads from
// Temp.
void CachingManager::Reset()
{
    Dispose();
    SetCurrentCache(kDefaultCacheName, INT64_MAX, false);
    ClearTempFolder();
    m_Enabled = true;
    m_CompressionEnabled = true;
}

bool CachingManager::SetCurrentCache(const std::string& name, int64_t maximumBytes, bool includeURL)
{
    // The old cache's reader stops before the new one starts on the same folders.
    m_CurrentCache.reset();
    m_CurrentCache = std::make_unique<Cache>();
    m_CurrentCache->SetMaximumDiskSpaceAvailable(maximumBytes);
    m_CurrentCache->SetIncludeURL(includeURL);
    m_CurrentCache->ReadCacheIndex(name);
    return true;
}

// Gives 0 instead of a negative number when the limit has been set below the bytes already used.
int64_t CachingManager::GetCachingDiskSpaceFree()
{
    const int64_t used = GetCachingDiskSpaceUsed();
    const int64_t maximum = GetMaximumDiskSpaceAvailable();
    return used < maximum ? maximum - used : 0;
}

std::string CachingManager::BundleFolder(const std::string& url, const Hash128& version)
{
    // Without a name the bundle has no folder: never the cache's own.
    const std::string key = m_CurrentCache->URLToPath(url, version);
    if (key.empty())
        return std::string();
    return GetCachingManagerPath(AppendPathName(m_CurrentCache->GetName(), key), false);
}

// Asking for the file list matters even though it is dropped: with a null list ReadInfoFile
// accepts any count line, while here the count and every name have to be valid.
bool CachingManager::IsCached(const std::string& url, const Hash128& version)
{
    const std::string folder = BundleFolder(url, version);
    std::vector<std::string> files;
    return !folder.empty() && ReadInfoFile(folder, nullptr, &files);
}

bool CachingManager::MarkAsUsed(const std::string& url, const Hash128& version)
{
    const std::string folder = BundleFolder(url, version);
    std::vector<std::string> files;
    if (folder.empty() || !ReadInfoFile(folder, nullptr, &files))
        return false;
    const int now = GenerateTimeStamp();
    // The description keeps the new time for the next start, and the index update below changes
    // the eviction order of this run; both get the same stamp.
    WriteInfoFile(folder, files, now);
    m_CurrentCache->UpdateTimestamp(folder, now);
    return true;
}

// Works from the names in the description, so a bundle without a valid one is left unchanged.
void CachingManager::SetNoBackupFlag(const std::string& url, const Hash128& version, bool flag)
{
    const std::string folder = BundleFolder(url, version);
    std::vector<std::string> files;
    if (folder.empty() || !ReadInfoFile(folder, nullptr, &files))
        return;
    for (const std::string& file : files)
        SetFileFlags(AppendPathName(folder, file), kNoBackupFlag, flag ? kNoBackupFlag : 0);
}

namespace
{
// A name the info file lists must stay inside the bundle's folder: relative, with no empty,
// "." or ".." segment. The file is outside input (it is on disk, beside downloaded data).
bool IsNameInsideFolder(const std::string& name)
{
    if (name.empty() || name[0] == '/' || name.find('\\') != std::string::npos)
        return false;
    size_t start = 0;
    for (;;)
    {
        const size_t slash = name.find('/', start);
        const size_t end = slash == std::string::npos ? name.size() : slash;
        const std::string_view segment(name.data() + start, end - start);
        if (segment.empty() || segment == "." || segment == "..")
            return false;
        if (slash == std::string::npos)
            return true;
        start = slash + 1;
    }
}
} // namespace

bool CachingManager::CleanCache(const std::string& name)
{
    // Scripts name the cache: anything but one folder name below the root would delete a folder
    // elsewhere (the root itself, the Library folder above it, or any absolute path).
    if (!IsNameInsideFolder(name) || name.find('/') != std::string::npos)
    {
        ErrorString(Format("Unable to clean the cache '%s': not the name of a cache folder", name.c_str()).c_str());
        return false;
    }
    const std::string path = GetCachingManagerPath(name, false);
    // A folder that does not exist counts as cleaned; one in use or not deletable gives false and
    // leaves the global list as it was.
    if (IsDirectoryCreated(path) && (IsFileOrDirectoryInUse(path) || !DeleteFileOrDirectory(path)))
        return false;
    // Drops the global list, so the next GetCacheIndices call reads the folders again instead of
    // showing the deleted cache.
    GetGlobalCachingManager().RebuildAllCaches();
    return true;
}

// Expects a negative marker, the last-use time, the file count and then the names. The time is
// stored before the count and names are checked, so it can be set even when the result is false;
// files is assigned only on success.
bool CachingManager::ReadInfoFile(const std::string& folder, int* time, std::vector<std::string>* files)
{
    std::vector<std::string> lines;
    if (!ReadLines(AppendPathName(folder, kInfoFileName), lines))
        return false;
    long long number = 0;
    if (lines.empty() || !ParseNumber(lines[0], number) || number >= 0)
        return false;
    if (lines.size() < 2 || !ParseNumber(lines[1], number))
        return false;
    if (time != nullptr)
        *time = int(number);
    if (lines.size() < 3)
        return false;
    if (files == nullptr)
        return true;
    // Lines "-1", "1000", "2", "a", "b" leave two after the header, so a count of 2 fits and 3
    // would fail. A description with no names has only three lines and is invalid when the list is
    // asked for, though valid when files is null.
    long long count = 0;
    // The count is checked against the lines present before anything is reserved.
    if (!ParseNumber(lines[2], count) || count < 0 || lines.size() < 4 || count > (long long)(lines.size() - 3))
        return false;
    for (long long i = 0; i < count; ++i)
        if (!IsNameInsideFolder(lines[size_t(3 + i)]))
            return false;
    files->assign(lines.begin() + 3, lines.begin() + 3 + count);
    return true;
}

// Writes the layout ReadInfoFile expects. Names go one to a line, so a name with a line break
// would be read back as two.
int CachingManager::WriteInfoFile(const std::string& folder, const std::vector<std::string>& files, int time)
{
    std::string text = Format("-1\n%d\n%d\n", time, int(files.size()));
    for (const std::string& file : files)
        text += file + "\n";
    return WriteTextFile(AppendPathName(folder, kInfoFileName), text) ? int(text.size()) : 0;
}

int CachingManager::GenerateTimeStamp()
{
    return s_Clock != nullptr ? s_Clock() : int(std::time(nullptr));
}

// Logs and returns an empty string when the Temp folder itself cannot be created.
std::string CachingManager::GetTempFolder()
{
    const std::string base = GetCachingManagerPath(kTempFolderName, true);
    if (base.empty())
    {
        ErrorString("Failed to get Caching Temp directory!");
        return std::string();
    }
    return CreateUniqueTempDirectory(base + "/", 100);
}

// Refuses an existing destination, so a stored bundle is neither replaced nor merged with; the
// caller must remove an old copy first.
bool CachingManager::MoveTempFolder(const std::string& from, const std::string& to)
{
    if (IsPathCreated(to))
    {
        ErrorString(
            Format("Unable to move cache folder '%s' to '%s': destination exists", from.c_str(), to.c_str()).c_str());
        return false;
    }
    // Cleared so that the logged code cannot be left over from an earlier call.
    errno = 0;
    if (!MoveFileOrDirectory(from, to))
    {
        ErrorString(Format("Unable to move cache folder '%s' to '%s': error code - %d", from.c_str(), to.c_str(), errno)
                        .c_str());
        return false;
    }
    SetFileFlags(to, 1, 0);
    return true;
}

void CachingManager::ClearTempFolder()
{
    const std::string base = GetCachingManagerPath(kTempFolderName, false);
    if (base.empty() || !IsDirectoryCreated(base))
        return;
    std::set<std::string> entries;
    GetFolderContentsAtPath(base, 0, entries);
    for (const std::string& entry : entries)
    {
        // An entry stays only if it has a lock file and is also in use; a lock file left behind by
        // an ended download does not protect it.
        if (IsFileCreated(AppendPathName(entry, kLockFileName)) && IsFileOrDirectoryInUse(entry))
            continue;
        DeleteFileOrDirectory(entry);
    }
}

// ---- The global list of caches ----

const std::vector<std::unique_ptr<Cache>>& GlobalCachingManager::GetCacheIndices()
{
    // A null pointer means not read yet, which differs from a list that was read and is empty. The
    // returned reference is valid only until Dispose or RebuildAllCaches drops the list.
    if (!m_Caches)
    {
        m_Caches = std::make_unique<std::vector<std::unique_ptr<Cache>>>();
        ReadCacheIndices(*m_Caches, true);
    }
    return *m_Caches;
}

void GlobalCachingManager::ReadCacheIndices(std::vector<std::unique_ptr<Cache>>& list, bool)
{
    const std::string root = GetCachingManagerPath("", false);
    if (root.empty())
        return;
    std::set<std::string> entries;
    GetFolderContentsAtPath(root, 0, entries);
    for (const std::string& entry : entries)
    {
        const std::string name = GetLastPathNameComponent(entry);
        if (name == kTempFolderName || !IsDirectoryCreated(entry))
            continue;
        auto cache = std::make_unique<Cache>();
        // Each cache found starts its own index reader, so the list can be returned while the
        // indices are still being filled.
        cache->ReadCacheIndex(name);
        if (cache->GetExpirationTime() < CachingManager::GenerateTimeStamp())
        {
            // The object goes first because its destructor waits for the reader, which would
            // otherwise still be walking the folder being deleted.
            cache.reset();
            DeleteFileOrDirectory(entry);
            continue;
        }
        list.push_back(std::move(cache));
    }
}

void GlobalCachingManager::Dispose()
{
    m_Caches.reset();
}

// The first call creates the manager and runs Reset, so it also touches the disk: it clears Temp
// and starts the reader of the default cache.
CachingManager& GetCachingManager()
{
    if (s_CachingManager == nullptr)
    {
        s_CachingManager = new CachingManager();
        s_CachingManager->Reset();
    }
    return *s_CachingManager;
}

GlobalCachingManager& GetGlobalCachingManager()
{
    if (s_GlobalCachingManager == nullptr)
        s_GlobalCachingManager = new GlobalCachingManager();
    return *s_GlobalCachingManager;
}

void ReleaseCachingManager()
{
    // The manager goes first, since its destructor reaches the global list through
    // s_GlobalCachingManager, which must still point to a live object or be null.
    delete s_CachingManager;
    s_CachingManager = nullptr;
    delete s_GlobalCachingManager;
    s_GlobalCachingManager = nullptr;
}
