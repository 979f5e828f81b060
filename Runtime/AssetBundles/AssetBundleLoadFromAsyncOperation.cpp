/*
 * Takes an opened archive through to a registered AssetBundle. InitializeAssetBundleStorage opens
 * the archive and checks its checksum; TryToLoadAndInitializeAssetBundle mounts it and opens its
 * serialized files; InitializeAssetBundle finds or creates the bundle object and hands it the
 * storage and data folder. Until that handover the operation owns both, and its destructor
 * disposes of them. Failures are recorded through SetResult, which keeps the first one, and are
 * printed when integration fails. Integration runs either at once or through the preload manager's
 * queue.
 */
#include "Runtime/AssetBundles/AssetBundleLoadFromAsyncOperation.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/AssetBundleManager.h"
#include "Runtime/AssetBundles/AssetBundleUtility.h"
#include "Runtime/Misc/AssetBundleUnloading.h"
#include "Runtime/Misc/CachingManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/CRC32.h"
#include "Runtime/Utilities/FileVFS/FileVFS.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/ArchiveStorageReader.h"
#include "Runtime/VirtualFileSystem/AssetBundleFileSystem.h"

#include <vector>

namespace
{
// The checksum reads in pieces of this size, so its memory use does not grow with the bundle:
// 70000 bytes take reads of 32768, 32768 and 4464.
constexpr uint32_t kCrcReadSize = 32768;
constexpr uint32_t kStreamOpenOptions = 256;
} // namespace

AssetBundleLoadFromAsyncOperation::AssetBundleLoadFromAsyncOperation(const std::string& name, uint32_t expectedCrc)
    : m_ExpectedCrc(expectedCrc), m_Name(name)
{
    // This reference is dropped by IntegrateWithPreloadManager or IntegrateImmediately, so exactly
    // one of them should be called, once.
    Retain();
}

AssetBundleLoadFromAsyncOperation::~AssetBundleLoadFromAsyncOperation()
{
    // The storage goes first, so that this reference to the reader is gone before the folder is
    // removed. A folder name still set here means no bundle took it over: a cached folder is only
    // reported as unloaded, any other is deleted.
    DeleteStorage();
    if (m_DataFolder.empty())
        return;
    if (m_DataFolderInCache)
        GetCachingManager().DidUnloadAssetBundle(m_DataFolder);
    else
        DeleteFileOrDirectory(m_DataFolder);
}

void AssetBundleLoadFromAsyncOperation::DeleteStorage()
{
    if (m_ArchiveStorage != nullptr)
        m_ArchiveStorage->Release(kMemFile);
    m_ArchiveStorage = nullptr;
}

std::string AssetBundleLoadFromAsyncOperation::GetResultStr(AssetBundleLoadResult result, const std::string& name)
{
    const char* text = nullptr;
    switch (result)
    {
    case kSuccess:
        return std::string();
    case kCancelled:
        text = "Cancelled loading AssetBundle '%s'.";
        break;
    case kInvalidCrc:
        text = "AssetBundle '%s' has invalid crc!";
        break;
    case kCacheFailed:
        text = "Failed to initialize cache for the AssetBundle '%s'.";
        break;
    case kNotValidAssetBundle:
        text = "The '%s' file is not a valid AssetBundle.";
        break;
    case kNoSerializedData:
        text = "The AssetBundle '%s' can't be loaded because it doesn't have serialized data.";
        break;
    case kIncompatible:
        text = "The AssetBundle '%s' can't be loaded because it was not built with the right version or build target.";
        break;
    case kAlreadyLoaded:
        text = "The AssetBundle '%s' can't be loaded because another AssetBundle with the same files is already "
               "loaded.";
        break;
    case kReadFailed:
        text = "Failed to read data for the AssetBundle '%s'.";
        break;
    case kDecompressFailed:
        text = "Failed to decompress data for the AssetBundle '%s'.";
        break;
    default:
        text = "The AssetBundle '%s' can't be loaded because of internal error.";
        break;
    }
    // Each text above must hold exactly one %s, for the name.
    return Format(text, name.c_str());
}

void AssetBundleLoadFromAsyncOperation::SetResult(AssetBundleLoadResult result, const char* message)
{
    // Only the change from kSuccess to a failure succeeds, so the first failure wins: a cancel
    // that follows a checksum mismatch changes neither the result nor its message.
    int expected = kSuccess;
    if (result == kSuccess || !m_Result.compare_exchange_strong(expected, result))
        return;
    Mutex::AutoLock lock(m_ResultMutex);
    m_ResultMessage = message != nullptr ? std::string(message) : GetResultStr(result, m_Name);
}

std::string AssetBundleLoadFromAsyncOperation::GetResultStr() const
{
    Mutex::AutoLock lock(m_ResultMutex);
    return m_ResultMessage;
}

