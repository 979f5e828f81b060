/*
 * Turns a run of archive bytes into an opened archive in a folder chosen on the way, or reopens a
 * copy stored earlier. The first FeedStream call makes the converter, whose callbacks into this
 * object choose the folder, take the lock file and check the directory. m_CacheKey steers the
 * rest: while it is set, the finished folder is moved into the disk cache, and once it is cleared
 * the data stays in the memory file system. The first failure recorded is the one that counts, and
 * from then on FeedStream and FinalizeStream return false at once.
 */
#include "Runtime/AssetBundles/AssetBundleLoadFromStreamAsyncOperation.h"

#include "Platform/AppFolders/AppFolders.h"
#include "Runtime/Misc/CachingManager.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/FileVFS/FileVFS.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/ArchiveStorageReader.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

namespace
{
constexpr const char* kLockFileName = "__lock";
constexpr const char* kDefaultTempDirectoryName = "OrvaneAssetBundle";
} // namespace

AssetBundleLoadFromStreamAsyncOperation::AssetBundleLoadFromStreamAsyncOperation(const std::string& name,
                                                                                 uint32_t expectedCrc,
                                                                                 bool threadedConversion)
    : AssetBundleLoadFromAsyncOperation(name, expectedCrc), m_ThreadedConversion(threadedConversion)
{
}

// The converter holds this object as its listener, so it must go while the members its callbacks
// use still exist. The lock file is closed only after that.
AssetBundleLoadFromStreamAsyncOperation::~AssetBundleLoadFromStreamAsyncOperation()
{
    m_Converter.reset();
    m_LockFile.Close();
}

bool AssetBundleLoadFromStreamAsyncOperation::FeedStream(const void* data, unsigned long size)
{
    // Storage is open once a cached copy was loaded or the stream was finished. Bytes that arrive
    // later are refused instead of starting a second converter.
    if (GetResult() != kSuccess || m_ArchiveStorage != nullptr)
        return false;
    if (!m_Converter)
    {
        m_Converter = std::make_unique<ArchiveStorageConverter>(this, m_ThreadedConversion);
        // Picks up a priority that was set before the first piece arrived.
        m_Converter->SetPriority(ThreadPriority(GetPriority()));
    }
    // A null or empty piece is accepted and does no more than make sure the converter exists. If a
    // callback has already set kCacheFailed, the kDecompressFailed below is ignored, because the
    // first result wins.
    if (data != nullptr && size != 0 && m_Converter->ProcessData(data, size) < 0)
    {
        SetResult(kDecompressFailed);
        return false;
    }
    return true;
}

bool AssetBundleLoadFromStreamAsyncOperation::OnArchiveStorageBlocksInfoProcessed(ArchiveStorageConverter* converter,
                                                                                  ArchiveStorageReader*)
{
    // The disk cache comes first and the memory file system is the fallback, so a full or busy
    // cache does not fail the load. Either one sets m_DataFolder, which the steps below need.
    if (!TryInitializeDiskCache() && !TryInitializeMemoryCache())
    {
        SetResult(kCacheFailed);
        return false;
    }
    SetFileFlags(m_DataFolder, 3, 3);
    // The lock is taken before the archive file is created and held while the folder is being
    // filled. MoveFilesToCachePath closes it, or the destructor when the load ends early.
    if (!m_LockFile.Open(AppendPathName(m_DataFolder, kLockFileName), kFilePermissionWrite))
    {
        SetResult(kCacheFailed);
        return false;
    }
    m_LockFile.Lock(kFileLockExclusive, false);
    // The caching setting decides the stored form for memory folders as well as for cache folders.
    const CompressionType type = GetCachingManager().GetCompressionEnabled() ? kCompressionLz4 : kCompressionNone;
    if (!converter->InitializeTargetArchive(AppendPathName(m_DataFolder, kCachedArchiveFilename), type,
                                            kCachedArchiveChunkSize))
    {
        SetResult(kDecompressFailed);
        return false;
    }
    return true;
}

bool AssetBundleLoadFromStreamAsyncOperation::OnArchiveStorageDirectoryInfoProcessed(ArchiveStorageConverter*,
                                                                                     ArchiveStorageReader* reader)
{
    if (reader == nullptr || !IsDirectoryInfoValid(reader->GetDirectoryInfo()))
    {
        SetResult(kNotValidAssetBundle);
        return false;
    }
    return true;
}

