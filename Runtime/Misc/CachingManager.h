#pragma once
// The disk cache of downloaded asset bundles. Below the cache root (the library folder's
// "OrvaneCache") each named cache is a folder of bundle folders named by a 40-digit key of
// URL and version; each bundle folder holds its files and an "__info" description (marker,
// last-use time, file list). A cache keeps an index of its bundles ordered by last use, read
// by a background thread when the cache is selected, a size limit with eviction of the least
// recently used bundles that are neither loaded nor locked, and expiry of unused ones.
// Downloads are assembled in "Temp" folders and moved into place when complete.
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/Hash128.h"

#include <atomic>
#include <climits>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

constexpr int kCacheMaxExpirationDelay = 12960000; // 150 days

class Cache
{
public:
    struct CachedFile
    {
        std::string path;
        int64_t size = 0;
        int time = 0;
    };

    Cache() = default;
    ~Cache();
    Cache(const Cache&) = delete;
    Cache& operator=(const Cache&) = delete;

    std::string URLToPath(const std::string& url, const Hash128& version) const;
    std::string GetFolder(const std::string& relative, bool create) const;
    // Stores the name, takes the expiration from the cache's description and starts the index
    // reader "ReadCacheIndex".
    bool ReadCacheIndex(const std::string& name);
    void AddToCache(const std::string& folder, int64_t size);
    void UpdateTimestamp(const std::string& folder, int time);
    void DidLoadAssetBundle(const std::string& folder);
    void DidUnloadAssetBundle(const std::string& folder);
    bool IsInUse(const std::string& folder);
    // Eviction of unused, unlocked bundles, least recently used first.
    bool FreeSpace(uint64_t bytes);
    bool FreeUsableSpace(uint64_t bytes);
    uint64_t GetCachingDiskSpaceFreeAndUsable();
    void SetExpirationDelay(int seconds);
    void SetMaximumDiskSpaceAvailable(int64_t bytes) { m_MaximumBytes = bytes; }
    void WriteCacheInfoFile(bool renew);
    static bool ReadCacheInfoFile(const std::string& folder, int* expiration, int* oldest);
    bool CleanCache();

    const std::string& GetName() const { return m_Name; }
    void SetIncludeURL(bool include) { m_IncludeURL = include; }
    int64_t GetBytesUsed();
    int64_t GetMaximumDiskSpaceAvailable() const { return m_MaximumBytes; }
    int GetExpirationDelay() const { return m_ExpirationDelay; }
    int GetExpirationTime() const { return m_ExpirationTime; }
    bool IsReady() const { return m_Ready.load(); }
    // Tests: the index reader has finished.
    void WaitForIndex() { m_IndexReader.WaitForExit(false); }
    // Tests and checks: the index's folders, least recently used first.
    std::vector<CachedFile> GetIndexForTests();

private:
    static void* ReadCacheIndexThreaded(void* cache);
    using IndexIterator = std::multimap<int, CachedFile>::iterator;
    // With the lock held: deletes the entry's folder when it may go; its size, or -1.
    bool EvictInternal(IndexIterator it);
    // With the lock held: the entry leaves the index and the path map; the next entry.
    IndexIterator EraseIndexEntry(IndexIterator it);

    bool m_IncludeURL = false;
    std::string m_Name;
    int m_ExpirationTime = INT_MAX;
    int64_t m_BytesUsed = 0;
    int64_t m_MaximumBytes = INT64_MAX;
    int m_ExpirationDelay = kCacheMaxExpirationDelay;
    Thread m_IndexReader;
    Mutex m_Mutex;
    std::atomic<bool> m_Ready{true};
    // Last-use time to entry; equal times keep insertion order.
    std::multimap<int, CachedFile> m_Index;
    // Each folder is indexed once: a bundle stored again into its folder replaces its entry.
    std::map<std::string, IndexIterator> m_IndexByPath;
    std::set<std::string> m_InUse;
};

class CachingManager
{
public:
    CachingManager();
    ~CachingManager();

    void Reset();
    void Dispose();
    bool SetCurrentCache(const std::string& name, int64_t maximumBytes, bool includeURL);
    Cache& GetCurrentCache() { return *m_CurrentCache; }

    bool IsCached(const std::string& url, const Hash128& version);
    bool MarkAsUsed(const std::string& url, const Hash128& version);
    void SetNoBackupFlag(const std::string& url, const Hash128& version, bool flag);
    bool CleanCache(const std::string& name);

    // The bundle description; a marker that is not negative, missing lines, or a file count
    // that is negative or beyond the lines present make it invalid.
    static bool ReadInfoFile(const std::string& folder, int* time, std::vector<std::string>* files);
    // Bytes written, 0 on failure.
    static int WriteInfoFile(const std::string& folder, const std::vector<std::string>& files, int time);
    static int WriteInfoFile(const std::string& folder, const std::vector<std::string>& files)
    {
        return WriteInfoFile(folder, files, GenerateTimeStamp());
    }
    static int GenerateTimeStamp();
    static std::string GetTempFolder();
    static bool MoveTempFolder(const std::string& from, const std::string& to);
    static void ClearTempFolder();

    void DidUnloadAssetBundle(const std::string& folder) { m_CurrentCache->DidUnloadAssetBundle(folder); }
    void SetEnabled(bool enabled) { m_Enabled = enabled; }
    bool GetEnabled() const { return m_Enabled; }
    void SetCompressionEnabled(bool enabled) { m_CompressionEnabled = enabled; }
    bool GetCompressionEnabled() const { return m_CompressionEnabled; }
    int64_t GetCachingDiskSpaceUsed() { return m_CurrentCache->GetBytesUsed(); }
    int64_t GetCachingDiskSpaceFree();
    void SetMaximumDiskSpaceAvailable(int64_t bytes) { m_CurrentCache->SetMaximumDiskSpaceAvailable(bytes); }
    int64_t GetMaximumDiskSpaceAvailable() const { return m_CurrentCache->GetMaximumDiskSpaceAvailable(); }
    int GetExpirationDelay() const { return m_CurrentCache->GetExpirationDelay(); }
    bool GetIsReady() const { return m_CurrentCache->IsReady(); }

private:
    std::string BundleFolder(const std::string& url, const Hash128& version);

    std::unique_ptr<Cache> m_CurrentCache;
    bool m_Enabled = false;
    bool m_CompressionEnabled = true;
};

// The list of every cache folder on disk, built on first query.
class GlobalCachingManager
{
public:
    ~GlobalCachingManager() { Dispose(); }
    const std::vector<std::unique_ptr<Cache>>& GetCacheIndices();
    static void ReadCacheIndices(std::vector<std::unique_ptr<Cache>>& list, bool threaded);
    void RebuildAllCaches() { Dispose(); }
    void Dispose();

private:
    std::unique_ptr<std::vector<std::unique_ptr<Cache>>> m_Caches;
};

CachingManager& GetCachingManager();
GlobalCachingManager& GetGlobalCachingManager();
// Tests and clean-up: destroys the manager; the next query creates it again.
void ReleaseCachingManager();
// Tests: time stamps come from the clock (null: the system clock).
void SetCachingClockForTests(int (*clock)());

std::string GetPlatformCachePath();
std::string GetCachingManagerPath(const std::string& relative, bool create);
// The bytes of every file below the folder (0 when it is no folder); links are not followed.
int64_t GetFolderSizeRecursive(const std::string& folder);
