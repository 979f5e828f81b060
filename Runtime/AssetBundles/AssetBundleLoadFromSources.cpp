/*
 * Runs the blocking steps of a bundle load for a file, a memory block or a disk cache entry, and
 * decides which thread does each step. The asynchronous entry points make sure the preload manager
 * exists, then queue static jobs that get the operation as a bare pointer. Each of these paths
 * ends in one IntegrateWithPreloadManager call, after which the job must not touch the operation.
 * The synchronous entry points do the same steps on the calling thread and end in
 * IntegrateImmediately. A job has no caller to report to, so failures stay in the operation's
 * result.
 */
#include "Runtime/AssetBundles/AssetBundleLoadFromSources.h"

#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/BackgroundJobQueue.h"
#include "Runtime/Misc/CachingManager.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"

#include <algorithm>
#include <vector>

// ---- File ----

AssetBundleLoadFromFileAsyncOperation::AssetBundleLoadFromFileAsyncOperation(const std::string& path, uint32_t crc,
                                                                             uint64_t offset)
    : AssetBundleLoadFromStreamAsyncOperation(path, crc, false), m_Path(path), m_Offset(offset)
{
}

namespace
{
// The workers hand finished steps to the preload manager, which is made on first use: it must
// exist before a worker can be first.
void EnsurePreloadManager()
{
    (void)GetPreloadManager();
}
} // namespace

void AssetBundleLoadFromFileAsyncOperation::Execute()
{
    EnsurePreloadManager();
    GetBackgroundJobQueue().ScheduleJob(&LoadArchiveJob, this);
}

void AssetBundleLoadFromFileAsyncOperation::LoadArchiveJob(void* userData)
{
    auto* self = static_cast<AssetBundleLoadFromFileAsyncOperation*>(userData);
    // Only 1 queues a second job. Both 0 and -1 go straight to integration, so an archive that
    // failed to open still completes the operation and drops the work's reference.
    if (self->InitializeAssetBundleStorage(self->m_Path, self->m_Offset) == 1)
        GetBackgroundJobQueue().ScheduleJob(&ConvertArchiveJob, self);
    else
        self->IntegrateWithPreloadManager();
}

void AssetBundleLoadFromFileAsyncOperation::ConvertArchiveJob(void* userData)
{
    auto* self = static_cast<AssetBundleLoadFromFileAsyncOperation*>(userData);
    self->ConvertArchive();
    self->IntegrateWithPreloadManager();
}

void AssetBundleLoadFromFileAsyncOperation::ConvertArchive()
{
    FileAccessor file;
    if (!file.Open(m_Path.c_str(), kFilePermissionRead))
        return;
    const uint64_t size = file.Size();
    if (!file.Seek(int64_t(m_Offset), kFileOriginBegin))
        return;
    // The buffer is no larger than the file: a 5000-byte file gets 5000 bytes, a 1 MB file gets
    // 131072. The lower bound of 1 keeps an empty file from asking Read for zero bytes.
    std::vector<uint8_t> piece(size_t(std::min<uint64_t>(std::max<uint64_t>(size, 1), kCachedArchiveChunkSize)));
    for (;;)
    {
        uint64_t read = 0;
        if (!file.Read(piece.size(), piece.data(), &read) || read == 0)
            break;
        // After false the remaining bytes would be refused too, so reading stops and
        // FinalizeStream is skipped.
        if (!FeedStream(piece.data(), (unsigned long)read))
        {
            file.Close();
            return;
        }
    }
    file.Close();
    FinalizeStream();
}

void AssetBundleLoadFromFileAsyncOperation::ExecuteSynchronously()
{
    if (InitializeAssetBundleStorage(m_Path, m_Offset) == 1)
        ConvertArchive();
    IntegrateImmediately();
}

// ---- Memory ----

AssetBundleLoadFromMemoryAsyncOperation::AssetBundleLoadFromMemoryAsyncOperation(uint32_t crc)
    : AssetBundleLoadFromStreamAsyncOperation("Memory", crc, true)
{
}

// The bytes go through FeedStream on the calling thread, and the job gets only the operation. When
// feeding fails no job is queued, so this path has to hand the operation over itself.
void AssetBundleLoadFromMemoryAsyncOperation::Execute(const void* data, unsigned long size)
{
    EnsurePreloadManager();
    if (FeedStream(data, size))
        GetBackgroundJobQueue().ScheduleJob(&FinalizeJob, this);
    else
        IntegrateWithPreloadManager();
}

void AssetBundleLoadFromMemoryAsyncOperation::FinalizeJob(void* userData)
{
    auto* self = static_cast<AssetBundleLoadFromMemoryAsyncOperation*>(userData);
    self->FinalizeStream();
    self->IntegrateWithPreloadManager();
}

void AssetBundleLoadFromMemoryAsyncOperation::ExecuteSynchronously(const void* data, unsigned long size)
{
    if (FeedStream(data, size))
        FinalizeStream();
    IntegrateImmediately();
}

// ---- Cache ----

AssetBundleLoadFromCacheAsyncOperation::AssetBundleLoadFromCacheAsyncOperation(const std::string& url,
                                                                               const Hash128& hash, uint32_t crc)
    : AssetBundleLoadFromStreamAsyncOperation(url, crc, true), m_Hash(hash), m_URL(url)
{
}

void AssetBundleLoadFromCacheAsyncOperation::Execute()
{
    EnsurePreloadManager();
    // The key must be in place before the job is queued, because LoadCachedArchive reads it on the
    // worker and gives up when it is empty.
    SetCacheKey(GetCachingManager().GetCurrentCache().URLToPath(m_URL, m_Hash));
    GetBackgroundJobQueue().ScheduleJob(&LoadCachedArchiveJob, this);
}

void AssetBundleLoadFromCacheAsyncOperation::LoadCachedArchiveJob(void* userData)
{
    auto* self = static_cast<AssetBundleLoadFromCacheAsyncOperation*>(userData);
    self->LoadCachedArchive();
    self->IntegrateWithPreloadManager();
}

// ---- Synchronous forms ----

namespace
{
// The bundle is read before Release: IntegrateImmediately has already dropped the work's
// reference, so this drops the creator's, the last of the two, and the operation may be gone
// afterwards.
AssetBundle* TakeBundle(AssetBundleLoadFromAsyncOperation* operation)
{
    AssetBundle* bundle = operation->GetAssetBundle();
    operation->Release();
    return bundle;
}
} // namespace

AssetBundle* LoadAssetBundleFromFile(const std::string& path, uint32_t crc, uint64_t offset)
{
    auto* operation = new AssetBundleLoadFromFileAsyncOperation(path, crc, offset);
    operation->ExecuteSynchronously();
    return TakeBundle(operation);
}

AssetBundle* LoadAssetBundleFromMemory(const void* data, unsigned long size, uint32_t crc)
{
    // No operation exists yet, so there is no reference to drop. An empty block that is not null
    // does go on: FeedStream accepts size 0 and FinalizeStream then decides.
    if (data == nullptr)
        return nullptr;
    auto* operation = new AssetBundleLoadFromMemoryAsyncOperation(crc);
    operation->ExecuteSynchronously(data, size);
    return TakeBundle(operation);
}