bool AssetBundleLoadFromStreamAsyncOperation::TryInitializeDiskCache()
{
    if (m_CacheKey.empty())
        return false;
    CachingManager& caching = GetCachingManager();
    Cache& cache = caching.GetCurrentCache();
    const std::string existing = cache.GetFolder(m_CacheKey, false);
    // A folder a loaded bundle reads from stays: this download then lives in memory only.
    if (IsDirectoryCreated(existing) &&
        (IsFileOrDirectoryInUse(existing) || cache.IsInUse(existing) || !DeleteFileOrDirectory(existing)))
    {
        WarningString(Format("Couldn't remove existing cached file '%s'.", existing.c_str()).c_str());
        return false;
    }
    // The check uses the uncompressed size. With 100 MB needed and 80 MB free, FreeUsableSpace has
    // to succeed, while 50 MB passes without calling it.
    const uint64_t size = m_Converter ? m_Converter->GetUncompressedArchiveSize() : 0;
    if (size > cache.GetCachingDiskSpaceFreeAndUsable() && !cache.FreeUsableSpace(size))
    {
        WarningString("Not enough space in cache to write file.");
        return false;
    }
    // The archive is written to a temporary folder so that an unfinished download does not show up
    // under the cache key. MoveFilesToCachePath puts it there after the CRC check.
    const std::string temp = CachingManager::GetTempFolder();
    if (temp.empty() || !CreateDirectory(temp))
    {
        WarningString(Format("Couldn't create temporary cache directory '%s'!", temp.c_str()).c_str());
        return false;
    }
    m_DataFolder = temp;
    m_DataFolderInCache = true;
    return true;
}

bool AssetBundleLoadFromStreamAsyncOperation::TryInitializeMemoryCache()
{
    // Clearing the key makes this a memory-only load: MoveFilesToCachePath sees the empty key and
    // leaves the files where they are.
    m_CacheKey.clear();
    GetFileSystem().MountMemoryFileSystem();
    const std::string folder = CreateTempOutputDirectory(kMemoryFileSystemMountPoint);
    if (folder.empty())
        return false;
    m_DataFolder = folder;
    m_DataFolderInCache = false;
    return true;
}

// Names the parent folder after the archive's first directory node, or uses the default name when
// the directory is not known or has no such node. A node path of "abc" gives a unique folder below
// root/abc/. An empty string means failure.
std::string AssetBundleLoadFromStreamAsyncOperation::CreateTempOutputDirectory(const std::string& root) const
{
    std::string first = kDefaultTempDirectoryName;
    const ArchiveStorageHeader::DirectoryInfo* directory = m_Converter ? m_Converter->GetDirectoryInfo() : nullptr;
    if (directory != nullptr)
    {
        for (const ArchiveStorageHeader::Node& node : directory->nodes)
        {
            if ((node.flags & ArchiveStorageHeader::kNodeDirectory) != 0)
            {
                first = node.path;
                break;
            }
        }
    }
    const std::string base = AppendPathName(root, first);
    if (!CreateDirectoryRecursive(base))
        return std::string();
    return CreateUniqueTempDirectory(base + "/", 100);
}

bool AssetBundleLoadFromStreamAsyncOperation::FinalizeStream()
{
    if (GetResult() != kSuccess || m_ArchiveStorage != nullptr)
        return false;
    const bool ok = FinalizeArchiveCreator();
    // Some failures below set no result, for example when no piece was ever fed and there is no
    // converter. They become kDecompressFailed here, so that a failed finish does not look like
    // success, while a more exact code such as kInvalidCrc is kept.
    if (!ok && GetResult() == kSuccess)
        SetResult(kDecompressFailed);
    return ok;
}

bool AssetBundleLoadFromStreamAsyncOperation::FinalizeArchiveCreator()
{
    if (!m_Converter)
        return false;
    uint32_t crc = 0;
    const bool finalized = m_Converter->FinalizeTargetArchive(&crc);
    // The converter is finished with the archive before the folder is moved and the file reopened.
    // Progress and byte counts read 0 from here on.
    m_Converter.reset();
    // A stream that ended before its blocks info never chose a folder: nothing was stored.
    if (!finalized || m_DataFolder.empty())
        return false;
    // A 0 on either side means there is nothing to compare. A match sets the expected value to 0,
    // so the same test would not be made again.
    if (m_ExpectedCrc != 0 && crc != 0)
    {
        if (crc != m_ExpectedCrc)
        {
            SetResult(kInvalidCrc,
                      Format("CRC Mismatch. Provided %x, calculated %x from data. Will not load AssetBundle '%s'",
                             m_ExpectedCrc, crc, m_Name.c_str())
                          .c_str());
            return false;
        }
        m_ExpectedCrc = 0;
    }
    if (!MoveFilesToCachePath())
        return false;
    // This must follow the move, which changes m_DataFolder to the final cache folder. The archive
    // has just been converted, so a return of 1, asking for another conversion, counts as failure.
    return InitializeAssetBundleStorage(AppendPathName(m_DataFolder, kCachedArchiveFilename), 0) == 0;
}