void AssetBundleLoadFromAsyncOperation::PrintError() const
{
    const AssetBundleLoadResult result = GetResult();
    // A cancelled load was asked for, so it is not logged as an error.
    if (result == kSuccess || result == kCancelled)
        return;
    Mutex::AutoLock lock(m_ResultMutex);
    ErrorString(m_ResultMessage.c_str());
}

bool AssetBundleLoadFromAsyncOperation::IsDirectoryInfoValid(const ArchiveStorageHeader::DirectoryInfo& directory) const
{
    for (const ArchiveStorageHeader::Node& node : directory.nodes)
    {
        if ((node.flags & ArchiveStorageHeader::kNodeSerializedFile) != 0)
            return true;
    }
    return false;
}

// Returns 0 when the archive can be used as it stands, and only then keeps the storage. Returns 1
// when it opened but its directory is not loaded or it has stream blocks, and -1 on failure. A
// failed open sets no result here, while a checksum mismatch has already set one.
int AssetBundleLoadFromAsyncOperation::InitializeAssetBundleStorage(const std::string& path, uint64_t offset)
{
    DeleteStorage();
    m_ArchiveStorage = ORVANE_NEW(ArchiveStorageReader, kMemFile)();
    if (m_ArchiveStorage->Initialize(path, offset) != 0)
    {
        DeleteStorage();
        return -1;
    }
    if (m_ArchiveStorage->IsDirectoryLoaded() && !m_ArchiveStorage->HasStreamBlocks())
    {
        // The checksum reads through the storage, so it comes before MakeStorageUnused.
        const bool valid = IsCrc32Valid();
        m_ArchiveStorage->MakeStorageUnused();
        if (!valid)
        {
            DeleteStorage();
            return -1;
        }
        return 0;
    }
    m_ArchiveStorage->MakeStorageUnused();
    DeleteStorage();
    return 1;
}

bool AssetBundleLoadFromAsyncOperation::IsCrc32Valid()
{
    // An expected value of 0 turns the check off.
    if (m_ExpectedCrc == 0)
        return true;
    // The checksum covers the uncompressed bytes, so it does not depend on how the blocks are
    // compressed.
    uint64_t total = 0;
    for (const ArchiveStorageHeader::StorageBlock& block : m_ArchiveStorage->GetBlocksInfo().blocks)
        total += block.uncompressedSize;
    std::vector<uint8_t> buffer(kCrcReadSize);
    uint32_t crc = CRCBegin();
    for (uint64_t position = 0; position < total;)
    {
        uint64_t read = 0;
        const uint64_t want = std::min<uint64_t>(kCrcReadSize, total - position);
        // A read that fails or returns nothing must end the loop, as position would no longer
        // advance. The checksum of the bytes read so far is then compared as usual.
        if (!m_ArchiveStorage->Read(position, want, buffer.data(), &read) || read == 0)
            break;
        crc = CRCFeed(crc, buffer.data(), size_t(read));
        position += read;
    }
    crc = CRCDone(crc);
    if (crc == m_ExpectedCrc)
        return true;
    SetResult(kInvalidCrc, Format("CRC Mismatch. Provided %x, calculated %x from data. Will not load AssetBundle '%s'",
                                  m_ExpectedCrc, crc, m_Name.c_str())
                               .c_str());
    return false;
}