bool AssetBundleLoadFromStreamAsyncOperation::MoveFilesToCachePath()
{
    if (m_CacheKey.empty())
    {
        m_LockFile.Close();
        return true;
    }
    const int infoSize = CachingManager::WriteInfoFile(m_DataFolder, {kCachedArchiveFilename});
    if (infoSize == 0)
    {
        SetResult(kCacheFailed,
                  Format("Couldn't write cache header file when caching AssetBundle '%s'.", m_Name.c_str()).c_str());
        return false;
    }
    // The cache entry is charged for both files: 1000 bytes of archive and 40 bytes of info are
    // added as 1040.
    const int64_t size = int64_t(GetFileLength(AppendPathName(m_DataFolder, kCachedArchiveFilename))) + infoSize;
    // The lock is released and its file deleted before the folder moves, otherwise the lock file
    // would travel into the cache entry. An open handle can also block a folder move on Windows.
    m_LockFile.Lock(kFileLockRelease, false);
    m_LockFile.Close();
    DeleteFileOrDirectory(AppendPathName(m_DataFolder, kLockFileName));

    Cache& cache = GetCachingManager().GetCurrentCache();
    if (cache.GetFolder("", true).empty())
    {
        SetResult(kCacheFailed, Format("Couldn't create cache folder '%s' when caching AssetBundle '%s'.",
                                       m_DataFolder.c_str(), m_Name.c_str())
                                    .c_str());
        return false;
    }
    const std::string destination = cache.GetFolder(m_CacheKey, false);
    if (!CachingManager::MoveTempFolder(m_DataFolder, destination))
    {
        SetResult(kCacheFailed, Format("Couldn't move cache data '%s' into place '%s' when caching AssetBundle '%s'.",
                                       m_DataFolder.c_str(), destination.c_str(), m_Name.c_str())
                                    .c_str());
        return false;
    }
    OrvaneUpdateNoBackupFlag(AppendPathName(destination, kCachedArchiveFilename).c_str(), 1);
    cache.DidLoadAssetBundle(destination);
    cache.AddToCache(destination, size);
    // The temporary path is no longer valid after the move, so the caller must open the archive
    // through the new folder.
    m_DataFolder = destination;
    m_DataFolderInCache = true;
    return true;
}

// Tries the copy stored under the cache key, so SetCacheKey has to come first. An unreadable info
// file and an archive that does not open are treated alike: the folder is deleted unless it is in
// use, and the next load does not meet the bad entry again.
bool AssetBundleLoadFromStreamAsyncOperation::LoadCachedArchive()
{
    if (m_CacheKey.empty())
        return false;
    CachingManager& caching = GetCachingManager();
    Cache& cache = caching.GetCurrentCache();
    const std::string folder = cache.GetFolder(m_CacheKey, false);
    if (folder.empty())
        return false;
    std::vector<std::string> files;
    if (CachingManager::ReadInfoFile(folder, nullptr, &files))
    {
        // One time stamp goes into both the info file and the cache's own record, so the two agree
        // on when the entry was last used.
        const int now = CachingManager::GenerateTimeStamp();
        CachingManager::WriteInfoFile(folder, files, now);
        cache.UpdateTimestamp(folder, now);
        if (InitializeAssetBundleStorage(AppendPathName(folder, kCachedArchiveFilename), 0) == 0)
        {
            cache.DidLoadAssetBundle(folder);
            m_DataFolder = folder;
            m_DataFolderInCache = true;
            return true;
        }
    }
    // A folder that a loaded bundle still reads from is left alone.
    if (!cache.IsInUse(folder))
        DeleteFileOrDirectory(folder);
    return false;
}

// Reads 0 before the first piece and again after the stream is finished, because the converter
// exists only in between.
float AssetBundleLoadFromStreamAsyncOperation::GetProgress()
{
    return m_Converter ? m_Converter->GetProgress() : 0.0f;
}

void AssetBundleLoadFromStreamAsyncOperation::SetPriority(int priority)
{
    // The base keeps the value for a converter made later, and a running converter is told at
    // once.
    AssetBundleLoadFromAsyncOperation::SetPriority(priority);
    if (m_Converter)
        m_Converter->SetPriority(ThreadPriority(priority));
}

uint64_t AssetBundleLoadFromStreamAsyncOperation::GetDownloadedBytes() const
{
    return m_Converter ? m_Converter->GetOriginalArchiveSize() : 0;
}

uint64_t AssetBundleLoadFromStreamAsyncOperation::GetExpectedStreamSize() const
{
    return m_Converter ? m_Converter->GetOriginalArchiveSize() : 0;
}