bool AssetBundleLoadFromAsyncOperation::TryToLoadAndInitializeAssetBundle()
{
    // An earlier failure or cancel stops the load here, before anything is mounted.
    if (GetResult() != kSuccess)
    {
        DeleteStorage();
        return false;
    }
    if (m_ArchiveStorage == nullptr)
        return false;
    const ArchiveStorageHeader::DirectoryInfo& directory = m_ArchiveStorage->GetDirectoryInfo();
    if (directory.nodes.empty())
    {
        SetResult(kNoSerializedData);
        return false;
    }
    // The first node's path names the prefix for the whole archive. The paths built below use its
    // absolute form, so they identify the same files in the stream check, the opening and the
    // unloading.
    m_ArchiveStorage->SetNamePrefix(GetAssetBundlePrefix(directory.nodes[0].path));
    const std::string prefix = GetAbsoluteAssetBundlePrefix(directory.nodes[0].path);
    std::vector<std::string> paths;
    for (const ArchiveStorageHeader::Node& node : directory.nodes)
    {
        if ((node.flags & ArchiveStorageHeader::kNodeSerializedFile) != 0)
            paths.push_back(AppendPathName(prefix, node.path));
    }
    if (paths.empty())
    {
        SetResult(kNoSerializedData);
        return false;
    }

    PersistentManager& manager = GetPersistentManager();
    // Held from the check for loaded streams until all files are open, so that another thread
    // cannot open the same paths in between. Each early return below has to unlock by hand.
    manager.Lock();
    for (const std::string& path : paths)
    {
        if (manager.IsStreamLoaded(path))
        {
            manager.Unlock();
            SetResult(kAlreadyLoaded);
            return false;
        }
    }
    AssetBundleFileSystem& bundles = GetAssetBundleFileSystem();
    // Mounted before the streams are opened, because their paths lead into this archive.
    bundles.AddArchive(m_ArchiveStorage);
    std::vector<std::string> opened;
    std::string error;
    for (const std::string& path : paths)
    {
        // Opening is all or nothing. If the third of three files fails, the two in opened are
        // unloaded, and only then is the archive they read from removed.
        if (!manager.LoadFileStream(path, path, kStreamOpenOptions, 0, 0xFFFFFFFFu))
        {
            manager.Unlock();
            SetResult(kIncompatible);
            UnloadAssetBundleFileStreams(opened);
            bundles.RemoveArchive(m_ArchiveStorage);
            return false;
        }
        opened.push_back(path);
    }
    if (m_CheckCompatibility)
    {
        // Every file is open by now, so opened holds all paths and a failure undoes the whole set.
        for (const std::string& path : paths)
        {
            if (TestAssetBundleCompatibility(path, m_Name, error))
                continue;
            manager.Unlock();
            SetResult(kIncompatible, error.c_str());
            UnloadAssetBundleFileStreams(opened);
            bundles.RemoveArchive(m_ArchiveStorage);
            return false;
        }
    }
    manager.Unlock();
    // The bundle object is looked for in the first serialized file only.
    return InitializeAssetBundle(paths.front());
}

bool AssetBundleLoadFromAsyncOperation::InitializeAssetBundle(const std::string& path)
{
    PersistentManager& manager = GetPersistentManager();
    AssetBundle* bundle = nullptr;
    // The object may be stored under local ID 1 or 2; the first one of the right class ends the
    // search, even if loading it gives null.
    for (int64_t localID : {int64_t(1), int64_t(2)})
    {
        if (manager.GetClassIDFromPathAndFileID(path, localID) != AssetBundle::kClassID)
            continue;
        bundle =
            dynamic_object_cast<AssetBundle>(InstanceIDToObject(manager.GetInstanceIDFromPathAndFileID(path, localID)));
        break;
    }
    // Without a stored bundle object an empty one is created, so the archive still has an owner.
    // Its compatibility value is set to 0 because the member starts at 1.
    if (bundle == nullptr)
    {
        bundle =
            static_cast<AssetBundle*>(Object::Produce(AssetBundle::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        bundle->Reset();
        bundle->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        bundle->m_RuntimeCompatibility = 0;
    }
    // The bundle takes its own reference before this one is released. The other way round,
    // DeleteStorage would already have cleared the pointer being passed.
    bundle->SetArchiveStorage(m_ArchiveStorage);
    DeleteStorage();
    bundle->SetDataFolder(m_DataFolder, m_DataFolderInCache);
    // Cleared after the handover, otherwise the destructor would delete the folder, or report it
    // unloaded, while the bundle uses it.
    m_DataFolder.clear();
    m_DataFolderInCache = false;

    std::string error;
    // Checked after the handover, so that unloading the bundle also disposes of the storage and
    // folder it now owns.
    if (m_CheckCompatibility && !TestAssetBundleCompatibility(*bundle, m_Name, error))
    {
        SetResult(kIncompatible, error.c_str());
        UnloadAssetBundle(*bundle, true);
        return false;
    }
    GetAssetBundleManager().RegisterAssetBundle(bundle);
    // Published last: a thread that sees the ID through an acquire load also sees a bundle that is
    // set up and registered.
    m_AssetBundle.store(bundle->GetInstanceID(), std::memory_order_release);
    return true;
}

AssetBundle* AssetBundleLoadFromAsyncOperation::GetAssetBundle() const
{
    // Looked up by ID on each call instead of keeping a pointer, so a bundle destroyed in the
    // meantime gives null.
    return dynamic_object_cast<AssetBundle>(Object::IDToPointer(GetAssetBundleInstanceID()));
}

void AssetBundleLoadFromAsyncOperation::IntegrateWithPreloadManager()
{
    GetPreloadManager().AddToQueue(this);
    // Drops the constructor's reference after queueing; nothing here may touch the operation
    // afterwards.
    Release();
}

void AssetBundleLoadFromAsyncOperation::IntegrateImmediately()
{
    if (!TryToLoadAndInitializeAssetBundle())
        PrintError();
    // Must stay last, since it may destroy this object, including the message PrintError reads.
    Release();
}

// The queued counterpart of IntegrateImmediately. It does not release, because the constructor's
// reference was already dropped when the operation was queued.
void AssetBundleLoadFromAsyncOperation::IntegrateMainThread()
{
    if (!TryToLoadAndInitializeAssetBundle())
        PrintError();
}
